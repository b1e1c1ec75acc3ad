#pragma once

#include <QString>

// Text blob columns read with their rows. Opening a blob costs round trips of
// its own for every row, so a select asks for the text as a short string and
// for the blob only where the text is longer; Db puts the two back together
// under the column's name, so the caller reads it as before.
namespace ShortText {

// Characters carried as a string. UTF-8 takes up to four bytes a character,
// and the wider the row the fewer rows the server sends per round trip.
constexpr int kLength = 250;

// The select-list entry for `column` (which may be qualified, "A.MESSAGE_TEXT"),
// read back under `alias` or the column's own name.
QString column(const QString &column, const QString &alias = {});

// The name of the blob half of a split column; Db folds it into its string half.
inline QString longName(const QString &alias) {
    return alias + QStringLiteral("$LONG");
}

} // namespace ShortText
