#include "StageActions.h"

#include "Advance.h"
#include "DocumentStatus.h"
#include "cards/Numbering.h"
#include "core/Db.h"
#include "documents/DocumentLog.h"

#include <functional>

namespace StageActions {
namespace {

// Route vote codes.
enum : int { NotRequired = -1, Waiting = 0, Positive = 1, Negative = 2, WithRemarks = 3 };

struct Route {
    const char *element; // CONSIDER or AGREE
    const char *rows;    // its route table
    const char *key;     // the route's column naming the element
};
constexpr Route kConsider{"CONSIDER", "DOCUMENT_CONSIDER_ROUTE", "CONSIDER_ID"};
constexpr Route kAgree{"AGREE", "DOCUMENT_AGREE_ROUTE", "AGREE_ID"};

struct Members {
    const char *element;
    const char *rows;
    const char *key;
};
constexpr Members kSignature{"SIGNATURE", "DOCUMENT_SIGNATURE_MEMBERS", "SIGNATURE_ID"};
constexpr Members kExamination{"EXAMINATION", "DOCUMENT_EXAMINATION_MEMBERS", "EXAMINATION_ID"};

// Table and column names are the program's own, never input.
QString sql(const char *text, const char *a) {
    return QString::fromLatin1(text).arg(QLatin1String(a));
}
QString sql(const char *text, const char *a, const char *b) {
    return QString::fromLatin1(text).arg(QLatin1String(a), QLatin1String(b));
}

// One attempt of an action is one transaction. An action that finds its
// rows locked by another client waits for it and, once that client has
// committed, is refused by the engine; it is then made again from the start,
// now reading what that client wrote.
Result inTransaction(const std::function<Result()> &body) {
    constexpr int kAttempts = 8;
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction tr;
            const Result r = body();
            if (r.outcome == Outcome::Done)
                tr.commit();
            return r;
        } catch (const DbError &e) {
            if (attempt >= kAttempts || !e.isUpdateConflict())
                throw;
        }
    }
}

Result done(bool completed = false) {
    Result r;
    r.outcome = Outcome::Done;
    r.completed = completed;
    return r;
}
Result refused(Outcome o = Outcome::Handled) {
    Result r;
    r.outcome = o;
    return r;
}

struct Running {
    int id = 0;
    int process = 0;
};
// The running element of the document in a stage table, locked for the rest
// of the transaction so that actions on it take turns.
Running lockRunning(const char *table, int documentId) {
    const Rows rows = Db::select(
        sql("select ID, PROCESS_ID from %1 where DOCUMENT_ID=? and STATUS=1 with lock", table), {documentId});
    Running r;
    if (!rows.isEmpty()) {
        r.id = rows.first().toInt(QStringLiteral("ID"));
        r.process = rows.first().toInt(QStringLiteral("PROCESS_ID"));
    }
    return r;
}

// A document sent back to its author waits for the author: until the process
// restarts nobody else may act on the element it froze.
bool returnedToImprove(int documentId) {
    return Db::scalar(QStringLiteral("select RETURN_TO_IMPROVE from DOCUMENT where ID=?"), {documentId})
               .toInt() == 1;
}

void log(const Actor &a, const QString &html) {
    DocumentLog::writeSystemEntry(a.documentId, a.userId, html, a.stateStep);
}
void logGrey(const Actor &a, const QString &text) {
    log(a, DocumentLog::systemText(text));
}

void remark(const Actor &a, const QString &text) {
    Db::exec(QStringLiteral("insert into DOCUMENT_REMARKS (DOCUMENT_ID, USER_ID, MESSAGE_TEXT, STATE_STEP)"
                            " values (?, ?, ?, ?)"),
             {a.documentId, a.userId, remarkHtml(text), a.stateStep});
}

// Back to the author: the process starts again after the next version.
void returnToImprove(int documentId) {
    Db::exec(QStringLiteral("update DOCUMENT set RETURN_TO_IMPROVE=1,"
                            " DOCUMENT_VERSION=coalesce(DOCUMENT_VERSION, 1)+1 where ID=?"),
             {documentId});
}

void logObjection(const Actor &a, Objection kind, const QString &text) {
    const QString head = kind == Objection::ToImprove
                             ? QStringLiteral("Документ отправлен на доработку.<br>После доработки процесс "
                                              "прохождения документа начнется сначала.<br><br>")
                             : QStringLiteral("По документу оставлено замечание:<br><br>");
    log(a, DocumentLog::systemText(head) + remarkHtml(text));
}

