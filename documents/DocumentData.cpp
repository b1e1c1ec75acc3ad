/*
 * Reads a document card and its fields from the database, builds a new document from them, reads
 * an existing document back, and writes its field values and attachments. Field values are always
 * stored through textValue and comboValue. takeTypedEntry runs first, so a list field's typed text
 * is folded into its entries before anything is written. create, saveFieldValues and save each
 * work on a copy of the caller's fields inside one Transaction and copy it back only after commit,
 * so the caller sees new object and attachment ids only for committed work. fields and filesOf
 * read back what these functions write.
 */
#include "DocumentData.h"

#include "cards/Numbering.h"
#include "core/Collate.h"
#include "core/Db.h"
#include "core/ShortText.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace DocumentData {

namespace {
// Length that documentName cuts both a field text and the fallback name to.
constexpr int kNameLength = 255; // DOCUMENT.NAME

// Flags are written as 1 or 0, and every read here compares the column against 1.
QVariant boolValue(bool on) {
    return on ? 1 : 0;
}

// The same pattern parses and writes date fields, so a date written by textValue parses again in
// isEmptyValue and fields.
QString dateFormat() {
    return QStringLiteral("dd.MM.yyyy");
}

// Writes the new local files of a file field under a version; gone files are
// skipped. The stored ones join the field's list.
void insertFiles(Field &f, int version) {
    // Needs f.id to be the field's stored row, so create calls this only after inserting the
    // field. Each present file is stored under the given version, and its new attachment id goes
    // into storedFiles, so the caller can show it without reading again.
    for (const QString &path : std::as_const(f.newFiles)) {
        const QFileInfo info(path);
        // A path that was deleted, or that is now a directory, is skipped without an error.
        if (!info.exists() || !info.isFile())
            continue;
        const int id = Db::insertReturningId(
            QStringLiteral("insert into DOCUMENT_ATTACHMENT (DOCUMENT_OBJECT_ID, ATTACHMENT, FILENAME, "
                           "FILE_VERSION) values (?, ?, ?, ?) returning ID"),
            {f.id, Db::fileParam(path), info.fileName(), version});
        f.storedFiles.append(StoredFile{id, info.fileName()});
    }
    // Cleared even when paths were skipped, so a second save neither retries them nor inserts the
    // same file twice.
    f.newFiles.clear();
}

// Shared body of saveFieldValues and save, run inside their transaction. Entry i of before is
// compared only when it exists and has the same object id, so a shorter or reordered before list
// just means more updates.
void writeValues(int documentId, QList<Field> &work, int version, const QList<Field> *before) {
    for (int i = 0; i < work.size(); ++i) {
        Field &f = work[i];
        // Applied before the compare and the write, so a new typed list text is already appended
        // and chosen (when addData is set) in both TEXT_VALUE and COMBO_INDEX.
        takeTypedEntry(f);
        // A field that still holds what was read costs nothing: a save then
        // issues statements for what changed, not for every field.
        const bool unchanged =
            before && i < before->size() && (*before)[i].id == f.id && sameValue(f, (*before)[i]);
        // Both the object id and documentId must match, so a field carrying another document's
        // object id changes no row.
        if (!unchanged)
            Db::exec(QStringLiteral("update DOCUMENT_OBJECT set TEXT_VALUE=?, COMBO_INDEX=? where ID=? and "
                                    "DOCUMENT_ID=?"),
                     {textValue(f), comboValue(f), f.id, documentId});
        // File changes are applied even when the value compare found nothing new, because
        // sameValue leaves files out.
        if (f.kind != FilesKind)
            continue;
        // Removed attachments are marked ACTUAL=0, not deleted; filesOf reads only ACTUAL=1 rows,
        // so they drop out of the shown version. The object id in the condition limits the update
        // to this field's own files.
        for (int removed : std::as_const(f.removedFiles))
            Db::exec(QStringLiteral("update DOCUMENT_ATTACHMENT set ACTUAL=0 where ID=? and "
                                    "DOCUMENT_OBJECT_ID=?"),
                     {removed, f.id});
        f.removedFiles.clear();
        // New files go under the version passed in, which is the version filesOf must later be
        // asked for to show them.
        insertFiles(f, version);
    }
}
} // namespace

