#pragma once
#include <QString>

#include <stdexcept>

// Document numbers: the running number of a document within its card, and
// the prefix number built from a card's template.
//
// Counters are rows (one per card; one per card, department and template)
// advanced inside the caller's transaction. The update locks the row until
// the caller commits or rolls back, so a second client waits and then counts
// on from the committed value: no number is ever issued twice, and a number
// of a document that was not written after all is issued again. The prefix
// number's rules (codes, abbreviation, counters, lengths) are the database's
// ISSUE_NUMBER; the registration uses it too.
namespace Numbering {

inline constexpr int kMaxNumberLength = 255; // DOCUMENT.PREFIX_NUMBER

// A number that the document could not keep (or a template that no counter
// can be kept for) is refused with this: nothing is written and no counter
// advances, even when the caller goes on and commits its transaction.
class NumberTooLong : public std::runtime_error {
public:
    // length: the characters the number (or the template) would have.
    NumberTooLong(qsizetype length, bool templateItself);
    QString text() const { return m_text; }
    qsizetype length() const { return m_length; }

private:
    QString m_text;
    qsizetype m_length;
};

// Issues the next prefix number of the card for a template and the issuing
// user's department: the counters the template uses advance by one. Call it
// inside the transaction that stores the number (it joins it; alone it is
// one request, committed by itself). An empty template gives an empty number
// and advances nothing. Throws NumberTooLong when the number would not fit.
QString issueNumber(int cardId, int departmentId, const QString &prefixFormat);

// The next running number of documents of the card (1 for the first), in
// the caller's transaction as above.
int nextCardNumber(int cardId);

// Stores a number typed in the number dialog.
void storeNumber(int documentId, const QString &number);

} // namespace Numbering
