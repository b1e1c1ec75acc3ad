/*
 * Holds the mission logic that does not touch widgets: which actions and edits each party may take
 * in each status, headings, countdown text, deadline checks, log text for changes, and the reads
 * and writes of missions. save and perform each open a transaction and lock the mission row
 * through currentLocked. They work out rights again from the locked row and compare its status
 * with the one the window showed, and they return Gone or Changed instead of writing over another
 * client's change. Writes add grey HTML entries to MISSION_ACTIONS and set unread marks for the
 * other parties. changeStamp condenses a mission and its related rows into one string, so two
 * stamps can be compared to spot changes.
 */
#include "MissionData.h"

#include "MissionFiles.h"

#include "core/Db.h"
#include "core/Session.h"

#include <QFileInfo>
#include <QSet>

namespace MissionData {

namespace {

// Log entries written by this file are wrapped in this grey font tag by grey().
const QString kGreyOpen = QStringLiteral("<font color=\"#808080\">");
const QString kGreyClose = QStringLiteral("</font>");

void logEntry(int missionId, int userId, const QString &text) {
    Db::exec(
        QStringLiteral("insert into MISSION_ACTIONS (MISSION_ID, USER_ID, MESSAGE_TEXT) VALUES (?, ?, ?)"),
        {missionId, userId, text});
}

// Each mark* call sets the unread flag only for parties other than me, so the acting user is never
// marked.
void markCreator(int id, int me) {
    Db::exec(QStringLiteral("update MISSION set UNREAD_C=1 where ID=? and CREATOR_ID<>?"), {id, me});
}
void markWorker(int id, int me) {
    Db::exec(QStringLiteral("update MISSION set UNREAD_W=1 where ID=? and WORKER_ID<>?"), {id, me});
}
void markWorkGroup(int id, int me) {
    Db::exec(QStringLiteral("update MISSION_WORKGROUP set UNREAD=1 where MISSION_ID=? and USER_ID<>?"),
             {id, me});
}

// The joined names with the singular or plural form, by whether a comma shows.
QString groupEntry(const QString &singular, const QString &plural, const QStringList &names) {
    // The form is picked by a comma in the joined text: ["Ann"] gives the singular, ["Ann", "Bob"]
    // gives "Ann, Bob" and the plural, and a single name that contains a comma also gives the
    // plural.
    const QString joined = names.join(QStringLiteral(", "));
    return grey((joined.contains(QLatin1Char(',')) ? plural : singular) + QStringLiteral(" <b>") + joined +
                QStringLiteral("</b>."));
}

// Seconds and milliseconds are dropped so that deadlines differing only below a minute do not
// produce a log entry; a null time passes through unchanged.
QDateTime toMinute(const QDateTime &t) {
    if (t.isNull())
        return t;
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute()));
}

// The row lock only has an effect inside a transaction, and both callers open one first; nullopt
// means the mission row is gone.
std::optional<Current> currentLocked(int missionId) {
    // The lock keeps another client's transition from slipping in between
    // the check and the write.
    const Rows r = Db::select(QStringLiteral("select STATUS, WORKER_ID, CREATOR_ID, PROCESS_ID from MISSION "
                                             "where ID=? with lock"),
                              {missionId});
    if (r.isEmpty())
        return std::nullopt;
    const Row row = r.first();
    return Current{row.toInt(QStringLiteral("STATUS")), row.toInt(QStringLiteral("WORKER_ID")),
                   row.toInt(QStringLiteral("CREATOR_ID")), row.toInt(QStringLiteral("PROCESS_ID"))};
}

// When me is both worker and creator, both flags are true and buttonsFor applies both branches.
Party partyOf(const Current &c, int me) {
    return Party{c.workerId == me, c.creatorId == me};
}

} // namespace

QString grey(const QString &html) {
    return kGreyOpen + html + kGreyClose;
}