// An unknown card id returns a Card with found false and its default members.
Card card(int cardId) {
    Card c;
    const Rows r =
        Db::select(QStringLiteral("select NAME, SHOW_NUMBER, USE_PREFIX, PREGEN_PREFIX, PREFIX_FORMAT, "
                                  "PREFIX_EDIT, FILES_EDIT, KEEPTIME, REMARK_TYPE from DOCUMENT_CARD "
                                  "where ID=?"),
                   {cardId});
    if (r.isEmpty())
        return c;
    const Row row = r.first();
    c.found = true;
    c.name = row.str(QStringLiteral("NAME"));
    c.showNumber = row.toInt(QStringLiteral("SHOW_NUMBER")) == 1;
    c.usePrefix = row.toInt(QStringLiteral("USE_PREFIX")) == 1;
    c.pregenPrefix = row.toInt(QStringLiteral("PREGEN_PREFIX")) == 1;
    c.prefixFormat = row.str(QStringLiteral("PREFIX_FORMAT"));
    c.prefixEdit = row.toInt(QStringLiteral("PREFIX_EDIT")) == 1;
    c.filesEdit = row.toInt(QStringLiteral("FILES_EDIT")) == 1;
    // A negative keep time is taken as 0, which actualBefore turns into no limit.
    c.keepTime = qMax(0, row.toInt(QStringLiteral("KEEPTIME")));
    // A NULL remark type reads as 1, the same as Card's default.
    c.remarkType = row.isNull(QStringLiteral("REMARK_TYPE")) ? 1 : row.toInt(QStringLiteral("REMARK_TYPE"));
    return c;
}

