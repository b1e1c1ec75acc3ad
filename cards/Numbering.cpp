/*
 * Wraps the database procedures that issue prefix numbers and running card numbers, plus the plain
 * update that stores a typed number. issueNumber turns the procedure's TOO_LONG report into a
 * NumberTooLong exception instead of returning a number.
 */
#include "Numbering.h"

#include "core/Db.h"

namespace Numbering {

namespace {

// templateItself chooses between two wordings: one for a template that is already over the limit,
// one for the generated number. Both wordings cite kMaxNumberLength and the actual length.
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

// The message is built twice, once as a std::string for what() and once kept as a QString for
// text().
NumberTooLong::NumberTooLong(qsizetype length, bool templateItself)
    : std::runtime_error(tooLongText(length, templateItself).toStdString()),
      m_text(tooLongText(length, templateItself)), m_length(length) {}

QString issueNumber(int cardId, int departmentId, const QString &prefixFormat) {
    const Rows rows = Db::select(QStringLiteral("execute procedure ISSUE_NUMBER(?, ?, ?)"),
                                 {cardId, departmentId, prefixFormat});
    // Only the first row of the procedure's output is read.
    const Row r = rows.first();
    // A positive TOO_LONG is the length the number would have had. For example, TOO_LONG 300 with
    // TEMPLATE_ITSELF 0 throws with length 300 and the generated-number wording. Zero or less
    // means NUMBER holds the issued number.
    if (const int tooLong = r.toInt(QStringLiteral("TOO_LONG")); tooLong > 0)
        throw NumberTooLong(tooLong, r.toInt(QStringLiteral("TEMPLATE_ITSELF")) == 1);
    return r.str(QStringLiteral("NUMBER"));
}

int nextCardNumber(int cardId) {
    return Db::select(QStringLiteral("execute procedure NEXT_CARD_NUMBER(?)"), {cardId})
        .first()
        .toInt(QStringLiteral("COUNTED"));
}

void storeNumber(int documentId, const QString &number) {
    // This writes the typed text as it stands. It does not go through ISSUE_NUMBER, so no counter
    // advances.
    Db::exec(QStringLiteral("update DOCUMENT set PREFIX_NUMBER=? where ID=?"), {number, documentId});
}

} // namespace Numbering
