/*
 * Reads and writes a document's action log and its remarks through Db, and builds the HTML of the
 * log grid's cells. A page is read in two statements: first the page's entries, newest first, then
 * the files of those entries that have attachments, which are hung on the entries by ID. Author
 * and file links carry the user or attachment ID in their target, and userOfLink reads an author
 * ID back out of a clicked link. Posting writes the entry and its files in one transaction, and
 * system entries are written without files.
 */
#include "DocumentLog.h"

#include "core/Db.h"
#include "core/ShortText.h"
#include "missions/MissionLogPage.h"

#include <QFileInfo>
#include <QHash>

#include <climits>

namespace DocumentLog {

namespace {
// Any value other than Actions names the remarks table.
QString tableName(Table t) {
    return t == Table::Actions ? QStringLiteral("DOCUMENT_ACTIONS") : QStringLiteral("DOCUMENT_REMARKS");
}
} // namespace

// Only the five listed sizes pass unchanged; 25, 0 or a negative size each give 10.
int validPageSize(int size) {
    for (int s : kPageSizes)
        if (s == size)
            return size;
    return kDefaultPageSize;
}

int count(Table table, int documentId) {
    return Db::scalar(QStringLiteral("select count(*) as X from ") + tableName(table) +
                          QStringLiteral(" where DOCUMENT_ID=?"),
                      {documentId})
        .toInt();
}

// Rounds up: 21 entries at 10 per page give (21+9)/10 = 3 pages.
int pageCount(int count, int pageSize) {
    if (count <= 0 || pageSize <= 0)
        return 0;
    return (count + pageSize - 1) / pageSize;
}

// Pages count from 1, and the skip is clamped at 0, so a page of 0 or below reads the first page.
// For example, page 3 at 20 per page gives "first 20 skip 40".
QList<Entry> page(Table table, int documentId, int page, int pageSize) {
    QList<Entry> out;
    const QString t = tableName(table);
    const bool actions = table == Table::Actions;
    // Integers of the program's own are spliced: first/skip take no parameters here.
    // The page is chosen by sorting the entries' dates and IDs alone, and only
    // its own rows are read whole: sorting every entry with its text takes
    // the server longer than the round trip.
    const QString sql = QStringLiteral("select %3.ID, %3.MESSAGE_DATETIME, %3.STATE_STEP, ").arg(t) +
                        ShortText::column(t + QStringLiteral(".MESSAGE_TEXT")) + QStringLiteral(", ") +
                        (actions ? QStringLiteral("%1.ATTACH_FLAG, ").arg(t) : QString()) +
                        QStringLiteral("USERS.ID as U_ID, USERS.NAME from\n"
                                       "(select first %1 skip %2 E.ID from %3 E join USERS U on U.ID=E.USER_ID\n"
                                       "where E.DOCUMENT_ID=? order by E.MESSAGE_DATETIME desc, E.ID desc) K\n"
                                       "join %3 on %3.ID=K.ID join USERS on USERS.ID=%3.USER_ID\n"
                                       "order by %3.MESSAGE_DATETIME desc, %3.ID desc")
                            .arg(pageSize)
                            .arg(qMax(0, pageSize * (page - 1)))
                            .arg(t);
    // The document ID is the only bound value; every other number in the statement is spliced into
    // its text.
    const Rows r = Db::select(sql, {documentId});
    QStringList withFiles;
    // Maps an entry's ID to its index in out, so the attachment rows can be put on the right
    // entry.
    QHash<int, int> rowOf;
    for (const Row row : r) {
        Entry e;
        e.id = row.toInt(QStringLiteral("ID"));
        e.when = row.dateTime(QStringLiteral("MESSAGE_DATETIME"));
        e.text = row.str(QStringLiteral("MESSAGE_TEXT"));
        e.stateStep = row.toInt(QStringLiteral("STATE_STEP"));
        e.attached = actions && row.toInt(QStringLiteral("ATTACH_FLAG")) == 1;
        e.userId = row.toInt(QStringLiteral("U_ID"));
        e.userName = row.str(QStringLiteral("NAME"));
        // Only action entries flagged as attached are looked up for files; remarks never are.
        if (e.attached) {
            withFiles << QString::number(e.id);
            rowOf.insert(e.id, int(out.size()));
        }
        out << e;
    }
    // The IDs come from integers read back from the server, so they are joined into the IN list as
    // plain numbers.
    if (!withFiles.isEmpty()) {
        const Rows f =
            Db::select(QStringLiteral("select ID, ACTION_ID, FILENAME from DOCUMENT_ACTIONS_ATTACHMENT "
                                      "where ACTION_ID in (") +
                       withFiles.join(QLatin1Char(',')) + QStringLiteral(") order by ACTION_ID, ID"));
        // The rows come ordered by entry and then by attachment ID, so each entry's files keep the
        // order they were stored in.
        for (const Row row : f)
            out[rowOf.value(row.toInt(QStringLiteral("ACTION_ID")))].files.append(DocumentData::StoredFile{
                row.toInt(QStringLiteral("ID")), row.str(QStringLiteral("FILENAME"))});
    }
    return out;
}

QString dateText(const QDateTime &when, const QDate &today) {
    // An entry without a valid date shows a dash instead of a time.
    if (!when.isValid())
        return QStringLiteral("—");
    return MissionLog::dateText(when, today); // both logs write their times alike
}

// Maps a step to an index in the stage image list. Steps 4 and 5 take images 5 and 4, step 6 takes
// image 0, and any other step gives -1, which means no picture.
int stageImage(int stateStep) {
    switch (stateStep) {
    case 1:
        return 1;
    case 2:
        return 2;
    case 3:
        return 3;
    case 4:
        return 5;
    case 5:
        return 4;
    case 6:
        return 0;
    }
    return -1;
}

QString stageHint(int stateStep) {
    switch (stateStep) {
    case 1:
        return QStringLiteral("Рассмотрение документа");
    case 2:
        return QStringLiteral("Согласование документа");
    case 3:
        return QStringLiteral("Подписание документа");
    case 4:
        return QStringLiteral("Регистрация документа");
    case 5:
        return QStringLiteral("Ознакомление с документом");
    case 6:
        return QStringLiteral("Исполнение документа");
    }
    return {};
}

// A name such as "A B" for user 7 becomes <A href="U7">A<br>B</A>. Each word is escaped, and runs
// of spaces are dropped.
QString authorHtml(int userId, const QString &name) {
    QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString &w : words)
        w = w.toHtmlEscaped();
    return QStringLiteral("<A href=\"U%1\">").arg(userId) + words.join(QStringLiteral("<br>")) +
           QStringLiteral("</A>");
}