// Runs two statements: first the card's active objects in display order, then the visible strings
// of every referenced data source at once. links and defaults grow in step with out, so in the
// second pass index i names field i's source and default position.
QList<Field> cardFields(int cardId) {
    QList<Field> out;
    QList<int> links; // per field, the reference list of a list field
    const Rows r = Db::select(
        QStringLiteral("select OBJECT_TYPE, OBJECT_CAPTION, OBJECT_STAR, OBJECT_WIDTH, OBJECT_DATA_LINK, ") +
            ShortText::column(QStringLiteral("TEXT_DEFAULT_VALUE")) +
            QStringLiteral(", COMBO_DEFAULT_ID, ADD_DATA, SORT_DATA from DOCUMENT_CARD_OBJECT "
                           "where DOCUMENT_CARD_ID=? and ACTUAL=1 order by PLACE_ITEM, ID"),
        {cardId});
    QList<int> sources;
    QList<int> defaults;
    for (const Row row : r) {
        const int kind = row.toInt(QStringLiteral("OBJECT_TYPE"));
        // Object types outside EditKind..DateKind are skipped before anything is appended, which
        // keeps out, links and defaults the same length.
        if (kind < EditKind || kind > DateKind)
            continue;
        Field f;
        f.kind = kind;
        f.caption = row.str(QStringLiteral("OBJECT_CAPTION"));
        f.star = row.toInt(QStringLiteral("OBJECT_STAR")) == 1;
        // A NULL width falls back to 95, Field's default.
        f.width = row.isNull(QStringLiteral("OBJECT_WIDTH")) ? 95 : row.toInt(QStringLiteral("OBJECT_WIDTH"));
        if (kind == EditKind || kind == MemoKind)
            f.text = row.str(QStringLiteral("TEXT_DEFAULT_VALUE"));
        int link = 0;
        if (kind == ComboKind) {
            link = row.toInt(QStringLiteral("OBJECT_DATA_LINK"));
            f.sortData = row.toInt(QStringLiteral("SORT_DATA")) == 1;
            f.addData = row.toInt(QStringLiteral("ADD_DATA")) == 1;
            // Each source id is collected once, so a source shared by several list fields appears
            // once in the in-list.
            if (link > 0 && !sources.contains(link))
                sources << link;
        }
        // Non-list fields push 0 to keep the positions aligned; the second pass skips them.
        links << link;
        // -1 marks a list field without a default.
        defaults << (row.isNull(QStringLiteral("COMBO_DEFAULT_ID"))
                         ? -1
                         : row.toInt(QStringLiteral("COMBO_DEFAULT_ID")));
        out << f;
    }
    if (!sources.isEmpty()) {
        // The ids come from integer columns and are written into the in-list as numbers, not bound
        // as parameters.
        QStringList ids;
        for (int s : std::as_const(sources))
            ids << QString::number(s);
        QHash<int, QStringList> entries;
        const Rows s =
            Db::select(QStringLiteral("select DATA_SOURCE_ID, STRING_VALUE from DATA_STRINGS where "
                                      "VISIBLE=1 and DATA_SOURCE_ID in (") +
                       ids.join(QLatin1Char(',')) + QStringLiteral(") order by DATA_SOURCE_ID, ID"));
        // Ordered by source and then ID, so each source's entries keep their stored order in the
        // hash.
        for (const Row row : s)
            entries[row.toInt(QStringLiteral("DATA_SOURCE_ID"))] << row.str(QStringLiteral("STRING_VALUE"));
        for (int i = 0; i < out.size(); ++i) {
            if (links[i] <= 0)
                continue;
            Field &f = out[i];
            // A source with no visible strings gives an empty list, and then no default can apply.
            f.entries = entries.value(links[i]);
            // A default position outside the entries is ignored, and the field stays unchosen.
            if (defaults[i] >= 0 && defaults[i] < f.entries.size()) {
                // The designer shows a sorted list sorted, and the default is
                // the position the user chose there.
                const QString chosen =
                    f.sortData ? Collate::sorted(f.entries).at(defaults[i]) : f.entries.at(defaults[i]);
                // Example: entries [b, a, c] shown sorted as [a, b, c] with default 0 chose a, so
                // itemIndex becomes 1, the position of a in the stored order. Without sortData,
                // itemIndex is the default itself.
                f.itemIndex = f.sortData ? int(f.entries.indexOf(chosen)) : defaults[i];
                // typedText mirrors the choice because isEmptyValue and takeTypedEntry look at
                // typedText, not itemIndex.
                f.typedText = chosen;
            }
        }
    }
    return out;
}

// Each kind is tested on the member its widget fills. A list field counts as filled by its text
// even when that text is not among the entries. Unknown kinds are never empty.
bool isEmptyValue(const Field &f) {
    switch (f.kind) {
    case EditKind:
    case MemoKind:
        return f.text.isEmpty();
    case ComboKind:
        return f.typedText.isEmpty();
    case FilesKind:
        return f.storedFiles.isEmpty() && f.newFiles.isEmpty();
    case DepartmentKind:
    case PostKind:
    case UserKind:
        return f.refName.isEmpty();
    case DateKind:
        // A partly typed date does not parse in dd.MM.yyyy, so it fails a required check.
        return !QDate::fromString(f.text, dateFormat()).isValid();
    }
    return false;
}

int firstMissing(const QList<Field> &fields) {
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].star && isEmptyValue(fields[i]))
            return i;
    return -1;
}

QString missingMessage(const QString &caption) {
    QString c = caption;
    // Example: "Subject: " loses the space and then the colon, becoming "Subject".
    while (!c.isEmpty() && (c.endsWith(QLatin1Char(' ')) || c.endsWith(QLatin1Char(':'))))
        c.chop(1);
    return QStringLiteral("Не заполнено поле: «") + c + QStringLiteral("».");
}

