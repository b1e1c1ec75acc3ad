/*
 * Qt Test suite that drives the MDI main window through a probe child form that can refuse to
 * close, ask to save and record the replies it reads. Before each test, `init` builds a fresh
 * `Env`, creates an administrator status with grants, logs in and creates the main window.
 * `cleanup` destroys the window before the environment. Tests cover window numbers and names,
 * reply slots, closing single windows and dependent families, the wrapping window bar, side-menu
 * sections, settings read through `readSettings` and exit confirmation. Many steps flush
 * `DeferredDelete` events so that closed frames and forms are really gone before the next
 * assertion.
 */
#include "tests/support/TestSupport.h"

#include "core/Db.h"
#include "core/Ini.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"

#include <QDockWidget>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStatusBar>
#include <QToolButton>

using namespace TestSupport;

// A child window that records what its reply slots held when activated.
class TProbeForm : public TChildForm {
    Q_OBJECT
public:
    explicit TProbeForm(TGenMDIForm *main) : TChildForm(main) {
        setWindowTitle(QStringLiteral("Проба"));
        resize(300, 200);
    }
    // Returned by `dependentFamilies`, so closing this window also closes open windows whose names
    // come from these families.
    QStringList families;
    // Values picked up by `ReadReplies` in slot order, so a test can check what the window saw
    // when it was activated.
    QStringList received;
    // Only consulted when `unsaved` is false; setting it to false makes both the frame close and
    // the form close fail.
    bool mayClose = true;
    bool unsaved = false; // an editor with changes: asks before it closes
    // Counts every `canClose` call, so tests can prove a window was asked exactly once, or asked
    // again after a refusal.
    int asked = 0;
    // Counts runs of the save callback; the exit tests expect one save on Yes and none on No or
    // Cancel.
    int saves = 0;

protected:
    // The counter is bumped before any decision, so even a refused or cancelled close is counted.
    // With unsaved changes the answer comes from `askSaveOnClose`. Its callback stands in for
    // saving and reports success.
    bool canClose() override {
        ++asked;
        if (unsaved)
            return askSaveOnClose(QStringLiteral("Сохранить изменения?"), [this] {
                ++saves;
                return true;
            });
        return mayClose;
    }
    QStringList dependentFamilies() const override { return families; }
    // Reads slot 1 and then slot 2, skipping empty values. `replySlots` shows that slots are empty
    // after activation, so a value is read only once.
    void ReadReplies() override {
        for (int slot : {1, 2}) {
            const QString v = takeReply(slot);
            if (!v.isEmpty())
                received << v;
        }
    }
};

class TstMainWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    // Reset before `env` in `cleanup`, so the window is torn down while its environment still
    // exists.
    std::unique_ptr<TGenMDIForm> w;

    // `createChild` returns null when a window is refused, as at the window limit, so only a
    // created form is shown. Callers that dereference the result rely on the limit not being
    // reached.
    TProbeForm *open(const QString &name) {
        auto *f = w->createChild<TProbeForm>(name, 5);
        if (f)
            w->showChild(f);
        return f;
    }
    // Closes through the MDI frame, as a user would. It then flushes deferred deletes so that the
    // form, its number and its bar button are gone before the caller asserts.
    void closeWindow(TChildForm *f) {
        f->subWindow()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Sorts the side buttons from top to bottom and keeps only those visible relative to the main
    // window. Each is encoded as "name@y", for example "UserGuideBtn@8", so a single comparison
    // checks both order and vertical position.
    QStringList visibleButtons() {
        QStringList names;
        QList<QAbstractButton *> bs =
            w->findChild<QWidget *>("SideButtons")->findChildren<QAbstractButton *>();
        std::sort(bs.begin(), bs.end(), [](auto *a, auto *b) { return a->y() < b->y(); });
        for (QAbstractButton *b : bs)
            if (b->isVisibleTo(w.get()))
                names << QStringLiteral("%1@%2").arg(b->objectName()).arg(b->y());
        return names;
    }

private slots:
    // Every manager key gets all three flags, so the administrator sees every permission-dependent
    // button. Login happens before `mainWindow()` creates the window.
    void init() {
        env = std::make_unique<Env>();
        const int st = addStatus("Администратор");
        for (const char *k : {"StructureManager", "PostManager", "StatusManager", "UserManager",
                              "DataSourceManager", "DocCardManager", "PlanManager"})
            grant(st, k, 1, 1, 1);
        loginAs(addUser("Админов Админ Админович", "adm", "x", rootDepartment(), st));
        w = mainWindow();
    }
    void cleanup() {
        w.reset();
        env.reset();
    }

    void statusBarShowsUser() {
        QCOMPARE(w->StatusPanel1->text(), QStringLiteral("Админов Админ Админович"));
        QCOMPARE(w->StatusPanel1->width(), 400);
        QCOMPARE(w->windowTitle(), QStringLiteral("ORVELIN"));
        QVERIFY(w->isMaximized());
        QCOMPARE(w->VERSION->text(), QStringLiteral("1.3"));
    }

    // Numbers are handed out from the lowest free one. After 2 is closed, the next window gets 2
    // rather than 4, and its button "btn2" comes back.
    void numbersReused() {
        TProbeForm *a = open("A");
        TProbeForm *b = open("B");
        TProbeForm *c = open("C");
        QCOMPARE(QList<int>({a->windowNumber(), b->windowNumber(), c->windowNumber()}),
                 QList<int>({1, 2, 3}));
        closeWindow(b);
        QVERIFY(!w->findChild<QToolButton *>("btn2"));
        TProbeForm *d = open("D");
        QCOMPARE(d->windowNumber(), 2);
        QVERIFY(w->findChild<QToolButton *>("btn2"));
    }

    // A picker writes its answer and closes itself: its frame goes too.
    void windowClosesItself() {
        TProbeForm *caller = open("Caller");
        QPointer<TProbeForm> picker = open("Picker");
        QPointer<QMdiSubWindow> frame = picker->subWindow();
        w->setReply(caller->windowNumber(), 1, "Выбрано");
        QVERIFY(picker->close());
        // Right after the close, before deferred deletion, number 2 is already free and its button
        // is gone or hidden.
        QCOMPARE(w->FindFreeWindowNumber(), 2);
        QVERIFY(!w->findChild<QToolButton *>("btn2") ||
                !w->findChild<QToolButton *>("btn2")->isVisibleTo(w.get()));
        // The frame and the form are deleted only once deferred deletes run; until then the
        // `QPointer`s still hold them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(frame.isNull());
        QVERIFY(picker.isNull());
        QCOMPARE(w->mdiArea()->subWindowList().size(), 1);
        // Activating the caller makes it read slot 1, which the picker filled before closing.
        w->mdiArea()->setActiveSubWindow(caller->subWindow());
        QCOMPARE(caller->received, QStringList({"Выбрано"}));
    }

    // A window closed while active hands the front back to the window that
    // opened it, which reads its slots at once, whatever was opened before;
    // one closed in the background leaves the front alone.
    void closeReturnsToOpener_data() {
        QTest::addColumn<bool>("byFrame");
        QTest::newRow("closes itself") << false;
        QTest::newRow("frame closed") << true;
    }
    void closeReturnsToOpener() {
        QFETCH(bool, byFrame);
        TProbeForm *first = open("First");
        TProbeForm *caller = open("Caller");
        // Caller is opened after First, so the front goes back to the window opened just before
        // the picker, not to the oldest window.
        TProbeForm *picker = open("Picker");
        w->setReply(caller->windowNumber(), 1, "Выбрано");
        if (byFrame)
            picker->subWindow()->close();
        else
            picker->close();
        QCOMPARE(activeAfterClose(w.get()), caller);
        QCOMPARE(caller->received, QStringList({"Выбрано"}));

        TProbeForm *background = open("Background");
        // With First in front, Background closes while inactive, and the front must stay on First.
        w->mdiArea()->setActiveSubWindow(first->subWindow());
        if (byFrame)
            background->subWindow()->close();
        else
            background->close();
        QCOMPARE(activeAfterClose(w.get()), first);
    }

    // A window that refuses to close keeps its number, name and button.
    void refusedCloseKeepsEverything() {
        TProbeForm *a = open("Editor");
        a->mayClose = false;
        w->setReply(a->windowNumber(), 3, "ждёт");
        // The frame close and the form close both go through `canClose`, and both report failure.
        QVERIFY(!a->subWindow()->close());
        QVERIFY(!a->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w->findChildWindow("Editor"), a);
        QVERIFY(w->findChild<QToolButton *>("btn1"));
        QCOMPARE(w->reply(1, 3), QStringLiteral("ждёт"));
        // Number 1 is still held by the refusing editor, so the next window gets 2.
        QCOMPARE(open("Next")->windowNumber(), 2);
        a->mayClose = true;
        QVERIFY(a->closeWindow());
        // Once the editor is gone, 1 is the lowest free number again, even though window 2 is
        // still open.
        QCOMPARE(w->FindFreeWindowNumber(), 1);
    }

    // A window whose loading fails leaves nothing behind.
    void failedLoadLeavesNoWindow() {
        bool thrown = false;
        try {
            // The loader throws `DbError` out of `openChild`. The partly built window must not
            // survive, so no number, frame or name remains afterwards.
            w->openChild<TProbeForm>("Broken", 5,
                                     [](TProbeForm *) { Db::select("select broken from nowhere"); });
        } catch (const DbError &) {
            thrown = true;
        }
        QVERIFY(thrown);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w->findChildWindow("Broken"));
        QCOMPARE(w->FindFreeWindowNumber(), 1);
        QCOMPARE(w->mdiArea()->subWindowList().size(), 0);
        // The title set during loading is the one the bar button shows, so the button follows the
        // window's final title.
        auto *ok = w->openChild<TProbeForm>("Fine", 5, [](TProbeForm *f) { f->setWindowTitle("Загружено"); });
        QVERIFY(ok && ok->isVisible());
        QCOMPARE(w->findChild<QToolButton *>("btn1")->text(), QStringLiteral("Загружено"));
    }

    // The window bar wraps onto more rows instead of cutting buttons off.
    void windowBarWraps() {
        auto *body = w->findChild<QWidget *>("WindowBarBody");
        QCoreApplication::processEvents();
        // Measured with no windows, after pending events are processed so the layout has settled.
        // This is the one-row height that the end of the test expects again.
        const int oneRow = body->height();
        for (int i = 0; i < 30; ++i)
            open(QStringLiteral("Окно с длинным заголовком %1").arg(i))
                ->setWindowTitle(QStringLiteral("Окно с длинным заголовком %1").arg(i));
        QCoreApplication::processEvents();
        // Thirty long titles cannot fit in two rows, so the body must grow past twice the one-row
        // height. The message prints the actual height on failure.
        QVERIFY2(body->height() > 2 * oneRow, qPrintable(QString::number(body->height())));
        const QRect area = body->rect();
        // Every button must lie wholly inside the body; a cut-off button would stick out of its
        // rectangle.
        for (QToolButton *b : body->findChildren<QToolButton *>())
            QVERIFY(area.contains(QRect(b->mapTo(body, QPoint(0, 0)), b->size())));
        // Closing the windows gives the rows back.
        for (TChildForm *f : w->childWindows())
            closeWindow(f);
        QCoreApplication::processEvents();
        QCOMPARE(body->height(), oneRow);
    }

    // A few short buttons fit in one row: the bar keeps the height of one row.
    void windowBarOneRowForFewButtons() {
        auto *bar = w->findChild<QDockWidget *>("WindowBar");
        auto *body = w->findChild<QWidget *>("WindowBarBody");
        QList<int> heights;
        for (int i = 1; i <= 3; ++i) {
            open(QStringLiteral("W%1").arg(i));
            QCoreApplication::processEvents();
            heights << bar->height();
            const QList<QToolButton *> buttons = body->findChildren<QToolButton *>();
            QCOMPARE(buttons.size(), i);
            for (QToolButton *b : buttons)
                QCOMPARE(b->mapTo(body, QPoint(0, 0)).y(), buttons.first()->mapTo(body, QPoint(0, 0)).y());
        }
        // The bar height is the same after one, two and three windows, and each time every button
        // shares the first button's row.
        QCOMPARE(heights, QList<int>(3, heights[0]));
    }

    void familyNamesReused() {
        // `MakeWindowName` appends the lowest free suffix, starting at 1. After "DocumentEdit1"
        // closes, its name is offered again even though "DocumentEdit2" is still open.
        TProbeForm *e1 = open(w->MakeWindowName("DocumentEdit"));
        TProbeForm *e2 = open(w->MakeWindowName("DocumentEdit"));
        QCOMPARE(e1->windowName(), QStringLiteral("DocumentEdit1"));
        QCOMPARE(e2->windowName(), QStringLiteral("DocumentEdit2"));
        closeWindow(e1);
        QCOMPARE(w->MakeWindowName("DocumentEdit"), QStringLiteral("DocumentEdit1"));
    }

    void familyClosedWithOnlyMemberTwo() {
        TProbeForm *owner = open("StatusManagerForm");
        owner->families = {"StatusNameForm"};
        TProbeForm *n1 = open(w->MakeWindowName("StatusNameForm"));
        TProbeForm *n2 = open(w->MakeWindowName("StatusNameForm"));
        QCOMPARE(n2->windowName(), QStringLiteral("StatusNameForm2"));
        // After this only "StatusNameForm2" remains of the family. Closing the owner must still
        // find and close it, so the family is not tied to a member numbered 1.
        closeWindow(n1);
        closeWindow(owner);
        QVERIFY(!w->findChildWindow("StatusNameForm2"));
        QCOMPARE(w->childWindows().size(), 0);
        QCOMPARE(w->FindFreeWindowNumber(), 1);
    }

    void familyMemberMayRefuse() {
        TProbeForm *owner = open("Owner");
        owner->families = {"Sub"};
        TProbeForm *keep = open(w->MakeWindowName("Sub"));
        open(w->MakeWindowName("Sub"));
        keep->mayClose = false;
        // The owner and "Sub2" close, but "Sub1" refuses and stays under its name. Number 1, held
        // by the owner, becomes free while "Sub1" keeps number 2.
        closeWindow(owner);
        QCOMPARE(w->childWindows(), QList<TChildForm *>({keep}));
        QCOMPARE(w->findChildWindow("Sub1"), keep);
        QCOMPARE(w->FindFreeWindowNumber(), 1);
    }

    void replySlots() {
        TProbeForm *caller = open("Caller");
        TProbeForm *picker = open("Picker");
        w->setReply(caller->windowNumber(), 1, "Иванов И.И.");
        w->setReply(caller->windowNumber(), 2, "17");
        // The picker is still in front, so nothing is read yet; replies wait in their slots until
        // the caller is activated.
        QVERIFY(caller->received.isEmpty());
        w->mdiArea()->setActiveSubWindow(caller->subWindow());
        QCOMPARE(caller->received, QStringList({"Иванов И.И.", "17"}));
        // Reading a reply takes it, so both slots are empty after activation.
        QCOMPARE(w->reply(caller->windowNumber(), 1), QString());
        QCOMPARE(w->reply(caller->windowNumber(), 2), QString());
        Q_UNUSED(picker);
    }

    void slotsEmptyForReusedNumber() {
        TProbeForm *a = open("A");
        const int n = a->windowNumber();
        // 255 is the highest valid slot, filled to prove the whole row is cleared when number `n`
        // is reused.
        w->setReply(n, 255, "осталось");
        w->setReply(n, 1, "NeedRefresh");
        closeWindow(a);
        TProbeForm *b = open("B");
        QCOMPARE(b->windowNumber(), n);
        // Nothing set for the old window reaches the new one with the same number, not even
        // "NeedRefresh" in slot 1.
        QVERIFY(b->received.isEmpty());
        QCOMPARE(w->reply(n, 255), QString());
        // Slots outside 1..255 and rows outside 1..100 do not exist.
        w->setReply(n, 256, "x");
        w->setReply(101, 1, "x");
        QCOMPARE(w->reply(n, 256), QString());
    }

    void activeButtonCycles() {
        TProbeForm *a = open("A"); // 1
        TProbeForm *b = open("B"); // 2
        TProbeForm *c = open("C"); // 3
        // Stack, back to front: A, B, C. The active window C has the highest number.
        QCOMPARE(w->activeChild(), c);
        // Clicking the active window's own button moves to another window. No window has a number
        // above C's 3, so the choice wraps to the back-most window, A.
        QTest::mouseClick(w->findChild<QToolButton *>("btn3"), Qt::LeftButton);
        QCOMPARE(w->activeChild(), a); // back-most
        QVERIFY(w->findChild<QToolButton *>("btn1")->isChecked());
        // Now A (1) is active; the first window above 1 from the back is B.
        QTest::mouseClick(w->findChild<QToolButton *>("btn1"), Qt::LeftButton);
        QCOMPARE(w->activeChild(), b);
        // A click on another window's button simply activates it.
        QTest::mouseClick(w->findChild<QToolButton *>("btn3"), Qt::LeftButton);
        QCOMPARE(w->activeChild(), c);
        QVERIFY(w->findChild<QToolButton *>("btn3")->isChecked());
    }

    void hundredFirstWindowRefused() {
        // Records message boxes instead of showing them, so the error can be checked without a
        // user.
        Msg::Recorder rec;
        for (int i = 1; i <= TGenMDIForm::kMaxWindows; ++i)
            QVERIFY(w->createChild<TProbeForm>(QStringLiteral("W%1").arg(i), 5));
        QVERIFY(rec.shown.isEmpty());
        // The window after the limit is refused with null and exactly one error box, and the count
        // stays at `kMaxWindows`.
        QCOMPARE(w->createChild<TProbeForm>("W101", 5), nullptr);
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].title, QStringLiteral("Ошибка"));
        QCOMPARE(w->childWindows().size(), TGenMDIForm::kMaxWindows);
    }

    void fixedNameBroughtToFront() {
        TProbeForm *a = open("StructureEditForm");
        open("Other");
        // A fixed name that is open is activated and reported as true; an unknown name gives false
        // and changes nothing.
        QVERIFY(w->bringToFront("StructureEditForm"));
        QCOMPARE(w->activeChild(), a);
        QVERIFY(!w->bringToFront("NotOpen"));
    }

    void placementOnlyInNormalState() {
        TProbeForm *a = open("A");
        QCOMPARE(a->subWindow()->pos(), QPoint(0, 0)); // never saved: top left corner
        a->subWindow()->setGeometry(30, 40, 320, 240);
        closeWindow(a);
        // Placement is stored under the form's class name, not the window name, so window "B"
        // later opens with the geometry left by "A".
        WindowPlacement p = LoadWindowPlacement("TProbeForm");
        QCOMPARE(QList<int>({p.left, p.top, p.width, p.height}), QList<int>({30, 40, 320, 240}));
        TProbeForm *b = open("B");
        QCOMPARE(b->subWindow()->geometry(), QRect(30, 40, 320, 240));
        // Closing while maximized must not overwrite the saved normal geometry, so the second load
        // still gives 30, 40, 320, 240.
        b->subWindow()->showMaximized();
        closeWindow(b);
        p = LoadWindowPlacement("TProbeForm");
        QCOMPARE(QList<int>({p.left, p.top, p.width, p.height}), QList<int>({30, 40, 320, 240}));
    }

    void sectionsShowTheirButtons() {
        w->SelectSection(6);
        // Section 6 shows five buttons spaced 56 pixels apart from y = 8: 8, 64, 120, 176, 232.
        QCOMPARE(visibleButtons(),
                 QStringList({"UserGuideBtn@8", "FirstStepsBtn@64", "CheckUpdateBtn@120", "OnWebBtn@176",
                              "PresentationBtn@232"}));
        w->SelectSection(2);
        QCOMPARE(visibleButtons().size(), 6);
        // The sixth button of section 2 sits at 8 + 5 × 56 = 288.
        QCOMPARE(visibleButtons().last(), QStringLiteral("DocumentCardManagerBtn@288"));
    }

    void sectionFivePacksForUserManagerOnly_data() {
        QTest::addColumn<bool>("lists");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("with reference lists")
            << true << QStringList({"UserManagerBtn@8", "DataSourceManagerBtn@64", "UserSettingsBtn@120"});
        QTest::newRow("without") << false << QStringList({"UserManagerBtn@8", "UserSettingsBtn@64"});
    }
    void sectionFivePacksForUserManagerOnly() {
        QFETCH(bool, lists);
        QFETCH(QStringList, expected);
        const int st = addStatus("Кадровик");
        grant(st, "UserManager");
        // Change and delete rights without read still leave the structure button hidden.
        grant(st, "StructureManager", 0, 1, 1); // change and delete without read: still hidden
        if (lists)
            grant(st, "DataSourceManager");
        loginAs(addUser("Кадрова Анна", "hr", "x", rootDepartment(), st));
        w->SelectSection(5);
        // In section 5, hidden buttons leave no gaps. Without the lists grant, "UserSettingsBtn"
        // moves up from 120 to 64.
        QCOMPARE(visibleButtons(), expected);
        // Sections 2 and 3 keep the place of a hidden last button empty.
        w->SelectSection(3);
        // Section 3 keeps a hidden last button's place, so five buttons still show and the plan
        // manager button stays invisible.
        QCOMPARE(visibleButtons().size(), 5);
        QVERIFY(!w->sideButton("PlanManagerBtn")->isVisibleTo(w.get()));
    }

    void topMenuClickAndHover() {
        auto *s4 = w->findChild<QWidget *>("Section4");
        QTest::mouseClick(s4, Qt::LeftButton);
        QCOMPARE(w->selectedSection(), 4);
        // Hover selects only when the setting says so.
        auto *s2 = w->findChild<QWidget *>("Section2");
        // The same enter event is sent twice, before and after hover selection is enabled, so only
        // the setting differs.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(s2, &enter);
        QCOMPARE(w->selectedSection(), 4);
        IniFile(QStringLiteral("settings.ini")).writeBool("UserSettings", "TopMenuByHover", true);
        // A written setting takes effect only after `readSettings`; without this call the second
        // hover would still leave section 4 selected.
        w->readSettings();
        QCoreApplication::sendEvent(s2, &enter);
        QCOMPARE(w->selectedSection(), 2);
    }

    void exitConfirmation_data() {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("asked");
        QTest::newRow("asked, No keeps running") << true << int(QMessageBox::No) << false << 1;
        QTest::newRow("asked, Yes ends") << true << int(QMessageBox::Yes) << true << 1;
        QTest::newRow("not asked") << false << int(QMessageBox::No) << true << 0;
    }
    void exitConfirmation() {
        QFETCH(bool, confirm);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(int, asked);
        IniFile(QStringLiteral("settings.ini")).writeBool("UserSettings", "ExitConfirm", confirm);
        w->readSettings();
        Msg::Recorder rec;
        // The next message box returns this answer, so the test decides the user's choice in
        // advance.
        rec.answerNext(QMessageBox::StandardButton(answer));
        // `close` reports whether the window accepted closing: false when the user said No.
        QCOMPARE(w->close(), closes);
        QCOMPARE(rec.shown.size(), asked);
        if (asked) {
            QCOMPARE(rec.shown[0].title, QStringLiteral("Выход из системы"));
            QCOMPARE(rec.shown[0].text,
                     QStringLiteral("Вы действительно хотите завершить работу с системой?"));
            QCOMPARE(rec.shown[0].icon, QMessageBox::Question);
        }
    }

    // Closing the main window asks every editor with changes first; Cancel
    // anywhere keeps the program and all its windows open.
    void exitWithUnsavedEditor_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("saves");
        QTest::newRow("Cancel keeps the program") << int(QMessageBox::Cancel) << false << 0;
        QTest::newRow("Yes saves and ends") << int(QMessageBox::Yes) << true << 1;
        QTest::newRow("No discards and ends") << int(QMessageBox::No) << true << 0;
    }
    void exitWithUnsavedEditor() {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(int, saves);
        // Exit confirmation is turned off so that the editor's question is the only box shown.
        IniFile(QStringLiteral("settings.ini")).writeBool("UserSettings", "ExitConfirm", false);
        w->readSettings();
        TProbeForm *list = open("List");
        QPointer<TProbeForm> editor = open("Editor");
        editor->unsaved = true;
        TProbeForm *other = open("Other"); // the front window, asked first, needs nothing
        Msg::Recorder rec;
        rec.answerNext(QMessageBox::StandardButton(answer));
        QCOMPARE(w->close(), closes);
        // The front window and "List" close without asking, so exactly one box appears, and it
        // comes from the editor.
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].title, QStringLiteral("Закрытие окна"));
        QCOMPARE(rec.shown[0].text, QStringLiteral("Сохранить изменения?"));
        QCOMPARE(editor->saves, saves);
        QCOMPARE(editor->asked, 1);
        if (closes) {
            QCOMPARE(w->childWindows().size(), 0);
            return;
        }
        // After Cancel, all three children and the main window remain.
        QCOMPARE(w->childWindows().size(), 3);
        QVERIFY(w->isVisible());
        // Refused once, asked again next time: nothing was approved for good.
        rec.answerNext(QMessageBox::No);
        // The earlier refusal left no lasting approval: the editor asks again, and the answer No
        // lets it close without saving.
        QVERIFY(editor->closeWindow());
        QCOMPARE(editor->asked, 2);
        QCOMPARE(rec.shown.size(), 2);
        Q_UNUSED(list);
        Q_UNUSED(other);
    }

    // A window closed together with another family member's dependents is
    // not closed, nor asked, a second time.
    void familyCloseClosesEachOnce() {
        TProbeForm *owner = open("Owner");
        owner->families = {"Edit"};
        TProbeForm *editor = open(w->MakeWindowName("Edit"));
        editor->families = {"EditPicker"};
        QPointer<TProbeForm> picker = open(w->MakeWindowName("EditPicker"));
        QPointer<TProbeForm> ed = editor;
        // Closing the "Edit" family also closes the editor's own dependents. The picker can be
        // reached both ways but is asked only once, and the owner stays open.
        w->CloseWindowFamily("Edit");
        QVERIFY(!picker.isNull()); // deleted later, still there to count
        QCOMPARE(picker->asked, 1);
        QCOMPARE(ed->asked, 1);
        QCOMPARE(w->childWindows(), QList<TChildForm *>({owner}));
    }

    // Before login the side menu offers nothing; section 1 appears after it.
    void sideButtonsOnlyAfterLogin() {
        // A separate window that never went through login, built on the stack and destroyed at the
        // end of the test.
        TGenMDIForm fresh;
        fresh.show();
        QCOMPARE(fresh.selectedSection(), 1);
        for (const char *name : {"AllNewElementsBtn", "MissionBtn", "UserGuideBtn"})
            QVERIFY(!fresh.sideButton(name)->isVisibleTo(&fresh));
        // After login the section 1 buttons appear. "UserGuideBtn" belongs to section 6, as
        // `sectionsShowTheirButtons` shows, so it stays hidden.
        fresh.afterLogin();
        QVERIFY(fresh.sideButton("AllNewElementsBtn")->isVisibleTo(&fresh));
        QVERIFY(fresh.sideButton("MissionBtn")->isVisibleTo(&fresh));
        QVERIFY(!fresh.sideButton("UserGuideBtn")->isVisibleTo(&fresh));
    }

    // No display name is set, so the platform adds nothing to window titles.
    void titlesCarryNoSuffix() {
        const QString name = QCoreApplication::applicationName();
        QCOMPARE(name, QStringLiteral("ORVELIN"));
        // Without one of its own the display name follows the application name.
        QCoreApplication::setApplicationName(QStringLiteral("проверка"));
        const QString display = QGuiApplication::applicationDisplayName();
        // The name is restored before comparing, so a failed comparison cannot leave the changed
        // name to later tests.
        QCoreApplication::setApplicationName(name);
        QCOMPARE(display, QStringLiteral("проверка"));
    }

    void sharedOperationsReachRegisteredHandlers() {
        QList<int> calls;
        // The handlers capture `calls` by reference, so the list shows which operations reached
        // them and with what arguments, in order.
        w->onOpenDocument = [&](int id, bool) { calls << id; };
        w->onAdvanceProcess = [&](int p, int e, int d) { calls << p << e << d; };
        w->OpenDocument(7);
        w->AdvanceProcess(1, 2, 3);
        w->NewMission(); // nothing registered: nothing happens
        QCOMPARE(calls, QList<int>({7, 1, 2, 3}));
        w->onRefreshSummaries = [] { Db::exec("select broken"); };
        // `RefreshSummaries` must swallow the handler's database failure; an escaping exception
        // would end the test.
        w->RefreshSummaries(); // a failing refresh is ignored
    }
};

ORVELIN_TEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
