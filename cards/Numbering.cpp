#include "Numbering.h"

#include "core/Db.h"
#include "org/DepartmentData.h"

#include <QElapsedTimer>

#include <array>
#include <limits>

namespace Numbering {

namespace {

enum Code { Department, CardCounter, DepartmentCounter, NoCode };

// The code that starts at position i of the text, if any.
Code codeAt(const QString &text, qsizetype i, qsizetype &length) {
    const std::array<const QString *, 3> codes{&kDepartmentCode, &kCardCounterCode, &kDepartmentCounterCode};
    for (int c = 0; c < int(codes.size()); ++c) {
        if (QStringView(text).mid(i).startsWith(*codes[size_t(c)])) {
            length = codes[size_t(c)]->size();
            return Code(c);
        }
    }
    length = 1;
    return NoCode;
}

// Advances a counter row and gives its new value. The update locks the row
// for the rest of the caller's transaction. A row another client holds is
// waited for; once that client has committed, the engine refuses this update
// and it is made again, now counting on from the committed value. Under
// contention one request may lose the row many times in a row, but every
// loss is another client's committed number, so trying again makes progress;
// only a long time without success gives up. A row that does not exist yet
// is inserted (starting at 0) and then advanced; when another client inserted
// it meanwhile, the unique index refuses the second insert and the update
// finds that client's row.
int advance(const QString &update, const QString &insert, const QVariantList &key) {
    constexpr qint64 kPatienceMs = 20000;
    QElapsedTimer since;
    since.start();
    for (;;) {
        try {
            const int value = Db::insertReturningId(update, key);
            if (value > 0)
                return value;
            try {
                Db::exec(insert, key);
            } catch (const DbError &e) {
                if (!e.isUniqueViolation())
                    throw;
            }
        } catch (const DbError &e) {
            if (!e.isUpdateConflict() || since.elapsed() > kPatienceMs)
                throw;
        }
    }
}

int advancePrefixCounter(int cardId, int departmentId, const QString &prefixFormat) {
    return advance(
        QStringLiteral("update DOCUMENT_PREFIX set USE_COUNT=coalesce(USE_COUNT, 0)+1 "
                       "where DOCUMENT_CARD_ID=? and DEPARTMENT_ID=? and PREFIX_FORMAT=? "
                       "returning USE_COUNT"),
        QStringLiteral("insert into DOCUMENT_PREFIX (DOCUMENT_CARD_ID, DEPARTMENT_ID, PREFIX_FORMAT) "
                       "values (?, ?, ?)"),
        {cardId, departmentId, prefixFormat});
}

} // namespace

Codes codesOf(const QString &prefixFormat) {
    Codes c;
    qsizetype length = 1;
    for (qsizetype i = 0; i < prefixFormat.size(); i += length) {
        switch (codeAt(prefixFormat, i, length)) {
        case Department:
            c.department = true;
            break;
        case CardCounter:
            c.cardCounter = true;
            break;
        case DepartmentCounter:
            c.departmentCounter = true;
            break;
        case NoCode:
            break;
        }
    }
    return c;
}

QString expand(const QString &prefixFormat, const QString &abbreviation, int cardCount, int departmentCount) {
    QString out;
    out.reserve(prefixFormat.size());
    qsizetype length = 1;
    for (qsizetype i = 0; i < prefixFormat.size(); i += length) {
        switch (codeAt(prefixFormat, i, length)) {
        case Department:
            out += abbreviation;
            break;
        case CardCounter:
            out += QString::number(cardCount);
            break;
        case DepartmentCounter:
            out += QString::number(departmentCount);
            break;
        case NoCode:
            out += prefixFormat.at(i);
            break;
        }
    }
    return out;
}

QString departmentAbbreviation(int departmentId) {
    return DepartmentData::abbreviationOf(departmentId);
}

namespace {
QString tooLongText(qsizetype length, bool templateItself) {
    if (templateItself)
        return QStringLiteral("Шаблон номера документа длиннее %1 знаков (%2). Номер не присвоен: "
                              "сократите шаблон в параметрах карточки.")
            .arg(kMaxNumberLength)
            .arg(length);
    return QStringLiteral("Номер документа по шаблону карточки получается длиннее %1 знаков (%2) и не может "
                          "быть присвоен. Сократите шаблон номера в параметрах карточки.")
        .arg(kMaxNumberLength)
        .arg(length);
}
} // namespace

NumberTooLong::NumberTooLong(qsizetype length, bool templateItself)
    : std::runtime_error(tooLongText(length, templateItself).toStdString()),
      m_text(tooLongText(length, templateItself)), m_length(length) {}

QString issueNumber(int cardId, int departmentId, const QString &prefixFormat) {
    // The counter rows keep the template as their key.
    if (prefixFormat.size() > kMaxNumberLength)
        throw NumberTooLong(prefixFormat.size(), true);
    const Codes codes = codesOf(prefixFormat);
    Transaction t;
    const QString abbreviation = codes.department ? departmentAbbreviation(departmentId) : QString();
    // A counter value has one to ten digits: most numbers that cannot fit
    // are refused here, before any counter moves.
    const qsizetype shortest = expand(prefixFormat, abbreviation, 1, 1).size();
    if (shortest > kMaxNumberLength)
        throw NumberTooLong(shortest, false);
    constexpr int kWidest = std::numeric_limits<int>::max();
    const bool digitsDecide = expand(prefixFormat, abbreviation, kWidest, kWidest).size() > kMaxNumberLength;
    // Otherwise the counters' digits decide, known only after the steps; a
    // savepoint takes the steps back even inside a caller's transaction.
    if (digitsDecide)
        Db::exec(QStringLiteral("savepoint NUMBER_LENGTH"));
    const int cardCount = codes.cardCounter ? advancePrefixCounter(cardId, 0, prefixFormat) : 0;
    const int departmentCount =
        codes.departmentCounter ? advancePrefixCounter(cardId, departmentId, prefixFormat) : 0;
    const QString number = expand(prefixFormat, abbreviation, cardCount, departmentCount);
    if (number.size() > kMaxNumberLength) {
        Db::exec(QStringLiteral("rollback to savepoint NUMBER_LENGTH"));
        throw NumberTooLong(number.size(), false);
    }
    t.commit();
    return number;
}

int nextCardNumber(int cardId) {
    Transaction t;
    const int n =
        advance(QStringLiteral("update DOCUMENT_CARD_COUNTER set USE_COUNT=coalesce(USE_COUNT, 0)+1 "
                               "where DOCUMENT_CARD_ID=? returning USE_COUNT"),
                QStringLiteral("insert into DOCUMENT_CARD_COUNTER (DOCUMENT_CARD_ID) values (?)"), {cardId});
    t.commit();
    return n;
}

void storeNumber(int documentId, const QString &number) {
    Db::exec(QStringLiteral("update DOCUMENT set PREFIX_NUMBER=? where ID=?"), {number, documentId});
}

} // namespace Numbering
