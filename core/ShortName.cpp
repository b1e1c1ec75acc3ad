#include "ShortName.h"

#include <QStringList>

namespace {
// The first letter, whole even when it lies outside the basic plane.
QString firstLetter(const QString &word) {
    return word.left(word.at(0).isHighSurrogate() ? 2 : 1);
}
} // namespace

QString shortName(const QString &fullName) {
    const QStringList words = fullName.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2)
        return words.value(0);
    QString s = words.at(0) + QLatin1Char(' ') + firstLetter(words.at(1)) + QLatin1Char('.');
    if (words.size() >= 3)
        s += firstLetter(words.at(2)) + QLatin1Char('.');
    return s;
}