// Only Edit fields can name a document, and the first non-empty one in field order wins; memo,
// list and date fields are never used.
QString documentName(const QList<Field> &fields, const QString &cardName, const QDate &today) {
    for (const Field &f : fields)
        if (f.kind == EditKind && !f.text.isEmpty())
            return f.text.left(kNameLength);
    // The fallback uses a two-digit year, unlike the four-digit form of date fields.
    return (cardName + QStringLiteral(" от ") + today.toString(QStringLiteral("dd.MM.yy"))).left(kNameLength);
}

QDateTime addMonthsClamped(const QDateTime &from, int months) {
    // QDate::addMonths keeps the day where the month has it and takes the
    // month's last day otherwise.
    QDateTime to = from;
    to.setDate(from.date().addMonths(months));
    return to;
}

QDateTime actualBefore(const QDateTime &now, int keepYears) {
    // Zero or negative years give an invalid QDateTime, which create stores as a null
    // ACTUAL_BEFORE.
    if (keepYears <= 0)
        return {};
    // Example: keepYears 3 moves now on by 36 months.
    return addMonthsClamped(now, keepYears * 12);
}

// Only list fields with typed text change. Text equal to an entry selects that entry. New text is
// appended and selected only when addData is set; otherwise itemIndex keeps its old value.
void takeTypedEntry(Field &f) {
    if (f.kind != ComboKind || f.typedText.isEmpty())
        return;
    // QStringList::indexOf matches exactly and case-sensitively, so text that differs only in case
    // counts as a new entry.
    const int at = f.entries.indexOf(f.typedText);
    if (at >= 0) {
        f.itemIndex = at;
    } else if (f.addData) {
        f.entries << f.typedText;
        f.itemIndex = int(f.entries.size()) - 1;
    }
}

QVariant textValue(const Field &f) {
    switch (f.kind) {
    case EditKind:
    case MemoKind:
        return f.text;
    case ComboKind:
        // A list field stores its whole entry list joined with CRLF, not just the chosen text;
        // fields splits it back into entries.
        return f.entries.join(QStringLiteral("\r\n"));
    case DateKind: {
        const QDate d = QDate::fromString(f.text, dateFormat());
        // A date that does not parse is stored as Db::nullText() rather than as the raw text.
        return d.isValid() ? QVariant(d.toString(dateFormat())) : Db::nullText();
    }
    }
    // File fields and reference kinds leave TEXT_VALUE as Db::nullText().
    return Db::nullText();
}

// Takes copies so takeTypedEntry can fold the typed text without touching the caller's fields.
// Because the compare runs after folding, typed text equal to an existing entry counts as
// unchanged.
bool sameValue(Field a, Field b) {
    takeTypedEntry(a);
    takeTypedEntry(b);
    return textValue(a) == textValue(b) && comboValue(a) == comboValue(b);
}

QVariant comboValue(const Field &f) {
    switch (f.kind) {
    case ComboKind:
        // An index outside the entries is stored as -1, never as a position with no entry.
        return f.itemIndex >= 0 && f.itemIndex < f.entries.size() ? f.itemIndex : -1;
    case DepartmentKind:
    case PostKind:
    case UserKind:
        // Reference kinds store the chosen row id in COMBO_INDEX, and fields joins on it to fetch
        // the name.
        return f.refId;
    }
    // Edit, memo, file and date fields store Db::nullInt() in COMBO_INDEX.
    return Db::nullInt();
}

