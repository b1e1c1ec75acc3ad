#include "StageActions.h"

#include "cards/Numbering.h"
#include "core/Db.h"

#include <functional>

// The rules of each action live in the database (one request each); here
// are only the calls, the retry and the reading of their outcome.
namespace StageActions {
namespace {

// Route and member vote codes as the procedures take them.
enum : int { Positive = 1, Negative = 2, WithRemarks = 3 };

// Outcome codes of the procedures.
enum : int { kDone = 0, kHandled = 1, kRegistered = 2, kNeedsNumber = 3, kNumberTooLong = 4 };

// One attempt of an action is one transaction, committed only when the
// action was done; a conflict with another client runs it again from the
// start, now reading what that client wrote.
Result inTransaction(const std::function<Result()> &body) {
    return retryOnConflict(8, [&] {
        Transaction tr;
        const Result r = body();
        if (r.outcome == Outcome::Done)
            tr.commit();
        return r;
    });
}

Result resultOf(const Rows &rows) {
    Result r;
    if (rows.isEmpty())
        return r;
    const Row row = rows.first();
    switch (row.toInt(QStringLiteral("OUTCOME"))) {
    case kDone:
        r.outcome = Outcome::Done;
        break;
    case kRegistered:
        r.outcome = Outcome::Registered;
        break;
    case kNeedsNumber:
        r.outcome = Outcome::NeedsNumber;
        break;
    default:
        r.outcome = Outcome::Handled;
        break;
    }
    r.completed = row.toInt(QStringLiteral("COMPLETED")) == 1;
    if (rows.columnIndex(QStringLiteral("NUMBER")) >= 0)
        r.number = row.str(QStringLiteral("NUMBER"));
    return r;
}

// A remark travels as HTML; the procedures keep it and put it in the log.
QVariant remarkParam(const QString *text) {
    return text ? QVariant(remarkHtml(*text)) : Db::nullText();
}

// A vote on a route (consideration, agreement) or by a member (signing,
// familiarisation): one procedure each.
// The procedure name is the program's own, never input.
constexpr const char *kRoute = "STAGE_ROUTE_VOTE";
constexpr const char *kMember = "STAGE_MEMBER_VOTE";
Result vote(const char *procedure, const Actor &a, int elementType, int code, const QString *text = nullptr) {
    return inTransaction([&] {
        return resultOf(
            Db::select(QStringLiteral("execute procedure %1(?, ?, ?, ?, ?, ?)").arg(QLatin1String(procedure)),
                       {a.documentId, a.userId, a.stateStep, elementType, code, remarkParam(text)}));
    });
}

int objectionVote(Objection kind) {
    return kind == Objection::ToImprove ? Negative : WithRemarks;
}

} // namespace

bool editRunningMembers(int type, int elementRow, const std::function<void()> &write) {
    // Locked first, as a vote locks it: an edit and a vote at the same moment
    // take turns, so the later one sees who is still waiting.
    Db::select(type == 4 ? QStringLiteral("select ID from SIGNATURE where ID=? with lock")
                         : QStringLiteral("select ID from EXAMINATION where ID=? with lock"),
               {elementRow});
    write();
    return Db::select(QStringLiteral("execute procedure MEMBERS_EDITED(?, ?)"), {type, elementRow})
               .first()
               .toInt(QStringLiteral("COMPLETED")) == 1;
}

QStringList resolutionChoices() {
    QStringList out;
    for (const Row r : Db::select(QStringLiteral("select STRING_VALUE from DATA_STRINGS where DATA_SOURCE_ID="
                                                 "(select ID from DATA_SOURCE where NAME=? and VISIBLE=1)"
                                                 " and VISIBLE=1 order by ID"),
                                  {QStringLiteral("Резолюции")}))
        out << r.str(QStringLiteral("STRING_VALUE"));
    return out;
}

QString remarkHtml(const QString &text) {
    QString html = text.toHtmlEscaped();
    html.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return html;
}

Result considerToWork(const Actor &a, const QString &resolution) {
    return vote(kRoute, a, 2, Positive, &resolution);
}

Result considerToArchive(const Actor &a) {
    return vote(kRoute, a, 2, Negative);
}

Result agree(const Actor &a) {
    return vote(kRoute, a, 3, Positive);
}

Result objectToAgreement(const Actor &a, Objection kind, const QString &text) {
    return vote(kRoute, a, 3, objectionVote(kind), &text);
}

Result sign(const Actor &a) {
    return vote(kMember, a, 4, Positive);
}

Result objectToSigning(const Actor &a, Objection kind, const QString &text) {
    return vote(kMember, a, 4, objectionVote(kind), &text);
}

Result examine(const Actor &a) {
    return vote(kMember, a, 6, Positive);
}

bool issuesNumber(int documentId) {
    const Rows rows =
        Db::select(QStringLiteral("select USE_PREFIX, PREFIX_FORMAT from DOCUMENT where ID=?"), {documentId});
    return !rows.isEmpty() && rows.first().toInt(QStringLiteral("USE_PREFIX")) == 1 &&
           !rows.first().str(QStringLiteral("PREFIX_FORMAT")).trimmed().isEmpty();
}

Result registerDocument(const Actor &a, const QString &typedNumber) {
    const QString typed = typedNumber.trimmed().left(Numbering::kMaxNumberLength);
    return inTransaction([&] {
        const Rows rows = Db::select(QStringLiteral("execute procedure REGISTER_DOCUMENT(?, ?, ?, ?)"),
                                     {a.documentId, a.userId, a.stateStep, typed});
        if (!rows.isEmpty() && rows.first().toInt(QStringLiteral("OUTCOME")) == kNumberTooLong)
            throw Numbering::NumberTooLong(rows.first().toInt(QStringLiteral("TOO_LONG")),
                                           rows.first().toInt(QStringLiteral("TEMPLATE_ITSELF")) == 1);
        return resultOf(rows);
    });
}

Result shelve(const Actor &a) {
    return inTransaction([&] {
        return resultOf(Db::select(QStringLiteral("execute procedure SHELVE_DOCUMENT(?, ?, ?)"),
                                   {a.documentId, a.userId, a.stateStep}));
    });
}

void endProcess(int processId) {
    Db::exec(QStringLiteral("execute procedure END_PROCESS(?)"), {processId});
}

} // namespace StageActions
