#include "Autostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// A value of the string type: backslash and line breaks escaped.
QString stringValue(QString s) {
    s.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    s.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    s.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    s.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    return s;
}
} // namespace

QString Autostart::execLine(const QString &program) {
    // The argument in double quotes, with ", `, $ and \ escaped inside them;
    // then the whole value as a string (each backslash doubled again); and a
    // literal % written %% so it is not taken for a field code.
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    QString value = stringValue(QLatin1Char('"') + quoted + QLatin1Char('"'));
    value.replace(QLatin1Char('%'), QLatin1String("%%"));
    return value + QStringLiteral(" /autorun");
}

QString Autostart::entryPath() {
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty())
        name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                        QStringLiteral("/autostart");
    return dir + QLatin1Char('/') + name + QStringLiteral(".desktop");
}

void Autostart::set(bool on) {
    const QString path = entryPath();
    // Any older entry goes first; a failure to remove it is of no consequence.
    QFile::remove(path);
    if (!on)
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n"
                                        "Path=%3\nX-GNOME-Autostart-enabled=true\n")
                             .arg(stringValue(QCoreApplication::applicationName()),
                                  execLine(QCoreApplication::applicationFilePath()),
                                  stringValue(QCoreApplication::applicationDirPath()));
    f.write(text.toUtf8());
}

bool Autostart::isSet() {
    return QFile::exists(entryPath());
}