WorkerRights currentWorkerRights() {
    Session &s = session();
    // Rights are reloaded on every call, so a change made to this user's rights shows at the next
    // check.
    s.LoadRights();
    return WorkerRights{s.canRead(QStringLiteral("MissionDiscardByWorker")),
                        s.canRead(QStringLiteral("MissionFinishByWorker")),
                        s.canRead(QStringLiteral("MissionShelveByWorker"))};
}

// In New and Accepted the creator branch runs after the worker branch and overrides finish; shelve
// is OR-ed. Example: Accepted, me as worker and creator of a process mission, rights.finish false:
// finish ends true and shelve stays false. Statuses other than the four cases get a default
// Buttons.
Buttons buttonsFor(int status, Party party, bool processMission, const WorkerRights &rights) {
    Buttons b;
    const bool W = party.worker;
    const bool C = party.creator;
    switch (status) {
    case New:
        if (W) {
            b.accept = true;
            b.discard = true;
            // Discard is shown to the worker but is usable only with the discard right; perform
            // checks both.
            b.discardEnabled = rights.discard;
        }
        if (C) {
            b.finish = true;
            b.shelve = b.shelve || !processMission;
        }
        break;
    case Accepted:
        if (W) {
            b.finish = rights.finish;
            b.shelve = !processMission && rights.shelve;
        }
        if (C) {
            b.finish = true;
            b.shelve = b.shelve || !processMission;
        }
        break;
    case Declined:
        if (C) {
            b.finish = true;
            b.shelve = !processMission;
        }
        break;
    case Finished:
        if (W && !processMission)
            b.shelve = rights.shelve;
        if (C) {
            b.ret = true;
            b.shelve = b.shelve || !processMission;
        }
        break;
    default:
        break;
    }
    return b;
}

EditRights editRightsFor(int status, Party party) {
    EditRights e;
    // Only statuses from Prepared through Declined in enum order allow edits; any other status
    // gets the default EditRights.
    if (status < Prepared || status > Declined)
        return e;
    e.workGroup = party.worker || party.creator;
    e.creatorFields = party.creator;
    return e;
}

QString headingFor(int status, bool isWorker, const QDateTime &deadline, const QDateTime &now) {
    // The overdue heading is checked before the status, so any mission past its deadline gets it,
    // including finished and archived ones.
    if (!deadline.isNull() && now > deadline)
        return QStringLiteral("Просроченное поручение");
    switch (status) {
    case New:
        return QStringLiteral("Новое поручение");
    case Accepted:
        return isWorker ? QStringLiteral("Исполняемое поручение") : QStringLiteral("Текущее поручение");
    case Declined:
        return QStringLiteral("Отклоненное поручение");
    case Finished:
        return QStringLiteral("Завершенное поручение");
    case Archived:
        return QStringLiteral("Завершенное поручение (архив)");
    default:
        return QString();
    }
}

QString countdownText(const QDateTime &now, const QDateTime &target) {
    if (now >= target)
        return QStringLiteral("Время выполнения истекло");
    // Example: 90061 seconds gives 1501 minutes, 25 hours and 1 day, shown as 1 day, 1 hour, 1
    // minute; leftover seconds are dropped, so 59 seconds left shows 0 minutes.
    const qint64 secs = now.secsTo(target);
    const qint64 minutes = secs / 60;
    const qint64 hours = minutes / 60;
    const qint64 days = hours / 24;
    const QString head = QStringLiteral("<b>Осталось:</b>  ");
    if (days > 0)
        return head + QString::number(days) + QStringLiteral(" дн. ") + QString::number(hours % 24) +
               QStringLiteral(" ч. ") + QString::number(minutes % 60) + QStringLiteral(" мин.");
    if (hours > 0)
        return head + QString::number(hours) + QStringLiteral(" ч. ") + QString::number(minutes % 60) +
               QStringLiteral(" мин.");
    return head + QString::number(minutes) + QStringLiteral(" мин.");
}

