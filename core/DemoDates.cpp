#include "DemoDates.h"

#include "Db.h"
#include "Settings.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Dates that describe a template, not something that happened: a scheme's
// mission blank keeps its deadline as it was written.
const QStringList kNotActivity = {QStringLiteral("MISSION_BLANK")};

struct Table {
    QString name;
    QStringList columns;
};

// Names from the catalogue go into the statement text; they are checked to be
// plain identifiers first.
bool plainName(const QString &s) {
    static const QRegularExpression re(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    return re.match(s).hasMatch();
}

// DATE (12) and TIMESTAMP (35) columns of the user tables, by table.
QList<Table> dateColumns() {
    const Rows rows = Db::select(QStringLiteral(
        "select trim(RF.RDB$RELATION_NAME) as T, trim(RF.RDB$FIELD_NAME) as C"
        " from RDB$RELATION_FIELDS RF"
        " join RDB$RELATIONS R on R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME"
        " join RDB$FIELDS F on F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE"
        " where coalesce(R.RDB$SYSTEM_FLAG, 0) = 0 and R.RDB$VIEW_BLR is null"
        " and F.RDB$FIELD_TYPE in (12, 35)"
        " order by 1, 2"));
    QList<Table> tables;
    for (const Row &r : rows) {
        const QString t = r.str(QStringLiteral("T"));
        const QString c = r.str(QStringLiteral("C"));
        if (kNotActivity.contains(t) || !plainName(t) || !plainName(c))
            continue;
        if (tables.isEmpty() || tables.last().name != t)
            tables.append({t, {}});
        tables.last().columns << c;
    }
    return tables;
}

// A document's date field keeps its value as text, as the form shows it;
// those are dates of the story too. Kind 8 is the date field.
int shiftDateFields(int days) {
    const QString format = QStringLiteral("dd.MM.yyyy");
    int moved = 0;
    const Rows rows = Db::select(QStringLiteral(
        "select ID, TEXT_VALUE from DOCUMENT_OBJECT where OBJECT_TYPE = 8 and TEXT_VALUE is not null"));
    for (const Row &r : rows) {
        const QDate d = QDate::fromString(r.str(QStringLiteral("TEXT_VALUE")).trimmed(), format);
        if (!d.isValid())
            continue; // not a date the form wrote: left as it is
        Db::exec(QStringLiteral("update DOCUMENT_OBJECT set TEXT_VALUE = ? where ID = ?"),
                 {d.addDays(days).toString(format), r.toInt(QStringLiteral("ID"))});
        ++moved;
    }
    return moved;
}

} // namespace

QDate DemoDates::newestActivity() {
    // Creation stamps and log entries are written by the server as things
    // happen; deadlines and keeping times may lie ahead and do not count.
    QStringList parts;
    for (const Table &t : dateColumns())
        for (const QString &c : t.columns)
            if (c == QLatin1String("CREATE_DATETIME") || c == QLatin1String("MESSAGE_DATETIME"))
                parts << QStringLiteral("select max(%1) as M from %2").arg(c, t.name);
    if (parts.isEmpty())
        return {};
    const QVariant v = Db::scalar(QStringLiteral("select max(M) from (%1)").arg(parts.join(QStringLiteral(" union all "))));
    return v.isNull() ? QDate() : v.toDateTime().date();
}

int DemoDates::shift(int days) {
    if (days == 0)
        return 0;
    int moved = 0;
    Transaction tr;
    for (const Table &t : dateColumns()) {
        QStringList sets, any;
        for (const QString &c : t.columns) {
            sets << QStringLiteral("%1 = dateadd(%2 day to %1)").arg(c).arg(days);
            any << QStringLiteral("%1 is not null").arg(c);
        }
        // Setting the stamped columns in the statement itself keeps the
        // triggers from stamping them anew.
        moved += Db::execAffected(QStringLiteral("update %1 set %2 where %3")
                                      .arg(t.name, sets.join(QStringLiteral(", ")), any.join(QStringLiteral(" or "))));
    }
    moved += shiftDateFields(days);
    tr.commit();
    return moved;
}

int DemoDates::shiftTo(const QDate &day) {
    const QDate newest = newestActivity();
    if (!newest.isValid() || !day.isValid())
        return 0;
    const int days = int(newest.daysTo(day));
    shift(days);
    return days;
}

bool DemoDates::shiftFileToToday(const QString &path, QString *error) {
    try {
        DbConnection c;
        DbConfig cfg;
        cfg.database = path;
        cfg.user = QStringLiteral("SYSDBA");
        c.open(cfg);
        Db::Use use(c);
        shiftTo(QDate::currentDate());
        c.close();
        return true;
    } catch (const DbError &e) {
        if (error)
            *error = e.text();
        return false;
    }
}
