/*
 * Builds and runs the queries behind the process viewers: the fixed category lists, a saved search
 * over the user's own processes, the detail card of one process, and its interruption. Category
 * and search functions first produce a Statement, which is SQL text plus positional parameters.
 * The matching *Items function runs it and passes the rows through readItems, which orders them
 * newest first and keeps one row per document. Every list statement is kHead, then a process
 * source exposing alias P, then kJoins, then a where text that must start with a condition.
 * SearchCriteria travels as compact JSON text through toText and fromText.
 */
#include "ViewerData.h"

#include "DocumentStatus.h"
#include "StageActions.h"
#include "core/Db.h"
#include "core/SearchSql.h"
#include "documents/DocumentLog.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <limits>
#include <vector>

namespace ViewerData {
namespace {

// The processes that wait for the user: a running element of it has the
// user's waiting row, or the user works on (or with) one of its open
// missions. Read from the user's side, so the user's own rows drive the
// query however many processes there are. Seven user parameters.
const QString kAddressed = QStringLiteral(
    "select C.PROCESS_ID from CONSIDER C join DOCUMENT_CONSIDER_ROUTE R on R.CONSIDER_ID=C.ID"
    " where R.USER_ID=? and R.VOTE=0 and R.ACTUAL=1 and C.STATUS=1"
    " union select A.PROCESS_ID from AGREE A join DOCUMENT_AGREE_ROUTE R on R.AGREE_ID=A.ID"
    " where R.USER_ID=? and R.VOTE=0 and R.ACTUAL=1 and A.STATUS=1"
    " union select S.PROCESS_ID from SIGNATURE S join DOCUMENT_SIGNATURE_MEMBERS M on M.SIGNATURE_ID=S.ID"
    " where M.USER_ID=? and M.VOTE is null and M.ACTUAL=1 and S.STATUS=1"
    " union select PROCESS_ID from REGISTRATION where USER_ID=? and STATUS=1"
    " union select E.PROCESS_ID from EXAMINATION E join DOCUMENT_EXAMINATION_MEMBERS M"
    " on M.EXAMINATION_ID=E.ID where M.USER_ID=? and M.VOTE is null and M.ACTUAL=1 and E.STATUS=1"
    " union select PROCESS_ID from MISSION where WORKER_ID=? and STATUS<7"
    " union select M.PROCESS_ID from MISSION M join MISSION_WORKGROUP G on G.MISSION_ID=M.ID"
    " where G.USER_ID=? and G.ACTUAL=1 and M.STATUS<7");
// This must equal the number of ? markers in kAddressed, because repeated() supplies exactly that
// many copies of the user ID.
constexpr int kAddressedParams = 7;

// The running element and the document come with each row, so a list costs
// one statement however long it is.
const QString kHead = QStringLiteral(
    "select P.ID, P.TITLE, P.DOCUMENT_ID, P.CREATE_DATETIME, P.FINISH_DATETIME, P.PROCESS_VERSION,"
    " (select first 1 E.ELEMENT_TYPE from PROCESS_ELEMENT E where E.PROCESS_ID=P.ID"
    " and E.START_DATETIME is not null and E.FINISH_DATETIME is null order by E.PLACE_ITEM) as STAGE,"
    " D.NAME as DOCNAME, C.ID as CARD_ID, C.NAME as CARDNAME, D.RETURN_TO_IMPROVE, D.STATUS as DOCSTATUS"
    " from ");
// What follows the source of the processes.
const QString kJoins = QStringLiteral(" left join DOCUMENT D on D.ID=P.DOCUMENT_ID"
                                      " left join DOCUMENT_CARD C on C.ID=D.DOCUMENT_CARD_ID where ");
// The plain source, used when the where text filters by creator itself.
const QString kAllProcesses = QStringLiteral("PROCESS_LIST P");
// The processes of a set of IDs, each once.
QString processesIn(const QString &ids) {
    // The ID list becomes a derived table X, joined back to PROCESS_LIST under the alias P that
    // kHead and kJoins refer to.
    return QStringLiteral("(") + ids + QStringLiteral(") X join PROCESS_LIST P on P.ID=X.PROCESS_ID");
}

// Used only to build the archive captions in categories().
const QString kToMe = QStringLiteral("Процессы мне");
const QString kFromMe = QStringLiteral("Процессы от меня");

// Repeats the user ID for a statement that uses it n times: repeated(42, 3) gives {42, 42, 42}.
QVariantList repeated(int me, int n) {
    QVariantList out;
    for (int i = 0; i < n; ++i)
        out << me;
    return out;
}

// The rows newest first: by creation time (none last), then by ID. Sorted
// here rather than by the server, which would sort the rows whole, titles
// and names with them, at a cost above that of fetching them.
QList<int> newestFirst(const Rows &rows) {
    // The sort key holds creation time in milliseconds, the process ID, and the index of the row
    // in rows.
    struct Key {
        qint64 created;
        int id;
        int row;
    };
    std::vector<Key> keys;
    keys.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const Row r = rows.at(i);
        // The stored wall-clock time, as the server compares it (no time zone).
        const QDateTime t = r.dateTime(QStringLiteral("CREATE_DATETIME"));
        // Julian day times 86,400,000 plus milliseconds since midnight gives one comparable
        // number: one second past midnight is 1,000 above that midnight, and the next midnight is
        // 86,400,000 above it. An invalid or null time gets the smallest qint64, so it falls last
        // in the descending order.
        const qint64 created = t.isValid()
                                   ? t.date().toJulianDay() * 86400000 + t.time().msecsSinceStartOfDay()
                                   : std::numeric_limits<qint64>::min();
        keys.push_back({created, r.toInt(QStringLiteral("ID")), i});
    }
    // Creation time descends; rows created at the same moment put the higher ID first.
    std::sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
        return a.created != b.created ? a.created > b.created : a.id > b.id;
    });
    QList<int> order;
    order.reserve(rows.size());
    for (const Key &k : keys)
        order << k.row;
    return order;
}