void completeElement(const char *table, const Running &e, int documentId) {
    Db::exec(sql("update %1 set STATUS=0 where ID=?", table), {e.id});
    Processes::advanceProcess(e.process, e.id, documentId);
}

// --- routes

struct Pending {
    int id = 0;
    int step = 0;
    int section = 0;
};
Pending pendingRow(const Route &r, int elementId, int userId) {
    const Rows rows = Db::select(sql("select ID, STEP_ITEM, SECTION_ITEM from %1 where %2=? and USER_ID=?"
                                     " and VOTE=0 and ACTUAL=1 order by ID",
                                     r.rows, r.key),
                                 {elementId, userId});
    Pending p;
    if (!rows.isEmpty()) {
        p.id = rows.first().toInt(QStringLiteral("ID"));
        p.step = rows.first().toInt(QStringLiteral("STEP_ITEM"));
        p.section = rows.first().toInt(QStringLiteral("SECTION_ITEM"));
    }
    return p;
}

// The other alternatives of the caller's cell no longer need to act.
void closeCell(const Route &r, int elementId, const Pending &p) {
    Db::exec(sql("update %1 set VOTE=-1 where %2=? and STEP_ITEM=? and SECTION_ITEM=? and ACTUAL=1 and ID<>?",
                 r.rows, r.key),
             {elementId, p.step, p.section, p.id});
}

// After a vote that lets the route go on: the next step starts once nobody
// of this one waits, and after the last step the element is complete. The
// next step is the nearest one after this, so a route whose steps were
// renumbered with a gap does not end early.
bool progress(const Route &r, const Running &e, int step, int documentId) {
    if (!Db::select(sql("select first 1 ID from %1 where %2=? and STEP_ITEM=? and VOTE=0 and ACTUAL=1",
                        r.rows, r.key),
                    {e.id, step})
             .isEmpty())
        return false;
    const QVariant next = Db::scalar(
        sql("select min(STEP_ITEM) from %1 where %2=? and STEP_ITEM>? and ACTUAL=1", r.rows, r.key),
        {e.id, step});
    if (!next.isNull()) {
        Db::exec(sql("update %1 set VOTE=0 where %2=? and STEP_ITEM=? and ACTUAL=1", r.rows, r.key),
                 {e.id, next.toInt()});
        return false;
    }
    completeElement(r.element, e, documentId);
    return true;
}

// Finds the running element and the caller's waiting row, writes the vote
// and closes the cell, then lets `then` write the rest.
Result routeVote(const Actor &a, const Route &r, int vote,
                 const std::function<bool(const Running &, const Pending &)> &then) {
    return inTransaction([&] {
        const Running e = lockRunning(r.element, a.documentId);
        if (e.id == 0 || returnedToImprove(a.documentId))
            return refused();
        const Pending p = pendingRow(r, e.id, a.userId);
        if (p.id == 0)
            return refused();
        Db::exec(sql("update %1 set VOTE=? where ID=?", r.rows), {vote, p.id});
        return done(then(e, p));
    });
}

// --- members

bool nobodyWaits(const Members &m, int elementId) {
    return Db::select(
               sql("select first 1 ID from %1 where %2=? and VOTE is null and ACTUAL=1", m.rows, m.key),
               {elementId})
        .isEmpty();
}

// Writes the member's vote, which must still be waiting, then `then`.
Result memberVote(const Actor &a, const Members &m, int vote,
                  const std::function<bool(const Running &)> &then) {
    return inTransaction([&] {
        const Running e = lockRunning(m.element, a.documentId);
        if (e.id == 0 || returnedToImprove(a.documentId))
            return refused();
        const int changed = Db::execAffected(
            sql("update %1 set VOTE=? where %2=? and USER_ID=? and ACTUAL=1 and VOTE is null", m.rows, m.key),
            {vote, e.id, a.userId});
        if (changed == 0)
            return refused();
        return done(then(e));
    });
}

bool completeWhenNobodyWaits(const Actor &a, const Members &m, const Running &e) {
    if (!nobodyWaits(m, e.id))
        return false;
    completeElement(m.element, e, a.documentId);
    return true;
}

bool hasNumber(const QVariant &number) {
    return !number.isNull() && !number.toString().trimmed().isEmpty();
}

} // namespace

