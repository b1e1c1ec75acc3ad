/*
 * Reads and changes the named reference lists (table DATA_SOURCE) and their text values (table
 * DATA_STRINGS) for the list windows. Lookups consider only rows with VISIBLE=1, and hiding sets
 * VISIBLE=0 instead of deleting, so a hidden name or text can be used again. Each write that could
 * clash first checks for a visible duplicate, then calls OrgData::beforeWrite, and runs inside
 * OrgData::unlessDuplicate with a Duplicate result as its second argument. Updates compare their
 * affected-row count with 0 to tell Done from Gone.
 */
#include "DataSourceData.h"

#include "core/Db.h"
#include "org/OrgData.h"

namespace DataSourceData {

// Trims first and then cuts to kMaxLength (255): "  Cities  " becomes "Cities", and a
// 300-character name keeps its first 255 characters.
QString normalized(const QString &typed) {
    return typed.trimmed().left(kMaxLength);
}

QStringList visibleNames() {
    QStringList names;
    for (const Row r : Db::select(QStringLiteral("select NAME from DATA_SOURCE where VISIBLE=1")))
        names << r.str(QStringLiteral("NAME"));
    return names;
}

int idByName(const QString &name) {
    // A missing row gives an invalid value, whose toInt() is 0; that 0 is the "none" the header
    // promises.
    return Db::scalar(QStringLiteral("select ID from DATA_SOURCE where NAME=? and VISIBLE=1"), {name})
        .toInt();
}

namespace {
// True when any visible list has this exact name; hidden lists do not block it.
bool nameTaken(const QString &name) {
    return Db::scalar(QStringLiteral("select ID from DATA_SOURCE where NAME=? and VISIBLE=1"), {name})
        .isValid();
}

// The check is per list, so the same text may be visible in two different lists.
bool valueTaken(int sourceId, const QString &text) {
    return Db::scalar(QStringLiteral("select ID from DATA_STRINGS where DATA_SOURCE_ID=? and STRING_VALUE=? "
                                     "and VISIBLE=1"),
                      {sourceId, text})
        .isValid();
}
} // namespace

// On a duplicate the id is 0; callers must check outcome before using id.
Created create(const QString &name) {
    const QString n = normalized(name);
    // The name is normalized before the check, so " A" and "A" clash.
    return OrgData::unlessDuplicate<Created>(
        [&] {
            if (nameTaken(n))
                return Created{Outcome::Duplicate, 0};
            OrgData::beforeWrite();
            return Created{
                Outcome::Done,
                Db::insertReturningId(
                    QStringLiteral("insert into DATA_SOURCE (NAME) values (?) returning ID"), {n})};
        },
        Created{Outcome::Duplicate, 0});
}

Outcome rename(const QString &oldName, const QString &newName) {
    // The check uses the old name exactly as given, without normalizing it.
    if (oldName == kResolutions)
        return Outcome::Protected;
    const QString n = normalized(newName);
    return OrgData::unlessDuplicate<Outcome>(
        [&] {
            if (nameTaken(n))
                return Outcome::Duplicate;
            OrgData::beforeWrite();
            // Zero rows changed means the old name is no longer a visible list, for example
            // because it was hidden after the window loaded it, and this is reported as Gone.
            return Db::execAffected(
                       QStringLiteral("update DATA_SOURCE set NAME=? where NAME=? and VISIBLE=1"),
                       {n, oldName}) == 0
                       ? Outcome::Gone
                       : Outcome::Done;
        },
        Outcome::Duplicate);
}

// Unlike the other writes, this neither checks for duplicates nor calls OrgData::beforeWrite.
Outcome hide(const QString &name) {
    if (name == kResolutions)
        return Outcome::Protected;
    return Db::execAffected(QStringLiteral("update DATA_SOURCE set VISIBLE=0 where NAME=? and VISIBLE=1"),
                            {name}) == 0
               ? Outcome::Gone
               : Outcome::Done;
}

QStringList values(int sourceId) {
    QStringList texts;
    for (const Row r : Db::select(
             QStringLiteral("select STRING_VALUE from DATA_STRINGS where DATA_SOURCE_ID=? and VISIBLE=1"),
             {sourceId}))
        texts << r.str(QStringLiteral("STRING_VALUE"));
    return texts;
}

// A text that normalizes to one already visible in the same list is refused as Duplicate, so "x "
// is refused when "x" exists.
Outcome addValue(int sourceId, const QString &text) {
    const QString t = normalized(text);
    return OrgData::unlessDuplicate<Outcome>(
        [&] {
            if (valueTaken(sourceId, t))
                return Outcome::Duplicate;
            OrgData::beforeWrite();
            Db::exec(QStringLiteral("insert into DATA_STRINGS (DATA_SOURCE_ID, STRING_VALUE) values (?, ?)"),
                     {sourceId, t});
            return Outcome::Done;
        },
        Outcome::Duplicate);
}

Outcome renameValue(int sourceId, const QString &oldText, const QString &newText) {
    const QString t = normalized(newText);
    return OrgData::unlessDuplicate<Outcome>(
        [&] {
            if (valueTaken(sourceId, t))
                return Outcome::Duplicate;
            OrgData::beforeWrite();
            // The old text is matched exactly and only among visible values of this list; no match
            // gives Gone.
            return Db::execAffected(
                       QStringLiteral("update DATA_STRINGS set STRING_VALUE=? where DATA_SOURCE_ID=? "
                                      "and STRING_VALUE=? and VISIBLE=1"),
                       {t, sourceId, oldText}) == 0
                       ? Outcome::Gone
                       : Outcome::Done;
        },
        Outcome::Duplicate);
}

Outcome hideValue(int sourceId, const QString &text) {
    // Sets VISIBLE=0 instead of deleting, so the text can be added again later.
    return Db::execAffected(QStringLiteral("update DATA_STRINGS set VISIBLE=0 where DATA_SOURCE_ID=? and "
                                           "STRING_VALUE=? and VISIBLE=1"),
                            {sourceId, text}) == 0
               ? Outcome::Gone
               : Outcome::Done;
}

} // namespace DataSourceData
