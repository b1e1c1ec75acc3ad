#include "ReportData.h"

#include "core/Collate.h"
#include "core/Db.h"
#include "core/SearchSql.h"
#include "core/Session.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

namespace ReportData {

namespace {

// Firebird takes at most 1500 values in an IN list.
constexpr int kIdChunk = 1000;
// Names bind as parameters as long as their text; a statement's parameters
// must stay well within the server's 64 KB message, and an IN list within
// its 1500 values.
constexpr qsizetype kNameBytes = 32 * 1024;
constexpr int kNameCount = 1000;

struct Branch {
    const char *dateColumn; // nullptr: no period
    const char *userColumn;
    const char *extra; // a fixed condition of the column, or nullptr
};

QList<Branch> branches(Family f) {
    switch (f) {
    case Family::Missions:
        return {{"CREATE_DATETIME", "CREATOR_ID", nullptr},
                {"ACCEPT_DATETIME", "WORKER_ID", nullptr},
                {"DISCARD_DATETIME", "WORKER_ID", nullptr},
                {"FINISH_DATETIME", "CREATOR_ID", nullptr},
                {"SHELVE_DATETIME", "CREATOR_ID", nullptr}};
    case Family::Documents:
        // The server stamps ARCHIVE_DATETIME on cancellation too; a cancelled
        // document was not sent to the archive.
        return {{"CREATE_DATETIME", "CREATOR_ID", nullptr},
                {"REGISTER_DATETIME", "CREATOR_ID", nullptr},
                {"ARCHIVE_DATETIME", "CREATOR_ID", "coalesce(DESTROYED, 0)=0"}};
    case Family::Processes:
        return {{"CREATE_DATETIME", "CREATOR_ID", nullptr}, {"FINISH_DATETIME", "CREATOR_ID", nullptr}};
    default:
        return {};
    }
}

const char *table(Family f) {
    switch (f) {
    case Family::Missions:
        return "MISSION";
    case Family::Documents:
    case Family::DocumentStatuses:
        return "DOCUMENT";
    default:
        return "PROCESS_LIST";
    }
}

const char *filterColumn(Family f) {
    switch (f) {
    case Family::Documents:
    case Family::DocumentStatuses:
        return "DOCUMENT_CARD_ID";
    case Family::Processes:
        return "PLAN_ID";
    case Family::ElementTypes:
        return "P.PLAN_ID";
    default:
        return nullptr;
    }
}

// Column of a document status, in the order of the status report.
int statusColumn(int status) {
    switch (status) {
    case -1:
        return 7;
    case 7:
        return 8;
    default:
        return status >= 0 && status <= 6 ? status : -1;
    }
}

QList<UserRow> readUsers(const QString &sql, int id) {
    QList<UserRow> out;
    for (const Row r : Db::select(sql, {id}))
        out << UserRow{r.toInt("ID"), r.str("NAME"), {}};
    return out;
}

// " and <column> in (...)" for the users of a report; nothing when every
// user's rows are read (more users than an IN list holds).
QString userCondition(const QString &column, const QList<int> &ids) {
    if (ids.isEmpty())
        return {};
    QStringList text;
    for (int id : ids)
        text << QString::number(id);
    return QStringLiteral(" and ") + column + QStringLiteral(" in (") + text.join(QLatin1Char(',')) +
           QLatin1Char(')');
}

Statement statementFor(const Query &q, const QList<int> &ids) {
    Statement s;
    const char *filter = filterColumn(q.family);
    const bool filtered = filter && q.filterId > 0;
    // Calendar days: from the first moment of begin up to (not including) the
    // day after end, which is the date comparison in a form the indexes serve.
    const QVariant from = QDateTime(q.begin, QTime(0, 0));
    const QVariant to = QDateTime(q.end.addDays(1), QTime(0, 0));
    if (q.family == Family::DocumentStatuses) {
        // No condition that an index would serve over most of the table.
        QString where = userCondition(QStringLiteral("CREATOR_ID"), ids);
        if (filtered) {
            where += QStringLiteral(" and DOCUMENT_CARD_ID=?");
            s.params << q.filterId;
        }
        s.sql = QStringLiteral("select CREATOR_ID as U, STATUS as K, count(*) as CNT from DOCUMENT");
        if (!where.isEmpty())
            s.sql += QStringLiteral(" where ") + where.mid(5); // past the leading " and "
        s.sql += QStringLiteral(" group by CREATOR_ID, STATUS");
        return s;
    }
    if (q.family == Family::ElementTypes) {
        s.sql = QStringLiteral("select P.CREATOR_ID as U, E.ELEMENT_TYPE as K, count(*) as CNT "
                               "from PROCESS_ELEMENT E join PROCESS_LIST P on P.ID=E.PROCESS_ID "
                               "where P.FINISH_DATETIME") +
                // With users named the creator index leads (see the period below).
                (ids.isEmpty() ? QString() : QStringLiteral("+0")) + QStringLiteral(" is null") +
                userCondition(QStringLiteral("P.CREATOR_ID"), ids);
        if (filtered) {
            s.sql += QStringLiteral(" and P.PLAN_ID=?");
            s.params << q.filterId;
        }
        s.sql += QStringLiteral(" and E.ELEMENT_TYPE between 1 and 7 and E.START_DATETIME is not null "
                                "and E.FINISH_DATETIME is null group by P.CREATOR_ID, E.ELEMENT_TYPE");
        return s;
    }
    // One grouped select per column, joined into one statement.
    const QList<Branch> list = branches(q.family);
    QStringList parts;
    for (int c = 0; c < list.size(); ++c) {
        const Branch &b = list[c];
        const QString date = QString::fromLatin1(b.dateColumn);
        const QString user = QString::fromLatin1(b.userColumn);
        // With users named, their index finds the rows and the period only
        // checks them: "+0" keeps the date index, which over a long period
        // would hand over most of the table, out of the plan.
        const QString dated = ids.isEmpty() ? date : date + QStringLiteral("+0");
        QString part = QStringLiteral("select %1 as K, %2 as U, count(*) as CNT from %3 where %4>=? and %4<?")
                           .arg(c)
                           .arg(user, QString::fromLatin1(table(q.family)), dated);
        s.params << from << to;
        part += userCondition(user, ids);
        if (b.extra)
            part += QStringLiteral(" and ") + QString::fromLatin1(b.extra);
        if (q.family == Family::Processes)
            part += QStringLiteral(" and ") + SearchSql::launchedProcess(QStringLiteral("PROCESS_LIST"));
        if (filtered) {
            part += QStringLiteral(" and ") + QString::fromLatin1(filter) + QStringLiteral("=?");
            s.params << q.filterId;
        }
        part += QStringLiteral(" group by ") + user;
        parts << part;
    }
    s.sql = parts.join(QStringLiteral(" union all "));
    return s;
}

} // namespace

QList<Column> columns(Family f) {
    switch (f) {
    case Family::Missions:
        return {{QStringLiteral("Создано")},
                {QStringLiteral("Принято")},
                {QStringLiteral("Отклонено")},
                {QStringLiteral("Завершено")},
                {QStringLiteral("Архивировано")}};
    case Family::Documents:
        return {{QStringLiteral("Создано")},
                {QStringLiteral("Зарегистрировано")},
                {QStringLiteral("Отправлено в архив")}};
    case Family::DocumentStatuses:
        return {{QStringLiteral("Проект"), 9},       {QStringLiteral("Рассмотрение"), 1},
                {QStringLiteral("Согласование"), 2}, {QStringLiteral("Подписание"), 3},
                {QStringLiteral("Регистрация"), 5},  {QStringLiteral("Ознакомление"), 4},
                {QStringLiteral("Исполнение"), 0},   {QStringLiteral("Отменен"), 10},
                {QStringLiteral("Архив"), 6}};
    case Family::Processes:
        return {{QStringLiteral("Создано")}, {QStringLiteral("Завершено")}};
    case Family::ElementTypes:
        return {{QStringLiteral("Поручение"), 0},    {QStringLiteral("Рассмотрение"), 1},
                {QStringLiteral("Согласование"), 2}, {QStringLiteral("Подписание"), 3},
                {QStringLiteral("Регистрация"), 5},  {QStringLiteral("Ознакомление"), 4},
                {QStringLiteral("Исполнение"), 0}};
    }
    return {};
}

QString title(Family f) {
    switch (f) {
    case Family::Missions:
        return QStringLiteral("Отчет по поручениям");
    case Family::Documents:
        return QStringLiteral("Отчет по документам");
    case Family::DocumentStatuses:
        return QStringLiteral("Отчет по статусам документов");
    case Family::Processes:
        return QStringLiteral("Отчет по процессам");
    case Family::ElementTypes:
        return QStringLiteral("Отчет по типам элементов");
    }
    return {};
}

bool hasPeriod(Family f) {
    return f == Family::Missions || f == Family::Documents || f == Family::Processes;
}

QList<UserRow> usersByNames(const QStringList &names) {
    QStringList sorted;
    for (const QString &n : names)
        if (!n.isEmpty() && !sorted.contains(n))
            sorted << n;
    Collate::sort(sorted);
    QList<UserRow> out;
    for (const QString &n : sorted)
        out << UserRow{0, n, {}};
    if (sorted.isEmpty())
        return out;
    // A usual choice is looked up by its names, bound; a long one reads the
    // first ID of every name at once, so the statements stay two per report.
    QString sql = QStringLiteral("select min(ID) as ID, NAME from USERS group by NAME");
    QVariantList params;
    qsizetype bytes = 0;
    for (const QString &n : sorted)
        bytes += n.toUtf8().size() + 4; // the length word and alignment of each
    if (sorted.size() <= kNameCount && bytes <= kNameBytes) {
        QStringList marks;
        for (const QString &n : sorted) {
            marks << QStringLiteral("?");
            params << n;
        }
        sql = QStringLiteral("select min(ID) as ID, NAME from USERS where NAME in (") +
              marks.join(QLatin1Char(',')) + QStringLiteral(") group by NAME");
    }
    QHash<QString, int> first;
    for (const Row r : Db::select(sql, params))
        first.insert(r.str("NAME"), r.toInt("ID"));
    for (UserRow &r : out)
        r.id = first.value(r.name, 0);
    return out;
}

QList<UserRow> usersOfDepartment(int departmentId) {
    return readUsers(QStringLiteral("select ID, NAME from USERS where DEPARTMENT_ID=? order by NAME"),
                     departmentId);
}

QList<UserRow> usersOfPost(int postId) {
    return readUsers(QStringLiteral("select ID, NAME from USERS where POST_ID=? order by NAME"), postId);
}

QList<Statement> countStatements(const Query &q, const QList<UserRow> &rows) {
    QList<Statement> out;
    QList<int> ids;
    QSet<int> seen;
    for (const UserRow &r : rows)
        if (r.id > 0 && !seen.contains(r.id)) {
            seen.insert(r.id);
            ids << r.id;
        }
    if (ids.isEmpty())
        return out;
    // Past the longest IN list the statement counts every user, and the rows
    // of the report's users are picked out.
    out << statementFor(q, ids.size() <= kIdChunk ? ids : QList<int>{});
    return out;
}

void count(const Query &q, QList<UserRow> &rows) {
    const int width = int(columns(q.family).size());
    QHash<int, QList<int>> byUser;
    for (UserRow &r : rows)
        r.counts = QList<int>(width, 0);
    for (const Statement &s : countStatements(q, rows)) {
        for (const Row r : Db::select(s.sql, s.params)) {
            int column = r.toInt("K");
            if (q.family == Family::DocumentStatuses)
                column = statusColumn(column);
            else if (q.family == Family::ElementTypes)
                column -= 1;
            if (column < 0 || column >= width)
                continue;
            QList<int> &counts = byUser[r.toInt("U")];
            if (counts.isEmpty())
                counts = QList<int>(width, 0);
            counts[column] += r.toInt("CNT");
        }
    }
    for (UserRow &r : rows)
        if (r.id > 0 && byUser.contains(r.id))
            r.counts = byUser.value(r.id);
}

QString periodText(const QDate &begin, const QDate &end) {
    const QString b = begin.toString(QStringLiteral("dd.MM.yyyy"));
    if (begin == end)
        return QStringLiteral("за ") + b;
    return QStringLiteral("с ") + b + QStringLiteral(" по ") + end.toString(QStringLiteral("dd.MM.yyyy"));
}

namespace {
QList<QPair<int, QString>> allowed(const QString &sql, const QString &keyword) {
    session().LoadRights();
    QList<QPair<int, QString>> out;
    for (const Row r : Db::select(sql)) {
        const int id = r.toInt("ID");
        if (session().canRead(keyword + QString::number(id)))
            out << qMakePair(id, r.str("NAME"));
    }
    return out;
}
} // namespace

QList<QPair<int, QString>> allowedCards() {
    return allowed(QStringLiteral("select ID, NAME from DOCUMENT_CARD where VISIBLE=1 order by NAME"),
                   QStringLiteral("DocCard"));
}

QList<QPair<int, QString>> allowedPlans() {
    return allowed(QStringLiteral("select ID, TITLE as NAME from PLAN_LIST where VISIBLE=1 order by TITLE"),
                   QStringLiteral("Plan"));
}

} // namespace ReportData
