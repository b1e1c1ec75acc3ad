#include "Autostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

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
    QString program = QCoreApplication::applicationFilePath();
    // Desktop entry quoting: backslash, quote, backtick and dollar are escaped.
    for (const char c : {'\\', '"', '`', '$'})
        program.replace(QLatin1Char(c), QStringLiteral("\\") + QLatin1Char(c));
    const QString text =
        QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=\"%2\" /autorun\n"
                       "Path=%3\nX-GNOME-Autostart-enabled=true\n")
            .arg(QCoreApplication::applicationName(), program, QCoreApplication::applicationDirPath());
    f.write(text.toUtf8());
}

bool Autostart::isSet() {
    return QFile::exists(entryPath());
}
