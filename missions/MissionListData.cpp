#include "MissionListData.h"

#include "core/Db.h"
#include "core/SearchSql.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace MissionList {

namespace {

const QString kToMe = QStringLiteral("Поручения мне");
const QString kFromMe = QStringLiteral("Поручения от меня");
const QString kArchive = QStringLiteral("Архив поручений");

QString heading(const QString &panel, const QString &link) {
    return QStringLiteral("<b>") + panel + QStringLiteral("</b> — ") + link;
}

// Where the rows of a category come from and what narrows them. Every "?" in
// both texts stands for the user; the sources drive the query through the
// indexes on the worker, the creator and the work-group member. "+0" keeps
// the engine off ranges that hold every user's missions (a status range, the
// past deadlines), which it would otherwise AND with the user's own index.
struct Query {
    QString source;
    QString where;
};

// Missions the user works on or takes part in, in one status: the two sets
// joined without repeats.
Query toMeByStatus(int status) {
    const QString s = QString::number(status);
    return {
        QStringLiteral("(select ID from MISSION where WORKER_ID=? and STATUS=") + s +
            QStringLiteral(" union select MISSION_ID from MISSION_WORKGROUP where USER_ID=? and ACTUAL=1) S "
                           "join MISSION M on M.ID=S.ID"),
        QStringLiteral("M.STATUS=") + s};
}

Query fromMe(const QString &condition) {
    return {QStringLiteral("MISSION M"), QStringLiteral("M.CREATOR_ID=? and ") + condition};
}

Query listQuery(int category) {
    switch (category) {
    case 1:
        return {QStringLiteral("MISSION M"), QStringLiteral("M.WORKER_ID=? and M.STATUS+0<3")};
    case 2:
        return {QStringLiteral("(select distinct MISSION_ID as ID from MISSION_WORKGROUP where USER_ID=? and "
                               "ACTUAL=1) S join MISSION M on M.ID=S.ID"),
                QStringLiteral("M.STATUS=2")};
    case 3:
        return toMeByStatus(5);
    case 4:
        return fromMe(QStringLiteral("M.STATUS=1"));
    case 5:
        return fromMe(QStringLiteral("M.STATUS=2"));
    case 6:
        return fromMe(QStringLiteral("M.STATUS=3"));
    case 7:
        return fromMe(QStringLiteral("M.STATUS+0<3 and M.FINISH_NEED_DATETIME+0<current_timestamp"));
    case 8:
        return fromMe(QStringLiteral("M.STATUS=5"));
    case 9:
        return toMeByStatus(7);
    case 10:
        return fromMe(QStringLiteral("M.STATUS=7"));
    }
    return {};
}

// The counters, as scalar subqueries of one statement; "?" is the user.
QString counterQuery(int category) {
    const auto toMe = [](int status) {
        const QString s = QString::number(status);
        return QStringLiteral("(select count(*) from (select ID from MISSION where WORKER_ID=? and STATUS=") +
               s +
               QStringLiteral(
                   " and UNREAD_W=1 union select MISSION_ID from MISSION_WORKGROUP where USER_ID=? "
                   "and ACTUAL=1 and UNREAD=1) S join MISSION M on M.ID=S.ID where M.STATUS=") +
               s + QStringLiteral(" and ") + SearchSql::ownMission(QStringLiteral("M")) + QStringLiteral(")");
    };
    const auto fromMeCount = [](const QString &condition) {
        return QStringLiteral("(select count(*) from MISSION where CREATOR_ID=? and ") + condition +
               QStringLiteral(" and UNREAD_C=1 and ") + SearchSql::ownMission(QStringLiteral("MISSION")) +
               QStringLiteral(")");
    };
    switch (category) {
    case 1:
        return QStringLiteral("(select count(*) from MISSION where WORKER_ID=? and STATUS+0<3 and UNREAD_W=1 "
                              "and ") +
               SearchSql::ownMission(QStringLiteral("MISSION")) + QStringLiteral(")");
    case 2:
        return QStringLiteral(
                   "(select count(*) from (select distinct MISSION_ID as ID from MISSION_WORKGROUP "
                   "where USER_ID=? and ACTUAL=1 and UNREAD=1) S join MISSION M on M.ID=S.ID "
                   "where M.STATUS=2 and ") +
               SearchSql::ownMission(QStringLiteral("M")) + QStringLiteral(")");
    case 3:
        return toMe(5);
    case 4:
        return fromMeCount(QStringLiteral("STATUS=1"));
    case 5:
        return fromMeCount(QStringLiteral("STATUS=2"));
    case 6:
        return fromMeCount(QStringLiteral("STATUS=3"));
    case 7:
        return fromMeCount(QStringLiteral("STATUS+0<3 and FINISH_NEED_DATETIME+0<current_timestamp"));
    case 8:
        return fromMeCount(QStringLiteral("STATUS=5"));
    case 9:
        return toMe(7);
    case 10:
        return fromMeCount(QStringLiteral("STATUS=7"));
    }
    return {};
}

// The row's unread mark for the user, read with the row itself. A worker's
// list counts the worker's mark only where the user is the worker, so that a
// member's bold rows agree with the member's counter.
QString unreadColumn(Marks marks) {
    if (marks == Marks::Creator)
        return QStringLiteral("iif(M.CREATOR_ID=? and M.UNREAD_C=1, 1, 0)");
    return QStringLiteral("iif((M.WORKER_ID=? and M.UNREAD_W=1) or exists(select 1 from MISSION_WORKGROUP G "
                          "where G.MISSION_ID=M.ID and G.USER_ID=? and G.UNREAD=1), 1, 0)");
}

QString selectHead(Marks marks) {
    return QStringLiteral("select M.ID, M.TITLE, C.NAME as CREATOR_NAME, M.WORKER_ID, W.NAME as WORKER_NAME, "
                          "M.FINISH_NEED_DATETIME, M.CREATOR_ID, M.CREATE_DATETIME, ") +
           unreadColumn(marks) + QStringLiteral(" as UNREAD from ");
}

// The missions lead and their people follow: "+0" keeps the engine from
// starting at the people and reading every mission each of them created.
const QString kJoins =
    QStringLiteral(" join USERS C on C.ID=M.CREATOR_ID+0 left join USERS W on W.ID=M.WORKER_ID where ");
// No "order by": the server would sort the rows whole, titles and names with
// them, which for thousands of rows costs more than fetching them. readItems
// puts them newest first.
const QString kEnd = QStringLiteral(" and ") + SearchSql::ownMission(QStringLiteral("M"));

QVariantList repeated(int me, const QString &sql) {
    return QVariantList(sql.count(QLatin1Char('?')), me);
}

QList<Item> readItems(const Rows &rows) {
    QList<Item> items;
    items.reserve(rows.size());
    for (const Row r : rows) {
        Item it;
        it.id = r.toInt(QStringLiteral("ID"));
        it.title = r.str(QStringLiteral("TITLE"));
        it.creatorName = r.str(QStringLiteral("CREATOR_NAME"));
        it.workerName = r.str(QStringLiteral("WORKER_NAME"));
        it.creatorId = r.toInt(QStringLiteral("CREATOR_ID"));
        it.workerId = r.toInt(QStringLiteral("WORKER_ID"));
        it.created = r.dateTime(QStringLiteral("CREATE_DATETIME"));
        if (!r.isNull(QStringLiteral("FINISH_NEED_DATETIME")))
            it.deadline = r.dateTime(QStringLiteral("FINISH_NEED_DATETIME"));
        it.unread = r.toInt(QStringLiteral("UNREAD")) == 1;
        items.append(it);
    }
    std::sort(items.begin(), items.end(), [](const Item &a, const Item &b) { return a.id > b.id; });
    return items;
}

const char *const kDateKeys[] = {"created", "finishNeed", "accepted", "discarded", "finished", "shelved"};

QDate *dateOf(SearchCriteria &c, int i) {
    QDate *dates[] = {&c.created, &c.finishNeed, &c.accepted, &c.discarded, &c.finished, &c.shelved};
    return dates[i];
}

} // namespace