DeadlineCheck checkDeadline(const QDate &date, const QString &hour, const QString &minute,
                            const QDateTime &now, QDateTime *deadline) {
    // The checks run in a fixed order (time fields, then date presence, past date, past time), and
    // the first failure is the one reported.
    bool hOk = false, mOk = false;
    const int h = hour.trimmed().toInt(&hOk);
    const int m = minute.trimmed().toInt(&mOk);
    if (!hOk || !mOk || h < 0 || h > 23 || m < 0 || m > 59)
        return DeadlineCheck::BadTime;
    if (!date.isValid())
        return DeadlineCheck::NoDate;
    if (date < now.date())
        return DeadlineCheck::PastDate;
    // On today's date the deadline must be strictly later than now: at 10:30:15, 10:30 is PastTime
    // and 10:31 is Ok.
    if (date == now.date() && !(now.time() < QTime(h, m)))
        return DeadlineCheck::PastTime;
    // The deadline is written only on Ok and only when the caller passed a pointer.
    if (deadline)
        *deadline = QDateTime(date, QTime(h, m));
    return DeadlineCheck::Ok;
}

QString deadlineMessage(DeadlineCheck c) {
    switch (c) {
    case DeadlineCheck::BadTime:
        return QStringLiteral("Время окончания задано неверно.");
    case DeadlineCheck::NoDate:
        return QStringLiteral("Не задана дата окончания.");
    case DeadlineCheck::PastDate:
        return QStringLiteral("Дата окончания неактуальна.");
    case DeadlineCheck::PastTime:
        return QStringLiteral("Время окончания неактуально.");
    case DeadlineCheck::Ok:
        break;
    }
    // Ok has no message and gives an empty string.
    return QString();
}

QString changeTime(const QDateTime &t) {
    // The pattern shows a two-digit year and the hour without a leading zero.
    return t.toString(QStringLiteral("dd.MM.yy  h:mm"));
}

// Entries come in a fixed order: worker, removed members, added members, deadline. Work groups are
// compared by name, not ID, and deadlines at minute precision.
QStringList changeLog(const SavedState &before, const SavedState &after) {
    QStringList out;
    if (before.workerName != after.workerName)
        out << grey(QStringLiteral("Ответственный исполнитель <b>") + before.workerName +
                    QStringLiteral("</b> изменен на <b>") + after.workerName + QStringLiteral("</b>."));
    QStringList left, joined;
    for (const QString &n : before.workGroup)
        if (!after.workGroup.contains(n))
            left << n;
    for (const QString &n : after.workGroup)
        if (!before.workGroup.contains(n))
            joined << n;
    if (!left.isEmpty())
        out << groupEntry(QStringLiteral("Из рабочей группы удален:"),
                          QStringLiteral("Из рабочей группы удалены:"), left);
    if (!joined.isEmpty())
        out << groupEntry(QStringLiteral("В рабочую группу добавлен:"),
                          QStringLiteral("В рабочую группу добавлены:"), joined);
    const QDateTime was = toMinute(before.deadline);
    const QDateTime now = toMinute(after.deadline);
    if (was != now) {
        if (was.isNull())
            out << grey(QStringLiteral("Назначено окончание выполнения поручения <b>") + changeTime(now) +
                        QStringLiteral("</b>."));
        else if (now.isNull())
            out << grey(QStringLiteral("Отменено окончание выполнения поручения."));
        else
            out << grey(QStringLiteral("Окончание выполнения поручения изменено на <b>") + changeTime(now) +
                        QStringLiteral("</b>."));
    }
    return out;
}

// --- reading