bool editRunningMembers(int type, int elementRow, const std::function<void()> &write) {
    const Members &m = type == 4 ? kSignature : kExamination;
    // Locked first, as a vote locks it: an edit and a vote at the same moment
    // take turns, so the later one sees who is still waiting.
    const Rows rows = Db::select(
        sql("select STATUS, PROCESS_ID, DOCUMENT_ID from %1 where ID=? with lock", m.element), {elementRow});
    write();
    if (rows.isEmpty() || rows.first().toInt(QStringLiteral("STATUS")) != 1)
        return false;
    const int documentId = rows.first().toInt(QStringLiteral("DOCUMENT_ID"));
    // Sent back, the element waits for the author's restart, whoever is left.
    if (returnedToImprove(documentId))
        return false;
    const Running e{elementRow, rows.first().toInt(QStringLiteral("PROCESS_ID"))};
    if (!nobodyWaits(m, e.id))
        return false;
    completeElement(m.element, e, documentId);
    return true;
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
    return routeVote(a, kConsider, Positive, [&](const Running &e, const Pending &p) {
        remark(a, resolution);
        logGrey(a, QStringLiteral("Документ запущен в работу."));
        closeCell(kConsider, e.id, p);
        return progress(kConsider, e, p.step, a.documentId);
    });
}

Result considerToArchive(const Actor &a) {
    return routeVote(a, kConsider, Negative, [&](const Running &e, const Pending &p) {
        logGrey(a, QStringLiteral("Документ после рассмотрения отправлен в архив."));
        // Nobody else in this step needs to act; the process keeps its
        // remaining elements unstarted.
        Db::exec(QStringLiteral("update DOCUMENT_CONSIDER_ROUTE set VOTE=-1 where CONSIDER_ID=?"
                                " and STEP_ITEM=? and ACTUAL=1 and ID<>?"),
                 {e.id, p.step, p.id});
        Db::exec(QStringLiteral("update CONSIDER set STATUS=0 where ID=?"), {e.id});
        Db::exec(QStringLiteral("update DOCUMENT set STATUS=? where ID=?"),
                 {int(DocumentStatus::Archive), a.documentId});
        return true;
    });
}

Result agree(const Actor &a) {
    return routeVote(a, kAgree, Positive, [&](const Running &e, const Pending &p) {
        logGrey(a, QStringLiteral("Документ согласован."));
        closeCell(kAgree, e.id, p);
        return progress(kAgree, e, p.step, a.documentId);
    });
}

Result objectToAgreement(const Actor &a, Objection kind, const QString &text) {
    const int vote = kind == Objection::ToImprove ? Negative : WithRemarks;
    return routeVote(a, kAgree, vote, [&](const Running &e, const Pending &p) {
        if (kind == Objection::ToImprove)
            returnToImprove(a.documentId);
        remark(a, text);
        logObjection(a, kind, text);
        closeCell(kAgree, e.id, p);
        // Sent back, the element stays running until the author restarts it.
        return kind == Objection::Remarks && progress(kAgree, e, p.step, a.documentId);
    });
}

Result sign(const Actor &a) {
    return memberVote(a, kSignature, Positive, [&](const Running &e) {
        logGrey(a, QStringLiteral("Документ подписан."));
        return completeWhenNobodyWaits(a, kSignature, e);
    });
}

Result objectToSigning(const Actor &a, Objection kind, const QString &text) {
    const int vote = kind == Objection::ToImprove ? Negative : WithRemarks;
    return memberVote(a, kSignature, vote, [&](const Running &e) {
        if (kind == Objection::ToImprove)
            returnToImprove(a.documentId);
        remark(a, text);
        logObjection(a, kind, text);
        return kind == Objection::Remarks && completeWhenNobodyWaits(a, kSignature, e);
    });
}

Result examine(const Actor &a) {
    return memberVote(a, kExamination, Positive, [&](const Running &e) {
        logGrey(a, QStringLiteral("Ознакомлен."));
        return completeWhenNobodyWaits(a, kExamination, e);
    });
}

bool issuesNumber(int documentId) {
    const Rows rows =
        Db::select(QStringLiteral("select USE_PREFIX, PREFIX_FORMAT from DOCUMENT where ID=?"), {documentId});
    return !rows.isEmpty() && rows.first().toInt(QStringLiteral("USE_PREFIX")) == 1 &&
           !rows.first().str(QStringLiteral("PREFIX_FORMAT")).trimmed().isEmpty();
}

