#pragma once
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The statements of the document editor: a new document from its card, a
// document read back, its field values and files saved, its stored files
// opened. Kept apart from the window so the rules can be tested without it.
namespace DocumentData {

// Field kinds, as DOCUMENT_OBJECT.OBJECT_TYPE stores them.
enum Kind {
    EditKind = 1,
    MemoKind = 2,
    ComboKind = 3,
    FilesKind = 4,
    DepartmentKind = 5,
    PostKind = 6,
    UserKind = 7,
    DateKind = 8
};

struct StoredFile {
    int id = 0;
    QString name;
};

// One field of a document (or of a card about to become one), with the value
// its widget holds.
struct Field {
    int id = 0; // DOCUMENT_OBJECT.ID; 0 before the document exists
    int kind = EditKind;
    QString caption;
    bool star = false;
    int width = 95; // percent; not stored for dates
    // Kinds 1, 2, 8: the text ("dd.mm.yyyy" for a date).
    QString text;
    // Kind 3: the entries in the box's order, the chosen position (-1 none),
    // the text the box shows (typed text when it is editable), its options.
    QStringList entries;
    int itemIndex = -1;
    QString typedText;
    bool sortData = false;
    bool addData = false;
    // Kinds 5, 6, 7: the chosen ID (0 none) and its name as shown.
    int refId = 0;
    QString refName;
    // Kind 4: files stored for the shown version, removed ones, new local paths.
    QList<StoredFile> storedFiles;
    QList<int> removedFiles;
    QStringList newFiles;
};

// --- the card a new document is made from
struct Card {
    bool found = false;
    QString name;
    bool showNumber = false;
    bool usePrefix = false;
    bool pregenPrefix = false;
    QString prefixFormat;
    bool prefixEdit = false;
    bool filesEdit = false;
    int keepTime = 0; // years; 0 = kept without limit
    int remarkType = 1;
};
Card card(int cardId);

// What another user may change in a stored document, as one text: its row,
// its field values and files, its processes and the messages of others. Equal
// texts: nothing another user changed since (one statement).
QString changeStamp(int documentId, int me);
// The card's current fields with their defaults: two statements whatever the
// number of list fields (the objects, then the entries of all their lists).
QList<Field> cardFields(int cardId);

// --- rules
// A required field with nothing in it.
bool isEmptyValue(const Field &f);
// Index of the first required field left empty, or -1.
int firstMissing(const QList<Field> &fields);
// "Не заполнено поле: «<caption>»." with trailing blanks and colons dropped.
QString missingMessage(const QString &caption);
// The first non-empty single-line text, else "<card> от dd.mm.yy".
QString documentName(const QList<Field> &fields, const QString &cardName, const QDate &today);
// A date a number of months on, on the same day and time, clamped to the
// last day of a shorter month.
QDateTime addMonthsClamped(const QDateTime &from, int months);
// Kept until: now plus the keep time in years; invalid (NULL) for 0.
QDateTime actualBefore(const QDateTime &now, int keepYears);
// Kind 3: a typed text that is not an entry becomes a new entry, chosen.
void takeTypedEntry(Field &f);
// DOCUMENT_OBJECT.TEXT_VALUE and COMBO_INDEX of a field as its kind stores them.
QVariant textValue(const Field &f);
QVariant comboValue(const Field &f);
// Whether two fields would store the same value (typed list text taken as it
// would be stored); files and options aside.
bool sameValue(Field a, Field b);

// --- creation
struct Created {
    int id = 0;
    QString name;
    int cardNumber = 0;
    QString prefixNumber; // issued at creation, else empty
    bool prefixIssued = false;
};
// Writes the document, its fields, its running number, its prefix number
// (when the card issues it at creation) and its files in one transaction:
// all of it or nothing. Local files that no longer exist are skipped.
// Field IDs are filled in.
Created create(int cardId, const Card &c, QList<Field> &fields, int userId, int departmentId,
               const QDateTime &now = QDateTime::currentDateTime());

// --- an existing document
struct Header {
    bool found = false;
    QString name;
    int cardId = 0;
    QString cardName;
    bool showNumber = false;
    int cardNumber = 0;
    bool usePrefix = false;
    QString prefixFormat;
    QString prefixNumber;
    bool prefixEdit = false;
    bool filesEdit = false;
    int remarkType = 1;
    int status = 0;
    bool returnToImprove = false;
    int creatorId = 0;
    int version = 1;
};
Header header(int documentId);
// Every field with its value and the names of chosen departments, posts and
// users, in one statement. Files are read by filesOf.
QList<Field> fields(int documentId);
// Stored files of one version of the document, by field row ID, one statement.
QHash<int, QList<StoredFile>> filesOf(int documentId, int version);

// Writes the fields' values and the file changes (removals, new files under
// the given version) in one transaction; new files' IDs go to storedFiles.
// before: the values as they were read, slot by slot; a field that still
// holds its value there is not written (its file changes still are).
void saveFieldValues(int documentId, QList<Field> &fields, int version, const QList<Field> *before = nullptr);
// Saving from the editor: the values and the log entry about it, together.
void save(int documentId, QList<Field> &fields, int version, int userId, int stateStep,
          const QList<Field> *before = nullptr);

// The active mission of a document in execution; 0 when none is left.
int activeMission(int documentId);

// Whether the user still has to act on the running element of the stage.
bool isPending(int documentId, int status, int userId);

// --- stored files
// Writes the file into the "Attachments" folder under its bare name and
// opens it; false when nothing was written.
bool openAttachment(int attachmentId);
// Writes the file to a path the user chose; false when the file is gone.
bool saveAttachmentAs(int attachmentId, const QString &path);
QString attachmentName(int attachmentId);

} // namespace DocumentData
