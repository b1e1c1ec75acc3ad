/*
 * Reads the schema version the open database records and turns a difference from kCurrent into a
 * message for the user. read asks the system catalog before it touches the version table, so a
 * database without that table counts as version 1. For an older database, mismatchMessage adds the
 * upgrade command that upgradeCommand builds from the connection settings, with the database
 * target quoted for a shell.
 */
#include "SchemaVersion.h"

#include "Db.h"
#include "Settings.h"

namespace SchemaVersion {

int read() {
    const bool recorded =
        Db::scalar(
            QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME='SCHEMA_VERSION'"))
            .toInt() > 0;
    // No SCHEMA_VERSION table means version 1; coalesce also gives 1 when the table exists but has
    // no rows.
    if (!recorded)
        return 1;
    return Db::scalar(QStringLiteral("select coalesce(max(VERSION), 1) from SCHEMA_VERSION")).toInt();
}

QString upgradeCommand(const DbConfig &cfg, bool installed) {
    QString target = cfg.database;
    // Without a host the target is the database path alone. With a host it is host:path on port
    // 3050, and host/port:path on any other port, e.g. host "srv", port 3051 gives
    // "srv/3051:/data/x.fdb".
    if (!cfg.hostName.isEmpty())
        target =
            (cfg.port == 3050 ? cfg.hostName : cfg.hostName + QLatin1Char('/') + QString::number(cfg.port)) +
            QLatin1Char(':') + cfg.database;
    const QString command =
        installed ? QStringLiteral("/usr/sbin/orvelin-upgrade-db") : QStringLiteral("scripts/upgrade-db.sh");
    // Quoted only where a shell would split or expand it.
    static const QString plain = QStringLiteral("-_./:+@=,%");
    // An empty target is quoted too, so it still reaches the script as one argument (''). Inside
    // quotes, each ' becomes '\'' to close, escape and reopen the quoting.
    bool needsQuotes = target.isEmpty();
    for (const QChar c : target)
        if (!c.isLetterOrNumber() && !plain.contains(c))
            needsQuotes = true;
    if (needsQuotes)
        target = QLatin1Char('\'') + QString(target).replace(QLatin1Char('\''), QStringLiteral("'\\''")) +
                 QLatin1Char('\'');
    return command + QLatin1Char(' ') + target;
}

QString mismatchMessage(int found, const DbConfig &cfg, bool installed) {
    if (found == kCurrent)
        return {};
    if (found < kCurrent)
        return QStringLiteral("База данных устарела (версия схемы %1, программе нужна %2).\n"
                              "Администратору нужно выполнить:\n%3")
            .arg(found)
            .arg(kCurrent)
            .arg(upgradeCommand(cfg, installed));
    return QStringLiteral("Программа устарела: база данных новее (версия схемы %1, программа знает %2).\n"
                          "Установите новую версию ORVELIN.")
        .arg(found)
        .arg(kCurrent);
}

} // namespace SchemaVersion
