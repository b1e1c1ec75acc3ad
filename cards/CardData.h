#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The statements of the card list, the card designer and the card options.
// The list window acts on a card by its ID; visible names are held unique by
// the database, so the loser of two simultaneous writes gets the duplicate
// answer. Names are always bound.
namespace CardData {

// Field kinds as stored in DOCUMENT_CARD_OBJECT.OBJECT_TYPE.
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
constexpr int kMaxObjects = 100;
bool isKnownKind(int kind);

// --- cards
QStringList visibleNames();
struct Card {
    int id = 0;
    QString name;
};
QList<Card> visibleCards();        // in the order the server returns them
int idByName(const QString &name); // 0 when no visible card has the name
QString nameById(int id);          // empty when none
QString visibleName(int id);       // empty when the card is deleted or missing
enum class Outcome { Done, Duplicate, Gone };
// Inserts a card with the first 255 characters of the name; newId gets its ID.
Outcome create(const QString &name, int *newId = nullptr);
// Renames the visible card with that ID.
Outcome rename(int id, const QString &newName);
// Hides the visible card with that ID.
Outcome hide(int id);

// --- card objects
struct CardObject {
    int id = 0; // stored row, 0 for a new object
    int kind = EditKind;
    QString caption;
    bool star = false;
    int width = 95;
    int dataLink = 0;
    QString textDefault;
    int comboDefault = -1;
    bool addData = false;
    bool sortData = false;
};
// Current objects of the card in card order; rows of unknown kinds are skipped.
QList<CardObject> objects(int cardId);
// Writes the designer's state as one request: hides the deleted rows,
// rewrites or inserts every object at positions 1, 2, 3, ... and gives the
// saver's status the read right "DocCard<ID>" (one row per status and keyword,
// so a second save leaves it as it is). New rows get their IDs back in objs.
void saveCard(int cardId, const QList<int> &deletedIds, QList<CardObject> &objs, const QString &statusId);
QString rightKeyword(int cardId);

// What a new document's form needs of its card, in two statements however
// many fields and lists: the objects in card order, and the visible entries
// of every list the list fields name, by list ID, each in stored order.
struct DocumentForm {
    QList<CardObject> objects;
    QHash<int, QStringList> entries;
};
DocumentForm loadForDocument(int cardId);

// --- card options
struct Params {
    bool found = false;
    bool showNumber = false;
    bool usePrefix = false;
    bool pregenPrefix = false;
    QString prefixFormat;
    bool prefixEdit = false;
    bool filesEdit = false;
    int keepTime = 0; // 0 = unlimited
    int remarkType = 1;
};
Params params(int cardId);
void saveParams(int cardId, const Params &p);

// --- reference lists, as the designer binds them
QStringList sourceNames();               // visible lists, in the order returned
int sourceIdByName(const QString &name); // 0 when no visible list has the name
QString visibleSourceName(int id);       // empty when the list is gone
QStringList sourceStrings(int sourceId); // visible values, in stored order
struct Source {
    int id = 0;
    QString name;
};
QList<Source> sources(); // visible lists with their IDs, in the order returned
// The visible values of several lists in one statement (none for no IDs),
// by list ID, each in stored order; a list without values is absent.
QHash<int, QStringList> sourceStringsOf(const QList<int> &sourceIds);

} // namespace CardData
