#pragma once
#include <QString>

// The small text files of the program (where each lives: Paths.h). Each
// access opens, reads or writes, and closes the file again, so several
// running clients see each other's changes and nothing is cached.
namespace AppFiles {
// Folder of the executable; tests point it at a temporary folder.
QString appDir();
void setAppDir(const QString &dir);
// Where a file of that usual name lives (Paths::file).
QString path(const QString &fileName);
} // namespace AppFiles

class IniFile {
public:
    // By its usual name ("config.ini", "settings.ini", ...). An installed
    // config.ini reads the user's file first and the administrator's for the
    // keys the user's lacks; writes go to the user's file only.
    explicit IniFile(const QString &fileName);
    QString readString(const QString &section, const QString &key, const QString &def = {}) const;
    int readInt(const QString &section, const QString &key, int def) const;
    bool readBool(const QString &section, const QString &key, bool def) const;
    // False when the file could not be written. An installed program says so
    // once per file; beside the program a failure goes unreported.
    bool writeString(const QString &section, const QString &key, const QString &value);
    void writeInt(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);
    bool hasKey(const QString &section, const QString &key) const;
    // For callers that report a failed write in their own words.
    void setReportFailure(bool on) { m_reportFailure = on; }
    QString filePath() const { return m_path; }

private:
    bool lookup(const QString &section, const QString &key, QString *value) const;
    QString m_path;
    QString m_fallback;
    bool m_reportFailure = false;
};

// Window placement by class name, in the parent's coordinates.
struct WindowPlacement {
    int left = 0, top = 0, height = 0, width = 0;
};
WindowPlacement LoadWindowPlacement(const QString &className);
void SaveWindowPlacement(const QString &className, int left, int width, int height, int top);
