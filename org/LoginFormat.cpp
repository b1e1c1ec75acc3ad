/*
 * Turns Cyrillic full names into logins and cleans up pasted name lists. A table built on first
 * use maps each lower-case Cyrillic letter to Latin text. translitChar looks letters up in it,
 * transliterate applies it to a whole text, and makeLogin builds a login from transliterated or
 * typed surnames and initials according to the chosen format.
 */
#include "LoginFormat.h"

#include <QHash>

namespace LoginFormat {

namespace {

const QHash<QChar, QString> &table() {
    // Built once, on the first call, and shared by every later lookup.
    static const QHash<QChar, QString> t = [] {
        const char16_t letters[] = u"абвгдеёжзийклмнопрстуфхцчшщьыъэюя";
        // Entries pair with the letters by position; an empty Latin text makes the letter vanish
        // from the output.
        const char *latin[] = {"a",  "b",  "v",  "g",  "d",    "e", "yo", "zh", "z", "i",  "y",
                               "k",  "l",  "m",  "n",  "o",    "p", "r",  "s",  "t", "u",  "f",
                               "kh", "ts", "ch", "sh", "shch", "",  "y",  "",   "e", "yu", "ya"};
        QHash<QChar, QString> h;
        for (int i = 0; i < 33; ++i)
            h.insert(QChar(letters[i]), QString::fromLatin1(latin[i]));
        return h;
    }();
    return t;
}

QString translitChar(QChar c) {
    const auto &t = table();
    const auto it = t.constFind(c);
    if (it != t.constEnd())
        return *it;
    // Upper-case letters are found through their lower-case form and capitalised, so Ж gives Zh.
    const QChar lower = c.toLower();
    if (lower != c) {
        const auto lo = t.constFind(lower);
        if (lo != t.constEnd()) {
            QString s = *lo;
            if (!s.isEmpty())
                s[0] = s[0].toUpper();
            return s;
        }
    }
    // Anything not in the table passes through unchanged.
    return QString(c);
}

// First letter of each word; transliterated, only the first letter of the
// letter's Latin text counts (Щ gives S).
QString initialOf(const QString &word, bool latin) {
    if (word.isEmpty())
        return {};
    if (!latin)
        return word.left(1);
    return translitChar(word.at(0)).left(1);
}

} // namespace

QString transliterate(const QString &text) {
    QString out;
    out.reserve(text.size() * 2);
    for (const QChar c : text)
        out += translitChar(c);
    return out;
}

QString makeLogin(const QString &fullName, int format) {
    // Runs of spaces give no empty words, so an empty or all-space name yields an empty login.
    const QStringList words = fullName.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty() || format < 1 || format > kFormatCount)
        return {};
    const bool latin = format <= 3;
    const QString surname = latin ? transliterate(words.first()) : words.first();
    switch (format) {
    case 1:
    case 4: {
        QString s;
        for (const QString &w : words)
            s += initialOf(w, latin);
        return s;
    }
    case 2:
    case 5:
        return surname;
    default: { // 3 and 6
        // A single word gives the bare surname, without the underscore.
        if (words.size() < 2)
            return surname;
        QString s = surname + QLatin1Char('_');
        // Only words 2 and 3 count: Иванов Пётр Сергеевич in format 3 gives Ivanov_PS.
        for (int i = 1; i < qMin(3, int(words.size())); ++i)
            s += initialOf(words.at(i), latin);
        return s;
    }
    }
}

QStringList normaliseNames(const QString &text) {
    QStringList out;
    QString flat = text;
    // CRLF is folded before a lone CR, or each CRLF would split into two lines.
    flat.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    flat.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString &line : flat.split(QLatin1Char('\n'))) {
        // simplified() turns tabs into spaces, collapses runs and trims.
        const QString s = line.simplified();
        if (!s.isEmpty())
            out << s;
    }
    return out;
}

} // namespace LoginFormat
