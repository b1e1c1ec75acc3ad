#include "Ini.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace {
QString g_appDir;

QStringList readLines(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString all = QString::fromUtf8(f.readAll());
    if (all.startsWith(QChar(0xFEFF)))
        all.remove(0, 1);
    all.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return all.split(QLatin1Char('\n'));
}

bool isSection(const QString &line, QString *name) {
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
        *name = t.mid(1, t.size() - 2).trimmed();
        return true;
    }
    return false;
}

// Section and key names compare without regard to case, as INI readers always have.
bool keyOf(const QString &line, QString *key, QString *value) {
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
        return false;
    *key = line.left(eq).trimmed();
    if (value)
        *value = line.mid(eq + 1).trimmed();
    return true;
}

bool findValue(const QStringList &lines, const QString &section, const QString &key, QString *value) {
    QString current;
    bool inSection = false;
    for (const QString &l : lines) {
        if (isSection(l, &current)) {
            inSection = current.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        QString k, v;
        if (inSection && keyOf(l, &k, &v) && k.compare(key, Qt::CaseInsensitive) == 0) {
            *value = v;
            return true;
        }
    }
    return false;
}
} // namespace

QString AppFiles::appDir() {
    if (!g_appDir.isEmpty())
        return g_appDir;
    return QCoreApplication::applicationDirPath();
}

void AppFiles::setAppDir(const QString &dir) {
    g_appDir = dir;
}

QString AppFiles::path(const QString &fileName) {
    return QDir(appDir()).filePath(fileName);
}

IniFile::IniFile(const QString &fileName) : m_path(AppFiles::path(fileName)) {}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const {
    QString v;
    return findValue(readLines(m_path), section, key, &v) ? v : def;
}

bool IniFile::hasKey(const QString &section, const QString &key) const {
    QString v;
    return findValue(readLines(m_path), section, key, &v);
}

int IniFile::readInt(const QString &section, const QString &key, int def) const {
    QString v;
    if (!findValue(readLines(m_path), section, key, &v))
        return def;
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n : def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const {
    return readInt(section, key, def ? 1 : 0) != 0;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value) {
    QStringList lines = readLines(m_path);
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    QString current;
    bool inSection = false;
    int sectionEnd = -1; // index after the last line of the wanted section
    for (int i = 0; i < lines.size(); ++i) {
        if (isSection(lines[i], &current)) {
            inSection = current.compare(section, Qt::CaseInsensitive) == 0;
            if (inSection)
                sectionEnd = i + 1;
            continue;
        }
        QString k;
        if (inSection) {
            if (keyOf(lines[i], &k, nullptr) && k.compare(key, Qt::CaseInsensitive) == 0) {
                lines[i] = key + QLatin1Char('=') + value;
                sectionEnd = -2;
                break;
            }
            if (!lines[i].trimmed().isEmpty())
                sectionEnd = i + 1;
        }
    }
    if (sectionEnd == -1) {
        if (!lines.isEmpty())
            lines << QString();
        lines << QLatin1Char('[') + section + QLatin1Char(']') << key + QLatin1Char('=') + value;
    } else if (sectionEnd >= 0) {
        lines.insert(sectionEnd, key + QLatin1Char('=') + value);
    }
    // A failed write is not reported; the next read simply gives the old value.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    f.commit();
}

void IniFile::writeInt(const QString &section, const QString &key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

WindowPlacement LoadWindowPlacement(const QString &className) {
    IniFile ini(QStringLiteral("properties.ini"));
    WindowPlacement p;
    p.left = ini.readInt(className, QStringLiteral("Left"), 0);
    p.top = ini.readInt(className, QStringLiteral("Top"), 0);
    p.height = ini.readInt(className, QStringLiteral("Height"), 0);
    p.width = ini.readInt(className, QStringLiteral("Width"), 0);
    return p;
}

void SaveWindowPlacement(const QString &className, int left, int width, int height, int top) {
    IniFile ini(QStringLiteral("properties.ini"));
    ini.writeInt(className, QStringLiteral("Left"), left);
    ini.writeInt(className, QStringLiteral("Top"), top);
    ini.writeInt(className, QStringLiteral("Height"), height);
    ini.writeInt(className, QStringLiteral("Width"), width);
}