const QList<Category> &categories() {
    static const QList<Category> list = {
        {1, QStringLiteral("ControlToMe"), kToMe, QStringLiteral("Для исполнения"),
         heading(kToMe, QStringLiteral("Для исполнения")), QStringLiteral("Нет поручений для исполнения"),
         Marks::Worker},
        {2, QStringLiteral("WorkGroupToMe"), kToMe, QStringLiteral("Для участия"),
         heading(kToMe, QStringLiteral("Для участия")), QStringLiteral("Нет поручений для участия"),
         Marks::Worker},
        {3, QStringLiteral("FinishToMe"), kToMe, QStringLiteral("Завершенные"),
         heading(kToMe, QStringLiteral("Завершенные")), QStringLiteral("Нет завершенных поручений мне"),
         Marks::Worker},
        {4, QStringLiteral("NewFromMe"), kFromMe, QStringLiteral("Новые"),
         heading(kFromMe, QStringLiteral("Новые")), QStringLiteral("Нет новых поручений от меня"),
         Marks::Creator},
        {5, QStringLiteral("AcceptFromMe"), kFromMe, QStringLiteral("Исполняемые"),
         heading(kFromMe, QStringLiteral("Исполняемые")), QStringLiteral("Нет исполняемых поручений от меня"),
         Marks::Creator},
        {6, QStringLiteral("DiscardFromMe"), kFromMe, QStringLiteral("Отклоненные"),
         heading(kFromMe, QStringLiteral("Отклоненные")), QStringLiteral("Нет отклоненных поручений от меня"),
         Marks::Creator},
        {7, QStringLiteral("ExpiredFromMe"), kFromMe, QStringLiteral("Просроченные"),
         heading(kFromMe, QStringLiteral("Просроченные")),
         QStringLiteral("Нет просроченных поручений от меня"), Marks::Creator},
        {8, QStringLiteral("FinishFromMe"), kFromMe, QStringLiteral("Завершенные"),
         heading(kFromMe, QStringLiteral("Завершенные")), QStringLiteral("Нет завершенных поручений от меня"),
         Marks::Creator},
        {9, QStringLiteral("ArchiveToMe"), kArchive, QStringLiteral("Мне"),
         heading(kToMe, QStringLiteral("В архиве")), QStringLiteral("Нет архивных поручений мне"),
         Marks::Worker},
        {10, QStringLiteral("ArchiveFromMe"), kArchive, QStringLiteral("От меня"),
         heading(kFromMe, QStringLiteral("В архиве")), QStringLiteral("Нет архивных поручений от меня"),
         Marks::Creator},
    };
    return list;
}