Created create(int cardId, const Card &c, QList<Field> &fields, int userId, int departmentId,
               const QDateTime &now) {
    Created r;
    QList<Field> work = fields; // the caller's copy changes only once all is stored
    r.name = documentName(work, c.name, now.date());
    const QDateTime keptUntil = actualBefore(now, c.keepTime);
    Transaction t;
    // A prefix number is issued only when the card both uses a prefix and pregenerates it.
    // Otherwise PREFIX_NUMBER is stored as null and REGISTRATOR_ID stays null.
    if (c.usePrefix && c.pregenPrefix) {
        r.prefixNumber = Numbering::issueNumber(cardId, departmentId, c.prefixFormat);
        r.prefixIssued = true;
    }
    // The running card number is taken inside the same transaction as the document insert.
    r.cardNumber = Numbering::nextCardNumber(cardId);
    // DOCUMENT_VERSION starts at 1, the same version the loop below gives the first files.
    r.id = Db::insertReturningId(
        QStringLiteral(
            "insert into DOCUMENT (DOCUMENT_CARD_ID, NAME, SHOW_NUMBER, USECARD_NUMBER, USE_PREFIX, "
            "PREFIX_FORMAT, PREFIX_NUMBER, PREFIX_EDIT, FILES_EDIT, CREATOR_ID, ACTUAL_BEFORE, "
            "REMARK_TYPE, REGISTRATOR_ID, DOCUMENT_VERSION) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, 1) returning ID"),
        {cardId, r.name, boolValue(c.showNumber), r.cardNumber, boolValue(c.usePrefix), c.prefixFormat,
         r.prefixNumber.isEmpty() ? Db::nullText() : QVariant(r.prefixNumber), boolValue(c.prefixEdit),
         boolValue(c.filesEdit), userId, keptUntil.isValid() ? QVariant(keptUntil) : Db::nullTimestamp(),
         c.remarkType, r.prefixIssued ? QVariant(userId) : Db::nullInt()});
    // PLACE_ITEM is n+1, so fields reads the fields back in this list's order.
    for (int n = 0; n < work.size(); ++n) {
        Field &f = work[n];
        takeTypedEntry(f);
        // Dates store no width, and sortData and addData are stored only for list fields. The
        // returned id goes into f.id, which insertFiles needs next.
        f.id = Db::insertReturningId(
            QStringLiteral(
                "insert into DOCUMENT_OBJECT (DOCUMENT_ID, PLACE_ITEM, OBJECT_TYPE, OBJECT_CAPTION, "
                "OBJECT_STAR, OBJECT_WIDTH, TEXT_VALUE, COMBO_INDEX, SORT_DATA, ADD_DATA) values (?, ?, "
                "?, ?, ?, ?, ?, ?, ?, ?) returning ID"),
            {r.id, n + 1, f.kind, f.caption, boolValue(f.star),
             f.kind == DateKind ? Db::nullInt() : QVariant(f.width), textValue(f), comboValue(f),
             f.kind == ComboKind ? boolValue(f.sortData) : Db::nullInt(),
             f.kind == ComboKind ? boolValue(f.addData) : Db::nullInt()});
        if (f.kind == FilesKind)
            insertFiles(f, 1);
    }
    t.commit();
    // Only here does the caller get field ids, new list entries and stored files.
    fields = work;
    return r;
}

// Inner-joined with the card to get the card name, so a document whose card row is gone reads as
// not found.
Header header(int documentId) {
    Header h;
    const Rows r = Db::select(
        QStringLiteral(
            "select DOCUMENT.NAME, DOCUMENT.DOCUMENT_CARD_ID, DOCUMENT.SHOW_NUMBER, "
            "DOCUMENT.USECARD_NUMBER, DOCUMENT.USE_PREFIX, DOCUMENT.PREFIX_FORMAT, "
            "DOCUMENT.PREFIX_NUMBER, DOCUMENT.PREFIX_EDIT, DOCUMENT.FILES_EDIT, DOCUMENT.REMARK_TYPE, "
            "DOCUMENT.STATUS, DOCUMENT.RETURN_TO_IMPROVE, DOCUMENT.CREATOR_ID, "
            "DOCUMENT.DOCUMENT_VERSION, DOCUMENT_CARD.NAME as CARDNAME from DOCUMENT, DOCUMENT_CARD "
            "where DOCUMENT.ID=? and DOCUMENT_CARD.ID=DOCUMENT.DOCUMENT_CARD_ID"),
        {documentId});
    if (r.isEmpty())
        return h;
    const Row row = r.first();
    h.found = true;
    h.name = row.str(QStringLiteral("NAME"));
    h.cardId = row.toInt(QStringLiteral("DOCUMENT_CARD_ID"));
    h.cardName = row.str(QStringLiteral("CARDNAME"));
    h.showNumber = row.toInt(QStringLiteral("SHOW_NUMBER")) == 1;
    h.cardNumber = row.toInt(QStringLiteral("USECARD_NUMBER"));
    h.usePrefix = row.toInt(QStringLiteral("USE_PREFIX")) == 1;
    h.prefixFormat = row.str(QStringLiteral("PREFIX_FORMAT"));
    h.prefixNumber = row.str(QStringLiteral("PREFIX_NUMBER"));
    h.prefixEdit = row.toInt(QStringLiteral("PREFIX_EDIT")) == 1;
    h.filesEdit = row.toInt(QStringLiteral("FILES_EDIT")) == 1;
    h.remarkType = row.toInt(QStringLiteral("REMARK_TYPE"));
    h.status = row.toInt(QStringLiteral("STATUS"));
    h.returnToImprove = row.toInt(QStringLiteral("RETURN_TO_IMPROVE")) == 1;
    h.creatorId = row.toInt(QStringLiteral("CREATOR_ID"));
    // A stored version below 1 reads as 1.
    h.version = qMax(1, row.toInt(QStringLiteral("DOCUMENT_VERSION")));
    return h;
}

