#pragma once
#include <QString>
#include <QStringList>

// Logins generated from full names for the user import, and the clean-up of
// a pasted list of names.
namespace LoginFormat {

constexpr int kFormatCount = 6;

// Cyrillic letters become Latin text; everything else stays as it is. An
// upper-case letter gives its text with the first letter capitalised.
QString transliterate(const QString &text);

// The login of a full name ("surname given-name patronymic", words separated
// by single spaces) in format 1..6:
//   1 all initials, transliterated     4 all initials as typed
//   2 surname, transliterated          5 surname as typed
//   3 surname_initials of words 2 and 3, transliterated
//   6 surname_initials of words 2 and 3 as typed
// An unknown format gives an empty text.
QString makeLogin(const QString &fullName, int format);

// One name per line: empty lines dropped, tabs count as spaces, runs of
// spaces collapsed, lines trimmed.
QStringList normaliseNames(const QString &text);

} // namespace LoginFormat
