/*
 * Reads and writes the two ini files: per-user interface choices in settings.ini, and connection
 * and server settings in config.ini. Each value has a default for a missing key. DbConfig::load
 * clamps the timeouts, and missingPassword turns a remote connection without a password into a
 * message naming the files to edit.
 */
#include "Settings.h"

#include "Ini.h"
#include "Paths.h"

namespace {
const QString kSettings = QStringLiteral("settings.ini");
const QString kUser = QStringLiteral("UserSettings");
const QString kCommon = QStringLiteral("Common");
} // namespace

UserSettings UserSettings::load() {
    IniFile ini(kSettings);
    UserSettings s;
    s.startup = ini.readBool(kUser, QStringLiteral("Startup"), false);
    s.exitConfirm = ini.readBool(kUser, QStringLiteral("ExitConfirm"), true);
    s.topMenuByClick = ini.readBool(kUser, QStringLiteral("TopMenuByClick"), true);
    s.topMenuByHover = ini.readBool(kUser, QStringLiteral("TopMenuByHover"), false);
    s.notifications = ini.readBool(kUser, QStringLiteral("Notifications"), true);
    return s;
}

void UserSettings::save() const {
    IniFile ini(kSettings);
    ini.writeBool(kUser, QStringLiteral("Startup"), startup);
    ini.writeBool(kUser, QStringLiteral("ExitConfirm"), exitConfirm);
    ini.writeBool(kUser, QStringLiteral("TopMenuByClick"), topMenuByClick);
    ini.writeBool(kUser, QStringLiteral("TopMenuByHover"), topMenuByHover);
    ini.writeBool(kUser, QStringLiteral("Notifications"), notifications);
}

DbConfig DbConfig::load() {
    IniFile ini(QStringLiteral("config.ini"));
    DbConfig c;
    c.hostName = ini.readString(kCommon, QStringLiteral("HostName"));
    c.database = ini.readString(kCommon, QStringLiteral("Database"));
    // A missing port means 3050 and a missing user means SYSDBA.
    c.port = ini.readInt(kCommon, QStringLiteral("Port"), 3050);
    c.user = ini.readString(kCommon, QStringLiteral("ServerUser"), QStringLiteral("SYSDBA"));
    c.password = ini.readString(kCommon, QStringLiteral("ServerPassword"));
    // Only "Server" (any case, surrounding spaces ignored) selects server accounts; any other
    // value leaves auth at its default.
    if (ini.readString(kCommon, QStringLiteral("Authentication"))
            .trimmed()
            .compare(QLatin1String("Server"), Qt::CaseInsensitive) == 0)
        c.auth = Auth::Server;
    // Both timeouts are kept within 1 to 3600: 0 becomes 1 and 5000 becomes 3600.
    c.callTimeout = qBound(1, ini.readInt(kCommon, QStringLiteral("CallTimeout"), 30), 3600);
    c.lockTimeout = qBound(1, ini.readInt(kCommon, QStringLiteral("LockTimeout"), 10), 3600);
    return c;
}

QString DbConfig::missingPassword() const {
    // A message is returned only for a remote host with shared-account authentication and an empty
    // password. In every other case the result is empty.
    if (hostName.isEmpty() || auth == Auth::Server || !password.isEmpty())
        return {};
    const Paths::Places places = Paths::current();
    QString where = places.configIni;
    // When a system-wide config.ini exists, the message names it first and the user's own file in
    // parentheses.
    if (!places.systemConfigIni.isEmpty())
        where = places.systemConfigIni + QStringLiteral(" (или ") + places.configIni + QLatin1Char(')');
    return QStringLiteral("Не задан пароль учётной записи сервера.\n"
                          "Укажите его в файле %1: раздел [Common], ключ ServerPassword, "
                          "или включите личные учётные записи сервера (ключ Authentication=Server).")
        .arg(where);
}

QString vendorServer() {
    QString s =
        IniFile(QStringLiteral("config.ini"))
            .readString(kCommon, QStringLiteral("VendorServer"), QStringLiteral("https://orvelin.example"));
    // Every trailing slash is removed, so "x//" becomes "x", and callers can append paths starting
    // with "/".
    while (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    return s;
}

QString defaultUserPassword() {
    return IniFile(QStringLiteral("config.ini"))
        .readString(kCommon, QStringLiteral("DefaultPassword"), QStringLiteral("tesmavin"));
}