// The left joins fetch a department, post or user name only for the matching object type (5, 6, 7
// as in Kind) and only while that row is VISIBLE; coalesce picks whichever matched.
QList<Field> fields(int documentId) {
    QList<Field> out;
    const Rows r = Db::select(
        QStringLiteral("select O.ID, O.OBJECT_TYPE, O.OBJECT_CAPTION, O.OBJECT_STAR, O.OBJECT_WIDTH, ") +
            ShortText::column(QStringLiteral("O.TEXT_VALUE")) +
            QStringLiteral(
                ", O.COMBO_INDEX, O.SORT_DATA, O.ADD_DATA, coalesce(D.NAME, P.NAME, U.NAME) as REF_NAME "
                "from DOCUMENT_OBJECT O "
                "left join DEPARTMENT D on O.OBJECT_TYPE=5 and D.ID=O.COMBO_INDEX and D.VISIBLE=1 "
                "left join POST P on O.OBJECT_TYPE=6 and P.ID=O.COMBO_INDEX and P.VISIBLE=1 "
                "left join USERS U on O.OBJECT_TYPE=7 and U.ID=O.COMBO_INDEX and U.VISIBLE=1 "
                "where O.DOCUMENT_ID=? order by O.PLACE_ITEM, O.ID"),
        {documentId});
    // Static, so the pattern is compiled once. It accepts both the CRLF written by textValue and a
    // bare LF.
    static const QRegularExpression lineBreak(QStringLiteral("\r?\n"));
    for (const Row row : r) {
        Field f;
        f.id = row.toInt(QStringLiteral("ID"));
        f.kind = row.toInt(QStringLiteral("OBJECT_TYPE"));
        f.caption = row.str(QStringLiteral("OBJECT_CAPTION"));
        f.star = row.toInt(QStringLiteral("OBJECT_STAR")) == 1;
        f.width = row.isNull(QStringLiteral("OBJECT_WIDTH")) ? 95 : row.toInt(QStringLiteral("OBJECT_WIDTH"));
        const QString text = row.str(QStringLiteral("TEXT_VALUE"));
        switch (f.kind) {
        case EditKind:
        case MemoKind:
            f.text = text;
            break;
        case ComboKind:
            // An empty stored text gives no entries instead of the single empty entry that split
            // would return.
            f.entries = text.isEmpty() ? QStringList() : text.split(lineBreak);
            f.itemIndex =
                row.isNull(QStringLiteral("COMBO_INDEX")) ? -1 : row.toInt(QStringLiteral("COMBO_INDEX"));
            // A stored index beyond the entries becomes -1. typedText is then empty, since
            // QStringList::value returns an empty string for -1.
            if (f.itemIndex >= f.entries.size())
                f.itemIndex = -1;
            f.typedText = f.entries.value(f.itemIndex);
            f.sortData = row.toInt(QStringLiteral("SORT_DATA")) == 1;
            f.addData = row.toInt(QStringLiteral("ADD_DATA")) == 1;
            break;
        case DepartmentKind:
        case PostKind:
        case UserKind:
            // 0 means nothing chosen. A non-zero id whose row is not visible leaves refName empty,
            // so isEmptyValue treats the field as empty.
            f.refId = row.toInt(QStringLiteral("COMBO_INDEX"));
            if (f.refId != 0)
                f.refName = row.str(QStringLiteral("REF_NAME"));
            break;
        case DateKind:
            // Only text that parses as dd.MM.yyyy and has no space is kept. Anything else leaves
            // text empty, which isEmptyValue treats as no date.
            if (!text.isEmpty() && !text.contains(QLatin1Char(' ')) &&
                QDate::fromString(text, dateFormat()).isValid())
                f.text = text;
            break;
        // Unknown kinds are still appended with their id, caption and width, so positions match
        // the stored order.
        default:
            break;
        }
        out << f;
    }
    return out;
}

