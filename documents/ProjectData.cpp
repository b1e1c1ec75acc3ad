/*
 * Reads and writes document rows for the project windows: the cards the user may use, projects to
 * launch or list, renaming, cancelling and the properties of one document. Rights are reloaded
 * before any list filtered by them. Card rights are checked in the client after the query, one row
 * at a time. Cancelling runs inside a transaction that first locks the row through lockProject, so
 * it acts only on a row that is still a project.
 */
#include "ProjectData.h"

#include "cards/CardData.h"
#include "core/Db.h"
#include "core/SearchSql.h"
#include "core/Session.h"
#include "org/OrgData.h"

namespace ProjectData {

QList<Card> usableCards() {
    Session &s = session();
    s.LoadRights();
    QList<Card> out;
    // Each visible card is kept only when the session can read its right keyword.
    for (const Row r : Db::select(QStringLiteral("select ID, NAME from DOCUMENT_CARD where VISIBLE=1"))) {
        const int id = r.toInt(QStringLiteral("ID"));
        if (s.canRead(CardData::rightKeyword(id)))
            out << Card{id, r.str(QStringLiteral("NAME"))};
    }
    return out;
}

bool cardVisible(int cardId) {
    // True when the query yields a value, that is, a matching row.
    return Db::scalar(QStringLiteral("select ID from DOCUMENT_CARD where ID=? and VISIBLE=1"), {cardId})
        .isValid();
}

QList<Choice> launchableProjects(int userId) {
    Session &s = session();
    s.LoadRights();
    // Only documents at status 0 whose creator is the user are read, newest first.
    const Rows rows = Db::select(
        QStringLiteral("select DOCUMENT.ID, DOCUMENT_CARD_ID, DOCUMENT.NAME, USERS.NAME as CREATOR, "
                       "DOCUMENT.CREATE_DATETIME, STATUS from DOCUMENT, USERS "
                       "where ") +
            SearchSql::inForce(QStringLiteral("DOCUMENT")) +
            QStringLiteral(" and STATUS+0=0 and DOCUMENT.CREATOR_ID=? and USERS.ID=DOCUMENT.CREATOR_ID "
                           "order by DOCUMENT.CREATE_DATETIME DESC"),
        {userId});
    QList<Choice> out;
    for (const Row r : rows) {
        Choice c;
        c.cardId = r.toInt(QStringLiteral("DOCUMENT_CARD_ID"));
        // Rows of cards the session may not read are dropped here, after the query, so the list
        // can be shorter than the rows read.
        if (!s.canRead(CardData::rightKeyword(c.cardId)))
            continue;
        c.id = r.toInt(QStringLiteral("ID"));
        c.status = r.toInt(QStringLiteral("STATUS"));
        c.name = r.str(QStringLiteral("NAME"));
        c.creator = r.str(QStringLiteral("CREATOR"));
        c.created = r.dateTime(QStringLiteral("CREATE_DATETIME"));
        out << c;
    }
    return out;
}

QList<Project> projects(int userId) {
    session().LoadRights();
    // An archived document that never got a number is no longer a project:
    // it can be neither edited nor launched, so it leaves the list as a
    // registered one does. The launch time is read in the same statement.
    const Rows rows = Db::select(
        QStringLiteral("select DOCUMENT.ID, DOCUMENT.NAME, STATUS, DOCUMENT_CARD.NAME as CARDNAME, "
                       "DOCUMENT.CREATE_DATETIME, "
                       "(select first 1 P.CREATE_DATETIME from PROCESS_LIST P "
                       "where P.DOCUMENT_ID=DOCUMENT.ID and ") +
            SearchSql::launchedProcess(QStringLiteral("P")) +
            QStringLiteral(" order by P.ID desc) as LAUNCHED "
                           "from DOCUMENT, DOCUMENT_CARD "
                           "where DOCUMENT.CREATOR_ID=? and REGISTER_DATETIME is null and STATUS<>-1 "
                           "and STATUS<>7 "
                           "and DOCUMENT_CARD.ID=DOCUMENT_CARD_ID order by DOCUMENT.CREATE_DATETIME DESC"),
        {userId});
    QList<Project> out;
    for (const Row r : rows) {
        Project p;
        p.id = r.toInt(QStringLiteral("ID"));
        p.status = r.toInt(QStringLiteral("STATUS"));
        p.name = r.str(QStringLiteral("NAME"));
        p.cardName = r.str(QStringLiteral("CARDNAME"));
        p.created = r.dateTime(QStringLiteral("CREATE_DATETIME"));
        // Only a launched project (status above 0) reads LAUNCHED; for status 0 it stays an
        // invalid time.
        if (p.status > 0)
            p.launched = r.dateTime(QStringLiteral("LAUNCHED"));
        out << p;
    }
    return out;
}

void rename(int documentId, const QString &name) {
    Db::exec(QStringLiteral("update DOCUMENT set NAME=? where ID=?"), {name, documentId});
}

int lockProject(int documentId) {
    // The rule is the server's, shared with the launch.
    return Db::scalar(QStringLiteral("execute procedure LOCK_PROJECT ?"), {documentId}).toInt();
}

bool cancel(int documentId) {
    // The list may be old: the row is locked and read again, and a launch or
    // a stage that holds it is waited for.
    return OrgData::inTransaction([&] {
        // A negative result ends the transaction with nothing written and false returned.
        if (lockProject(documentId) < 0)
            return false;
        // Called after the lock and before the update, inside the same transaction.
        OrgData::beforeWrite();
        Db::exec(QStringLiteral("update DOCUMENT set STATUS=-1 where ID=?"), {documentId});
        return true;
    });
}

Properties properties(int documentId) {
    const Rows rows = Db::select(
        QStringLiteral("select NAME, PREFIX_NUMBER, USECARD_NUMBER, CREATE_DATETIME, REGISTER_DATETIME, "
                       "ARCHIVE_DATETIME, ACTUAL_BEFORE, STATUS from DOCUMENT where ID=?"),
        {documentId});
    Properties p;
    // An unknown ID gives found false and every other field at its default.
    if (rows.isEmpty())
        return p;
    const Row r = rows.first();
    p.found = true;
    p.name = r.str(QStringLiteral("NAME"));
    p.prefixNumber = r.str(QStringLiteral("PREFIX_NUMBER"));
    // A NULL card number stays an empty string rather than being read as text.
    if (!r.isNull(QStringLiteral("USECARD_NUMBER")))
        p.cardNumber = r.str(QStringLiteral("USECARD_NUMBER"));
    p.created = r.dateTime(QStringLiteral("CREATE_DATETIME"));
    p.registered = r.dateTime(QStringLiteral("REGISTER_DATETIME"));
    p.archived = r.dateTime(QStringLiteral("ARCHIVE_DATETIME"));
    p.actualBefore = r.dateTime(QStringLiteral("ACTUAL_BEFORE"));
    p.status = r.toInt(QStringLiteral("STATUS"));
    return p;
}

QString statusText(int status, const QString &prefixNumber) {
    if (status == -1)
        return QStringLiteral("Отмененный");
    return prefixNumber.isEmpty() ? QStringLiteral("Проект") : QStringLiteral("Действующий");
}

QString stateText(int status) {
    static const char *const names[] = {"Рассмотрение", "Согласование", "Подписание", "Регистрация",
                                        "Ознакомление", "Исполнение",   "Архив"};
    // status 1 maps to names[0]; e.g. 3 gives "Подписание". The texts are UTF-8 literals, read
    // with fromUtf8.
    return status >= 1 && status <= 7 ? QString::fromUtf8(names[status - 1]) : QString();
}

} // namespace ProjectData
