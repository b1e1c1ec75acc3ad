/*
 * Wraps each card, card-object and reference-list query in one Db call, always binding names as
 * parameters. Hidden rows stay in the tables with VISIBLE=0, and every query here except nameById
 * and saveParams filters on VISIBLE=1. create and rename check the name first, then write inside
 * OrgData::unlessDuplicate with Duplicate as its fallback outcome. loadForDocument combines
 * objects and sourceStringsOf, so a form costs two selects however many list fields it has.
 */
#include "CardData.h"

#include "core/Db.h"
#include "core/ShortText.h"
#include "org/OrgData.h"

namespace CardData {

namespace {
// Only visible cards count, so a hidden card's name can be reused; any returned ID makes the
// variant valid.
bool nameTaken(const QString &name) {
    return Db::scalar(QStringLiteral("select ID from DOCUMENT_CARD where NAME=? and VISIBLE=1"), {name})
        .isValid();
}
// Copies one named column of every row as text, in row order; no rows give an empty list.
QStringList column(const Rows &rows, const QString &name) {
    QStringList out;
    for (const Row r : rows)
        out << r.str(name);
    return out;
}
} // namespace

// Relies on the Kind values running without gaps from EditKind to DateKind; a new kind past
// DateKind needs this bound moved, or objects() drops its rows.
bool isKnownKind(int kind) {
    return kind >= EditKind && kind <= DateKind;
}

QStringList visibleNames() {
    return column(Db::select(QStringLiteral("select NAME from DOCUMENT_CARD where VISIBLE=1")),
                  QStringLiteral("NAME"));
}

QList<Card> visibleCards() {
    QList<Card> out;
    for (const Row r : Db::select(QStringLiteral("select ID, NAME from DOCUMENT_CARD where VISIBLE=1")))
        out << Card{r.toInt(QStringLiteral("ID")), r.str(QStringLiteral("NAME"))};
    return out;
}

QString visibleName(int id) {
    return Db::scalar(QStringLiteral("select NAME from DOCUMENT_CARD where ID=? and VISIBLE=1"), {id})
        .toString();
}

// An absent row gives an invalid variant, which converts to 0.
int idByName(const QString &name) {
    return Db::scalar(QStringLiteral("select ID from DOCUMENT_CARD where NAME=? and VISIBLE=1"), {name})
        .toInt();
}

// No VISIBLE filter, so a hidden card still resolves to its name.
QString nameById(int id) {
    return Db::scalar(QStringLiteral("select NAME from DOCUMENT_CARD where ID=?"), {id}).toString();
}

Outcome create(const QString &name, int *newId) {
    // Clipped before both the check and the insert, so the checked name is the stored one.
    const QString n = name.left(255);
    int id = 0;
    const Outcome done = OrgData::unlessDuplicate<Outcome>(
        [&] {
            if (nameTaken(n))
                return Outcome::Duplicate;
            OrgData::beforeWrite();
            id = Db::insertReturningId(
                QStringLiteral("insert into DOCUMENT_CARD (NAME, REMARK_TYPE) values (?, 1) returning ID"),
                {n});
            return Outcome::Done;
        },
        Outcome::Duplicate);
    // Any outcome other than Done reports 0, e.g. a Duplicate leaves *newId at 0.
    if (newId)
        *newId = done == Outcome::Done ? id : 0;
    return done;
}

Outcome rename(int id, const QString &newName) {
    // Renaming a card to its own current name finds the card itself and answers Duplicate.
    const QString n = newName.left(255);
    return OrgData::unlessDuplicate<Outcome>(
        [&] {
            if (nameTaken(n))
                return Outcome::Duplicate;
            OrgData::beforeWrite();
            const int renamed = Db::execAffected(
                QStringLiteral("update DOCUMENT_CARD set NAME=? where ID=? and VISIBLE=1"), {n, id});
            // No row changed means no visible card has that ID: it was hidden meanwhile or never
            // existed.
            return renamed == 0 ? Outcome::Gone : Outcome::Done;
        },
        Outcome::Duplicate);
}

// Only a visible row is updated, so hiding the same card twice gives Done, then Gone.
Outcome hide(int id) {
    return Db::execAffected(QStringLiteral("update DOCUMENT_CARD set VISIBLE=0 where ID=? and VISIBLE=1"),
                            {id}) == 0
               ? Outcome::Gone
               : Outcome::Done;
}

QList<CardObject> objects(int cardId) {
    QList<CardObject> out;
    const Rows rows =
        Db::select(QStringLiteral("select ID, OBJECT_TYPE, OBJECT_CAPTION, OBJECT_STAR, OBJECT_WIDTH, "
                                  "OBJECT_DATA_LINK, ") +
                       ShortText::column(QStringLiteral("TEXT_DEFAULT_VALUE")) +
                       QStringLiteral(", COMBO_DEFAULT_ID, ADD_DATA, "
                                      "SORT_DATA from DOCUMENT_CARD_OBJECT\n"
                                      "where DOCUMENT_CARD_ID=? and ACTUAL=1 order by PLACE_ITEM, ID"),
                   {cardId});
    // Rows of unknown kind are skipped, so the list can be shorter than the stored rows.
    for (const Row r : rows) {
        CardObject o;
        o.kind = r.toInt(QStringLiteral("OBJECT_TYPE"));
        if (!isKnownKind(o.kind))
            continue;
        o.id = r.toInt(QStringLiteral("ID"));
        o.caption = r.str(QStringLiteral("OBJECT_CAPTION"));
        o.star = r.toInt(QStringLiteral("OBJECT_STAR")) == 1;
        // A NULL width reads as 95 and a NULL combo default as -1, the same values CardObject
        // starts with.
        o.width = r.isNull(QStringLiteral("OBJECT_WIDTH")) ? 95 : r.toInt(QStringLiteral("OBJECT_WIDTH"));
        o.dataLink = r.toInt(QStringLiteral("OBJECT_DATA_LINK"));
        o.textDefault = r.str(QStringLiteral("TEXT_DEFAULT_VALUE"));
        o.comboDefault =
            r.isNull(QStringLiteral("COMBO_DEFAULT_ID")) ? -1 : r.toInt(QStringLiteral("COMBO_DEFAULT_ID"));
        o.addData = r.toInt(QStringLiteral("ADD_DATA")) == 1;
        o.sortData = r.toInt(QStringLiteral("SORT_DATA")) == 1;
        out << o;
    }
    return out;
}

QString rightKeyword(int cardId) {
    // E.g. card 42 gives "DocCard42".
    return QStringLiteral("DocCard") + QString::number(cardId);
}

void saveCard(int cardId, const QList<int> &deletedIds, QList<CardObject> &objs, const QString &statusId) {
    // One request: what each field's kind keeps is decided by the procedure.
    QList<ProcedureCall> calls;
    // The hides go first in the request, then the saves in list order, then the grant.
    for (int id : deletedIds)
        calls.append(ProcedureCall{QStringLiteral("HIDE_CARD_OBJECT"), {id}});
    for (int i = 0; i < objs.size(); ++i) {
        const CardObject &o = objs[i];
        calls.append(
            ProcedureCall{QStringLiteral("SAVE_CARD_OBJECT"),
                          {cardId, o.id, i + 1, o.kind, o.caption, o.star ? 1 : 0, o.width, o.dataLink,
                           o.textDefault, o.comboDefault, o.addData ? 1 : 0, o.sortData ? 1 : 0},
                          1});
    }
    // An empty status ID adds no grant call.
    if (!statusId.isEmpty())
        calls.append(ProcedureCall{QStringLiteral("GRANT_READ"), {statusId.toInt(), rightKeyword(cardId)}});
    const QList<int> ids = Db::callAll(calls);
    // IDs are matched to objects by index; copying stops at whichever list is shorter.
    for (int i = 0; i < objs.size() && i < ids.size(); ++i)
        objs[i].id = ids[i];
}

Params params(int cardId) {
    Params p;
    const Rows rows =
        Db::select(QStringLiteral("select SHOW_NUMBER, USE_PREFIX, PREGEN_PREFIX, PREFIX_FORMAT, "
                                  "PREFIX_EDIT, FILES_EDIT, KEEPTIME, REMARK_TYPE\n"
                                  "from DOCUMENT_CARD where ID=? and VISIBLE=1"),
                   {cardId});
    // A missing or hidden card leaves found false and every other field at its default.
    if (rows.isEmpty())
        return p;
    const Row r = rows.first();
    p.found = true;
    p.showNumber = r.toInt(QStringLiteral("SHOW_NUMBER")) == 1;
    p.usePrefix = r.toInt(QStringLiteral("USE_PREFIX")) == 1;
    p.pregenPrefix = r.toInt(QStringLiteral("PREGEN_PREFIX")) == 1;
    p.prefixFormat = r.str(QStringLiteral("PREFIX_FORMAT"));
    p.prefixEdit = r.toInt(QStringLiteral("PREFIX_EDIT")) == 1;
    p.filesEdit = r.toInt(QStringLiteral("FILES_EDIT")) == 1;
    p.keepTime = r.toInt(QStringLiteral("KEEPTIME"));
    // Anything but 1, NULL included, reads as 2.
    p.remarkType = r.toInt(QStringLiteral("REMARK_TYPE")) == 1 ? 1 : 2;
    return p;
}

void saveParams(int cardId, const Params &p) {
    // Unlike params, this update has no VISIBLE filter. A keepTime of 0 is stored as NULL, and
    // remarkType is folded to 1 or 2 as params reads it back.
    Db::exec(QStringLiteral(
                 "update DOCUMENT_CARD set SHOW_NUMBER=?, USE_PREFIX=?, PREGEN_PREFIX=?, PREFIX_FORMAT=?, "
                 "PREFIX_EDIT=?, FILES_EDIT=?, KEEPTIME=?, REMARK_TYPE=? where ID=?"),
             {p.showNumber ? 1 : 0, p.usePrefix ? 1 : 0, p.pregenPrefix ? 1 : 0, p.prefixFormat.left(255),
              p.prefixEdit ? 1 : 0, p.filesEdit ? 1 : 0,
              p.keepTime == 0 ? Db::nullInt() : QVariant(p.keepTime), p.remarkType == 1 ? 1 : 2, cardId});
}

QStringList sourceNames() {
    return column(Db::select(QStringLiteral("select NAME from DATA_SOURCE where VISIBLE=1")),
                  QStringLiteral("NAME"));
}

int sourceIdByName(const QString &name) {
    // 0 when no visible list has the name, since the absent result converts to 0.
    return Db::scalar(QStringLiteral("select ID from DATA_SOURCE where NAME=? and VISIBLE=1"), {name})
        .toInt();
}

QString visibleSourceName(int id) {
    return Db::scalar(QStringLiteral("select NAME from DATA_SOURCE where ID=? and VISIBLE=1"), {id})
        .toString();
}

QStringList sourceStrings(int sourceId) {
    return column(
        Db::select(QStringLiteral("select STRING_VALUE from DATA_STRINGS where DATA_SOURCE_ID=? and "
                                  "VISIBLE=1 order by ID"),
                   {sourceId}),
        QStringLiteral("STRING_VALUE"));
}

QList<Source> sources() {
    QList<Source> out;
    for (const Row r : Db::select(QStringLiteral("select ID, NAME from DATA_SOURCE where VISIBLE=1")))
        out << Source{r.toInt(QStringLiteral("ID")), r.str(QStringLiteral("NAME"))};
    return out;
}

QHash<int, QStringList> sourceStringsOf(const QList<int> &sourceIds) {
    QHash<int, QStringList> out;
    QStringList ids;
    // Removes repeated IDs and keeps their first order: [3, 5, 3] gives "3,5".
    for (int id : sourceIds)
        if (!ids.contains(QString::number(id)))
            ids << QString::number(id);
    // No IDs means no statement at all; an empty IN list would be invalid SQL.
    if (ids.isEmpty())
        return out;
    // IDs read from the database: integers only in the text. Ordered by ID
    // alone, which the primary key gives without a sort; each list still
    // comes in stored order. Sorting by the list first made the server sort
    // every entry whole, which cost more than fetching them.
    const Rows rows = Db::select(QStringLiteral("select DATA_SOURCE_ID, STRING_VALUE from DATA_STRINGS "
                                                "where DATA_SOURCE_ID in (%1) and VISIBLE=1 order by ID")
                                     .arg(ids.join(QLatin1Char(','))));
    // Rows arrive in ID order and are appended per list, so each list keeps ascending ID order and
    // a list with no rows gets no key.
    for (const Row r : rows)
        out[r.toInt(QStringLiteral("DATA_SOURCE_ID"))] << r.str(QStringLiteral("STRING_VALUE"));
    return out;
}

DocumentForm loadForDocument(int cardId) {
    DocumentForm f;
    f.objects = objects(cardId);
    QList<int> links;
    // Only list fields with a nonzero link are collected; repeated links are removed by
    // sourceStringsOf.
    for (const CardObject &o : std::as_const(f.objects))
        if (o.kind == ComboKind && o.dataLink != 0)
            links << o.dataLink;
    f.entries = sourceStringsOf(links);
    return f;
}

} // namespace CardData