Result registerDocument(const Actor &a, const QString &typedNumber) {
    return inTransaction([&] {
        const Running e = lockRunning("REGISTRATION", a.documentId);
        const Rows doc = Db::select(QStringLiteral("select PREFIX_NUMBER, USE_PREFIX, PREFIX_FORMAT,"
                                                   " DOCUMENT_CARD_ID from DOCUMENT where ID=?"),
                                    {a.documentId});
        if (doc.isEmpty())
            return refused();
        const Row d = doc.first();
        if (hasNumber(d.value(QStringLiteral("PREFIX_NUMBER")))) {
            Result r = refused(Outcome::Registered);
            r.number = d.str(QStringLiteral("PREFIX_NUMBER"));
            return r;
        }
        if (e.id == 0)
            return refused();

        QString number;
        const QString format = d.str(QStringLiteral("PREFIX_FORMAT"));
        if (d.toInt(QStringLiteral("USE_PREFIX")) == 1 && !format.trimmed().isEmpty()) {
            const int department =
                Db::scalar(QStringLiteral("select DEPARTMENT_ID from USERS where ID=?"), {a.userId}).toInt();
            number = Numbering::issueNumber(d.toInt(QStringLiteral("DOCUMENT_CARD_ID")), department, format);
        }
        // A template that came out empty (a department without an
        // abbreviation) leaves the number to the registrar, as at creation.
        if (number.trimmed().isEmpty())
            number = typedNumber.trimmed().left(Numbering::kMaxNumberLength);
        if (number.trimmed().isEmpty())
            return refused(Outcome::NeedsNumber);

        Db::exec(QStringLiteral("update DOCUMENT set PREFIX_NUMBER=?, REGISTRATOR_ID=? where ID=?"),
                 {number, a.userId, a.documentId});
        Db::exec(QStringLiteral("update REGISTRATION set STATUS=0 where ID=?"), {e.id});
        logGrey(a, QStringLiteral("Документу присвоен регистрационный номер."));
        Processes::advanceProcess(e.process, e.id, a.documentId);
        Result r = done(true);
        r.number = number;
        return r;
    });
}

Result shelve(const Actor &a) {
    return inTransaction([&] {
        const Rows doc =
            Db::select(QStringLiteral("select STATUS from DOCUMENT where ID=? with lock"), {a.documentId});
        if (doc.isEmpty())
            return refused();
        const int status = doc.first().toInt(QStringLiteral("STATUS"));
        if (DocumentStatus::isFinal(status))
            return refused();

        static const char *const stageTables[] = {"CONSIDER", "AGREE", "SIGNATURE", "REGISTRATION",
                                                  "EXAMINATION"};
        int process = 0;
        if (status >= DocumentStatus::Consideration && status <= DocumentStatus::Familiarisation)
            process = lockRunning(stageTables[status - 1], a.documentId).process;

        Db::exec(QStringLiteral("update DOCUMENT set STATUS=? where ID=?"),
                 {int(DocumentStatus::Cancelled), a.documentId});
        logGrey(a, QStringLiteral("Процесс прерван. Документ отправлен в архив."));
        if (process == 0)
            return done();

        endProcess(process);
        return done(true);
    });
}

void endProcess(int processId) {
    static const char *const stageTables[] = {"CONSIDER", "AGREE", "SIGNATURE", "REGISTRATION",
                                              "EXAMINATION"};
    const Rows open = Db::select(QStringLiteral("select ELEMENT_ID, ELEMENT_TYPE from PROCESS_ELEMENT"
                                                " where PROCESS_ID=? and FINISH_DATETIME is null"
                                                " order by PLACE_ITEM"),
                                 {processId});
    for (const Row el : open) {
        const int row = el.toInt(QStringLiteral("ELEMENT_ID"));
        const int type = el.toInt(QStringLiteral("ELEMENT_TYPE"));
        if (type == 1 || type == 7)
            Db::exec(QStringLiteral("update MISSION set STATUS=7 where ID=?"), {row});
        else if (type >= 2 && type <= 6)
            Db::exec(sql("update %1 set STATUS=0 where ID=?", stageTables[type - 2]), {row});
    }
    Db::exec(QStringLiteral("update PROCESS_LIST set FINISH_DATETIME=current_timestamp where ID=?"),
             {processId});
}

} // namespace StageActions