// Newest first, one row per document: a restarted document shows only its
// newest process. Processes without a document are each a row of their own.
QList<Item> readItems(const Rows &rows) {
    QList<Item> items;
    QSet<int> seen;
    // Because the order is newest first, the first row seen for a document is its newest process,
    // and later rows for that document are dropped. A document ID not above 0 skips the check, so
    // each such row is kept.
    for (const int i : newestFirst(rows)) {
        const Row r = rows.at(i);
        Item it;
        it.documentId = r.toInt(QStringLiteral("DOCUMENT_ID"));
        if (it.documentId > 0) {
            if (seen.contains(it.documentId))
                continue;
            seen.insert(it.documentId);
        }
        it.id = r.toInt(QStringLiteral("ID"));
        it.title = r.str(QStringLiteral("TITLE"));
        it.version = r.toInt(QStringLiteral("PROCESS_VERSION"));
        it.created = r.dateTime(QStringLiteral("CREATE_DATETIME"));
        // A null finish time leaves finished at its default.
        if (!r.isNull(QStringLiteral("FINISH_DATETIME")))
            it.finished = r.dateTime(QStringLiteral("FINISH_DATETIME"));
        // The element type of the first started, unfinished element by place, from the subquery in
        // kHead.
        it.stage = r.toInt(QStringLiteral("STAGE"));
        // The document fields are filled only when the left joins found a card. A document without
        // a card leaves hasDocument false even though documentId is set.
        it.hasDocument = it.documentId > 0 && !r.isNull(QStringLiteral("CARD_ID"));
        if (it.hasDocument) {
            it.documentName = r.str(QStringLiteral("DOCNAME"));
            it.cardName = r.str(QStringLiteral("CARDNAME"));
            it.documentStatus = r.toInt(QStringLiteral("DOCSTATUS"));
            it.returnedToImprove = r.toInt(QStringLiteral("RETURN_TO_IMPROVE")) == 1;
        }
        items.append(it);
    }
    return items;
}

// Indexed by element type. The empty entry at 0 is never queried because elementDocument rejects
// type 0, and types 1 and 7 both name MISSION.
const char *const kStageTables[] = {"",          "MISSION",      "CONSIDER",    "AGREE",
                                    "SIGNATURE", "REGISTRATION", "EXAMINATION", "MISSION"};

} // namespace

