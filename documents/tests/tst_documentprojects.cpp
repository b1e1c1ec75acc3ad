// The card chooser and the project chooser, the project list with renaming
// and deletion, and the properties window.
#include "tests/support/ProbeForm.h"
#include "tests/support/TestSupport.h"

#include "cards/FieldSamples.h"
#include "core/Db.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"
#include "documents/DocumentWindows.h"
#include "documents/DocumentsModule.h"
#include "documents/TDocumentEdit.h"
#include "documents/TDocumentNameForm.h"
#include "documents/TDocumentProjectManagerForm.h"
#include "documents/TDocumentPropertiesForm.h"
#include "documents/TSelectDocumentCardForm.h"
#include "documents/TSelectDocumentForm.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

using namespace TestSupport;

// Qt Test fixture whose slots each run between init and cleanup. Every test seeds cards and
// documents straight into the database through Db, drives the forms by clicking their widgets, and
// reads results back either from the widgets as string lists or from the database with Db::scalar.
class TstDocumentProjects : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    // The main window under test; the forms the tests open are looked up among its child windows.
    // cleanup resets it before the environment, so its windows are destroyed while the database
    // behind them still exists.
    std::unique_ptr<TGenMDIForm> w;
    // IDs of the shared status and of the two users. init assigns them again before every slot;
    // both users hold the same status, so a right granted to status reaches me and other alike,
    // but only me is logged in.
    int status = 0, me = 0, other = 0;

    // Delivers only pending deferred deletions, so a window closed through deleteLater is really
    // gone before the next findChildWindow check; other posted events stay queued.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Inserts a card plus one field row at place 1 and returns the new card ID. No right is
    // granted here, so the logged-in user cannot use the card unless a DocCard right is granted
    // afterwards; visible is stored as 0 or 1.
    static int addCard(const QString &name, bool visible = true) {
        const int card = Db::insertReturningId(
            QStringLiteral(
                "insert into DOCUMENT_CARD (NAME, VISIBLE, SHOW_NUMBER, USE_PREFIX, PREGEN_PREFIX, "
                "PREFIX_FORMAT, PREFIX_EDIT, FILES_EDIT, KEEPTIME, REMARK_TYPE) "
                "values (?, ?, 0, 0, 0, '', 0, 1, 0, 1) returning ID"),
            {name, int(visible)});
        // This single field row is what later gives the editor a first field widget to type the
        // document name into.
        Db::exec(
            QStringLiteral("insert into DOCUMENT_CARD_OBJECT (DOCUMENT_CARD_ID, PLACE_ITEM, OBJECT_TYPE, "
                           "OBJECT_CAPTION, OBJECT_STAR, OBJECT_WIDTH, ACTUAL) values (?, 1, 1, 'Тема', 0, "
                           "80, 1)"),
            {card});
        return card;
    }
    // A card the logged-in user's status may use.
    int usableCard(const QString &name) {
        const int card = addCard(name);
        // The right name is built from the ID, e.g. card 7 becomes DocCard7; granting it to status
        // is what makes the card appear in the choosers.
        grant(status, QStringLiteral("DocCard%1").arg(card));
        return card;
    }
    // Inserts a document and returns its ID; docStatus defaults to 0, the project state the tests
    // rely on. CREATE_DATETIME is overwritten only for a valid created, so the default empty
    // QDateTime leaves the value the insert produced.
    static int addDocument(int card, int creator, const QString &name, int docStatus = 0,
                           const QDateTime &created = {}) {
        const int id = Db::insertReturningId(
            QStringLiteral(
                "insert into DOCUMENT (DOCUMENT_CARD_ID, NAME, CREATOR_ID, STATUS) values (?, ?, ?, ?) "
                "returning ID"),
            {card, name, creator, docStatus});
        if (created.isValid())
            Db::exec(QStringLiteral("update DOCUMENT set CREATE_DATETIME=? where ID=?"), {created, id});
        return id;
    }
    // Reads the cells of column c from the top row down, so the list keeps display order and
    // comparisons also check sorting.
    static QStringList column(const QTableWidget *g, int c) {
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r)
            out << g->item(r, c)->text();
        return out;
    }
    // Same as column for a list widget, keeping item texts exactly, leading blanks included.
    static QStringList items(const QListWidget *l) {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }
    // Selects the first row whose cell in column c equals text exactly and reports whether one was
    // found. With no match the selection is left untouched, so callers wrap the call in QVERIFY.
    static bool selectText(QTableWidget *g, int c, const QString &text) {
        for (int r = 0; r < g->rowCount(); ++r)
            if (g->item(r, c)->text() == text) {
                g->selectRow(r);
                return true;
            }
        return false;
    }
    // Finds a child window by object name and casts it; the result is null both when no such
    // window exists and when it has another type.
    template <class T> T *window(const QString &name) const {
        return qobject_cast<T *>(w->findChildWindow(name));
    }
    // Returns the first document editor among the main window's children, or null; tests use it
    // both to fetch the editor and to prove no editor was opened.
    TDocumentEdit *editor() const {
        for (TChildForm *c : w->childWindows())
            if (auto *e = qobject_cast<TDocumentEdit *>(c))
                return e;
        return nullptr;
    }
    // Presses the side button and looks the list up by the plain name DocumentProjectManagerForm;
    // projectListRows relies on a second press reusing this window rather than creating
    // DocumentProjectManagerForm1.
    TDocumentProjectManagerForm *openProjects() {
        w->sideButton(QStringLiteral("DocumentProjectManagerBtn"))->click();
        return window<TDocumentProjectManagerForm>(QStringLiteral("DocumentProjectManagerForm"));
    }
    // The side-button chooser is named SelectCardForNewDocForm1, unlike SelectDocumentCardForm1,
    // which the project list's Создать opens.
    TSelectDocumentCardForm *openCardChooser() {
        w->sideButton(QStringLiteral("NewDocumentBtn"))->click();
        return window<TSelectDocumentCardForm>(QStringLiteral("SelectCardForNewDocForm1"));
    }