std::optional<Mission> load(int missionId) {
    const Rows r = Db::select(
        QStringLiteral("select M.TITLE, M.DESCRIPTION, M.WORKER_ID, M.FINISH_NEED_DATETIME, M.CREATOR_ID, "
                       "M.CREATE_DATETIME, M.STATUS, M.PROCESS_ID, W.NAME as WORKER_NAME, "
                       "C.NAME as CREATOR_NAME, P.TITLE as PROCESS_TITLE from MISSION M "
                       "left join USERS W on W.ID=M.WORKER_ID left join USERS C on C.ID=M.CREATOR_ID "
                       "left join PROCESS_LIST P on P.ID=M.PROCESS_ID where M.ID=?"),
        {missionId});
    if (r.isEmpty())
        return std::nullopt;
    const Row row = r.first();
    Mission m;
    m.id = missionId;
    m.title = row.str(QStringLiteral("TITLE"));
    m.description = row.str(QStringLiteral("DESCRIPTION"));
    m.workerId = row.toInt(QStringLiteral("WORKER_ID"));
    m.workerName = row.str(QStringLiteral("WORKER_NAME"));
    if (!row.isNull(QStringLiteral("FINISH_NEED_DATETIME")))
        m.deadline = row.dateTime(QStringLiteral("FINISH_NEED_DATETIME"));
    m.creatorId = row.toInt(QStringLiteral("CREATOR_ID"));
    m.creatorName = row.str(QStringLiteral("CREATOR_NAME"));
    m.created = row.dateTime(QStringLiteral("CREATE_DATETIME"));
    m.status = row.toInt(QStringLiteral("STATUS"));
    m.processId = row.toInt(QStringLiteral("PROCESS_ID"));
    m.processTitle = row.str(QStringLiteral("PROCESS_TITLE"));
    // The work group and files come from separate queries, outside any transaction.
    m.workGroup = workGroup(missionId);
    m.files = files(missionId);
    return m;
}

// Only ACTUAL=1 members are listed, in the order their rows were created.
QList<Member> workGroup(int missionId) {
    QList<Member> out;
    const Rows r =
        Db::select(QStringLiteral("select USERS.ID, USERS.NAME from MISSION_WORKGROUP, USERS "
                                  "where MISSION_ID=? and ACTUAL=1 and USERS.ID=MISSION_WORKGROUP.USER_ID "
                                  "order by MISSION_WORKGROUP.ID"),
                   {missionId});
    for (const Row row : r)
        out << Member{row.toInt(QStringLiteral("ID")), row.str(QStringLiteral("NAME"))};
    return out;
}

QList<StoredFile> files(int missionId) {
    QList<StoredFile> out;
    const Rows r = Db::select(
        QStringLiteral(
            "select ID, FILENAME from MISSION_ATTACHMENT where MISSION_ID=? and ACTUAL=1 order by ID"),
        {missionId});
    for (const Row row : r)
        out << StoredFile{row.toInt(QStringLiteral("ID")), row.str(QStringLiteral("FILENAME"))};
    return out;
}

// The same read as currentLocked but without the lock, for use outside a transaction.
std::optional<Current> current(int missionId) {
    const Rows r =
        Db::select(QStringLiteral("select STATUS, WORKER_ID, CREATOR_ID, PROCESS_ID from MISSION where ID=?"),
                   {missionId});
    if (r.isEmpty())
        return std::nullopt;
    const Row row = r.first();
    return Current{row.toInt(QStringLiteral("STATUS")), row.toInt(QStringLiteral("WORKER_ID")),
                   row.toInt(QStringLiteral("CREATOR_ID")), row.toInt(QStringLiteral("PROCESS_ID"))};
}

// --- saving

namespace {

// The first visible user of that name, as the pickers hand back names.
int visibleUser(const QString &name) {
    const QVariant v = Db::scalar(
        QStringLiteral("select first 1 ID from USERS where NAME=? and VISIBLE=1 order by ID"), {name});
    return v.isValid() ? v.toInt() : 0;
}

// With an empty scope only visibility is checked; otherwise the worker's department must also meet
// the scope condition on DEPARTMENT.
bool workerAvailable(int workerId, const QString &scope) {
    QString sql = QStringLiteral("select count(*) from USERS where ID=? and VISIBLE=1");
    if (!scope.isEmpty())
        sql += QStringLiteral(" and DEPARTMENT_ID in (select ID from DEPARTMENT where ") + scope +
               QStringLiteral(")");
    return Db::scalar(sql, {workerId}).toInt() > 0;
}

} // namespace

