// The document lists and the document search: what each category lists for
// whom, bold rows and counters that agree with them, marks read and unread,
// the panels of each main-window entry, column settings, and a search that
// takes typed text literally and compares a list field's chosen entry.
#include "tests/support/TestSupport.h"

#include "cards/FieldSamples.h"
#include "core/Db.h"
#include "core/HtmlGrid.h"
#include "core/Ini.h"
#include "core/Session.h"
#include "core/SidePanel.h"
#include "core/TGenMDIForm.h"
#include "documents/DocumentListData.h"
#include "documents/DocumentSearch.h"
#include "documents/DocumentsModule.h"
#include "documents/TDocumentForm.h"
#include "documents/TDocumentSearchForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

using namespace TestSupport;

// Tests the document module against a fresh environment for each test, in which init seeds one
// card, three users and a set of documents at every stage. The tests then drive the main window's
// side buttons, the list window's panel links and menu actions, and the search form. They check
// what is listed, what is bold, the counters, the stored read marks, the statement counts and the
// settings.
class TstDocumentLists : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    // The main window is reset in cleanup before the environment, so its child windows are gone
    // before the database they read from.
    std::unique_ptr<TGenMDIForm> w;
    // User IDs from init. The stranger has no document and no part in any, so its lists stay empty
    // until a test adds documents for it.
    int me = 0;
    int other = 0;
    int stranger = 0;
    // The one card that init creates and that doc() always uses, so the search form's card box
    // holds a single entry unless a test adds another card.
    int card = 0;
    // Maps a name to its ID. Each doc() call overwrites the entry for its name, so a repeated name
    // keeps only the latest ID, and docs.size() also gives the next running number.
    QMap<QString, int> docs; // by name
    // Each request the main window gets to open a document, as its ID and whether to open its
    // mission too, in the order made.
    QList<QPair<int, bool>> opened;

    // Delivers pending deferred deletions, so windows closed through deleteLater are destroyed
    // before the next step looks for child windows.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Inserts a document of the fixture's card and records it under its name. Absent options are
    // stored as typed NULLs. USECARD_NUMBER is docs.size() + 1, read before the new entry is
    // added, so init's 21 documents get 1 to 21 in order and the next one gets 22.
    int doc(const QString &name, int creator, int status, bool returned = false,
            const QDateTime &keptUntil = {}, const QString &number = {}) {
        const int id = Db::insertReturningId(
            QStringLiteral(
                "insert into DOCUMENT (DOCUMENT_CARD_ID, NAME, CREATOR_ID, STATUS, RETURN_TO_IMPROVE, "
                "ACTUAL_BEFORE, PREFIX_NUMBER, USECARD_NUMBER) values (?, ?, ?, ?, ?, ?, ?, ?) "
                "returning ID"),
            {card, name, creator, status, returned ? QVariant(1) : Db::nullInt(),
             keptUntil.isValid() ? QVariant(keptUntil) : Db::nullTimestamp(),
             number.isEmpty() ? Db::nullText() : QVariant(number), int(docs.size()) + 1});
        // The ID is stored only after the insert, which is why the running number above counts the
        // documents inserted before this one.
        docs[name] = id;
        return id;
    }
    // A running (or finished) element of a stage with one route or member row.
    static void part(const QString &element, const QString &rows, const QString &link, int document, int user,
                     const QVariant &vote, int elementStatus = 1, int actual = 1) {
        const int e = Db::insertReturningId(
            QStringLiteral("insert into %1 (DOCUMENT_ID, STATUS) values (?, ?) returning ID").arg(element),
            {document, elementStatus});
        Db::exec(
            QStringLiteral("insert into %1 (%2, USER_ID, VOTE, ACTUAL) values (?, ?, ?, ?)").arg(rows, link),
            {e, user, vote, actual});
    }
    // The vote stored for a participant who has not acted yet differs by stage. Here and in
    // agree() it is 0, and a vote of 1 or NULL keeps the document out of the user's list, as
    // init's cases show. In sign() and examine() the pending vote is NULL.
    static void consider(int d, int u, const QVariant &vote = 0) {
        part(QStringLiteral("CONSIDER"), QStringLiteral("DOCUMENT_CONSIDER_ROUTE"),
             QStringLiteral("CONSIDER_ID"), d, u, vote);
    }
    static void agree(int d, int u, const QVariant &vote = 0) {
        part(QStringLiteral("AGREE"), QStringLiteral("DOCUMENT_AGREE_ROUTE"), QStringLiteral("AGREE_ID"), d,
             u, vote);
    }
    // Signing and examination count a NULL vote as still waiting, so "Подписать" is listed and
    // "Подписано", with vote 1, is not.
    static void sign(int d, int u, const QVariant &vote = Db::nullInt()) {
        part(QStringLiteral("SIGNATURE"), QStringLiteral("DOCUMENT_SIGNATURE_MEMBERS"),
             QStringLiteral("SIGNATURE_ID"), d, u, vote);
    }
    static void examine(int d, int u, const QVariant &vote = Db::nullInt()) {
        part(QStringLiteral("EXAMINATION"), QStringLiteral("DOCUMENT_EXAMINATION_MEMBERS"),
             QStringLiteral("EXAMINATION_ID"), d, u, vote);
    }
    // Registration has no vote column here: one active row makes the user the document's
    // registrar.
    static void registrar(int d, int u) {
        Db::exec(QStringLiteral("insert into REGISTRATION (DOCUMENT_ID, USER_ID, STATUS) values (?, ?, 1)"),
                 {d, u});
    }
    // Returns the mission ID so a workgroup member can be attached to it. The default status 2
    // keeps the mission listed, while "Исполнено" uses 7 and drops out of the mission list.
    static int mission(int d, int worker, int creator, int status = 2) {
        return Db::insertReturningId(
            QStringLiteral("insert into MISSION (TITLE, CREATOR_ID, WORKER_ID, STATUS, DOCUMENT_ID) values "
                           "('М', ?, ?, ?, ?) returning ID"),
            {creator, worker, status, d});
    }
    // One read mark per document, user and state, where UNREAD 0 means read. The state is the
    // document status at which the mark was made.
    static void mark(int d, int u, int state, int unread) {
        Db::exec(
            QStringLiteral("insert into DOCUMENT_UNREAD (DOCUMENT_ID, USER_ID, STATE, UNREAD) values (?, ?, "
                           "?, ?)"),
            {d, u, state, unread});
    }
    // Returns -1 when the scalar value is invalid, taken as no row, so a missing mark is told
    // apart from a stored 0 or 1.
    static int storedMark(int d, int u, int state) {
        const QVariant v = Db::scalar(
            QStringLiteral(
                "select UNREAD from DOCUMENT_UNREAD where DOCUMENT_ID=? and USER_ID=? and STATE=?"),
            {d, u, state});
        return v.isValid() ? v.toInt() : -1;
    }

    // Logs in before resetting the statement count, so the count afterwards covers only what the
    // side button costs. Returns null when no child window with that name is a TDocumentForm.
    TDocumentForm *openBy(const char *button, int user) {
        loginAs(user);
        Db::resetStatementCount();
        w->sideButton(QString::fromLatin1(button))->click();
        return qobject_cast<TDocumentForm *>(w->findChildWindow(QStringLiteral("DocumentForm")));
    }
    // Emits the panel's link signal directly, as a user's click on that anchor would.
    static void click(TDocumentForm *f, const QString &anchor) { emit f->SidePanel_->linkActivated(anchor); }
    // Keeps one entry per row, empty where the cell has no item, so an index in the result is the
    // row index in the grid.
    static QStringList column(const TDocumentForm *f, int c) {
        QStringList out;
        for (int r = 0; r < f->Grid->rowCount(); ++r)
            out << (f->Grid->item(r, c) ? f->Grid->item(r, c)->text() : QString());
        return out;
    }
    // Names of the bold rows in grid order, so comparisons also check the order.
    static QStringList boldNames(const TDocumentForm *f) {
        QStringList out;
        for (int r = 0; r < f->Grid->rowCount(); ++r)
            if (f->isRowBold(r))
                out << f->Grid->item(r, TDocumentForm::NameColumn)->text();
        return out;
    }
    // Selecting by name keeps the tests independent of row order. A name that is not listed fails
    // with the name in the message.
    static void selectName(TDocumentForm *f, const QString &name) {
        const int r = int(column(f, TDocumentForm::NameColumn).indexOf(name));
        QVERIFY2(r >= 0, qPrintable(name));
        f->Grid->selectRow(r);
    }
    // The text the panel shows after the link for that anchor: empty when nothing is unread,
    // otherwise a coloured count in brackets.
    static QString suffix(const TDocumentForm *f, const QString &anchor) {
        return linkSuffix(f->SidePanel_, anchor);
    }
    // The five panels are checked in this fixed order, so the expected lists in panelsByEntry must
    // follow it.
    static QStringList visiblePanels(const TDocumentForm *f) {
        QStringList out;
        for (const char *n :
             {"DocPanel", "AllDocsPanel", "DocsToMePanel", "DocsFromMePanel", "ArchiveDocsPanel"})
            if (f->SidePanel_->isPanelVisible(f->SidePanel_->panelIndex(QString::fromLatin1(n))))
                out << QString::fromLatin1(n);
        return out;
    }
    // The first search form among the main window's children, or null when none is open.
    TDocumentSearchForm *searchWindow() const {
        for (TChildForm *c : w->childWindows())
            if (auto *s = qobject_cast<TDocumentSearchForm *>(c))
                return s;
        return nullptr;
    }
    // Sends the search and lets the list window pick the result up on activation.
    void find(TDocumentForm *f, TDocumentSearchForm *s) {
        // Clicking Find hands the criteria over; the following steps let the list window take
        // them.
        s->FindBtn->click();
        // Delivers deferred deletions queued by the click before the list window is shown and
        // activated.
        settle();
        w->showChild(f);
        f->activated();
    }

