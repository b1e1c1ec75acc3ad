/*
 * Builds the SQL for one user's document lists. Each category code maps to a Condition.
 * itemsStatement turns a Condition into one select of documents with an unread flag, and
 * unreadCounters puts the count of every counted category into a single select. A Condition
 * carries a filter appended to the where clause with its params, and optionally a source subquery
 * of (ID, STAGE) rows joined as S with its own params. categories() is the fixed table of codes,
 * anchors, captions and empty-list messages.
 */
#include "DocumentListData.h"

#include "core/Db.h"
#include "core/SearchSql.h"

namespace DocumentList {

namespace {

const QString kToMe = QStringLiteral("Документы мне");
const QString kFromMe = QStringLiteral("Документы от меня");
const QString kAll = QStringLiteral("Все документы");
const QString kArchive = QStringLiteral("Архив документов");

// Every "?" of a category's condition stands for the user.
Condition forUser(const QString &sql, int me) {
    // No source. Example: a filter with two "?" gets the params [me, me].
    return {sql, QVariantList(sql.count(QLatin1Char('?')), me), {}, {}};
}

// The user's pending rows at stage k (1-6) as (ID, STAGE): the document and
// the stage at which it waits for the user. Each part starts from the user's
// own rows on their USER_ID index and looks the element up by key, so no plan
// can start from the elements instead; a row whose element is not running
// gives a null ID, which matches no document.
QString pendingRows(int stage) {
    // Stages 1 and 2 take VOTE=0 as waiting, and stages 3 and 5 take VOTE is null. The stage 6
    // branch unions direct missions with work group rows, so it holds two "?".
    switch (stage) {
    case 1:
        return QStringLiteral("select (select C.DOCUMENT_ID from CONSIDER C where C.ID=R.CONSIDER_ID and "
                              "C.STATUS=1) as ID, 1 as STAGE from DOCUMENT_CONSIDER_ROUTE R "
                              "where R.USER_ID=? and R.VOTE=0 and R.ACTUAL=1");
    case 2:
        return QStringLiteral("select (select A.DOCUMENT_ID from AGREE A where A.ID=R.AGREE_ID and "
                              "A.STATUS=1) as ID, 2 as STAGE from DOCUMENT_AGREE_ROUTE R "
                              "where R.USER_ID=? and R.VOTE=0 and R.ACTUAL=1");
    case 3:
        return QStringLiteral("select (select G.DOCUMENT_ID from SIGNATURE G where G.ID=R.SIGNATURE_ID and "
                              "G.STATUS=1) as ID, 3 as STAGE from DOCUMENT_SIGNATURE_MEMBERS R "
                              "where R.USER_ID=? and R.VOTE is null and R.ACTUAL=1");
    case 4:
        return QStringLiteral(
            "select DOCUMENT_ID as ID, 4 as STAGE from REGISTRATION where USER_ID=? and STATUS=1");
    case 5:
        return QStringLiteral(
            "select (select X.DOCUMENT_ID from EXAMINATION X where X.ID=R.EXAMINATION_ID and "
            "X.STATUS=1) as ID, 5 as STAGE from DOCUMENT_EXAMINATION_MEMBERS R "
            "where R.USER_ID=? and R.VOTE is null and R.ACTUAL=1");
    case 6:
        return QStringLiteral(
            "select DOCUMENT_ID as ID, 6 as STAGE from MISSION where WORKER_ID=? and STATUS+0<7 "
            "union all select (select M.DOCUMENT_ID from MISSION M where M.ID=W.MISSION_ID and "
            "M.STATUS<7), 6 from MISSION_WORKGROUP W where W.USER_ID=? and W.ACTUAL=1");
    }
    // Any other stage gives an empty string.
    return {};
}

// Documents in whose stages the user had any part, or whose mission work
// group the user was in, or which the user registered; in the same form.
QString participationRows() {
    return QStringLiteral(
        "select (select C.DOCUMENT_ID from CONSIDER C where C.ID=R.CONSIDER_ID) as ID, 7 as STAGE "
        "from DOCUMENT_CONSIDER_ROUTE R where R.USER_ID=? and R.ACTUAL=1 "
        "union all select (select A.DOCUMENT_ID from AGREE A where A.ID=R.AGREE_ID), 7 "
        "from DOCUMENT_AGREE_ROUTE R where R.USER_ID=? and R.ACTUAL=1 "
        "union all select (select G.DOCUMENT_ID from SIGNATURE G where G.ID=R.SIGNATURE_ID), 7 "
        "from DOCUMENT_SIGNATURE_MEMBERS R where R.USER_ID=? and R.ACTUAL=1 "
        "union all select ID, 7 from DOCUMENT where REGISTRATOR_ID=? "
        "union all select (select X.DOCUMENT_ID from EXAMINATION X where X.ID=R.EXAMINATION_ID), 7 "
        "from DOCUMENT_EXAMINATION_MEMBERS R where R.USER_ID=? and R.ACTUAL=1 "
        "union all select (select M.DOCUMENT_ID from MISSION M where M.ID=W.MISSION_ID), 7 "
        "from MISSION_WORKGROUP W where W.USER_ID=? and W.ACTUAL=1");
}

// Without repeats, so a document the user meets twice is listed once.
QString distinctRows(const QString &rows) {
    // The outer columns U.ID and U.STAGE become S.ID and S.STAGE for the callers' joins.
    return QStringLiteral("select distinct U.ID, U.STAGE from (") + rows + QStringLiteral(") U");
}

// A to-me document counts where the stage it waits at is its current one;
// agreement and signing leave out documents returned for improvement.
const QString kAtItsStage = QStringLiteral(" and DOCUMENT.STATUS=S.STAGE and (DOCUMENT.STATUS not in (2, 3) "
                                           "or DOCUMENT.RETURN_TO_IMPROVE is null)");

// The filter gets no params here, and every "?" of the source gets me. Example: waitingRows has
// seven "?", so seven copies of me.
Condition sourced(const QString &rows, const QString &sql, int me) {
    const QString source = distinctRows(rows);
    return {sql, {}, source, QVariantList(source.count(QLatin1Char('?')), me)};
}

// Codes 1-6, 30 and 21 start from the user's own rows; the rest are the
// user's own documents, found on the creator index ("+0" keeps the status,
// whose values hold every user's documents, off the index).
Condition categorySql(int code, int me) {
    // A pending code also requires the document's STATUS to equal the stage it waits at.
    if (code >= 1 && code <= 6)
        return sourced(pendingRows(code), kAtItsStage, me);
    // Example: code 13 gives STATUS+0=3 for documents the user created.
    if (code >= 11 && code <= 16)
        return forUser(QStringLiteral(" and DOCUMENT.STATUS+0=") + QString::number(code - 10) +
                           QStringLiteral(" and DOCUMENT.CREATOR_ID=?"),
                       me);
    switch (code) {
    case kAllToMe:
        return sourced(waitingRows(), kAtItsStage, me);
    case kAllFromMe:
        return forUser(
            QStringLiteral(" and DOCUMENT.STATUS+0>0 and DOCUMENT.STATUS+0<7 and DOCUMENT.CREATOR_ID=?"), me);
    // participationRows sets STAGE to 7, so this keeps only documents whose STATUS is 7.
    case kArchiveToMe:
        return sourced(participationRows(), QStringLiteral(" and DOCUMENT.STATUS=S.STAGE"), me);
    case kArchiveFromMe:
        return forUser(QStringLiteral(" and DOCUMENT.STATUS+0=7 and DOCUMENT.CREATOR_ID=?"), me);
    }
    // An unknown code gives an empty Condition; categoryItems checks the code before it gets here.
    return {};
}

// The in-force test from SearchSql. items leaves it out when withExpired is set, and the counters
// always apply it.
const QString kKeeping = QStringLiteral(" and ") + SearchSql::inForce(QStringLiteral("DOCUMENT"));

// Read unless a mark of the user for the document's current status says so;
// the counters use the same test. "UNREAD+0" keeps the test on the
// document's index rather than on all the user's marks.
const QString kUnreadColumn = QStringLiteral(
    "iif(exists(select 1 from DOCUMENT_UNREAD R where R.DOCUMENT_ID=DOCUMENT.ID and R.USER_ID=? and "
    "R.STATE=DOCUMENT.STATUS and R.UNREAD+0=0), 0, 1) as UNREAD");

} // namespace

const QList<Category> &categories() {
    // Built once, on the first call. The six arrays are read together by stage index k, so their
    // entries must stay in the same stage order. The resulting order is codes 1-6, then 11-16,
    // then the four named categories.
    static const QList<Category> list = [] {
        QList<Category> l;
        const char *const links[] = {"Рассмотрение", "Согласование", "Подписание",
                                     "Регистрация",  "Ознакомление", "Исполнение"};
        const char *const anchors[] = {"Consider",     "Agree",       "Signature",
                                       "Registration", "Examination", "Mission"};
        const char *const toTitles[] = {"На рассмотрение", "На согласование", "На подписание",
                                        "На регистрацию",  "На ознакомление", "На исполнение"};
        const char *const toEmpty[] = {"рассмотрение", "согласование", "подписание",
                                       "регистрацию",  "ознакомление", "исполнение"};
        const char *const fromEmpty[] = {"рассмотрении", "согласовании", "подписании",
                                         "регистрации",  "ознакомлении", "исполнении"};
        // To-me codes are k+1, and their anchors end in "ToMe".
        for (int k = 0; k < 6; ++k)
            l.append(
                {k + 1, QString::fromLatin1(anchors[k]) + QStringLiteral("ToMe"), kToMe,
                 QString::fromUtf8(links[k]),
                 QStringLiteral("<b>") + kToMe + QStringLiteral("</b> — ") + QString::fromUtf8(toTitles[k]),
                 QStringLiteral("Нет документов на ") + QString::fromUtf8(toEmpty[k]) +
                     QStringLiteral(" мне")});
        // From-me codes are k+11, and their anchors end in "FromMe"; the empty message uses the
        // from-me word forms.
        for (int k = 0; k < 6; ++k)
            l.append(
                {k + 11, QString::fromLatin1(anchors[k]) + QStringLiteral("FromMe"), kFromMe,
                 QString::fromUtf8(links[k]),
                 QStringLiteral("<b>") + kFromMe + QStringLiteral("</b> — ") + QString::fromUtf8(toTitles[k]),
                 QStringLiteral("Нет документов на ") + QString::fromUtf8(fromEmpty[k]) +
                     QStringLiteral(" от меня")});
        l.append({kAllToMe, QStringLiteral("AllDocsToMe"), kAll, QStringLiteral("Мне"),
                  QStringLiteral("<b>Все документы мне</b>"), QStringLiteral("Нет документов")});
        l.append({kAllFromMe, QStringLiteral("AllDocsFromMe"), kAll, QStringLiteral("От меня"),
                  QStringLiteral("<b>Все документы от меня</b>"), QStringLiteral("Нет документов")});
        l.append({kArchiveToMe, QStringLiteral("ArchiveToMe"), kArchive, QStringLiteral("Мне"),
                  QStringLiteral("<b>Документы мне</b> — В архиве"),
                  QStringLiteral("Нет архивных документов мне")});
        l.append({kArchiveFromMe, QStringLiteral("ArchiveFromMe"), kArchive, QStringLiteral("От меня"),
                  QStringLiteral("<b>Документы от меня</b> — В архиве"),
                  QStringLiteral("Нет архивных документов от меня")});
        return l;
    }();
    return list;
}

// Linear search of the table. The returned pointer stays valid because the list is a
// function-local static.
const Category *categoryByAnchor(const QString &anchor) {
    for (const Category &c : categories())
        if (c.anchor == anchor)
            return &c;
    return nullptr;
}

const Category *categoryByCode(int code) {
    for (const Category &c : categories())
        if (c.code == code)
            return &c;
    return nullptr;
}

// kAllToMe and kAllFromMe get no counter.
bool hasCounter(int code) {
    return (code >= 1 && code <= 6) || (code >= 11 && code <= 16) || code == kArchiveToMe ||
           code == kArchiveFromMe;
}

// The STATE under which the user's read mark for a category is kept: the stage for pending and
// from-me codes, 7 for both archives, 0 for any other code.
int markState(int code) {
    if (code >= 1 && code <= 6)
        return code;
    if (code >= 11 && code <= 16)
        return code - 10;
    if (code == kArchiveToMe || code == kArchiveFromMe)
        return 7;
    return 0;
}

// The six pending queries joined with union all; sourced removes duplicates through distinctRows.
QString waitingRows() {
    QStringList parts;
    for (int k = 1; k <= 6; ++k)
        parts << pendingRows(k);
    return parts.join(QStringLiteral(" union all "));
}

Condition categoryCondition(int code, int me) {
    return categorySql(code, me);
}

// An empty criteria filter lists every document the user took part in or created.
Condition searchCondition(const Condition &criteria, int me) {
    // The user's documents are found from the user's own rows, as the
    // archive's are; the criteria then test each by its key.
    Condition c = sourced(participationRows() +
                              QStringLiteral(" union all select ID, 7 from DOCUMENT where CREATOR_ID=?"),
                          QString(), me);
    if (!criteria.sql.isEmpty()) {
        c.sql = QStringLiteral(" and ") + criteria.sql;
        c.params = criteria.params;
    }
    return c;
}

// The documents lead and their authors follow: "+0" keeps the engine from
// starting at the people and reading every document each of them wrote.
Statement itemsStatement(const Condition &c, int me, bool withExpired) {
    // Params follow the order of the text: the unread column's "?" first, then the source's, then
    // the filter's.
    const QString sql =
        QStringLiteral("select DOCUMENT.ID, DOCUMENT.NAME as TITLE, USERS.NAME as AUTHOR, "
                       "DOCUMENT.CREATE_DATETIME, DOCUMENT.REGISTER_DATETIME, DOCUMENT.PREFIX_NUMBER, "
                       "DOCUMENT.STATUS, DOCUMENT.RETURN_TO_IMPROVE, ") +
        kUnreadColumn +
        (c.source.isEmpty()
             ? QStringLiteral(" from DOCUMENT, USERS where USERS.ID=DOCUMENT.CREATOR_ID+0")
             : QStringLiteral(" from (") + c.source +
                   QStringLiteral(
                       ") S, DOCUMENT, USERS where DOCUMENT.ID=S.ID and USERS.ID=DOCUMENT.CREATOR_ID+0")) +
        (withExpired ? QString() : kKeeping) + c.sql + QStringLiteral(" order by DOCUMENT.ID desc");
    QVariantList params{me};
    params += c.sourceParams;
    params += c.params;
    return {sql, params};
}

// A null REGISTER_DATETIME leaves registered at its default.
QList<Item> items(const Condition &c, int me, bool withExpired) {
    const Statement st = itemsStatement(c, me, withExpired);
    const Rows rows = Db::select(st.sql, st.params);
    QList<Item> out;
    out.reserve(rows.size());
    for (const Row r : rows) {
        Item it;
        it.id = r.toInt(QStringLiteral("ID"));
        it.title = r.str(QStringLiteral("TITLE"));
        it.author = r.str(QStringLiteral("AUTHOR"));
        it.created = r.dateTime(QStringLiteral("CREATE_DATETIME"));
        if (!r.isNull(QStringLiteral("REGISTER_DATETIME")))
            it.registered = r.dateTime(QStringLiteral("REGISTER_DATETIME"));
        it.number = r.str(QStringLiteral("PREFIX_NUMBER"));
        it.status = r.toInt(QStringLiteral("STATUS"));
        it.returned = r.toInt(QStringLiteral("RETURN_TO_IMPROVE")) == 1;
        it.unread = r.toInt(QStringLiteral("UNREAD")) == 1;
        out.append(it);
    }
    return out;
}

// An unknown code gives an empty list without a query.
QList<Item> categoryItems(int code, int me) {
    if (!categoryByCode(code))
        return {};
    return items(categoryCondition(code, me), me);
}

// Each counted category becomes one scalar subquery column Cn, selected from RDB$DATABASE, which
// has a single row. A document counts unless the user has a mark for that category's markState
// with UNREAD 0, so a document with no mark counts as unread.
Counters unreadCounters(int me) {
    QStringList columns;
    QVariantList params;
    QList<int> codes;
    for (const Category &c : categories()) {
        if (!hasCounter(c.code))
            continue;
        const Condition cond = categoryCondition(c.code, me);
        const QString from = cond.source.isEmpty()
                                 ? QStringLiteral("DOCUMENT where ")
                                 : QStringLiteral("(") + cond.source +
                                       QStringLiteral(") S, DOCUMENT where DOCUMENT.ID=S.ID and ");
        columns << QStringLiteral("(select count(*) from ") + from +
                       SearchSql::inForce(QStringLiteral("DOCUMENT")) + cond.sql +
                       QStringLiteral(" and not exists(select 1 from DOCUMENT_UNREAD R where "
                                      "R.DOCUMENT_ID=DOCUMENT.ID and R.USER_ID=? and R.STATE=") +
                       QString::number(markState(c.code)) + QStringLiteral(" and R.UNREAD+0=0)) as C") +
                       QString::number(c.code);
        // Params are appended in the order the column text uses them: the source, then the filter,
        // then the user id of the mark test.
        params += cond.sourceParams;
        params += cond.params;
        params << me;
        codes << c.code;
    }
    const Rows rows = Db::select(QStringLiteral("select ") + columns.join(QStringLiteral(", ")) +
                                     QStringLiteral(" from RDB$DATABASE"),
                                 params);
    Counters out;
    for (int code : std::as_const(codes))
        out[code] = rows.isEmpty() ? 0 : rows.first().toInt(QStringLiteral("C") + QString::number(code));
    return out;
}

// Codes that are missing from the counters add 0.
int toMeSum(const Counters &c) {
    int n = 0;
    for (int k = 1; k <= 6; ++k)
        n += c.value(k);
    return n;
}

int fromMeSum(const Counters &c) {
    int n = 0;
    for (int k = 11; k <= 16; ++k)
        n += c.value(k);
    return n;
}

int documentStatus(int documentId) {
    const QVariant v = Db::scalar(QStringLiteral("select STATUS from DOCUMENT where ID=?"), {documentId});
    // An invalid value from Db::scalar gives kNoDocument.
    return v.isValid() ? v.toInt() : kNoDocument;
}

// Marks are keyed by document, user and state. Read stores UNREAD 0 and unread stores 1. The
// lookup and the write run in one transaction.
void setRead(int documentId, int me, int state, bool read) {
    Transaction t;
    const QVariantList key{documentId, me, state};
    const Rows found = Db::select(
        QStringLiteral("select ID from DOCUMENT_UNREAD where DOCUMENT_ID=? and USER_ID=? and STATE=?"), key);
    if (found.isEmpty())
        Db::exec(
            QStringLiteral("insert into DOCUMENT_UNREAD (DOCUMENT_ID, STATE, USER_ID, UNREAD) values (?, "
                           "?, ?, ?)"),
            {documentId, state, me, read ? 0 : 1});
    else // every mark of the triple, so no older duplicate can contradict it
        Db::exec(QStringLiteral("update DOCUMENT_UNREAD set UNREAD=? where DOCUMENT_ID=? and USER_ID=? and "
                                "STATE=?"),
                 {read ? 0 : 1, documentId, me, state});
    t.commit();
}

QString stageHtml(int status, bool returned) {
    const auto img = [](int n) { return QStringLiteral("<IMG src=\"idx:%1\">").arg(n); };
    // Statuses 2 and 3 add a second image in front when the document was returned; any status
    // outside 1 to 6 gives an empty string.
    switch (status) {
    case 1:
        return img(1);
    case 2:
        return returned ? img(7) + img(2) : img(2);
    case 3:
        return returned ? img(8) + img(3) : img(3);
    case 4:
        return img(5);
    case 5:
        return img(4);
    case 6:
        return img(0);
    }
    return {};
}

QString stageHint(int status, bool returned) {
    const QString back = QStringLiteral("На доработку\n");
    // For statuses 2 and 3, a returned document gets the "back" line before the stage text; any
    // status outside 1 to 6 gives an empty string.
    switch (status) {
    case 1:
        return QStringLiteral("Рассмотрение документа");
    case 2:
        return (returned ? back : QString()) + QStringLiteral("Согласование документа");
    case 3:
        return (returned ? back : QString()) + QStringLiteral("Подписание документа");
    case 4:
        return QStringLiteral("Регистрация документа");
    case 5:
        return QStringLiteral("Ознакомление с документом");
    case 6:
        return QStringLiteral("Исполнение документа");
    }
    return {};
}

} // namespace DocumentList