// Example: shown {1, 2} and wanted {2, 3} give added {3} and removed {1}. Rows of any user outside
// these two lists are never touched, and a re-added user whose row exists is switched back on
// instead of getting a duplicate row.
void writeWorkGroupChanges(int missionId, const QList<int> &shown, const QList<int> &wanted) {
    QList<int> added;
    for (int user : wanted)
        if (!shown.contains(user))
            added << user;
    QList<int> removed;
    for (int user : shown)
        if (!wanted.contains(user))
            removed << user;
    // Nothing changed against what the window read, so no query runs.
    if (added.isEmpty() && removed.isEmpty())
        return;
    QList<int> toInsert = added;
    const Rows rows = Db::select(
        QStringLiteral("select ID, USER_ID, ACTUAL from MISSION_WORKGROUP where MISSION_ID=?"), {missionId});
    for (const Row row : rows) {
        const int user = row.toInt(QStringLiteral("USER_ID"));
        const int actual = row.toInt(QStringLiteral("ACTUAL"));
        const int rowId = row.toInt(QStringLiteral("ID"));
        if (added.contains(user)) {
            if (actual == 0)
                Db::exec(QStringLiteral("update MISSION_WORKGROUP set ACTUAL=1 where ID=?"), {rowId});
            toInsert.removeAll(user);
        } else if (removed.contains(user) && actual == 1) {
            Db::exec(QStringLiteral("update MISSION_WORKGROUP set ACTUAL=0 where ID=?"), {rowId});
        }
    }
    for (int user : toInsert)
        Db::exec(QStringLiteral("insert into MISSION_WORKGROUP (MISSION_ID, USER_ID) VALUES (?, ?)"),
                 {missionId, user});
}