private slots:
    // Runs before each test slot with a new Env, so no card, right or document carries over from
    // an earlier test.
    void init() {
        env = std::make_unique<Env>();
        const int root = rootDepartment();
        status = addStatus(QStringLiteral("Сотрудник"));
        me = addUser(QStringLiteral("Иванов Иван Иванович"), QStringLiteral("ivanov"), QStringLiteral("x"),
                     root, status);
        other = addUser(QStringLiteral("Петров Пётр Петрович"), QStringLiteral("petrov"), QStringLiteral("x"),
                        root, status);
        loginAs(me);
        w = mainWindow();
        Documents::install(w.get());
    }
    // Order matters: the window and its children are destroyed and their deferred deletions
    // flushed before the environment is released.
    void cleanup() {
        w.reset();
        settle();
        env.reset();
    }

    // Only visible cards with the read right are offered, with a leading
    // blank; a right granted after login counts at once; none at all shows
    // the notice and disables the list.
    void cardChooserRights() {
        // So far only the hidden card has the right: plain and the memo lack it, while hidden has
        // it but VISIBLE=0, so the first chooser must come up empty.
        const int plain = addCard(QStringLiteral("Приказ"));
        addCard(QStringLiteral("Служебная записка"));
        const int hidden = addCard(QStringLiteral("Старая"), false);
        grant(status, QStringLiteral("DocCard%1").arg(hidden));

        TSelectDocumentCardForm *f = openCardChooser();
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), QStringLiteral("Создание документа: Выбор карточки"));
        QCOMPARE(f->CaptionBar->text(), QStringLiteral("Выбор карточки"));
        QCOMPARE(f->OKBtn->text(), QStringLiteral("Выбрать"));
        QCOMPARE(f->DocumentCardList->count(), 0);
        QVERIFY(!f->NoCardPanel->isHidden());
        QCOMPARE(f->NoCardPanel->text(), QStringLiteral("Нет доступных карточек"));
        QVERIFY(!f->DocumentCardList->isEnabled());
        QVERIFY(f->StatusBar->text().isEmpty());
        f->OKBtn->click(); // nothing to choose
        // Pressing OK with an empty list must not open an editor.
        QVERIFY(!editor());
        // Closing and flushing the deletion makes the next openCardChooser build a fresh chooser
        // that reads the rights again.
        f->closeWindow();
        settle();

        // Granted while the same session stays logged in; the reopened chooser must see it without
        // a new login.
        grant(status, QStringLiteral("DocCard%1").arg(plain));
        f = openCardChooser();
        QVERIFY(f);
        // Only Приказ: the memo still lacks the right. The leading space in the expected text is
        // the blank the list puts before each name.
        QCOMPARE(items(f->DocumentCardList), QStringList{QStringLiteral(" Приказ")});
        QVERIFY(f->NoCardPanel->isHidden());
        QVERIFY(f->DocumentCardList->isEnabled());
    }

    // Each change of the text or of the case box filters the whole base list anew.
    void cardChooserSearch_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QStringList>("shown");
        // Every expected name carries the leading blank. Matching is a substring test, e.g. СЬМ
        // with the case box off finds ' Письмо' through 'сьм', while 'приказ' with the case box on
        // matches neither ' Приказ по кадрам' nor ' ПРИКАЗ ОБ ОТПУСКЕ'.
        const QStringList all{QStringLiteral(" Приказ по кадрам"), QStringLiteral(" Письмо"),
                              QStringLiteral(" ПРИКАЗ ОБ ОТПУСКЕ")};
        QTest::newRow("empty") << QString() << false << all;
        QTest::newRow("any case") << QStringLiteral("приказ") << false << QStringList{all[0], all[2]};
        QTest::newRow("exact case") << QStringLiteral("Приказ") << true << QStringList{all[0]};
        QTest::newRow("exact case, none") << QStringLiteral("приказ") << true << QStringList{};
        QTest::newRow("inner text") << QStringLiteral("СЬМ") << false << QStringList{all[1]};
        QTest::newRow("no match") << QStringLiteral("акт") << false << QStringList{};
    }
    void cardChooserSearch() {
        QFETCH(QString, text);
        QFETCH(bool, caseSensitive);
        QFETCH(QStringList, shown);
        usableCard(QStringLiteral("Приказ по кадрам"));
        usableCard(QStringLiteral("Письмо"));
        usableCard(QStringLiteral("ПРИКАЗ ОБ ОТПУСКЕ"));
        TSelectDocumentCardForm *f = openCardChooser();
        QVERIFY(f);
        // Narrow first with the other case setting, so the result must come from the base list.
        f->RegNeedCheck->setChecked(!caseSensitive);
        // Typing Письмо and clearing again leaves a list that was narrowed and then reset, so a
        // filter applied to the already narrowed list would show up as a wrong result.
        f->SearchDocCard->setText(QStringLiteral("Письмо"));
        f->SearchDocCard->clear();
        typeText(f->SearchDocCard, text);
        // Flipping the box last must filter again with the typed text under the final case
        // setting, which yields the expected rows.
        f->RegNeedCheck->setChecked(caseSensitive);
        QCOMPARE(items(f->DocumentCardList), shown);
    }

    // A deleted card left its name to a newer one (visible names are unique).
    // The editor opens on the card chosen, not on the first card of that name.
    void cardChosenById() {
        // first is hidden and inserted earlier, so its ID is lower; only second is visible and
        // granted, which puts it alone at row 0.
        const int first = addCard(QStringLiteral("Письмо"), false);
        const int second = usableCard(QStringLiteral("Письмо"));
        QVERIFY(first < second);
        TSelectDocumentCardForm *f = openCardChooser();
        QVERIFY(f);
        f->DocumentCardList->setCurrentRow(0);
        f->OKBtn->click();
        settle();
        // Choosing closes the chooser once its deferred deletion is flushed.
        QVERIFY(!w->findChildWindow(QStringLiteral("SelectCardForNewDocForm1")));
        TDocumentEdit *e = editor();
        QVERIFY(e);
        QVERIFY(e->isCreateMode());
        // Compared by ID: a lookup by name would have found first, the lower ID with the same
        // name.
        QCOMPARE(e->cardId(), second);
    }

    // A card hidden while the chooser was open is not opened; the list drops it.
    void hiddenCardNotOpened() {
        const int card = usableCard(QStringLiteral("Приказ"));
        TSelectDocumentCardForm *f = openCardChooser();
        QVERIFY(f);
        // Hidden in the database after the chooser read its list, so row 0 still shows the card
        // when it is chosen.
        Db::exec(QStringLiteral("update DOCUMENT_CARD set VISIBLE=0 where ID=?"), {card});
        f->DocumentCardList->setCurrentRow(0);
        f->OKBtn->click();
        settle();
        // No editor opens and the chooser stays; the list is read again, comes back empty, and the
        // no-card notice shows once more.
        QVERIFY(!editor());
        QVERIFY(w->findChildWindow(QStringLiteral("SelectCardForNewDocForm1")));
        QVERIFY(!f->NoCardPanel->isHidden());
    }

    // "Создать" of the project list: its own chooser, and the document made
    // in the editor it opens appears in the list at once.
    void newDocumentFromProjectList() {
        const int card = usableCard(QStringLiteral("Приказ"));
        TDocumentProjectManagerForm *list = openProjects();
        QVERIFY(list);
        // No documents exist yet, so the project list starts empty.
        QCOMPARE(list->Grid->rowCount(), 0);
        list->NewBtn->click();
        auto *f = window<TSelectDocumentCardForm>(QStringLiteral("SelectDocumentCardForm1"));
        QVERIFY(f);
        QCOMPARE(f->OKBtn->text(), QStringLiteral("Создать"));
        QVERIFY(f->fromProjectList());
        QListWidget *cards = f->DocumentCardList;
        QCoreApplication::processEvents(); // lays the list out
        // A single click first makes the item current; the double click at the same point then
        // chooses it without pressing the OK button.
        const QPoint at = cards->visualItemRect(cards->item(0)).center();
        QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(cards->viewport(), Qt::LeftButton, {}, at);
        settle();
        QVERIFY(!w->findChildWindow(QStringLiteral("SelectDocumentCardForm1")));
        TDocumentEdit *e = editor();
        QVERIFY(e);
        QCOMPARE(e->cardId(), card);
        // The card's only field is an edit sample; the name typed there is stored when OK saves
        // the document.
        qobject_cast<TEditSample *>(e->fieldWidgets().value(0))->setText(QStringLiteral("О премии"));
        // Captures any message box the save shows, so the test reads results without a prompt
        // waiting.
        Msg::Recorder rec;
        e->OKBtn->click();
        settle();
        // The test never reloads the list itself, so the new row shows that saving in the editor
        // refreshed it.
        QCOMPARE(column(list->Grid, TDocumentProjectManagerForm::NameColumn), QStringList{"О премии"});
        // The count is bold and preceded by two spaces; one saved project gives 1.
        QCOMPARE(list->StatusBar->text(), QStringLiteral("Всего доступных проектов документов:  <b>1</b>"));
    }

    // Own projects of readable cards, still in keeping time, newest first;
    // choosing writes ID, status and name into the caller's slots 28-30.
    void projectChooser() {
        const int card = usableCard(QStringLiteral("Письмо"));
        // No right is granted on secret, so its document must be left out.
        const int secret = addCard(QStringLiteral("Секретное"));
        const QDateTime day(QDate(2026, 3, 5), QTime(9, 7));
        // older and newer differ by one day of creation time; newest first puts Новое before
        // Старое.
        const int older = addDocument(card, me, QStringLiteral("Старое"), 0, day);
        const int newer = addDocument(card, me, QStringLiteral("Новое"), 0, day.addDays(1));
        // Each of these is excluded from the chooser: another creator, status 2, status -1, a card
        // without the right, and a keeping time that ended yesterday.
        addDocument(card, other, QStringLiteral("Чужое"));
        addDocument(card, me, QStringLiteral("В работе"), 2);
        addDocument(card, me, QStringLiteral("Отменённое"), -1);
        addDocument(secret, me, QStringLiteral("Без права"));
        const int expired = addDocument(card, me, QStringLiteral("Просроченное"));
        Db::exec(QStringLiteral("update DOCUMENT set ACTUAL_BEFORE=? where ID=?"),
                 {QDateTime::currentDateTime().addDays(-1), expired});
        // Its keeping time runs for 30 more days, so it stays; created a day before older, it
        // comes last: Новое 06.03, Старое 05.03, Хранится 04.03.
        const int kept = addDocument(card, me, QStringLiteral("Хранится"), 0, day.addDays(-1));
        Db::exec(QStringLiteral("update DOCUMENT set ACTUAL_BEFORE=? where ID=?"),
                 {QDateTime::currentDateTime().addDays(30), kept});

        // The probe form is the caller; its window number is passed so the chooser knows which
        // window to answer.
        ProbeForm *caller = ProbeForm::open(w.get());
        TSelectDocumentForm *f =
            TSelectDocumentForm::open(w.get(), caller->windowNumber(), TSelectDocumentForm::kLaunchReply,
                                      QStringLiteral("Запуск процесса: Выбор документа"));
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), QStringLiteral("Запуск процесса: Выбор документа"));
        QCOMPARE(column(f->Grid, TSelectDocumentForm::NameColumn),
                 QStringList({"Новое", "Старое", "Хранится"}));
        // The creator's full name is shortened to surname and initials, Иванов Иван Иванович
        // becoming Иванов И.И.
        QCOMPARE(column(f->Grid, TSelectDocumentForm::CreatorColumn).first(), QStringLiteral("Иванов И.И."));
        // Row 1 is Старое, created 05.03.2026 09:07, shown with a two-digit year and two spaces
        // before the time.
        QCOMPARE(column(f->Grid, TSelectDocumentForm::CreatedColumn).at(1),
                 QStringLiteral("05.03.26  09:07"));
        // The ID and status columns are hidden, yet their values are what the reply carries in
        // slots 28 and 29.
        QVERIFY(f->Grid->isColumnHidden(TSelectDocumentForm::IdColumn));
        QVERIFY(f->Grid->isColumnHidden(TSelectDocumentForm::StatusColumn));
        QCOMPARE(f->StatusBar->text(), QStringLiteral("Всего доступных документов:  <b>3</b>"));

        f->Grid->clearSelection();
        f->OkBtn->click(); // no row: stays open, answers nothing
        QVERIFY(w->findChildWindow(QStringLiteral("SelectDocumentForm1")));
        QVERIFY(selectText(f->Grid, TSelectDocumentForm::NameColumn, QStringLiteral("Старое")));
        f->OkBtn->click();
        settle();
        QVERIFY(!w->findChildWindow(QStringLiteral("SelectDocumentForm1")));
        // received is read only after activated(); slot 28 must hold the ID as text, 29 the status
        // 0 and 30 the name.
        caller->activated();
        QCOMPARE(caller->received.value(28), QString::number(older));
        QCOMPARE(caller->received.value(29), QStringLiteral("0"));
        QCOMPARE(caller->received.value(30), QStringLiteral("Старое"));
        // newer matters only for its creation time in the ordering; Q_UNUSED keeps the compiler
        // from warning about the unused variable.
        Q_UNUSED(newer);
    }

    // Projects are the user's documents never registered, neither cancelled
    // nor archived. One archived without a number has left the list: it can
    // no longer be edited or launched. A launched project shows its last launch.
    void projectListRows() {
        const int card = usableCard(QStringLiteral("Письмо"));
        const QDateTime day(QDate(2026, 3, 5), QTime(9, 7));
        // Status 2 and created at day, 09:07; it is the only project here with processes.
        const int launched = addDocument(card, me, QStringLiteral("Запущенный"), 2, day);
        // Two processes, one and two hours after creation; the launch column must show the later
        // one, 11:07, not the first.
        for (const QDateTime &t : {day.addSecs(3600), day.addSecs(7200)}) {
            const int p = Db::insertReturningId(
                QStringLiteral("insert into PROCESS_LIST (TITLE, DOCUMENT_ID, CREATOR_ID) values ('П', ?, ?) "
                               "returning ID"),
                {launched, me});
            // Each process gets its fixed creation time through a separate update after the
            // insert.
            Db::exec(QStringLiteral("update PROCESS_LIST set CREATE_DATETIME=? where ID=?"), {t, p});
            Db::exec(
                QStringLiteral("insert into PROCESS_ELEMENT (PROCESS_ID, PLACE_ITEM, ELEMENT_TYPE, TITLE) "
                               "values (?, 1, 8, 'Архив')"),
                {p});
        }
        // Of these, only Проект joins Запущенный in the list: Удалённый is -1, the status 7 one is
        // archived without a number, Чужой belongs to other, and Зарегистрированный has status 5
        // and a prefix number.
        addDocument(card, me, QStringLiteral("Проект"), 0, day.addDays(1));
        addDocument(card, me, QStringLiteral("Удалённый"), -1);
        addDocument(card, me, QStringLiteral("В архиве без номера"), 7);
        addDocument(card, other, QStringLiteral("Чужой"));
        const int numbered = addDocument(card, me, QStringLiteral("Зарегистрированный"), 5);
        Db::exec(QStringLiteral("update DOCUMENT set PREFIX_NUMBER='П-1' where ID=?"), {numbered});

        TDocumentProjectManagerForm *list = openProjects();
        QVERIFY(list);
        QCOMPARE(list->windowTitle(), QStringLiteral("Проектирование документов"));
        using C = TDocumentProjectManagerForm;
        QCOMPARE(column(list->Grid, C::NameColumn), QStringList({"Проект", "Запущенный"}));
        QCOMPARE(column(list->Grid, C::CardColumn), QStringList({"Письмо", "Письмо"}));
        // Newest first: Проект was created a day after Запущенный.
        QCOMPARE(column(list->Grid, C::CreatedColumn), QStringList({"06.03.26  09:07", "05.03.26  09:07"}));
        // An em dash stands for a project never launched.
        QCOMPARE(column(list->Grid, C::LaunchedColumn), QStringList({"—", "05.03.26  11:07"}));
        QCOMPARE(list->StatusBar->text(), QStringLiteral("Всего доступных проектов документов:  <b>2</b>"));
        QVERIFY(list->Grid->isColumnHidden(C::IdColumn));

        // The launch times come with the rows, not one statement per row
        // (the rest is the rights check).
        Db::resetStatementCount();
        // With two rows, a bound of 2 leaves no room for one launch query per row on top of the
        // list query.
        list->reloadList();
        QVERIFY(Db::statementCount() <= 2);

        // A second press brings the one list to the front, as it is now.
        addDocument(card, me, QStringLiteral("Ещё один"), 0, day.addDays(2));
        // The second press must not create DocumentProjectManagerForm1; the existing list becomes
        // active and has reloaded, since Ещё один was added after it opened and now leads as the
        // newest.
        w->sideButton(QStringLiteral("DocumentProjectManagerBtn"))->click();
        QVERIFY(!w->findChildWindow(QStringLiteral("DocumentProjectManagerForm1")));
        QCOMPARE(w->activeChild(), list);
        QCOMPARE(column(list->Grid, C::NameColumn), QStringList({"Ещё один", "Проект", "Запущенный"}));
    }

    // Renaming writes the text as typed, apostrophe included, even unchanged;
    // empty does nothing; the project list and the document lists reload;
    // "Отмена" writes nothing.
    void rename() {
        const int card = usableCard(QStringLiteral("Письмо"));
        const int doc = addDocument(card, me, QStringLiteral("Письмо"));
        // A ListProbe child under the name DocumentForm counts how often it is told to reload;
        // reloads is checked after each rename.
        auto *lists = w->createChild<ListProbe>(QStringLiteral("DocumentForm"), 18);
        w->showChild(lists);
        TDocumentProjectManagerForm *list = openProjects();
        QVERIFY(list);
        list->RenameBtn->click(); // no row selected
        QVERIFY(!w->findChildWindow(QStringLiteral("DocumentNameForm1")));
        list->Grid->selectRow(0);
        list->RenameBtn->click();
        auto *f = window<TDocumentNameForm>(QStringLiteral("DocumentNameForm1"));
        QVERIFY(f);
        // The dialog opens with the current name and the cursor after its last character: Письмо
        // has 6 letters, so position 6; input is capped at 255 characters.
        QCOMPARE(f->windowTitle(), QStringLiteral("Переименование документа: Письмо"));
        QCOMPARE(f->CaptionBar->text(), QStringLiteral("Переименование документа"));
        QCOMPARE(f->Title->text(), QStringLiteral("Новое наименование:"));
        QCOMPARE(f->OKBtn->text(), QStringLiteral("Сохранить"));
        QCOMPARE(f->Value->text(), QStringLiteral("Письмо"));
        QCOMPARE(f->Value->cursorPosition(), 6);
        QCOMPARE(f->Value->maxLength(), 255);

        // Spaces alone count as empty: the dialog stays open and no list reloads.
        f->Value->setText(QStringLiteral("   "));
        f->OKBtn->click();
        QVERIFY(w->findChildWindow(QStringLiteral("DocumentNameForm1")));
        QCOMPARE(lists->reloads, 0);

        // Quote, semicolon and double dash must be stored exactly as typed, and the list must show
        // the same text.
        const QString name = QStringLiteral("Письмо 'О закупке'; --");
        f->Value->setText(name);
        f->OKBtn->click();
        settle();
        QVERIFY(!w->findChildWindow(QStringLiteral("DocumentNameForm1")));
        QCOMPARE(Db::scalar(QStringLiteral("select NAME from DOCUMENT where ID=?"), {doc}).toString(), name);
        QCOMPARE(column(list->Grid, TDocumentProjectManagerForm::NameColumn), QStringList{name});
        // One rename, one reload of the document lists.
        QCOMPARE(lists->reloads, 1);

        // The same name is written again (a concurrent rename is overwritten).
        Db::exec(QStringLiteral("update DOCUMENT set NAME='чужое' where ID=?"), {doc});
        list->Grid->selectRow(0);
        list->RenameBtn->click();
        f = window<TDocumentNameForm>(QStringLiteral("DocumentNameForm1"));
        QVERIFY(f);
        // OK without editing: the dialog took its text from the list row, which still shows name
        // rather than the database's чужое, and writes that text back.
        f->OKBtn->click();
        settle();
        QCOMPARE(Db::scalar(QStringLiteral("select NAME from DOCUMENT where ID=?"), {doc}).toString(), name);

        list->Grid->selectRow(0);
        list->RenameBtn->click();
        f = window<TDocumentNameForm>(QStringLiteral("DocumentNameForm1"));
        QVERIFY(f);
        f->Value->setText(QStringLiteral("Другое"));
        // Cancel closes the dialog even with edited text, and the stored name stays as before.
        f->CancelBtn->click();
        settle();
        QCOMPARE(Db::scalar(QStringLiteral("select NAME from DOCUMENT where ID=?"), {doc}).toString(), name);
    }

    // "Редактировать" and a double-click open the document itself, also one
    // in execution (whose mission the lists would open instead).
    void editOpensTheDocument() {
        const int card = usableCard(QStringLiteral("Письмо"));
        // Status 6 is the document in execution; the list must still open the document itself.
        const int doc = addDocument(card, me, QStringLiteral("Исполняется"), 6);
        TDocumentProjectManagerForm *list = openProjects();
        QVERIFY(list);
        list->EditBtn->click(); // no row
        QVERIFY(!editor());
        list->Grid->selectRow(0);
        list->EditBtn->click();
        TDocumentEdit *e = editor();
        QVERIFY(e);
        QCOMPARE(e->documentId(), doc);
        // The editor is closed and flushed so the double click below has to open a new one.
        e->closeWindow();
        settle();
        QVERIFY(!editor());
        // Lets the grid lay out so visualItemRect returns real coordinates for the mouse events.
        QCoreApplication::processEvents();
        const QRect cellRect =
            list->Grid->visualItemRect(list->Grid->item(0, TDocumentProjectManagerForm::NameColumn));
        // Click first to select the name cell, then double-click the same point, which must open
        // the editor on the same document.
        QTest::mouseClick(list->Grid->viewport(), Qt::LeftButton, {}, cellRect.center());
        QTest::mouseDClick(list->Grid->viewport(), Qt::LeftButton, {}, cellRect.center());
        QVERIFY(editor());
        QCOMPARE(editor()->documentId(), doc);
    }

    // Deletion asks first; Yes cancels the document (the row stays), No keeps it.
    void deleteProject_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void deleteProject() {
        QFETCH(bool, yes);
        const int card = usableCard(QStringLiteral("Письмо"));
        const int doc = addDocument(card, me, QStringLiteral("Лишний"));
        TDocumentProjectManagerForm *list = openProjects();
        QVERIFY(list);
        Msg::Recorder rec;
        list->DeleteBtn->click(); // no row
        // Without a selected row not even the question is shown.
        QVERIFY(rec.shown.isEmpty());
        list->Grid->selectRow(0);
        // The reply is queued before the click that raises the question.
        rec.answerNext(yes ? QMessageBox::Yes : QMessageBox::No);
        list->DeleteBtn->click();
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].title, QStringLiteral("Подтверждение удаления"));
        QCOMPARE(rec.shown[0].icon, QMessageBox::Question);
        QCOMPARE(rec.shown[0].text,
                 QStringLiteral("Внимание! Вы действительно хотите удалить проект документа?"));
        // Yes sets STATUS to -1 rather than removing the DOCUMENT row; the list then drops it,
        // since cancelled documents are not projects.
        QCOMPARE(Db::scalar(QStringLiteral("select STATUS from DOCUMENT where ID=?"), {doc}).toInt(),
                 yes ? -1 : 0);
        QCOMPARE(list->Grid->rowCount(), yes ? 0 : 1);
    }

    // The list may be old: a project registered, archived or deleted at
    // another workplace after the list was read is left as it is now, with a
    // message; a launched project is still a project and is deleted.
    void deleteProjectHandledMeanwhile_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<int>("status"); // stored afterwards
        QTest::newRow("registered")
            << "update DOCUMENT set REGISTER_DATETIME=current_timestamp, STATUS=5 where ID=?" << 5;
        QTest::newRow("archived") << "update DOCUMENT set STATUS=7 where ID=?" << 7;
        QTest::newRow("deleted") << "update DOCUMENT set STATUS=-1 where ID=?" << -1;
        // Status 2 is still a project, so Yes deletes it and the stored status becomes -1.
        QTest::newRow("launched") << "update DOCUMENT set STATUS=2 where ID=?" << -1;
    }
    void deleteProjectHandledMeanwhile() {
        QFETCH(QString, meanwhile);
        QFETCH(int, status);
        const int doc = addDocument(usableCard(QStringLiteral("Письмо")), me, QStringLiteral("Спорный"));
        TDocumentProjectManagerForm *list = openProjects();
        QVERIFY(list);
        list->Grid->selectRow(0);
        // Changed after the row was selected, so the list still shows the state it read earlier.
        Db::exec(meanwhile, {doc});
        Msg::Recorder rec;
        rec.answerNext(QMessageBox::Yes);
        list->DeleteBtn->click();
        QCOMPARE(Db::scalar(QStringLiteral("select STATUS from DOCUMENT where ID=?"), {doc}).toInt(), status);
        // Every row but launched is refused; for those, the question and then the error make two
        // boxes.
        const bool refused = !meanwhile.contains("STATUS=2");
        QCOMPARE(rec.shown.size(), refused ? 2 : 1);
        if (refused) {
            QCOMPARE(rec.shown.last().title, QStringLiteral("Ошибка"));
            QCOMPARE(rec.shown.last().text,
                     QStringLiteral("Документ уже был обработан другим пользователем."));
        }
        // In every case the list reloads and the row is gone: refused documents are no longer
        // projects, and the launched one is now cancelled.
        QCOMPARE(list->Grid->rowCount(), 0);
    }

    // Closing the list closes the chooser, editors and name dialogs it opened.
    void closeTakesDependents() {
        const int card = usableCard(QStringLiteral("Письмо"));
        addDocument(card, me, QStringLiteral("Письмо"));
        TDocumentProjectManagerForm *list = openProjects();
        QVERIFY(list);
        list->Grid->selectRow(0);
        // A name dialog and a card chooser are both open when the list closes.
        list->RenameBtn->click();
        list->NewBtn->click();
        QVERIFY(w->findChildWindow(QStringLiteral("DocumentNameForm1")));
        QVERIFY(w->findChildWindow(QStringLiteral("SelectDocumentCardForm1")));
        list->CloseBtn->click();
        settle();
        // Looked up by the list's plain object name, the one it was opened under.
        QVERIFY(!w->findChildWindow(QStringLiteral("DocumentProjectManagerForm")));
        QVERIFY(!w->findChildWindow(QStringLiteral("DocumentNameForm1")));
        QVERIFY(!w->findChildWindow(QStringLiteral("SelectDocumentCardForm1")));
    }

    // Dates in words with the time, dashes for what is absent, the archive
    // label and the status by how far the document got.
    void properties_data() {
        QTest::addColumn<int>("docStatus");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("archiveLabel");
        QTest::addColumn<QString>("statusText");
        QTest::addColumn<QString>("stateText");
        // archiveLabel changes only for cancelled. statusText reads Проект for 0 and 2,
        // Действующий for 5 and 7, Отмененный for -1; stateText is empty for 0 and -1.
        QTest::newRow("project") << 0 << QString() << "Отправлен в архив:"
                                 << "Проект"
                                 << "";
        QTest::newRow("agreement") << 2 << QString() << "Отправлен в архив:"
                                   << "Проект"
                                   << "Согласование";
        QTest::newRow("numbered") << 5 << "П-7"
                                  << "Отправлен в архив:"
                                  << "Действующий"
                                  << "Ознакомление";
        QTest::newRow("archived") << 7 << "П-7"
                                  << "Отправлен в архив:"
                                  << "Действующий"
                                  << "Архив";
        QTest::newRow("cancelled") << -1 << QString() << "Отменён:"
                                   << "Отмененный"
                                   << "";
    }
    void properties() {
        QFETCH(int, docStatus);
        QFETCH(QString, number);
        QFETCH(QString, archiveLabel);
        QFETCH(QString, statusText);
        QFETCH(QString, stateText);
        const int card = usableCard(QStringLiteral("Письмо"));
        // Created 05.03.2007 14:07, which must read as 05 марта 2007 г. followed by two spaces and
        // 14:07.
        const int doc = addDocument(card, me, QStringLiteral("Письмо №1"), docStatus,
                                    QDateTime(QDate(2007, 3, 5), QTime(14, 7)));
        // USECARD_NUMBER 12 and a keeping time of 31.12.2030 are stored for every data row.
        Db::exec(QStringLiteral("update DOCUMENT set USECARD_NUMBER=12, ACTUAL_BEFORE=? where ID=?"),
                 {QDateTime(QDate(2030, 12, 31), QTime(0, 0)), doc});
        // Registration is stored only when a number is given; otherwise both fields must show a
        // dash.
        if (!number.isEmpty())
            Db::exec(QStringLiteral("update DOCUMENT set PREFIX_NUMBER=?, REGISTER_DATETIME=? where ID=?"),
                     {number, QDateTime(QDate(2007, 5, 1), QTime(8, 30)), doc});
        // Only archived and cancelled documents get an archive time, shown beside the label the
        // data row expects.
        const bool closed = docStatus == 7 || docStatus == -1;
        if (closed)
            Db::exec(QStringLiteral("update DOCUMENT set ARCHIVE_DATETIME=? where ID=?"),
                     {QDateTime(QDate(2008, 1, 9), QTime(17, 45)), doc});

        // Opened by ID alone; the window is found under the name DocumentDetailsForm1.
        DocumentWindows::showProperties(w.get(), doc);
        auto *f = window<TDocumentPropertiesForm>(QStringLiteral("DocumentDetailsForm1"));
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), QStringLiteral("Свойства документа: Письмо №1"));
        QCOMPARE(f->CaptionBar->text(), QStringLiteral("Свойства документа"));
        QCOMPARE(f->PrefixNumber->text(), number.isEmpty() ? QStringLiteral("—") : number);
        QCOMPARE(f->DocumentId->text(), QString::number(doc));
        QCOMPARE(f->UseCardNumber->text(), QStringLiteral("12"));
        QCOMPARE(f->CreateDateTime->text(), QStringLiteral("05 марта 2007 г.  14:07"));
        QCOMPARE(f->RegisterDateTime->text(),
                 number.isEmpty() ? QStringLiteral("—") : QStringLiteral("01 мая 2007 г.  08:30"));
        QCOMPARE(f->ArchiveLabel->text(), archiveLabel);
        QCOMPARE(f->ArchiveDateTime->text(),
                 closed ? QStringLiteral("09 января 2008 г.  17:45") : QStringLiteral("—"));
        QCOMPARE(f->ActualBefore->text(), QStringLiteral("31 декабря 2030 г.  00:00"));
        QCOMPARE(f->DocumentStatus->text(), statusText);
        QCOMPARE(f->DocumentState->text(), stateText);
        QVERIFY(f->PrefixNumber->isReadOnly());
    }

    // A document that is gone opens no window.
    void propertiesOfMissingDocument() {
        // No document with this ID was inserted, so no window of any kind may remain among the
        // children.
        DocumentWindows::showProperties(w.get(), 987654);
        QVERIFY(w->childWindows().isEmpty());
    }
};

ORVELIN_TEST_MAIN(TstDocumentProjects)
#include "tst_documentprojects.moc"