// Built once, on first call. Its anchors are the keys categoryStatement branches on, so the two
// must list the same five anchors.
const QList<Category> &categories() {
    static const QList<Category> list = {
        {QStringLiteral("AllActiveProcess"), QStringLiteral("<b>Все текущие процессы</b>"),
         QStringLiteral("Нет текущих процессов"), QStringLiteral("Количество всех текущих процессов"),
         Kind::Current},
        {QStringLiteral("AllProcessToMe"), QStringLiteral("<b>Все процессы мне</b>"),
         QStringLiteral("Нет процессов мне"), QStringLiteral("Количество процессов мне"), Kind::Current},
        {QStringLiteral("AllProcessFromMe"), QStringLiteral("<b>Все процессы от меня</b>"),
         QStringLiteral("Нет процессов от меня"), QStringLiteral("Количество процессов от меня"),
         Kind::Current},
        {QStringLiteral("ArchiveProcessToMe"),
         QStringLiteral("<b>") + kToMe + QStringLiteral("</b> — В архиве"),
         QStringLiteral("Нет завершенных процессов мне"),
         QStringLiteral("Количество завершенных процессов мне"), Kind::Archive},
        {QStringLiteral("ArchiveProcessFromMe"),
         QStringLiteral("<b>") + kFromMe + QStringLiteral("</b> — В архиве"),
         QStringLiteral("Нет завершенных процессов от меня"),
         QStringLiteral("Количество завершенных процессов от меня"), Kind::Archive},
    };
    return list;
}

// Linear search that returns a pointer into the static list, which lives for the rest of the
// program, or nullptr for an unknown anchor.
const Category *categoryByAnchor(const QString &anchor) {
    for (const Category &c : categories())
        if (c.anchor == anchor)
            return &c;
    return nullptr;
}

// Example for AllActiveProcess with me=42: the source is the seven addressed selects plus a
// creator select, with eight parameters, all 42, and the where text keeps only unfinished
// processes. An unknown anchor returns an empty Statement, which categoryItems turns into an empty
// list.
Statement categoryStatement(const QString &anchor, int me) {
    QString source = kAllProcesses;
    QString where;
    QVariantList params;
    if (anchor == QLatin1String("AllActiveProcess")) {
        source =
            processesIn(kAddressed + QStringLiteral(" union select ID from PROCESS_LIST where CREATOR_ID=?"));
        where = QStringLiteral("P.FINISH_DATETIME is null");
        // The extra parameter is for the CREATOR_ID=? of the appended union.
        params = repeated(me, kAddressedParams + 1);
    } else if (anchor == QLatin1String("AllProcessToMe")) {
        source = processesIn(kAddressed);
        where = QStringLiteral("P.FINISH_DATETIME is null");
        params = repeated(me, kAddressedParams);
    } else if (anchor == QLatin1String("AllProcessFromMe")) {
        where = QStringLiteral("P.CREATOR_ID=? and P.FINISH_DATETIME is null");
        // The "from me" categories read PROCESS_LIST directly and filter by creator, so they need
        // a single parameter.
        params = {me};
    } else if (anchor == QLatin1String("ArchiveProcessToMe")) {
        source = processesIn(kAddressed);
        where = QStringLiteral("P.FINISH_DATETIME is not null");
        params = repeated(me, kAddressedParams);
    } else if (anchor == QLatin1String("ArchiveProcessFromMe")) {
        where = QStringLiteral("P.FINISH_DATETIME is not null and P.CREATOR_ID=?");
        params = {me};
    } else {
        return {};
    }
    where += QStringLiteral(" and ") + SearchSql::launchedProcess(QStringLiteral("P"));
    return {kHead + source + kJoins + where, params};
}

QList<Item> categoryItems(const QString &anchor, int me) {
    const Statement st = categoryStatement(anchor, me);
    return st.sql.isEmpty() ? QList<Item>() : readItems(Db::select(st.sql, st.params));
}

// Criteria equal to a default-constructed one count as empty.
bool SearchCriteria::isEmpty() const {
    return *this == SearchCriteria();
}