const Category *categoryByAnchor(const QString &anchor) {
    for (const Category &c : categories())
        if (c.anchor == anchor)
            return &c;
    return nullptr;
}

const Category *categoryByNumber(int number) {
    return number >= 1 && number <= kCategoryCount ? &categories().at(number - 1) : nullptr;
}

QVector<int> unreadCounters(int me) {
    QStringList columns;
    for (int i = 1; i <= kCategoryCount; ++i)
        columns << counterQuery(i) + QStringLiteral(" as C") + QString::number(i);
    const QString sql =
        QStringLiteral("select ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" from RDB$DATABASE");
    const Rows rows = Db::select(sql, repeated(me, sql));
    QVector<int> counters(kCategoryCount, 0);
    if (!rows.isEmpty())
        for (int i = 0; i < kCategoryCount; ++i)
            counters[i] = rows.first().toInt(QStringLiteral("C") + QString::number(i + 1));
    return counters;
}

Statement categoryStatement(int category, int me) {
    const Category *c = categoryByNumber(category);
    if (!c)
        return {};
    const Query q = listQuery(category);
    const QString sql = selectHead(c->marks) + q.source + kJoins + q.where + kEnd;
    return {sql, repeated(me, sql)};
}

QList<Item> categoryItems(int category, int me) {
    const Statement st = categoryStatement(category, me);
    return st.sql.isEmpty() ? QList<Item>() : readItems(Db::select(st.sql, st.params));
}

bool SearchCriteria::isEmpty() const {
    return *this == SearchCriteria();
}

QString SearchCriteria::toText() const {
    QJsonObject o;
    o.insert(QStringLiteral("phrase"), phrase);
    o.insert(QStringLiteral("creator"), creatorId);
    o.insert(QStringLiteral("worker"), workerId);
    o.insert(QStringLiteral("status"), status);
    SearchCriteria copy = *this;
    for (int i = 0; i < 6; ++i)
        o.insert(QString::fromLatin1(kDateKeys[i]), dateOf(copy, i)->toString(Qt::ISODate));
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

SearchCriteria SearchCriteria::fromText(const QString &text) {
    SearchCriteria c;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        return c;
    const QJsonObject o = doc.object();
    c.phrase = o.value(QStringLiteral("phrase")).toString();
    c.creatorId = o.value(QStringLiteral("creator")).toInt();
    c.workerId = o.value(QStringLiteral("worker")).toInt();
    c.status = o.value(QStringLiteral("status")).toInt(-1);
    for (int i = 0; i < 6; ++i)
        *dateOf(c, i) = QDate::fromString(o.value(QString::fromLatin1(kDateKeys[i])).toString(), Qt::ISODate);
    return c;
}

Statement searchStatement(const SearchCriteria &c, Marks marks, int me) {
    if (c.isEmpty())
        return {};
    QStringList parts;
    QVariantList params;
    if (!c.phrase.isEmpty()) {
        parts << QLatin1Char('(') + SearchSql::containsTest(QStringLiteral("M.TITLE")) +
                     QStringLiteral(" or ") + SearchSql::containsTest(QStringLiteral("M.DESCRIPTION")) +
                     QLatin1Char(')');
        const QString pattern = SearchSql::containsPattern(c.phrase);
        params << pattern << pattern;
    }
    if (c.creatorId) {
        parts << QStringLiteral("M.CREATOR_ID=?");
        params << c.creatorId;
    }
    if (c.workerId) {
        parts << QStringLiteral("M.WORKER_ID=?");
        params << c.workerId;
    }
    if (c.status >= 0) {
        parts << QStringLiteral("M.STATUS=?");
        params << c.status;
    }
    SearchSql::addDay(parts, params, QStringLiteral("M.CREATE_DATETIME"), c.created);
    SearchSql::addDay(parts, params, QStringLiteral("M.FINISH_NEED_DATETIME"), c.finishNeed);
    SearchSql::addDay(parts, params, QStringLiteral("M.ACCEPT_DATETIME"), c.accepted);
    SearchSql::addDay(parts, params, QStringLiteral("M.DISCARD_DATETIME"), c.discarded);
    SearchSql::addDay(parts, params, QStringLiteral("M.FINISH_DATETIME"), c.finished);
    SearchSql::addDay(parts, params, QStringLiteral("M.SHELVE_DATETIME"), c.shelved);

    // The user's missions in any role, each once.
    const QString head = selectHead(marks);
    const QString source = QStringLiteral(
        "(select ID from MISSION where WORKER_ID=? union select ID from MISSION where CREATOR_ID=? "
        "union select MISSION_ID from MISSION_WORKGROUP where USER_ID=? and ACTUAL=1) S join MISSION M on "
        "M.ID=S.ID");
    const QString sql = head + source + kJoins + parts.join(QStringLiteral(" and ")) + kEnd;
    QVariantList all = repeated(me, head + source);
    all += params;
    return {sql, all};
}

QList<Item> searchItems(const SearchCriteria &c, Marks marks, int me) {
    const Statement st = searchStatement(c, marks, me);
    return st.sql.isEmpty() ? QList<Item>() : readItems(Db::select(st.sql, st.params));
}

bool setRead(int missionId, int me, bool read) {
    Transaction t;
    const Rows rows =
        Db::select(QStringLiteral("select WORKER_ID, CREATOR_ID from MISSION where ID=?"), {missionId});
    if (rows.isEmpty())
        return false;
    const int flag = read ? 0 : 1;
    const bool creator = rows.first().toInt(QStringLiteral("CREATOR_ID")) == me;
    const bool worker = rows.first().toInt(QStringLiteral("WORKER_ID")) == me;
    if (creator)
        Db::exec(QStringLiteral("update MISSION set UNREAD_C=? where ID=?"), {flag, missionId});
    if (worker)
        Db::exec(QStringLiteral("update MISSION set UNREAD_W=? where ID=?"), {flag, missionId});
    // A creator who is also in the work group reads the mission as a member too.
    if (!worker)
        Db::exec(QStringLiteral("update MISSION_WORKGROUP set UNREAD=? where MISSION_ID=? and USER_ID=?"),
                 {flag, missionId, me});
    t.commit();
    return true;
}

Details details(int missionId) {
    Details d;
    const Rows rows =
        Db::select(QStringLiteral("select TITLE, CREATE_DATETIME, ACCEPT_DATETIME, DISCARD_DATETIME, "
                                  "FINISH_DATETIME, SHELVE_DATETIME from MISSION where ID=?"),
                   {missionId});
    if (rows.isEmpty())
        return d;
    const Row r = rows.first();
    const auto time = [&r](const char *column) {
        const QString c = QString::fromLatin1(column);
        return r.isNull(c) ? QDateTime() : r.dateTime(c);
    };
    d.found = true;
    d.title = r.str(QStringLiteral("TITLE"));
    d.created = time("CREATE_DATETIME");
    d.accepted = time("ACCEPT_DATETIME");
    d.discarded = time("DISCARD_DATETIME");
    d.finished = time("FINISH_DATETIME");
    d.shelved = time("SHELVE_DATETIME");
    return d;
}

QString dateInWords(const QDateTime &t) {
    if (!t.isValid())
        return QStringLiteral("—");
    static const char *const months[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                         "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
    return t.toString(QStringLiteral("dd")) + QLatin1Char(' ') +
           QString::fromUtf8(months[t.date().month() - 1]) + QLatin1Char(' ') +
           t.toString(QStringLiteral("yyyy")) + QStringLiteral(" г.  ") + t.toString(QStringLiteral("hh:mm"));
}

} // namespace MissionList