SaveResult save(const SaveRequest &r) {
    SaveResult res;
    Transaction tx;
    int id = r.missionId;
    Current now;
    if (id) {
        const std::optional<Current> c = currentLocked(id);
        if (!c) {
            res.outcome = SaveOutcome::Gone;
            return res;
        }
        now = *c;
        // A status moved on meanwhile, or a party who is no longer one,
        // must not write over what the other client did.
        const int editedIn = r.editedStatus < 0 ? c->status : r.editedStatus;
        const EditRights rights = editRightsFor(editedIn, partyOf(*c, r.me));
        // Changed is reported when the status moved on, when me is no longer worker or creator, or
        // when fields are to be written without creator rights.
        if (c->status != r.shownStatus || !rights.workGroup || (r.writeFields && !rights.creatorFields)) {
            res.outcome = SaveOutcome::Changed;
            res.status = c->status;
            return res;
        }
    }
    // The worker check runs only when the fields are written and the worker changed; assigning
    // oneself skips it.
    if (r.writeFields && r.workerChanged && r.workerId != r.me &&
        !workerAvailable(r.workerId, r.missionScope)) {
        res.outcome = SaveOutcome::WorkerUnavailable;
        return res;
    }

    // The members as IDs; a name without a visible user is left out.
    QList<int> wanted;
    // storedNames keeps the first name seen for each user, and it becomes the work group that
    // changeLog compares against.
    QStringList storedNames;
    for (const QString &name : r.workGroup) {
        int user = r.knownMembers.value(name);
        if (!user)
            user = visibleUser(name);
        if (!user) {
            res.leftOut << name;
            continue;
        }
        if (!wanted.contains(user)) {
            wanted << user;
            storedNames << name;
        }
    }
    // Names in the last saved state without a known ID are left out of shown, so
    // writeWorkGroupChanges never removes them.
    QList<int> shown;
    for (const QString &name : r.last.workGroup)
        if (const int user = r.knownMembers.value(name))
            shown << user;

    const QVariant deadline = r.deadline.isNull() ? Db::nullTimestamp() : QVariant(r.deadline);
    if (!id) {
        id = Db::insertReturningId(
            QStringLiteral(
                "insert into MISSION (TITLE, DESCRIPTION, WORKER_ID, FINISH_NEED_DATETIME, CREATOR_ID) "
                "VALUES (?, ?, ?, ?, ?) returning ID"),
            {r.title, r.description, r.workerId, deadline, r.me});
        // A new mission starts as New with no process; the status returned to the caller comes
        // from here.
        now = Current{New, r.workerId, r.me, 0};
        if (r.workerId == r.me) {
            // A mission to oneself starts accepted.
            Db::exec(
                QStringLiteral("update MISSION set ACCEPT_DATETIME=current_timestamp, STATUS=2 where ID=?"),
                {id});
            now.status = Accepted;
        }
        for (int user : wanted)
            Db::exec(QStringLiteral("insert into MISSION_WORKGROUP (MISSION_ID, USER_ID) VALUES (?, ?)"),
                     {id, user});
    } else {
        // Without writeFields, an existing mission's title, description, worker and deadline stay
        // as stored, and only the work group is written.
        if (r.writeFields) {
            Db::exec(QStringLiteral("update MISSION set TITLE=?, DESCRIPTION=?, WORKER_ID=?, "
                                    "FINISH_NEED_DATETIME=? where ID=?"),
                     {r.title, r.description, r.workerId, deadline, id});
            now.workerId = r.workerId;
        }
        writeWorkGroupChanges(id, shown, wanted);
    }

    SavedState after;
    // Fields that were not written keep their last values in after, so changeLog reports no change
    // for them.
    after.workerName = r.writeFields ? r.workerName : r.last.workerName;
    after.workGroup = storedNames;
    after.deadline = r.writeFields ? r.deadline : r.last.deadline;
    // Log entries are written only for missions that already existed; a new mission gets none.
    if (r.missionId)
        for (const QString &entry : changeLog(r.last, after))
            logEntry(id, r.me, entry);

    // Files: a file another client attached meanwhile is kept along with
    // the ones this window still lists.
    QList<int> kept = r.keptFileIds;
    // Example: the window showed files {10, 11} and kept {10}, and the store now has {10, 11, 12}:
    // 12 is added to kept and only 11 is dropped.
    if (r.missionId)
        for (const MissionFiles::StoredFile &f : MissionFiles::load(id))
            if (!r.shownFileIds.contains(f.id) && !kept.contains(f.id))
                kept << f.id;
    // Paths that are not files are reported in missingFiles, but the whole list still goes to
    // saveMissionFiles.
    for (const QString &path : r.newFiles)
        if (!QFileInfo(path).isFile())
            res.missingFiles << path;
    MissionFiles::saveMissionFiles(id, kept, r.newFiles);
    tx.commit();

    res.missionId = id;
    res.status = now.status;
    res.saved = after;
    return res;
}

// --- life cycle