// Keyed by DOCUMENT_OBJECT id, so a caller finds a file field's files by f.id. Only ACTUAL files
// of exactly this version are returned.
QHash<int, QList<StoredFile>> filesOf(int documentId, int version) {
    QHash<int, QList<StoredFile>> out;
    const Rows r =
        Db::select(QStringLiteral("select A.ID, A.FILENAME, A.DOCUMENT_OBJECT_ID from "
                                  "DOCUMENT_ATTACHMENT A join DOCUMENT_OBJECT O on "
                                  "O.ID=A.DOCUMENT_OBJECT_ID where O.DOCUMENT_ID=? and A.ACTUAL=1 and "
                                  "A.FILE_VERSION=? order by A.ID"),
                   {documentId, version});
    for (const Row row : r)
        out[row.toInt(QStringLiteral("DOCUMENT_OBJECT_ID"))].append(
            StoredFile{row.toInt(QStringLiteral("ID")), row.str(QStringLiteral("FILENAME"))});
    return out;
}

// Works on a copy; the caller's list is replaced only after commit.
void saveFieldValues(int documentId, QList<Field> &fields, int version, const QList<Field> *before) {
    QList<Field> work = fields;
    Transaction t;
    writeValues(documentId, work, version, before);
    t.commit();
    fields = work;
}

// The log row is written in the same transaction as the values, even when before shows that
// nothing changed.
void save(int documentId, QList<Field> &fields, int version, int userId, int stateStep,
          const QList<Field> *before) {
    QList<Field> work = fields;
    Transaction t;
    writeValues(documentId, work, version, before);
    Db::exec(
        QStringLiteral("insert into DOCUMENT_ACTIONS (DOCUMENT_ID, USER_ID, MESSAGE_TEXT, STATE_STEP) values "
                       "(?, ?, ?, ?)"),
        {documentId, userId,
         QStringLiteral("<font color=\"#808080\">Внесены изменения в карточку документа.</font>"),
         stateStep});
    t.commit();
    fields = work;
}

// Takes the lowest-ID mission of the document with STATUS from 1 to 6.
int activeMission(int documentId) {
    return Db::scalar(QStringLiteral("select first 1 ID from MISSION where DOCUMENT_ID=? and STATUS>0 and "
                                     "STATUS<7 order by ID"),
                      {documentId})
        .toInt();
}

