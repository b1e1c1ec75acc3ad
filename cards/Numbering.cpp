#include "Numbering.h"

#include "core/Db.h"
#include "org/DepartmentData.h"

#include <array>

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
// and it is made again, now counting on from the committed value. A row that
// does not exist yet is inserted (starting at 0) and then advanced; when
// another client inserted it meanwhile, the unique index refuses the second
// insert and the update finds that client's row.
int advance(const QString &update, const QString &insert, const QVariantList &key) {
    constexpr int kAttempts = 8;
    for (int attempt = 1;; ++attempt) {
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
            if (attempt >= kAttempts || !e.isUpdateConflict())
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

QString issueNumber(int cardId, int departmentId, const QString &prefixFormat) {
    const Codes codes = codesOf(prefixFormat);
    Transaction t;
    const QString abbreviation = codes.department ? departmentAbbreviation(departmentId) : QString();
    const int cardCount = codes.cardCounter ? advancePrefixCounter(cardId, 0, prefixFormat) : 0;
    const int departmentCount =
        codes.departmentCounter ? advancePrefixCounter(cardId, departmentId, prefixFormat) : 0;
    t.commit();
    // The document keeps at most this much; a template full of long
    // abbreviations would otherwise make the document's insert fail.
    return expand(prefixFormat, abbreviation, cardCount, departmentCount).left(kMaxNumberLength);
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