private slots:
    // Every test starts from these rows. The document statuses line up with the stages the helpers
    // attach: consideration at 1, agreement 2, signing 3, registration 4, examination 5, missions
    // 6, archive 7, project 0 and cancelled -1. The lists come out newest ID first, which fixes
    // the order of the expected names.
    void init() {
        env = std::make_unique<Env>();
        const int root = rootDepartment();
        const int status = addStatus(QStringLiteral("Сотрудник"));
        me = addUser(QStringLiteral("Иванов Иван Иванович"), QStringLiteral("me"), QStringLiteral("x"), root,
                     status);
        other = addUser(QStringLiteral("Петров Пётр Петрович"), QStringLiteral("o"), QStringLiteral("x"),
                        root, status);
        stranger = addUser(QStringLiteral("Гость"), QStringLiteral("s"), QStringLiteral("x"), root, status);
        card = Db::insertReturningId(
            QStringLiteral("insert into DOCUMENT_CARD (NAME) values ('Приказ') returning ID"));
        docs.clear();
        // Routed to the other user, not to the current one, so it appears in none of the current
        // user's lists and the search must leave it out.
        const int o = other;
        consider(doc(QStringLiteral("Рассмотреть"), o, 1), me);
        consider(doc(QStringLiteral("Рассмотрено"), o, 1), me, 1);
        consider(doc(QStringLiteral("Чужое рассмотрение"), o, 1), o);
        agree(doc(QStringLiteral("Согласовать"), o, 2), me);
        // Created by the current user and marked returned, so it is listed under agreement from
        // the user and not under agreement to the user, even though the user is also on its route.
        agree(doc(QStringLiteral("Возвращено"), me, 2, true), me);
        agree(doc(QStringLiteral("Согласовать позже"), o, 2), me, Db::nullInt()); // a later step
        sign(doc(QStringLiteral("Подписать"), o, 3), me);
        sign(doc(QStringLiteral("Подписано"), o, 3), me, 1);
        registrar(doc(QStringLiteral("Зарегистрировать"), o, 4), me);
        examine(doc(QStringLiteral("Ознакомиться"), o, 5), me);
        // A mission worked by the current user.
        mission(doc(QStringLiteral("Исполнить"), o, 6), me, o);
        // The other user works the mission, and the current user takes part only through the
        // workgroup; "Участвовать" is still listed under missions to the user.
        Db::exec(QStringLiteral("insert into MISSION_WORKGROUP (MISSION_ID, USER_ID) values (?, ?)"),
                 {mission(doc(QStringLiteral("Участвовать"), o, 6), o, o), me});
        mission(doc(QStringLiteral("Исполнено"), o, 6), me, o, 7);
        agree(doc(QStringLiteral("Архив мне"), o, 7), me, 1);
        // Archived and created by the user with no route at all: it is found only through the
        // archive "from me" list and the search.
        doc(QStringLiteral("Архив мой"), me, 7);
        // Another user's archived document with no part for the current user; the search must
        // leave it out.
        doc(QStringLiteral("Архив чужой"), o, 7);
        // The user is the author and the other user signs, which makes it the only entry under
        // signing from the user.
        sign(doc(QStringLiteral("Мой на подписи"), me, 3), o);
        // Its keep-until time has passed, so it is left out of the consideration list, though the
        // search still finds it.
        consider(doc(QStringLiteral("Истекший"), o, 1, false, QDateTime::currentDateTime().addDays(-1)), me);
        // Kept for another month: listed, and first, because it has a higher ID than
        // "Рассмотреть".
        consider(doc(QStringLiteral("Хранимый"), o, 1, false, QDateTime::currentDateTime().addDays(30)), me);
        doc(QStringLiteral("Проект"), me, 0);
        doc(QStringLiteral("Отмененный"), me, -1);
        // Read at agreement, now at signing: unread again.
        mark(docs[QStringLiteral("Подписать")], me, 2, 0);
        // A read mark at the document's own status, which is why the agreement list expects no
        // bold row.
        mark(docs[QStringLiteral("Согласовать")], me, 2, 0);
        // Somebody else's mark is not the user's.
        mark(docs[QStringLiteral("Ознакомиться")], other, 5, 0);
        // A mark at status 7 makes the archive "from me" row non-bold.
        mark(docs[QStringLiteral("Архив мой")], me, 7, 0);
        w = mainWindow();
        Documents::install(w.get());
        opened.clear();
        // Replaces opening with recording, so openDocument can check the ID and mission flag
        // without a document window.
        w->onOpenDocument = [this](int id, bool openMission) { opened.append({id, openMission}); };
    }
    // The window goes first, then its deferred deletions, then the environment with its database.
    void cleanup() {
        w.reset();
        settle();
        env.reset();
    }

    // Each row gives the anchor, the names the list must show in grid order (newest first) and the
    // names that must be bold.
    void categories_data() {
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("bold");
        using L = QStringList;
        QTest::newRow("consider to me")
            << "ConsiderToMe" << L{"Хранимый", "Рассмотреть"} << L{"Хранимый", "Рассмотреть"};
        // A document returned for improvement waits for its author, not for the route.
        QTest::newRow("agree to me") << "AgreeToMe" << L{"Согласовать"} << L{};
        QTest::newRow("sign to me") << "SignatureToMe" << L{"Подписать"} << L{"Подписать"};
        QTest::newRow("register to me")
            << "RegistrationToMe" << L{"Зарегистрировать"} << L{"Зарегистрировать"};
        QTest::newRow("examine to me") << "ExaminationToMe" << L{"Ознакомиться"} << L{"Ознакомиться"};
        QTest::newRow("carry out to me")
            << "MissionToMe" << L{"Участвовать", "Исполнить"} << L{"Участвовать", "Исполнить"};
        QTest::newRow("agree from me") << "AgreeFromMe" << L{"Возвращено"} << L{"Возвращено"};
        QTest::newRow("sign from me") << "SignatureFromMe" << L{"Мой на подписи"} << L{"Мой на подписи"};
        QTest::newRow("consider from me") << "ConsiderFromMe" << L{} << L{};
        // Eight documents are waiting for the user. "Согласовать" is read at its own status, so
        // seven of them are bold and the counter must be 7.
        QTest::newRow("all to me") << "AllDocsToMe"
                                   << L{"Хранимый",         "Участвовать", "Исполнить",   "Ознакомиться",
                                        "Зарегистрировать", "Подписать",   "Согласовать", "Рассмотреть"}
                                   << L{"Хранимый",         "Участвовать", "Исполнить",  "Ознакомиться",
                                        "Зарегистрировать", "Подписать",   "Рассмотреть"};
        QTest::newRow("all from me") << "AllDocsFromMe" << L{"Мой на подписи", "Возвращено"}
                                     << L{"Мой на подписи", "Возвращено"};
        QTest::newRow("archive to me") << "ArchiveToMe" << L{"Архив мне"} << L{"Архив мне"};
        // Listed, but init stored a read mark for it at status 7, so no row is bold and no suffix
        // is shown.
        QTest::newRow("archive from me") << "ArchiveFromMe" << L{"Архив мой"} << L{};
    }
    // Each category lists exactly its documents; its counter, read in one
    // statement with all the others, counts the bold rows of its list.
    void categories() {
        QFETCH(QString, anchor);
        QFETCH(QStringList, names);
        QFETCH(QStringList, bold);
        const DocumentList::Category *cat = DocumentList::categoryByAnchor(anchor);
        QVERIFY(cat);
        TDocumentForm *f = openBy("DocumentsByTypeBtn", me);
        QVERIFY(f);
        // The count was reset in openBy after login, so this single statement is everything the
        // window ran to open, counters included.
        QCOMPARE(Db::statementCount(), 1); // every counter at once
        QCOMPARE(f->counter(cat->code), int(bold.size()));
        QCOMPARE(suffix(f, anchor),
                 bold.isEmpty() ? QString()
                                : QStringLiteral("<FONT color=\"#0080FF\"> (%1)</FONT>").arg(bold.size()));

        click(f, anchor);
        QCOMPARE(f->MissionStatusLabel->text(), cat->title);
        // An empty category shows its placeholder and its own empty text instead of a count.
        if (names.isEmpty()) {
            QVERIFY(f->isPlaceholderShown());
            QCOMPARE(f->StatusBar->text(), cat->emptyText);
            return;
        }
        QCOMPARE(column(f, TDocumentForm::NameColumn), names);
        QCOMPARE(boldNames(f), bold);
        QCOMPARE(f->StatusBar->text(),
                 QStringLiteral("Количество документов в списке:  <b>%1</b>").arg(names.size()));
        QCOMPARE(f->counter(cat->code), int(bold.size()));
        // The stage column is there only where several stages are listed.
        const bool mixed = cat->code == DocumentList::kAllToMe || cat->code == DocumentList::kAllFromMe;
        QCOMPARE(f->Grid->isColumnHidden(TDocumentForm::StageColumn), !mixed);
    }

    // A document the user reaches by several rows of their own is listed and
    // counted once.
    void repeatedRowsCountOnce() {
        // Gives the user a second path to "Исполнить": a second mission on it with the user in the
        // workgroup.
        const int carry = docs[QStringLiteral("Исполнить")];
        Db::exec(QStringLiteral("insert into MISSION_WORKGROUP (MISSION_ID, USER_ID) values (?, ?)"),
                 {mission(carry, other, other), me});
        // Adds a second consideration route row for the user on the same consideration element, so
        // the user's rows for that document double.
        Db::exec(QStringLiteral("insert into DOCUMENT_CONSIDER_ROUTE (CONSIDER_ID, USER_ID, VOTE, ACTUAL) "
                                "select ID, ?, 0, 1 from CONSIDER where DOCUMENT_ID=?"),
                 {me, docs[QStringLiteral("Рассмотреть")]});
        // "Архив мне" gains two more ties to the user: registrar and a finished examination.
        const int archived = docs[QStringLiteral("Архив мне")];
        Db::exec(QStringLiteral("update DOCUMENT set REGISTRATOR_ID=? where ID=?"), {me, archived});
        examine(archived, me, 1);
        // The search starts from the same rows too: each document once.
        for (const char *name : {"Исполнить", "Рассмотреть", "Архив мне"}) {
            DocumentSearch::Criteria byName;
            byName.name = QString::fromUtf8(name);
            QCOMPARE(DocumentSearch::items(byName, me).size(), 1);
        }

        // Titles of a category read straight from the data layer, without a window. Codes 1 and 6
        // are the consideration and mission categories, whose lists must match what the categories
        // test expects.
        const auto names = [this](int code) {
            QStringList l;
            for (const DocumentList::Item &it : DocumentList::categoryItems(code, me))
                l << it.title;
            return l;
        };
        using L = QStringList;
        QCOMPARE(names(1), (L{"Хранимый", "Рассмотреть"}));
        QCOMPARE(names(6), (L{"Участвовать", "Исполнить"}));
        // Still eight: the added rows must not add entries to the sum list.
        QCOMPARE(names(DocumentList::kAllToMe).size(), 8);
        QCOMPARE(names(DocumentList::kArchiveToMe), (L{"Архив мне"}));
        // The counters must equal the values before the duplicates, 2, 2 and 1, so each document
        // is counted once however many rows tie it to the user.
        const DocumentList::Counters c = DocumentList::unreadCounters(me);
        QCOMPARE(c.value(1), 2);
        QCOMPARE(c.value(6), 2);
        QCOMPARE(c.value(DocumentList::kArchiveToMe), 1);
    }

    // Texts of the columns and the stage pictures with their hints.
    void rowTexts() {
        // Gives the returned document a known creation time and a number, so every column of its
        // row can be checked for exact text.
        const int id = docs[QStringLiteral("Возвращено")];
        Db::exec(QStringLiteral("update DOCUMENT set CREATE_DATETIME=?, PREFIX_NUMBER='П-7' where ID=?"),
                 {QDateTime(QDate(2026, 3, 5), QTime(9, 7)), id});
        TDocumentForm *f = openBy("DocumentsByTypeBtn", me);
        click(f, QStringLiteral("AllDocsFromMe"));
        // The row is found by ID, so the check does not depend on row order.
        const int r = int(column(f, TDocumentForm::IdColumn).indexOf(QString::number(id)));
        QVERIFY(r >= 0);
        QCOMPARE(f->Grid->item(r, TDocumentForm::AuthorColumn)->text(), QStringLiteral("Иванов И.И."));
        // The creation time is shown as day, month and two-digit year, then two spaces, then hours
        // and minutes.
        QCOMPARE(f->Grid->item(r, TDocumentForm::CreatedColumn)->text(), QStringLiteral("05.03.26  09:07"));
        QVERIFY(!f->Grid->item(r, TDocumentForm::RegisteredColumn)->text().isEmpty()); // set with the number
        QCOMPARE(f->Grid->item(r, TDocumentForm::NumberColumn)->text(), QStringLiteral("П-7"));
        // A returned document at agreement shows two stage pictures, the returned one before the
        // agreement one. The tooltip lists their hints in the same order, one per line.
        QCOMPARE(f->Grid->html(r, TDocumentForm::StageColumn),
                 QStringLiteral("<IMG src=\"idx:7\"><IMG src=\"idx:2\">"));
        QCOMPARE(f->Grid->item(r, TDocumentForm::StageColumn)->toolTip(),
                 QStringLiteral("На доработку\nСогласование документа"));
        const int s = int(column(f, TDocumentForm::NameColumn).indexOf(QStringLiteral("Мой на подписи")));
        QCOMPARE(f->Grid->html(s, TDocumentForm::StageColumn), QStringLiteral("<IMG src=\"idx:3\">"));
        // Without a number the registered column is empty, unlike the numbered row above.
        QCOMPARE(f->Grid->item(s, TDocumentForm::RegisteredColumn)->text(), QString());
        QCOMPARE(TDocumentForm::stageImages().size(), 9);
    }

    // Marking read in "all to me" lowers the stage's counter and the sum with
    // it; marking unread raises both; the mark is stored under the document's
    // status and the list read anew agrees.
    void markReadInAllToMe() {
        // Starts from 1 unread at signing and 7 in the sum, as seeded by init.
        TDocumentForm *f = openBy("DocumentsByTypeBtn", me);
        click(f, QStringLiteral("AllDocsToMe"));
        const int sign = f->counter(3);
        const int sum = f->counter(DocumentList::kAllToMe);
        QCOMPARE(sign, 1);
        QCOMPARE(sum, 7);
        selectName(f, QStringLiteral("Подписать"));
        const int row = f->Grid->currentRow();
        // Marking read updates the row, the stage counter, the sum and both panel suffixes at
        // once, without reopening the list.
        f->MarkReadItem->trigger();
        QVERIFY(!f->isRowBold(row));
        QCOMPARE(f->counter(3), 0);
        QCOMPARE(f->counter(DocumentList::kAllToMe), 6);
        QCOMPARE(suffix(f, QStringLiteral("SignatureToMe")), QString());
        QCOMPARE(suffix(f, QStringLiteral("AllDocsToMe")),
                 QStringLiteral("<FONT color=\"#0080FF\"> (6)</FONT>"));
        const int id = docs[QStringLiteral("Подписать")];
        // The new mark is stored at the document's current status 3. Init's status-2 mark is a
        // separate row and stays at 0.
        QCOMPARE(storedMark(id, me, 3), 0);
        QCOMPARE(storedMark(id, me, 2), 0); // the older mark stays as it was

        // Read: never below zero; unread again: one row per state, updated.
        f->MarkReadItem->trigger();
        QCOMPARE(f->counter(3), 0);
        f->MarkUnreadItem->trigger();
        QVERIFY(f->isRowBold(row));
        QCOMPARE(f->counter(3), 1);
        QCOMPARE(f->counter(DocumentList::kAllToMe), 7);
        // The status-3 row is updated to 1 rather than a new row being added, so the document has
        // exactly two rows: one for state 2 and one for state 3.
        QCOMPARE(storedMark(id, me, 3), 1);
        QCOMPARE(Db::scalar(
                     QStringLiteral("select count(*) from DOCUMENT_UNREAD where DOCUMENT_ID=? and USER_ID=?"),
                     {id, me})
                     .toInt(),
                 2);
        f->MarkReadItem->trigger();
        // Reading the counters afresh from the database must give the same 0 and 6 that the
        // in-memory update showed.
        f->loadCounters();
        QCOMPARE(f->counter(3), 0);
        QCOMPARE(f->counter(DocumentList::kAllToMe), 6);
    }

    // A mark in the archive and in "from me" lists is stored under the list's state.
    void markReadByCategoryState_data() {
        // Each row gives the list, a bold document in it and the state under which its mark must
        // be stored. For the archive that is the list's state 7, not the state of a stage.
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("state");
        QTest::newRow("archive") << "ArchiveToMe"
                                 << "Архив мне" << 7;
        QTest::newRow("from me") << "SignatureFromMe"
                                 << "Мой на подписи" << 3;
        QTest::newRow("to me") << "ExaminationToMe"
                               << "Ознакомиться" << 5;
    }
    void markReadByCategoryState() {
        QFETCH(QString, anchor);
        QFETCH(QString, name);
        QFETCH(int, state);
        const int code = DocumentList::categoryByAnchor(anchor)->code;
        TDocumentForm *f = openBy("DocumentsByTypeBtn", me);
        click(f, anchor);
        const int before = f->counter(code);
        selectName(f, name);
        QVERIFY(f->isRowBold(f->Grid->currentRow()));
        // Reset after the list is open, so the count below covers only the mark.
        Db::resetStatementCount();
        f->MarkReadItem->trigger();
        QVERIFY(Db::statementCount() <= 3); // the mark only; no list or counter read
        QCOMPARE(storedMark(docs[name], me, state), 0);
        QCOMPARE(f->counter(code), before - 1);
        // Rereading the list from the database checks the stored mark, not only the row's look.
        QMetaObject::invokeMethod(f, "reloadList");
        QCOMPARE(boldNames(f).contains(name), false);
    }

    // Opening marks a bold row read first and asks for the document with its mission.
    void openDocument() {
        // The registration list has one row, so OpenBtn acts on row 0 without an explicit
        // selection.
        TDocumentForm *f = openBy("DocumentsByTypeBtn", me);
        click(f, QStringLiteral("RegistrationToMe"));
        QCOMPARE(f->counter(4), 1);
        f->OpenBtn->click();
        const int id = docs[QStringLiteral("Зарегистрировать")];
        // The document is asked for with its mission, and the bold row is marked read at status 4
        // before the request, so the counter drops from 1 to 0.
        QCOMPARE(opened, (QList<QPair<int, bool>>{{id, true}}));
        QCOMPARE(storedMark(id, me, 4), 0);
        QCOMPARE(f->counter(4), 0);
        QVERIFY(!f->isRowBold(0));
    }

    // Another window asks by name for the list to be read again.
    void reloadByName() {
        TDocumentForm *f = openBy("DocumentsByTypeBtn", me);
        click(f, QStringLiteral("AgreeToMe"));
        QCOMPARE(column(f, TDocumentForm::NameColumn), QStringList{QStringLiteral("Согласовать")});
        // The document moves on to signing, where the user signs too.
        const int id = docs[QStringLiteral("Согласовать")];
        // Moving the document to status 3 and adding the user as signer takes it out of the
        // agreement list and into the signing list.
        Db::exec(QStringLiteral("update DOCUMENT set STATUS=3 where ID=?"), {id});
        sign(id, me);
        // The window is looked up by its object name and its slot called by name, as another
        // window would do; this fails if the slot is not invokable.
        QVERIFY(QMetaObject::invokeMethod(w->findChildWindow(QStringLiteral("DocumentForm")), "reloadList"));
        QVERIFY(f->isPlaceholderShown());
        click(f, QStringLiteral("SignatureToMe"));
        // Init's read mark at status 2 does not carry over to status 3, so the document is bold
        // again.
        QVERIFY(boldNames(f).contains(QStringLiteral("Согласовать"))); // bold again at the new stage
    }

    void emptyCategory_data() {
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<QString>("status");
        QTest::newRow("consider") << "ConsiderToMe"
                                  << "Нет документов на рассмотрение мне";
        QTest::newRow("agree") << "AgreeToMe"
                               << "Нет документов на согласование мне";
        QTest::newRow("register") << "RegistrationToMe"
                                  << "Нет документов на регистрацию мне";
        QTest::newRow("carry out from me") << "MissionFromMe"
                                           << "Нет документов на исполнении от меня";
        QTest::newRow("examine from me") << "ExaminationFromMe"
                                         << "Нет документов на ознакомлении от меня";
        QTest::newRow("all to me") << "AllDocsToMe"
                                   << "Нет документов";
        QTest::newRow("archive from me") << "ArchiveFromMe"
                                         << "Нет архивных документов от меня";
    }
    // An empty list shows one merged line and its own text; it has no row menu.
    void emptyCategory() {
        QFETCH(QString, anchor);
        QFETCH(QString, status);
        // The stranger has no documents, so every category is empty.
        TDocumentForm *f = openBy("DocumentBtn", stranger);
        click(f, anchor);
        QVERIFY(f->isPlaceholderShown());
        QCOMPARE(f->StatusBar->text(), status);
        QCOMPARE(f->Grid->rowCount(), 1);
        // The placeholder text sits in the first visible column: the stage column when it is
        // shown, otherwise the name column.
        const int first = f->Grid->isColumnHidden(TDocumentForm::StageColumn) ? TDocumentForm::NameColumn
                                                                              : TDocumentForm::StageColumn;
        QCOMPARE(f->Grid->item(0, first)->text(), QStringLiteral("Нет документов"));
        QVERIFY(f->Grid->columnSpan(0, first) > 1);
        // The placeholder row is no document: no ID is selected, the context menu does not open
        // and Open sends no request.
        QCOMPARE(f->selectedDocument(), 0);
        emit f->Grid->customContextMenuRequested(QPoint(20, 5));
        QVERIFY(!f->RowMenu->isVisible());
        f->OpenBtn->click();
        QVERIFY(opened.isEmpty());
    }

    // Opening a category costs the same statements whatever its length.
    // Other users' documents (in every status, none with an end date) are not
    // read for the user's counters and lists: five times as many of them cost
    // no more pages.
    void otherUsersDocumentsAreNotRead() {
        // Counts the database page reads needed to open the window and visit every category once,
        // then closes the window and delivers its deletion so the next call opens a new one.
        const auto fetches = [this] {
            const qint64 start = pageFetches();
            TDocumentForm *f = openBy("DocumentsByTypeBtn", me);
            for (const DocumentList::Category &c : DocumentList::categories())
                click(f, c.anchor);
            const qint64 n = pageFetches() - start;
            f->closeWindow();
            settle();
            return n;
        };
        // A server-side loop inserts N documents by the other user with statuses 0 to 7 in turn
        // and no end date, so they touch no list of the current user.
        const QString seed = QStringLiteral(
            "execute block (N integer = ?, U integer = ?, C integer = ?) as declare I integer = 0; begin "
            "while (I < N) do begin insert into DOCUMENT (DOCUMENT_CARD_ID, NAME, CREATOR_ID, STATUS) "
            "values (:C, 'Чужой', :U, mod(:I, 8)); I = I + 1; end end");
        Db::exec(seed, {20000, other, card});
        // The first run is only to warm up, so prepared statements and cached pages do not weigh
        // on the comparison.
        fetches(); // statements prepared, pages cached
        const qint64 before = fetches();
        Db::exec(seed, {80000, other, card});
        // There are now 100,000 documents by the other user. The pages read may grow by less than
        // a tenth; with 50 pages before, 54 is the most that passes, because 50 / 10 = 5 and the
        // growth must be below it.
        const qint64 after = fetches();
        qInfo("page fetches of the user's lists: %lld with 20,000 others' documents, %lld with 100,000",
              before, after);
        QVERIFY2(after - before < before / 10,
                 qPrintable(QStringLiteral("%1 pages grew to %2").arg(before).arg(after)));
    }

    void statementsDoNotGrowWithRows() {
        // Adds status-1 documents by the stranger until there are as many as wanted, then counts
        // the statements run for one click on ConsiderFromMe. From 2 to 20 only 18 documents are
        // added, as the documents of the first call remain.
        const auto cost = [this](int wanted) {
            while (Db::scalar(QStringLiteral("select count(*) from DOCUMENT where CREATOR_ID=? and STATUS=1"),
                              {stranger})
                       .toInt() < wanted)
                doc(QStringLiteral("Пакет %1").arg(docs.size()), stranger, 1);
            TDocumentForm *f = openBy("DocumentsByTypeBtn", stranger);
            Db::resetStatementCount();
            click(f, QStringLiteral("ConsiderFromMe"));
            const qint64 n = Db::statementCount();
            // QCOMPARE returns from the function it is written in. Inside this void lambda that
            // return is allowed, whereas in the outer lambda, which returns qint64, it would not
            // compile.
            [&] { QCOMPARE(f->Grid->rowCount(), wanted); }();
            f->closeWindow();
            settle();
            return n;
        };
        const qint64 two = cost(2);
        const qint64 twenty = cost(20);
        // Two rows and twenty rows must cost the same statement count, and that count must be one.
        QCOMPARE(twenty, two);
        QCOMPARE(two, qint64(1));
    }

    void panelsByEntry_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("panels");
        QTest::addColumn<bool>("counted");
        // Each row gives the side button, the panels it must show in visiblePanels' order, and
        // whether counters are loaded, seen as a non-zero sum for "all to me".
        QTest::newRow("by documents")
            << "DocumentBtn" << QStringList{"DocPanel", "AllDocsPanel", "ArchiveDocsPanel"} << true;
        QTest::newRow("by type") << "DocumentsByTypeBtn"
                                 << QStringList{"AllDocsPanel", "DocsToMePanel", "DocsFromMePanel"} << true;
        QTest::newRow("archive") << "DocumentArchiveBtn" << QStringList{"ArchiveDocsPanel"} << false;
        QTest::newRow("find") << "DocumentSearchBtn" << QStringList{"DocPanel"} << false;
    }
    // Each entry shows its panels; an open window takes the new entry's
    // panels, except for the search entry, which only brings it forward.
    void panelsByEntry() {
        QFETCH(QString, button);
        QFETCH(QStringList, panels);
        QFETCH(bool, counted);
        // Whatever entry opens it, the window has the same title, and only the search entry opens
        // the search form as well.
        TDocumentForm *f = openBy(button.toLatin1().constData(), me);
        QVERIFY(f);
        QCOMPARE(visiblePanels(f), panels);
        QCOMPARE(f->counter(DocumentList::kAllToMe) > 0, counted);
        QCOMPARE(searchWindow() != nullptr, button == QLatin1String("DocumentSearchBtn"));
        QCOMPARE(f->windowTitle(), QStringLiteral("Документооборот"));

        // The window already open is reused: the archive entry switches its panels, and the search
        // entry afterwards leaves them as they were.
        w->sideButton(QStringLiteral("DocumentArchiveBtn"))->click();
        QCOMPARE(visiblePanels(f), QStringList{QStringLiteral("ArchiveDocsPanel")});
        w->sideButton(QStringLiteral("DocumentSearchBtn"))->click();
        QCOMPARE(visiblePanels(f), QStringList{QStringLiteral("ArchiveDocsPanel")});
        QCOMPARE(w->findChildWindow(QStringLiteral("DocumentForm")), f);
    }

    // Hidden columns are kept in settings.ini when the window closes and come back with it.
    void columnSettings() {
        // By default the author and number columns are shown and the created column is hidden.
        TDocumentForm *f = openBy("DocumentBtn", me);
        QVERIFY(f->columnShown(TDocumentForm::AuthorColumn));
        QVERIFY(!f->columnShown(TDocumentForm::CreatedColumn));
        QVERIFY(f->columnShown(TDocumentForm::NumberColumn));
        // Each column menu item flips its column, so the author column is hidden and the created
        // column shown.
        f->ColumnItems[TDocumentForm::AuthorColumn]->trigger();
        f->ColumnItems[TDocumentForm::CreatedColumn]->trigger();
        QVERIFY(f->Grid->isColumnHidden(TDocumentForm::AuthorColumn));
        QVERIFY(!f->Grid->isColumnHidden(TDocumentForm::CreatedColumn));
        f->closeWindow();
        settle();
        IniFile ini(QStringLiteral("settings.ini"));
        // The default given to each read is the opposite of the expected value, so a key that was
        // never written fails the check.
        QCOMPARE(ini.readBool(QStringLiteral("TDocumentForm"), QStringLiteral("Column2"), true), false);
        QCOMPARE(ini.readBool(QStringLiteral("TDocumentForm"), QStringLiteral("Column3"), false), true);
        // A new window must take the saved columns back, the menu's check mark included.
        f = openBy("DocumentBtn", me);
        click(f, QStringLiteral("AllDocsFromMe"));
        QVERIFY(f->Grid->isColumnHidden(TDocumentForm::AuthorColumn));
        QVERIFY(!f->Grid->isColumnHidden(TDocumentForm::CreatedColumn));
        QVERIFY(!f->ColumnItems[TDocumentForm::AuthorColumn]->isChecked());
    }

    // A search finds documents of every stage the user had a part in or
    // created, projects, cancelled and expired ones too, and nobody else's.
    void searchByParticipation() {
        Msg::Recorder rec;
        TDocumentForm *f = openBy("DocumentBtn", me);
        f->FindDocClick();
        TDocumentSearchForm *s = searchWindow();
        QVERIFY(s);
        // One card exists and none is chosen until the box is set.
        QCOMPARE(s->DocCardFilter->count(), 1);
        QCOMPARE(s->DocCardFilter->currentIndex(), -1);
        s->UseDocCardFilter->setChecked(true);
        s->DocCardFilter->setCurrentIndex(0);
        find(f, s);
        // The results come in as their own category, with its title and without the stage column.
        QCOMPARE(f->category(), DocumentList::kSearchResults);
        QCOMPARE(f->MissionStatusLabel->text(), QStringLiteral("<b>Результаты поиска</b>"));
        QVERIFY(f->Grid->isColumnHidden(TDocumentForm::StageColumn));
        const QStringList names = column(f, TDocumentForm::NameColumn);
        // Found whatever the stage: the expired, cancelled and project documents, those where the
        // user's vote is done or the step comes later, those reached through a workgroup, and
        // those the user created.
        for (const char *n : {"Истекший", "Отмененный", "Проект", "Рассмотрено", "Возвращено", "Архив мне",
                              "Архив мой", "Согласовать позже", "Подписано", "Участвовать", "Мой на подписи"})
            QVERIFY2(names.contains(QString::fromUtf8(n)), n);
        // Documents where neither the user's part nor the user's authorship applies must not come
        // back.
        for (const char *n : {"Чужое рассмотрение", "Архив чужой"})
            QVERIFY2(!names.contains(QString::fromUtf8(n)), n);
        QVERIFY(rec.shown.isEmpty());
        // A mark in the results goes under the document's own status; no counter moves.
        QCOMPARE(f->counter(13), 1);
        selectName(f, QStringLiteral("Мой на подписи"));
        QVERIFY(f->isRowBold(f->Grid->currentRow()));
        f->MarkReadItem->trigger();
        QVERIFY(!f->isRowBold(f->Grid->currentRow()));
        // The mark goes under the document's own status 3.
        QCOMPARE(storedMark(docs[QStringLiteral("Мой на подписи")], me, 3), 0);
        QCOMPARE(f->counter(13), 1);
        // Read again on request, the results keep their criteria.
        QMetaObject::invokeMethod(f, "reloadList");
        // Rereading the results runs the same criteria again and gives the same names in the same
        // order.
        QCOMPARE(column(f, TDocumentForm::NameColumn), names);
    }

    void searchTakesTextLiterally_data() {
        QTest::addColumn<QString>("field"); // NameFilter or NumberFilter
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        using L = QStringList;
        // Each row has a decoy below that would match if the text were a pattern: "500" for "50%",
        // "fileXa" for "file_a", "ab" for the backslash.
        QTest::newRow("apostrophe") << "NameFilter"
                                    << "д'Артаньян" << L{"Письмо д'Артаньяна"};
        QTest::newRow("percent") << "NameFilter"
                                 << "50%" << L{"Скидка 50% сразу"};
        QTest::newRow("underscore") << "NameFilter"
                                    << "file_a" << L{"file_a.txt"};
        QTest::newRow("backslash") << "NameFilter"
                                   << "a\\b" << L{"Путь a\\b"};
        QTest::newRow("number with percent") << "NumberFilter"
                                             << "7%" << L{"Номер с процентом"};
        // The number matches as part of the text: "Н-1" finds both "Н-17" and "Н-17%", while "7%"
        // finds only the one with the percent sign.
        QTest::newRow("number") << "NumberFilter"
                                << "Н-1" << L{"Номер с процентом", "Номер простой"};
    }
    void searchTakesTextLiterally() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        doc(QStringLiteral("Письмо д'Артаньяна"), me, 1);
        doc(QStringLiteral("Скидка 50% сразу"), me, 1);
        doc(QStringLiteral("Скидка 500 сразу"), me, 1);
        doc(QStringLiteral("file_a.txt"), me, 1);
        doc(QStringLiteral("fileXa.txt"), me, 1);
        doc(QStringLiteral("Путь a\\b"), me, 1);
        doc(QStringLiteral("Путь ab"), me, 1);
        doc(QStringLiteral("Номер простой"), me, 0, false, {}, QStringLiteral("Н-17"));
        doc(QStringLiteral("Номер с процентом"), me, 0, false, {}, QStringLiteral("Н-17%"));
        Msg::Recorder rec;
        TDocumentForm *f = openBy("DocumentSearchBtn", me);
        TDocumentSearchForm *s = searchWindow();
        // The field is found by its object name, from the row's column.
        child<QLineEdit>(s, field)->setText(text);
        find(f, s);
        QVERIFY(rec.shown.isEmpty());
        QStringList names = column(f, TDocumentForm::NameColumn);
        QStringList want = found;
        // The order of results is not checked here, so both lists are sorted before comparing.
        names.sort();
        want.sort();
        QCOMPARE(names, want);
    }

    void searchMessages_data() {
        QTest::addColumn<bool>("cardChecked");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing") << false << "Условия поиска не заданы.";
        // With the card box checked but no card chosen, the search stops with its own message.
        QTest::newRow("card without a card") << true << "Не указана карточка документа.";
    }
    // A search that cannot run says why and keeps the window and what is in it.
    void searchMessages() {
        QFETCH(bool, cardChecked);
        QFETCH(QString, message);
        Msg::Recorder rec;
        TDocumentForm *f = openBy("DocumentSearchBtn", me);
        TDocumentSearchForm *s = searchWindow();
        s->UseDocCardFilter->setChecked(cardChecked);
        // Checking and then unchecking the status box must take its entry back to none, leaving no
        // criterion.
        s->UseStatusFilter->setChecked(true);
        s->UseStatusFilter->setChecked(false); // unchecked: no criterion left
        QCOMPARE(s->StatusFilter->currentIndex(), -1);
        s->FindBtn->click();
        settle();
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].text, message);
        QCOMPARE(rec.shown[0].title, QStringLiteral("Ошибка"));
        QCOMPARE(rec.shown[0].icon, QMessageBox::Warning);
        // The failed search leaves the same form open.
        QCOMPARE(searchWindow(), s);
        QCOMPARE(w->reply(f->windowNumber(), 14), QString());
    }

    // The general criteria narrow the search; the state and status boxes
    // start at their first entry when checked.
    void searchByStateAndCard() {
        const int second = Db::insertReturningId(
            QStringLiteral("insert into DOCUMENT_CARD (NAME) values ('Письмо') returning ID"));
        const int letter = doc(QStringLiteral("Письмо на подписи"), me, 3);
        // A second card with a status-3 document of the user's, which the card criterion must
        // exclude.
        Db::exec(QStringLiteral("update DOCUMENT set DOCUMENT_CARD_ID=? where ID=?"), {second, letter});
        TDocumentForm *f = openBy("DocumentSearchBtn", me);
        TDocumentSearchForm *s = searchWindow();
        s->UseStateFilter->setChecked(true);
        // Checking the state box selects its first entry, consideration. Index 2 then selects
        // signing.
        QCOMPARE(s->StateFilter->currentText(), QStringLiteral("Рассмотрение"));
        s->StateFilter->setCurrentIndex(2); // signing
        s->UseDocCardFilter->setChecked(true);
        // Checking the card box shows the card's field tab.
        QVERIFY(s->PageControl->isTabVisible(1));
        s->DocCardFilter->setCurrentIndex(s->DocCardFilter->findText(QStringLiteral("Приказ")));
        find(f, s);
        QStringList names = column(f, TDocumentForm::NameColumn);
        names.sort();
        // Status-3 documents of the first card in which the user created or signs, signed or not.
        QCOMPARE(names, (QStringList{QStringLiteral("Мой на подписи"), QStringLiteral("Подписано"),
                                     QStringLiteral("Подписать")}));
    }

    // A list field matches by the entry the document chose, not by every
    // entry its list holds.
    void searchListFieldByChosenEntry() {
        // A list source with three entries, used by the card's list field.
        const int list =
            Db::insertReturningId(QStringLiteral("insert into DATA_SOURCE (NAME) values ('Виды') "
                                                 "returning ID"));
        for (const char *v : {"Приказ", "Акт", "Письмо"})
            Db::exec(QStringLiteral("insert into DATA_STRINGS (DATA_SOURCE_ID, STRING_VALUE) values (?, ?)"),
                     {list, QString::fromUtf8(v)});
        // The card's three fields: a text field at place 1, a list field at place 2 linked to the
        // source, and a files field at place 3.
        Db::exec(
            QStringLiteral("insert into DOCUMENT_CARD_OBJECT (DOCUMENT_CARD_ID, PLACE_ITEM, OBJECT_TYPE, "
                           "OBJECT_CAPTION, OBJECT_WIDTH, OBJECT_DATA_LINK) values (?, 1, 1, 'Тема', 80, 0)"),
            {card});
        Db::exec(
            QStringLiteral("insert into DOCUMENT_CARD_OBJECT (DOCUMENT_CARD_ID, PLACE_ITEM, OBJECT_TYPE, "
                           "OBJECT_CAPTION, OBJECT_WIDTH, OBJECT_DATA_LINK) values (?, 2, 3, 'Вид', 80, ?)"),
            {card, list});
        Db::exec(QStringLiteral(
                     "insert into DOCUMENT_CARD_OBJECT (DOCUMENT_CARD_ID, PLACE_ITEM, OBJECT_TYPE, "
                     "OBJECT_CAPTION, OBJECT_WIDTH, OBJECT_DATA_LINK) values (?, 3, 4, 'Файлы', 80, 0)"),
                 {card});
        // Stores a document's text field, and its list field as the entries joined by CRLF with
        // the chosen index.
        const auto fields = [](int d, const QString &theme, const QString &entries, int chosen) {
            Db::exec(QStringLiteral(
                         "insert into DOCUMENT_OBJECT (DOCUMENT_ID, PLACE_ITEM, OBJECT_TYPE, TEXT_VALUE) "
                         "values (?, 1, 1, ?)"),
                     {d, theme});
            Db::exec(QStringLiteral(
                         "insert into DOCUMENT_OBJECT (DOCUMENT_ID, PLACE_ITEM, OBJECT_TYPE, TEXT_VALUE, "
                         "COMBO_INDEX) values (?, 2, 3, ?, ?)"),
                     {d, entries, chosen});
        };
        const QString crlf = QStringLiteral("\r\n");
        // Index 1 in its own entries is "Акт".
        fields(doc(QStringLiteral("Выбран акт"), me, 1), QStringLiteral("о 50% скидке"),
               QStringList{"Приказ", "Акт", "Письмо"}.join(crlf), 1);
        fields(doc(QStringLiteral("Выбран приказ"), me, 1), QStringLiteral("о скидке"),
               QStringList{"Приказ", "Акт", "Письмо"}.join(crlf), 0);
        // The entries are in another order, so index 0 is "Акт" here. Choosing "Акт" in search
        // must find this document, which shows that entries are compared and not indexes.
        fields(doc(QStringLiteral("Акт первым"), me, 1), QStringLiteral("о 500 скидке"),
               QStringList{"Акт", "Письмо", "Приказ"}.join(crlf), 0);
        // Index 3 is "Актуальное", which must not match "Акт", so the comparison is on the whole
        // entry.
        fields(doc(QStringLiteral("Добавленный"), me, 1), QStringLiteral("о 50% скидке"),
               QStringList{"Приказ", "Акт", "Письмо", "Актуальное"}.join(crlf), 3);
        // No entry chosen: the document must not match any entry.
        fields(doc(QStringLiteral("Ничего не выбрано"), me, 1), QStringLiteral("о 50% скидке"),
               QStringList{"Приказ", "Акт", "Письмо"}.join(crlf), -1);

        TDocumentForm *f = openBy("DocumentSearchBtn", me);
        TDocumentSearchForm *s = searchWindow();
        s->UseDocCardFilter->setChecked(true);
        s->DocCardFilter->setCurrentIndex(0);
        // One widget per card field. The list widget offers the source's entries with nothing
        // chosen.
        QCOMPARE(s->fieldWidgets().size(), 3);
        auto *kind = qobject_cast<TComboBoxSample *>(s->fieldWidgets()[1]);
        QVERIFY(kind);
        QCOMPARE(kind->entries(), (QStringList{"Приказ", "Акт", "Письмо"}));
        QCOMPARE(kind->itemIndex(), -1);
        QVERIFY(!s->fieldWidgets()[2]->isEnabled()); // files take no part
        // Index 1 of the source's entries is "Акт".
        kind->setItemIndex(1);
        find(f, s);
        QStringList names = column(f, TDocumentForm::NameColumn);
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("Акт первым"), QStringLiteral("Выбран акт")}));

        // With a phrase of a text field besides, "%" in it taken literally.
        w->sideButton(QStringLiteral("DocumentBtn"))->click();
        f->FindDocClick();
        s = searchWindow();
        s->UseDocCardFilter->setChecked(true);
        s->DocCardFilter->setCurrentIndex(0);
        // "50%" must match "о 50% скидке" but not "о 500 скидке". Together with "Акт", only
        // "Выбран акт" remains, since "Акт первым" has the 500 text.
        static_cast<TEditSample *>(s->fieldWidgets()[0])->setText(QStringLiteral("50%"));
        qobject_cast<TComboBoxSample *>(s->fieldWidgets()[1])->setItemIndex(1);
        find(f, s);
        QCOMPARE(column(f, TDocumentForm::NameColumn), QStringList{QStringLiteral("Выбран акт")});
    }

    void searchByDates_data() {
        QTest::addColumn<QString>("box"); // the check box of the date
        QTest::addColumn<int>("daysBack");
        QTest::addColumn<int>("status"); // -1 none, else the entry of "Статус:"
        QTest::addColumn<QStringList>("found");
        using L = QStringList;
        // The status entry is the index in "Статус:". Row by row, this needs entry 2 to give the
        // cancelled documents, entry 1 those in force and entry 0 the projects.
        QTest::newRow("created today, cancelled") << "UseCreateDateFilter" << 0 << 2 << L{"Отмененный"};
        QTest::newRow("created yesterday") << "UseCreateDateFilter" << 1 << -1 << L{};
        QTest::newRow("cancelled today") << "UseDestroyDateFilter" << 0 << -1 << L{"Отмененный"};
        QTest::newRow("archived today")
            << "UseArchiveDateFilter" << 0 << -1 << L{"Архив мне", "Архив мой", "Отмененный"};
        QTest::newRow("registered today, in force")
            << "UseRegDateFilter" << 0 << 1 << L{"Зарегистрированный"};
        QTest::newRow("project") << "" << 0 << 0 << L{"Проект"};
    }
    // A date criterion takes the whole day; the status entries keep their meaning.
    void searchByDates() {
        QFETCH(QString, box);
        QFETCH(int, daysBack);
        QFETCH(int, status);
        QFETCH(QStringList, found);
        // A document with a number, for the registered-date row.
        doc(QStringLiteral("Зарегистрированный"), me, 1, false, {}, QStringLiteral("Р-1"));
        TDocumentForm *f = openBy("DocumentSearchBtn", me);
        TDocumentSearchForm *s = searchWindow();
        if (!box.isEmpty()) {
            child<QCheckBox>(s, box)->setChecked(true);
            // The date edit's name is the check box's name without its first three characters,
            // "Use", and it must be enabled once the box is checked.
            auto *date = child<QDateEdit>(s, box.mid(3));
            QVERIFY(date->isEnabled());
            date->setDate(QDate::currentDate().addDays(-daysBack));
        }
        if (status >= 0) {
            s->UseStatusFilter->setChecked(true);
            QCOMPARE(s->StatusFilter->currentIndex(), 0);
            s->StatusFilter->setCurrentIndex(status);
        }
        find(f, s);
        // An empty result shows the placeholder row, whose text must not be taken as a name.
        QStringList names = f->isPlaceholderShown() ? QStringList() : column(f, TDocumentForm::NameColumn);
        if (status == 0) // projects: everything without a number; the test's one is enough
            names = names.filter(QStringLiteral("Проект"));
        names.sort();
        QCOMPARE(names, found);
    }

    // Department, post and user fields match by the chosen ID of their own
    // kind; a date field by its text.
    void searchFieldKinds_data() {
        QTest::addColumn<int>("place");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("refIsMe"); // else the other user
        QTest::addColumn<QStringList>("found");
        using L = QStringList;
        // In this data, kind 7 is a user field, 8 a date field and 5 a department field; the
        // reference is the user ID to match, or the other user.
        QTest::newRow("user me") << 1 << 7 << "" << true << L{"Мой исполнитель"};
        QTest::newRow("user other") << 1 << 7 << "" << false << L{"Чужой исполнитель"};
        QTest::newRow("date") << 2 << 8 << "01.02.2026" << true << L{"Мой исполнитель"};
        QTest::newRow("department, same number") << 1 << 5 << "" << true << L{"Старый макет"};
    }
    void searchFieldKinds() {
        QFETCH(int, place);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(bool, refIsMe);
        QFETCH(QStringList, found);
        // Stores one field of a document: its place, kind, text and the referred ID in
        // COMBO_INDEX.
        const auto object = [](int d, int place, int kind, const QVariant &text, const QVariant &ref) {
            Db::exec(QStringLiteral(
                         "insert into DOCUMENT_OBJECT (DOCUMENT_ID, PLACE_ITEM, OBJECT_TYPE, TEXT_VALUE, "
                         "COMBO_INDEX) values (?, ?, ?, ?, ?)"),
                     {d, place, kind, text, ref});
        };
        const int a = doc(QStringLiteral("Мой исполнитель"), me, 1);
        object(a, 1, 7, Db::nullText(), me);
        object(a, 2, 8, QStringLiteral("01.02.2026"), Db::nullInt());
        const int b = doc(QStringLiteral("Чужой исполнитель"), me, 1);
        object(b, 1, 7, Db::nullText(), other);
        object(b, 2, 8, QStringLiteral("02.02.2026"), Db::nullInt());
        // An older layout: a department at the same place, whose ID equals the user's.
        const int c = doc(QStringLiteral("Старый макет"), me, 1);
        // The same place and the same ID as the user field of "Мой исполнитель", but of the
        // department kind. A user search must skip it, and only a department search may find it.
        object(c, 1, 5, Db::nullText(), me);
        object(c, 2, 8, Db::nullText(), Db::nullInt());
        loginAs(me);
        DocumentSearch::Criteria crit;
        crit.cardId = card;
        DocumentSearch::FieldCriterion field;
        field.place = place;
        field.kind = kind;
        field.text = text;
        // A date criterion carries no reference and matches by its text.
        field.refId = kind == 8 ? 0 : (refIsMe ? me : other);
        crit.fields << field;
        // The criteria must survive conversion to text and back unchanged.
        QCOMPARE(DocumentSearch::Criteria::fromText(crit.toText()), crit);
        QStringList names;
        for (const DocumentList::Item &it : DocumentSearch::items(crit, me))
            names << it.title;
        QCOMPARE(names, found);
    }

    // Unchecking the card empties it and takes the fields away.
    void uncheckingCardDropsFields() {
        Db::exec(
            QStringLiteral("insert into DOCUMENT_CARD_OBJECT (DOCUMENT_CARD_ID, PLACE_ITEM, OBJECT_TYPE, "
                           "OBJECT_CAPTION, OBJECT_WIDTH) values (?, 1, 1, 'Тема', 80)"),
            {card});
        openBy("DocumentSearchBtn", me);
        TDocumentSearchForm *s = searchWindow();
        // The field tab stays hidden until a card is chosen.
        QVERIFY(!s->PageControl->isTabVisible(1));
        s->UseDocCardFilter->setChecked(true);
        s->DocCardFilter->setCurrentIndex(0);
        QCOMPARE(s->fieldWidgets().size(), 1);
        // Unchecking clears the chosen card and the field widgets, hides the tab and leaves no
        // criterion.
        s->UseDocCardFilter->setChecked(false);
        QCOMPARE(s->DocCardFilter->currentIndex(), -1);
        QVERIFY(s->fieldWidgets().isEmpty());
        QVERIFY(!s->PageControl->isTabVisible(1));
        QVERIFY(s->criteria().isEmpty());
        // Only digits go into the running number.
        s->UseCardNumberFilter->setFocus();
        // Typed characters other than digits are dropped, so "1a2" becomes "12".
        QTest::keyClicks(s->UseCardNumberFilter, QStringLiteral("1a2"));
        QCOMPARE(s->UseCardNumberFilter->text(), QStringLiteral("12"));
    }
};

ORVELIN_TEST_MAIN(TstDocumentLists)
#include "tst_documentlists.moc"