TransitionResult perform(Transition t, int missionId, int me, int shownStatus, const WorkerRights &rights,
                         const std::function<void(int, int, int)> &advance) {
    TransitionResult res;
    Transaction tx;
    const std::optional<Current> c = currentLocked(missionId);
    if (!c) {
        res.outcome = TransitionOutcome::Gone;
        return res;
    }
    res.now = *c;
    // Buttons are worked out again from the locked row, with processMission taken from a non-zero
    // PROCESS_ID, so the transition must still be allowed at this moment.
    const Buttons b = buttonsFor(c->status, partyOf(*c, me), c->processId != 0, rights);
    bool open = false;
    switch (t) {
    case Transition::Accept:
        open = b.accept;
        break;
    case Transition::Discard:
        open = b.discard && b.discardEnabled;
        break;
    case Transition::Finish:
        open = b.finish;
        break;
    case Transition::Shelve:
        open = b.shelve;
        break;
    case Transition::Return:
        open = b.ret;
        break;
    }
    if (c->status != shownStatus || !open) {
        res.outcome = TransitionOutcome::Changed;
        return res;
    }
    switch (t) {
    case Transition::Accept:
        Db::exec(QStringLiteral("update MISSION set ACCEPT_DATETIME=current_timestamp, STATUS=2 where ID=?"),
                 {missionId});
        markCreator(missionId, me);
        markWorkGroup(missionId, me);
        res.now.status = Accepted;
        break;
    case Transition::Discard:
        Db::exec(QStringLiteral("update MISSION set DISCARD_DATETIME=current_timestamp, STATUS=3 where ID=?"),
                 {missionId});
        markCreator(missionId, me);
        res.now.status = Declined;
        break;
    case Transition::Finish:
        // For a process mission, advance runs inside the transaction before the status update,
        // with the document ID set to 0 when the query gives no valid value.
        if (c->processId) {
            const QVariant doc =
                Db::scalar(QStringLiteral("select DOCUMENT_ID from PROCESS_LIST where ID=?"), {c->processId});
            if (advance)
                advance(c->processId, missionId, doc.isValid() ? doc.toInt() : 0);
            // A finished process mission goes straight to Archived, with both finish and shelve
            // times set and a log entry, but no unread marks.
            Db::exec(QStringLiteral("update MISSION set FINISH_DATETIME=current_timestamp, "
                                    "SHELVE_DATETIME=current_timestamp, STATUS=7 where ID=?"),
                     {missionId});
            logEntry(missionId, me, grey(QStringLiteral("Исполнение поручения завершено.")));
            res.now.status = Archived;
        } else {
            // A plain mission becomes Finished, and the creator and work group are marked unread.
            Db::exec(
                QStringLiteral("update MISSION set FINISH_DATETIME=current_timestamp, STATUS=5 where ID=?"),
                {missionId});
            markCreator(missionId, me);
            markWorkGroup(missionId, me);
            res.now.status = Finished;
        }
        break;
    case Transition::Shelve:
        Db::exec(QStringLiteral("update MISSION set SHELVE_DATETIME=current_timestamp, STATUS=7 where ID=?"),
                 {missionId});
        logEntry(missionId, me, grey(QStringLiteral("Поручение отправлено в архив.")));
        res.now.status = Archived;
        break;
    case Transition::Return:
        // Returning puts the mission back to New without clearing its earlier timestamps, and
        // marks the worker and work group.
        Db::exec(QStringLiteral("update MISSION set STATUS=1 where ID=?"), {missionId});
        markWorker(missionId, me);
        markWorkGroup(missionId, me);
        logEntry(missionId, me, grey(QStringLiteral("Возвращено на исполнение")));
        res.now.status = New;
        break;
    }
    tx.commit();
    return res;
}

// Only actions by users other than me are counted, so this user's own log entries leave the stamp
// unchanged; a missing mission gives "-".
QString changeStamp(int missionId, int me) {
    const Rows rows = Db::select(
        QStringLiteral("select m.TITLE, m.STATUS, m.WORKER_ID, m.FINISH_NEED_DATETIME, hash(m.DESCRIPTION) as TEXT_HASH, "
                       "(select count(*) || ':' || coalesce(max(a.ID), 0) from MISSION_ACTIONS a "
                       "where a.MISSION_ID = m.ID and a.USER_ID is distinct from ?) as ACTIONS, "
                       "(select list(w.USER_ID || '=' || coalesce(w.ACTUAL, 0), ',') from MISSION_WORKGROUP w "
                       "where w.MISSION_ID = m.ID) as WORKGROUP, "
                       "(select count(*) || ':' || coalesce(max(f.ID), 0) || ':' || coalesce(sum(f.ACTUAL), 0) "
                       "from MISSION_ATTACHMENT f where f.MISSION_ID = m.ID) as FILES "
                       "from MISSION m where m.ID = ?"),
        {me, missionId});
    if (rows.isEmpty())
        return QStringLiteral("-");
    QStringList parts;
    const Row r = rows.first();
    for (const char *c :
         {"TITLE", "STATUS", "WORKER_ID", "FINISH_NEED_DATETIME", "TEXT_HASH", "ACTIONS", "WORKGROUP", "FILES"})
        parts << r.value(QString::fromLatin1(c)).toString();
    // QChar(1) separates the values, so text that contains commas or colons cannot merge two
    // fields.
    return parts.join(QChar(1));
}

} // namespace MissionData
