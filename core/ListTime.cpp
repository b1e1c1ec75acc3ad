/*
 * Formats a valid moment by appending two digits and a separator for each of day, month, year,
 * hour and minute.
 */
#include "ListTime.h"

QString listTime(const QDateTime &t, const QString &none) {
    if (!t.isValid())
        return none;
    const QDate d = t.date();
    const QTime tm = t.time();
    // Every part is below 100, so two digits fit: 5 March 2024, 14:07 gives "05.03.24  14:07".
    const int parts[] = {d.day(), d.month(), d.year() % 100, tm.hour(), tm.minute()};
    static constexpr char kSeparators[][3] = {".", ".", "  ", ":", ""};
    QString s;
    s.reserve(15);
    for (int i = 0; i < 5; ++i) {
        s.append(QLatin1Char(char('0' + parts[i] / 10))).append(QLatin1Char(char('0' + parts[i] % 10)));
        s.append(QLatin1String(kSeparators[i]));
    }
    return s;
}