// status picks the stage table to check. The user is pending when a row of theirs exists in that
// stage's running element (STATUS=1). Any status other than 1 to 5 returns false without a query.
bool isPending(int documentId, int status, int userId) {
    QString sql;
    switch (status) {
    case 1:
        sql = QStringLiteral(
            "select first 1 ID from DOCUMENT_CONSIDER_ROUTE where CONSIDER_ID in (select ID from "
            "CONSIDER where DOCUMENT_ID=? and STATUS=1) and USER_ID=? and VOTE=0 and ACTUAL=1");
        break;
    case 2:
        sql = QStringLiteral(
            "select first 1 ID from DOCUMENT_AGREE_ROUTE where AGREE_ID in (select ID from AGREE "
            "where DOCUMENT_ID=? and STATUS=1) and USER_ID=? and VOTE=0 and ACTUAL=1");
        break;
    case 3:
        sql = QStringLiteral(
            "select first 1 ID from DOCUMENT_SIGNATURE_MEMBERS where SIGNATURE_ID in (select ID "
            "from SIGNATURE where DOCUMENT_ID=? and STATUS=1) and USER_ID=? and ACTUAL=1");
        break;
    case 4:
        sql = QStringLiteral(
            "select first 1 ID from REGISTRATION where DOCUMENT_ID=? and STATUS=1 and USER_ID=?");
        break;
    case 5:
        sql = QStringLiteral(
            "select first 1 ID from DOCUMENT_EXAMINATION_MEMBERS where EXAMINATION_ID in (select "
            "ID from EXAMINATION where DOCUMENT_ID=? and STATUS=1) and USER_ID=? and ACTUAL=1");
        break;
    default:
        return false;
    }
    return !Db::select(sql, {documentId, userId}).isEmpty();
}

QString attachmentName(int attachmentId) {
    return Db::scalar(QStringLiteral("select FILENAME from DOCUMENT_ATTACHMENT where ID=?"), {attachmentId})
        .toString();
}

// One statement turns the document row and aggregates of its actions, remarks, field values, files
// and processes into strings. Actions and remarks by me are left out, so the user's own messages
// do not change the stamp. Field values enter as id, index and a hash of the text; files enter as
// count, max id and the sum of ACTUAL.
QString changeStamp(int documentId, int me) {
    const Rows rows = Db::select(
        QStringLiteral(
            "select d.NAME, d.STATUS, d.DOCUMENT_VERSION, d.PREFIX_NUMBER, d.RETURN_TO_IMPROVE, d.ACTUAL_BEFORE, "
            "(select count(*) || ':' || coalesce(max(a.ID), 0) from DOCUMENT_ACTIONS a "
            "where a.DOCUMENT_ID = d.ID and a.USER_ID is distinct from ?) as ACTIONS, "
            "(select count(*) || ':' || coalesce(max(r.ID), 0) from DOCUMENT_REMARKS r "
            "where r.DOCUMENT_ID = d.ID and r.USER_ID is distinct from ?) as REMARKS, "
            "(select list(o.ID || '=' || coalesce(o.COMBO_INDEX, '') || '=' || coalesce(hash(o.TEXT_VALUE), ''), ',') "
            "from DOCUMENT_OBJECT o where o.DOCUMENT_ID = d.ID) as FIELDS, "
            "(select count(*) || ':' || coalesce(max(f.ID), 0) || ':' || coalesce(sum(f.ACTUAL), 0) "
            "from DOCUMENT_OBJECT o join DOCUMENT_ATTACHMENT f on f.DOCUMENT_OBJECT_ID = o.ID "
            "where o.DOCUMENT_ID = d.ID) as FILES, "
            "(select count(*) || ':' || coalesce(max(p.ID), 0) || ':' || count(p.FINISH_DATETIME) "
            "from PROCESS_LIST p where p.DOCUMENT_ID = d.ID) as PROCESSES "
            "from DOCUMENT d where d.ID = ?"),
        {me, me, documentId});
    if (rows.isEmpty())
        return QStringLiteral("-");
    QStringList parts;
    const Row r = rows.first();
    for (const char *c : {"NAME", "STATUS", "DOCUMENT_VERSION", "PREFIX_NUMBER", "RETURN_TO_IMPROVE",
                          "ACTUAL_BEFORE", "ACTIONS", "REMARKS", "FIELDS", "FILES", "PROCESSES"})
        parts << r.value(QString::fromLatin1(c)).toString();
    // Parts are joined with U+0001 in a fixed column order, so two stamps are equal exactly when
    // every part is.
    return parts.join(QChar(1));
}

} // namespace DocumentData
