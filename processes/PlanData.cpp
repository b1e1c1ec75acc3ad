/*
 * Stores process schemes and their elements, and gives the rules the scheme editor checks before
 * writing. Schemes are addressed by title among visible rows. create and rename check the title
 * first and hand OrgData::unlessDuplicate Duplicate as the answer when the index refuses. Elements
 * are never deleted: removal clears ACTUAL, and reads take only actual rows, in PLACE_ITEM order.
 */
#include "PlanData.h"

#include "core/Db.h"
#include "core/Session.h"
#include "org/OrgData.h"

#include <QSet>

namespace PlanData {

QString typeName(int type) {
    switch (type) {
    case Mission:
        return QStringLiteral("Поручение");
    case Consider:
        return QStringLiteral("Рассмотрение документа");
    case Agree:
        return QStringLiteral("Согласование документа");
    case Signature:
        return QStringLiteral("Подписание документа");
    case Registration:
        return QStringLiteral("Регистрация документа");
    case Examination:
        return QStringLiteral("Ознакомление с документом");
    case Execution:
        return QStringLiteral("Исполнение документа");
    case Archive:
        return QStringLiteral("Отправка документа в архив");
    default:
        return QString();
    }
}

// defaultTitle gives these types the bare type name, with no number.
bool isSingle(int type) {
    return type == Registration || type == Archive;
}

// Empty for every type that may repeat.
QString secondElementRefusal(int type) {
    if (type == Registration)
        return QStringLiteral("Схема не может содержать более одной регистрации документа.");
    if (type == Archive)
        return QStringLiteral("Схема не может содержать более одной отправки документа в архив.");
    return QString();
}

QStringList visibleTitles() {
    QStringList titles;
    for (const Row r : Db::select(QStringLiteral("select TITLE from PLAN_LIST where VISIBLE=1")))
        titles << r.str(QStringLiteral("TITLE"));
    return titles;
}

int idByTitle(const QString &title) {
    return Db::scalar(QStringLiteral("select ID from PLAN_LIST where TITLE=? and VISIBLE=1"), {title})
        .toInt();
}

namespace {
// Hidden schemes do not count, so their titles can be taken again.
bool titleExists(const QString &title) {
    return Db::scalar(QStringLiteral("select TITLE from PLAN_LIST where TITLE=? and VISIBLE=1"), {title})
        .isValid();
}
} // namespace

Outcome create(const QString &title) {
    // The unique index on visible titles decides a race between two clients.
    return OrgData::unlessDuplicate<Outcome>(
        [&] {
            if (titleExists(title))
                return Outcome::Duplicate;
            Db::exec(QStringLiteral("insert into PLAN_LIST (TITLE) values (?)"), {title});
            return Outcome::Done;
        },
        Outcome::Duplicate);
}

Outcome rename(const QString &oldTitle, const QString &newTitle) {
    return OrgData::unlessDuplicate<Outcome>(
        [&] {
            if (titleExists(newTitle))
                return Outcome::Duplicate;
            // No row updated means no visible scheme has oldTitle any more, which gives Gone. A
            // newTitle equal to oldTitle finds itself in titleExists and gives Duplicate.
            return Db::execAffected(
                       QStringLiteral("update PLAN_LIST set TITLE=? where TITLE=? and VISIBLE=1"),
                       {newTitle, oldTitle}) == 0
                       ? Outcome::Gone
                       : Outcome::Done;
        },
        Outcome::Duplicate);
}

// Only the PLAN_LIST row changes; elements and the Plan<ID> right stay as they are.
void hide(const QString &title) {
    Db::exec(QStringLiteral("update PLAN_LIST set VISIBLE=0 where TITLE=? and VISIBLE=1"), {title});
}

QList<Element> elements(int planId) {
    QList<Element> list;
    const Rows rows = Db::select(QStringLiteral("select ID, ELEMENT_TYPE, TITLE, READY from PLAN_ELEMENT "
                                                "where PLAN_ID=? and ACTUAL=1 order by PLACE_ITEM, ID"),
                                 {planId});
    for (const Row r : rows)
        list << Element{r.toInt(QStringLiteral("ID")), r.toInt(QStringLiteral("ELEMENT_TYPE")),
                        r.str(QStringLiteral("TITLE")), r.toInt(QStringLiteral("READY")) == 1};
    return list;
}

// E.g. titles "X 1" and "X 3" with caption X give 2. The loop ends at titles.size() + 1 at the
// latest.
int nextNumber(const QStringList &titles, const QString &caption) {
    const QSet<QString> taken(titles.begin(), titles.end());
    int n = 1;
    while (taken.contains(caption + QLatin1Char(' ') + QString::number(n)))
        ++n;
    return n;
}

// A repeatable type gets the first free number. A single type gets its name alone, even when a
// title already holds it.
QString defaultTitle(int type, const QStringList &titles) {
    const QString caption = typeName(type);
    if (isSingle(type))
        return caption;
    return caption + QLatin1Char(' ') + QString::number(nextNumber(titles, caption));
}

// An empty scheme is reported before readiness is looked at; after that, the first element that is
// not ready decides.
QString saveRefusal(const QList<Element> &elements) {
    if (elements.isEmpty())
        return QStringLiteral("Схема не содержит ни одного элемента.");
    for (const Element &e : elements)
        if (!e.ready)
            return QStringLiteral("Схема содержит не готовые элементы.");
    return QString();
}

// rows is a copy, so new IDs can be written into it and returned. Position i is stored as
// PLACE_ITEM i + 1, which renumbers kept elements from 1 with no gaps.
QList<Element> writeGrid(int planId, const QList<int> &removed, QList<Element> rows) {
    Transaction t;
    // Only ACTUAL is cleared; the row stays, but elements() no longer lists it.
    for (int id : removed)
        Db::exec(QStringLiteral("update PLAN_ELEMENT set ACTUAL=0 where ID=?"), {id});
    for (int i = 0; i < rows.size(); ++i) {
        Element &e = rows[i];
        // ID 0 marks a row not yet written. It is inserted without a READY value.
        if (e.id > 0)
            Db::exec(
                QStringLiteral("update PLAN_ELEMENT set PLACE_ITEM=?, ELEMENT_TYPE=?, TITLE=? where ID=?"),
                {i + 1, e.type, e.title, e.id});
        else
            e.id = Db::insertReturningId(
                QStringLiteral("insert into PLAN_ELEMENT (PLAN_ID, PLACE_ITEM, ELEMENT_TYPE, TITLE) "
                               "values (?, ?, ?, ?) returning ID"),
                {planId, i + 1, e.type, e.title});
    }
    t.commit();
    return rows;
}

void save(int planId, const QList<int> &removed, const QList<Element> &rows, int statusId) {
    {
        Transaction t;
        // writeGrid's own Transaction runs inside this one, so the elements and the right commit
        // together.
        writeGrid(planId, removed, rows);
        // One row per status and keyword: a second save only sets the read flag again.
        Db::exec(QStringLiteral("update or insert into ACCESS (STATUS_ID, KEYWORD, TO_READ) values (?, ?, 1) "
                                "matching (STATUS_ID, KEYWORD)"),
                 {statusId, rightKeyword(planId)});
        t.commit();
    }
    // Signalled only after the block has committed.
    Session::rightsChanged();
}

void markReady(int elementId) {
    Db::exec(QStringLiteral("update PLAN_ELEMENT set READY=1 where ID=?"), {elementId});
}

// E.g. plan 12 gives "Plan12", the keyword that launchableSchemes checks with canRead.
QString rightKeyword(int planId) {
    return QStringLiteral("Plan") + QString::number(planId);
}

} // namespace PlanData