// An unset date serializes as an empty string, and fromText reads that back as a null date, so a
// round trip keeps unset bounds unset.
QString SearchCriteria::toText() const {
    QJsonObject o;
    o.insert(QStringLiteral("phrase"), phrase);
    o.insert(QStringLiteral("status"), status);
    o.insert(QStringLiteral("createdFrom"), createdFrom.toString(Qt::ISODate));
    o.insert(QStringLiteral("createdTo"), createdTo.toString(Qt::ISODate));
    o.insert(QStringLiteral("finishedFrom"), finishedFrom.toString(Qt::ISODate));
    o.insert(QStringLiteral("finishedTo"), finishedTo.toString(Qt::ISODate));
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

SearchCriteria SearchCriteria::fromText(const QString &text) {
    SearchCriteria c;
    // Text that is not JSON, or JSON that is not an object, gives default criteria, which isEmpty
    // reports as empty.
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        return c;
    const QJsonObject o = doc.object();
    const auto date = [&o](const char *key) {
        return QDate::fromString(o.value(QLatin1String(key)).toString(), Qt::ISODate);
    };
    c.phrase = o.value(QStringLiteral("phrase")).toString();
    // A missing status reads as AnyStatus, and any number other than Current or Finished also
    // becomes AnyStatus.
    const int status = o.value(QStringLiteral("status")).toInt(AnyStatus);
    c.status = status == Current || status == Finished ? status : AnyStatus;
    c.createdFrom = date("createdFrom");
    c.createdTo = date("createdTo");
    c.finishedFrom = date("finishedFrom");
    c.finishedTo = date("finishedTo");
    return c;
}

// Empty criteria give no statement, so a blank search lists nothing rather than every process of
// the user. Results are limited to processes the user created. Each optional filter appends its
// condition and its parameters together, because the ? markers are positional.
Statement searchStatement(const SearchCriteria &c, int me) {
    if (c.isEmpty())
        return {};
    QStringList parts{QStringLiteral("P.CREATOR_ID=?"), SearchSql::launchedProcess(QStringLiteral("P"))};
    QVariantList params{me};
    if (!c.phrase.isEmpty()) {
        parts << SearchSql::containsTest(QStringLiteral("P.TITLE"));
        params << SearchSql::containsPattern(c.phrase);
    }
    if (c.status == SearchCriteria::Current)
        parts << QStringLiteral("P.CREATE_DATETIME is not null and P.FINISH_DATETIME is null");
    else if (c.status == SearchCriteria::Finished)
        parts << QStringLiteral("P.CREATE_DATETIME is not null and P.FINISH_DATETIME is not null");
    // The creation and finish periods are added after the status test, each with its own pair of
    // bounds.
    SearchSql::addPeriod(parts, params, QStringLiteral("P.CREATE_DATETIME"), c.createdFrom, c.createdTo);
    SearchSql::addPeriod(parts, params, QStringLiteral("P.FINISH_DATETIME"), c.finishedFrom, c.finishedTo);
    return {kHead + kAllProcesses + kJoins + parts.join(QStringLiteral(" and ")), params};
}

QList<Item> searchItems(const SearchCriteria &c, int me) {
    const Statement st = searchStatement(c, me);
    return st.sql.isEmpty() ? QList<Item>() : readItems(Db::select(st.sql, st.params));
}

// The title is HTML-escaped before the grey version note is appended, so markup in a title shows
// as text. Example: title "A<B" with version 2 gives "A&lt;B" followed by the grey note with 2. A
// process without a document gets no version note.
QString titleHtml(const Item &it) {
    QString html = it.title.toHtmlEscaped();
    if (it.documentId > 0)
        html += QStringLiteral(" <font color=\"#808080\">(версия ") + QString::number(it.version) +
                QStringLiteral(")</font>");
    return html;
}

// Plain-text counterpart of titleHtml, with the same rule for when the version is shown.
QString titleText(const Item &it) {
    return it.documentId > 0
               ? it.title + QStringLiteral(" (версия ") + QString::number(it.version) + QLatin1Char(')')
               : it.title;
}

// Reads the card in three steps: the process head with its plan title through a left join, the
// document with its card through an inner join, then all elements in place order. A missing
// process leaves found false and returns at once.
Card loadCard(int processId) {
    Card card;
    const Rows head =
        Db::select(QStringLiteral("select P.TITLE, P.DOCUMENT_ID, P.PROCESS_VERSION,"
                                  " P.FINISH_DATETIME, PL.TITLE as PLAN_TITLE"
                                  " from PROCESS_LIST P left join PLAN_LIST PL on PL.ID=P.PLAN_ID"
                                  " where P.ID=?"),
                   {processId});
    if (head.isEmpty())
        return card;
    const Row h = head.first();
    card.found = true;
    card.title = h.str(QStringLiteral("TITLE"));
    card.documentId = h.toInt(QStringLiteral("DOCUMENT_ID"));
    card.version = h.toInt(QStringLiteral("PROCESS_VERSION"));
    card.finished = !h.isNull(QStringLiteral("FINISH_DATETIME"));
    card.planTitle = h.str(QStringLiteral("PLAN_TITLE"));
    if (card.documentId > 0) {
        const Rows doc = Db::select(QStringLiteral("select DOCUMENT.NAME as DOCNAME, DOCUMENT_CARD.NAME,"
                                                   " DOCUMENT.STATUS from DOCUMENT, DOCUMENT_CARD"
                                                   " where DOCUMENT.ID=?"
                                                   " and DOCUMENT_CARD.ID=DOCUMENT.DOCUMENT_CARD_ID"),
                                    {card.documentId});
        if (!doc.isEmpty()) {
            card.hasDocument = true;
            card.documentName = doc.first().str(QStringLiteral("DOCNAME"));
            card.cardName = doc.first().str(QStringLiteral("NAME"));
            card.documentStatus = doc.first().toInt(QStringLiteral("STATUS"));
        }
    }
    // Every element is listed, started or not; an element not yet started or finished keeps
    // default times.
    for (const Row r : Db::select(QStringLiteral("select ELEMENT_ID, TITLE, ELEMENT_TYPE, START_DATETIME,"
                                                 " FINISH_DATETIME from PROCESS_ELEMENT where PROCESS_ID=?"
                                                 " order by PLACE_ITEM, ID"),
                                  {processId})) {
        Element e;
        e.row = r.toInt(QStringLiteral("ELEMENT_ID"));
        e.title = r.str(QStringLiteral("TITLE"));
        e.type = r.toInt(QStringLiteral("ELEMENT_TYPE"));
        if (!r.isNull(QStringLiteral("START_DATETIME")))
            e.started = r.dateTime(QStringLiteral("START_DATETIME"));
        if (!r.isNull(QStringLiteral("FINISH_DATETIME")))
            e.finished = r.dateTime(QStringLiteral("FINISH_DATETIME"));
        card.elements.append(e);
    }
    return card;
}

int elementDocument(int type, int row) {
    // Types outside 1..7 and non-positive rows return 0 without a query. The check also keeps
    // kStageTables from being read out of range.
    if (type < 1 || type > 7 || row <= 0)
        return 0;
    // Table names are the program's own.
    return Db::scalar(
               QStringLiteral("select DOCUMENT_ID from %1 where ID=?").arg(QLatin1String(kStageTables[type])),
               {row})
        .toInt();
}

// Runs in one transaction: lock the process row, cancel the document unless it is already final,
// log the cancellation, and end the process through StageActions::endProcess. A missing or already
// finished process returns AlreadyFinished before anything is written.
Interruption interrupt(int processId, int userId, int stateStep) {
    Transaction t;
    // Locked, so two users interrupting at once do it once.
    const Rows rows = Db::select(
        QStringLiteral("select DOCUMENT_ID, FINISH_DATETIME from PROCESS_LIST where ID=? with lock"),
        {processId});
    if (rows.isEmpty() || !rows.first().isNull(QStringLiteral("FINISH_DATETIME")))
        return Interruption::AlreadyFinished;
    const int documentId = rows.first().toInt(QStringLiteral("DOCUMENT_ID"));
    // A process without a document skips the document step and is only ended.
    if (documentId > 0) {
        // The document row is locked as well, so its status cannot change between the check and
        // the update.
        const QVariant status =
            Db::scalar(QStringLiteral("select STATUS from DOCUMENT where ID=? with lock"), {documentId});
        // A document closed by its own stage (sent to the archive on
        // consideration, say) stays as it is; only the process is ended.
        if (status.isValid() && !DocumentStatus::isFinal(status.toInt())) {
            Db::exec(QStringLiteral("update DOCUMENT set STATUS=? where ID=?"),
                     {int(DocumentStatus::Cancelled), documentId});
            DocumentLog::writeSystemEntry(
                documentId, userId,
                DocumentLog::systemText(QStringLiteral("Процесс прерван. Документ отправлен в архив.")),
                stateStep);
        }
    }
    StageActions::endProcess(processId);
    t.commit();
    return Interruption::Done;
}

} // namespace ViewerData