// The file name is escaped for the ssys: icon source and for the link text, while the link target
// is the attachment's numeric ID.
QString filesHtml(const QList<DocumentData::StoredFile> &files) {
    QStringList parts;
    for (const DocumentData::StoredFile &f : files)
        parts << QStringLiteral("<IMG src=\"ssys:%1\"> <A href=\"%2\">%3</A>")
                     .arg(f.name.toHtmlEscaped())
                     .arg(f.id)
                     .arg(f.name.toHtmlEscaped());
    return parts.join(QStringLiteral("<br>"));
}

// "U12" gives 12. Targets with more than 10 digits are rejected before parsing, and values that
// are 0, negative or above INT_MAX give 0, as "U0" and "U-5" do.
int userOfLink(const QString &href) {
    if (!href.startsWith(QLatin1Char('U')))
        return 0;
    const QString digits = href.mid(1);
    if (digits.isEmpty() || digits.size() > 10)
        return 0;
    bool ok = false;
    const qlonglong id = digits.toLongLong(&ok);
    return ok && id > 0 && id <= INT_MAX ? int(id) : 0;
}

// The text is put inside the font tag as it stands, so any markup it holds stays active.
QString systemText(const QString &text) {
    return QStringLiteral("<font color=\"#808080\">") + text + QStringLiteral("</font>");
}

// Writes no attachment flag and returns nothing, so it cannot be used for entries that carry
// files.
void writeSystemEntry(int documentId, int userId, const QString &text, int stateStep) {
    Db::exec(
        QStringLiteral("insert into DOCUMENT_ACTIONS (DOCUMENT_ID, USER_ID, MESSAGE_TEXT, STATE_STEP) values "
                       "(?, ?, ?, ?)"),
        {documentId, userId, text, stateStep});
}

int post(int documentId, int userId, const QString &html, int stateStep, const QStringList &paths) {
    Transaction t;
    // The attachment flag is set from the list of paths before any of them is checked, so it stays
    // 1 even when every path is skipped.
    const int id = Db::insertReturningId(
        QStringLiteral(
            "insert into DOCUMENT_ACTIONS (DOCUMENT_ID, USER_ID, MESSAGE_TEXT, ATTACH_FLAG, STATE_STEP) "
            "values (?, ?, ?, ?, ?) returning ID"),
        {documentId, userId, html, paths.isEmpty() ? 0 : 1, stateStep});
    for (const QString &path : paths) {
        const QFileInfo info(path);
        // Paths that are missing or are not regular files are skipped without an error.
        if (!info.exists() || !info.isFile())
            continue;
        Db::exec(
            QStringLiteral("insert into DOCUMENT_ACTIONS_ATTACHMENT (ACTION_ID, ATTACHMENT, FILENAME) values "
                           "(?, ?, ?)"),
            {id, Db::fileParam(path), info.fileName()});
    }
    // The entry and its attachments are committed together, only after every insert has run.
    t.commit();
    return id;
}

} // namespace DocumentLog
