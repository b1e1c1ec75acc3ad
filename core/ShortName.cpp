#include "ShortName.h"

namespace {
// The first letter, whole even when it lies outside the basic plane.
QStringView firstLetter(QStringView word) {
    return word.left(word.at(0).isHighSurrogate() ? 2 : 1);
}
} // namespace

QString shortName(const QString &fullName) {
    // Lists call this for every row: the words are found in place.
    QStringView words[3];
    int count = 0;
    const QStringView all(fullName);
    qsizetype i = 0;
    while (count < 3 && i < all.size()) {
        while (i < all.size() && all.at(i).isSpace())
            ++i;
        const qsizetype start = i;
        while (i < all.size() && !all.at(i).isSpace())
            ++i;
        if (i > start)
            words[count++] = all.mid(start, i - start);
    }
    if (count < 2)
        return count ? words[0].toString() : QString();
    QString s;
    s.reserve(words[0].size() + 6);
    s.append(words[0]).append(QLatin1Char(' ')).append(firstLetter(words[1])).append(QLatin1Char('.'));
    if (count == 3)
        s.append(firstLetter(words[2])).append(QLatin1Char('.'));
    return s;
}
