#pragma once
#include <QString>

// The small text files kept beside the program. Each access opens, reads or
// writes, and closes the file again, so several running clients see each
// other's changes and nothing is cached.
namespace AppFiles {
// Folder of the executable; tests point it at a temporary folder.
QString appDir();
void setAppDir(const QString &dir);
QString path(const QString &fileName);
} // namespace AppFiles

class IniFile {
public:
    explicit IniFile(const QString &fileName); // a name beside the program
    QString readString(const QString &section, const QString &key, const QString &def = {}) const;
    int readInt(const QString &section, const QString &key, int def) const;
    bool readBool(const QString &section, const QString &key, bool def) const;
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInt(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);
    bool hasKey(const QString &section, const QString &key) const;
    QString filePath() const { return m_path; }

private:
    QString m_path;
};

// Window placement by class name, in the parent's coordinates.
struct WindowPlacement {
    int left = 0, top = 0, height = 0, width = 0;
};
WindowPlacement LoadWindowPlacement(const QString &className);
void SaveWindowPlacement(const QString &className, int left, int width, int height, int top);
