// The reference-list windows driven as a user drives them: the list of
// lists, the name dialog, the values window and the value dialog.
#include "tests/support/TestSupport.h"

#include "cards/CardsModule.h"
#include "cards/DataSourceData.h"
#include "cards/TDataSourceManager.h"
#include "cards/TDataSourceNameForm.h"
#include "cards/TDataSourceStringForm.h"
#include "cards/TDataStringsEditForm.h"
#include "core/Db.h"
#include "core/TGenMDIForm.h"
#include "org/OrgData.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace TestSupport;

namespace {
// The built-in list every test database already holds; it is shown and edited like others but
// refused deletion and renaming.
const QString kResolutions = QStringLiteral("Резолюции");
}

// Each slot gets a fresh Env and message recorder; login builds the main window with the chosen
// rights.
class TstDataSources : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    // Records message boxes instead of showing them; answerNext sets the reply for the next
    // question.
    std::unique_ptr<Msg::Recorder> rec;
    std::unique_ptr<TGenMDIForm> mw;
    int status = 0;

    // Runs pending deferred deletions, so windows closed with deleteLater leave childWindows
    // before the checks.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Filters the main window's children with qobject_cast, so every open window of type T is
    // found.
    template <class T> QList<T *> windows() const {
        QList<T *> found;
        for (TChildForm *w : mw->childWindows())
            if (auto *t = qobject_cast<T *>(w))
                found << t;
        return found;
    }
    // Null unless exactly one such window exists, so a duplicate window fails the test's QVERIFY
    // like a missing one.
    template <class T> T *window() const {
        const QList<T *> found = windows<T>();
        return found.size() == 1 ? found.first() : nullptr;
    }

    // Grants the DataSourceManager right with the given read, write and delete flags, logs in a
    // new user at the root department, builds the main window and installs the cards module, then
    // clears the messages so only the test's own ones are checked.
    void login(int read, int write, int del) {
        status = addStatus(QStringLiteral("Составитель"));
        grant(status, QStringLiteral("DataSourceManager"), read, write, del);
        loginAs(addUser(QStringLiteral("Справочников Сергей Петрович"), QStringLiteral("ref"),
                        QStringLiteral("x"), rootDepartment(), status));
        mw = mainWindow();
        Cards::install(mw.get());
        rec->shown.clear();
    }

    // The manager as the side-menu button opens it.
    TDataSourceManager *manager() {
        // Selects section 5 before looking for the side button by object name; a missing or hidden
        // button yields null, which noButtonWithoutTheReadRight expects without the read right.
        mw->SelectSection(5);
        QAbstractButton *b = mw->sideButton(QStringLiteral("DataSourceManagerBtn"));
        if (!b || !b->isVisible())
            return nullptr;
        b->click();
        // Returns the single manager window after the click, or null when there are none or
        // several.
        return window<TDataSourceManager>();
    }

    static QStringList shown(const QListWidget *list) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }
    // Writes straight to DATA_SOURCE with VISIBLE as 1 or 0 and returns the new ID, so tests can
    // set up hidden lists without the windows.
    static int addList(const QString &name, bool visible = true) {
        return Db::insertReturningId(
            QStringLiteral("insert into DATA_SOURCE (NAME, VISIBLE) values (?, ?) returning ID"),
            {name, visible ? 1 : 0});
    }
    // Adds a value row directly, hidden when visible is false.
    static void addValue(int list, const QString &text, bool visible = true) {
        Db::exec(QStringLiteral(
                     "insert into DATA_STRINGS (DATA_SOURCE_ID, STRING_VALUE, VISIBLE) values (?, ?, ?)"),
                 {list, text, visible ? 1 : 0});
    }
    // "name:visible" of every row of that name, in ID order.
    static QStringList listRows(const QString &name) {
        // One row per list of that name, so a hidden and a visible namesake give "Города:0" and
        // "Города:1".
        QStringList rows;
        for (const Row r :
             Db::select(QStringLiteral("select VISIBLE from DATA_SOURCE where NAME=? order by ID"), {name}))
            rows << QStringLiteral("%1:%2").arg(name).arg(r.toInt("VISIBLE"));
        return rows;
    }
    // "text:visible" of every value row of the list, in ID order.
    static QStringList valueRows(int list) {
        // One "text:visible" entry per value row, hidden ones included.
        QStringList rows;
        for (const Row r : Db::select(
                 QStringLiteral(
                     "select STRING_VALUE, VISIBLE from DATA_STRINGS where DATA_SOURCE_ID=? order by ID"),
                 {list}))
            rows << QStringLiteral("%1:%2").arg(r.str("STRING_VALUE")).arg(r.toInt("VISIBLE"));
        return rows;
    }
    // Clears first so the new text replaces the old; focus lets typeText's key events reach the
    // box as a user's typing would.
    void type(QLineEdit *box, const QString &text) {
        box->clear();
        box->setFocus();
        typeText(box, text);
    }
    // Only the latest recorded message is compared; an empty record fails.
    bool lastShown(QMessageBox::Icon icon, const QString &title, const QString &text) const {
        return !rec->shown.isEmpty() && rec->shown.last().icon == icon && rec->shown.last().title == title &&
               rec->shown.last().text == text;
    }

private slots:
    void init() {
        env = std::make_unique<Env>();
        rec = std::make_unique<Msg::Recorder>();
    }
    void cleanup() {
        settle();
        mw.reset();
        settle();
        // Clears any write hook duplicateNames set, so it cannot fire in the next test; settle
        // runs before and after the window reset so windows queued for deletion go before the env
        // does.
        OrgData::setBeforeWrite(nullptr);
        rec.reset();
        env.reset();
    }

    // The button opens one window; its list shows the visible lists with a
    // leading blank and counts them.
    void managerShowsVisibleLists() {
        // The hidden list must not be listed.
        addList(QStringLiteral("Виды договоров"));
        addList(QStringLiteral("Удалённый"), false);
        login(1, 1, 1);
        TDataSourceManager *m = manager();
        QVERIFY(m);
        QCOMPARE(m->objectName(), QStringLiteral("DataSourceManager"));
        QCOMPARE(m->windowTitle(), QStringLiteral("Справочники значений"));
        // Every item has a leading space; the count of 2 covers the built-in list and the one
        // visible list added.
        QCOMPARE(shown(m->DataSourceList), (QStringList{" " + kResolutions, " Виды договоров"}));
        QCOMPARE(m->StatusBar->text(), QStringLiteral("Всего справочников:  <b>2</b>"));
        // Pressing the button again brings back the same window instead of opening a second one.
        QCOMPARE(manager(), m); // a second press shows the same window
        QCOMPARE(windows<TDataSourceManager>().size(), 1);
    }

    // Edit and rename need the change right, delete the delete right; while
    // editing is not allowed a double-click opens nothing either.
    void rights_data() {
        QTest::addColumn<int>("write");
        QTest::addColumn<int>("del");
        QTest::newRow("read only") << 0 << 0;
        QTest::newRow("change") << 1 << 0;
        QTest::newRow("delete") << 0 << 1;
    }
    void rights() {
        QFETCH(int, write);
        QFETCH(int, del);
        login(1, write, del);
        TDataSourceManager *m = manager();
        QVERIFY(m);
        // New stays enabled in every row, even without the change right.
        QCOMPARE(m->NewBtn->isEnabled(), true);
        QCOMPARE(m->EditBtn->isEnabled(), write == 1);
        QCOMPARE(m->RenameBtn->isEnabled(), write == 1);
        QCOMPARE(m->DeleteBtn->isEnabled(), del == 1);
        QVERIFY(m->selectName(kResolutions));
        // Emitting the double-click directly stands in for the user's double-click on the selected
        // built-in list.
        emit m->DataSourceList->itemDoubleClicked(m->DataSourceList->currentItem());
        // A values window opens only with the change right.
        QCOMPARE(windows<TDataStringsEditForm>().size(), write == 1 ? 1 : 0);
    }

    void noButtonWithoutTheReadRight() {
        login(0, 1, 1);
        QVERIFY(!manager());
    }

    // Create: the name is stored trimmed, the list selects it and its values
    // window opens; an empty name does nothing.
    void createList() {
        login(1, 1, 1);
        TDataSourceManager *m = manager();
        m->NewBtn->click();
        TDataSourceNameForm *d = window<TDataSourceNameForm>();
        QVERIFY(d);
        QVERIFY(d->objectName().startsWith("DataSourceNameForm"));
        QCOMPARE(d->windowTitle(), QStringLiteral("Создание справочника"));
        QCOMPARE(d->Caption->text(), QStringLiteral("Создание справочника"));
        QCOMPARE(d->Title->text(), QStringLiteral("Наименование:"));
        QCOMPARE(d->OKBtn->text(), QStringLiteral("Создать"));
        // The name box accepts at most 255 characters.
        QCOMPARE(d->Value->maxLength(), 255);

        // Spaces only trim to an empty name: the dialog stays open and no values window appears.
        type(d->Value, QStringLiteral("   "));
        d->OKBtn->click();
        QVERIFY(mw->childWindows().contains(d));
        QVERIFY(windows<TDataStringsEditForm>().isEmpty());

        // Leading and trailing spaces are trimmed before storing.
        type(d->Value, QStringLiteral("  Виды договоров "));
        d->OKBtn->click();
        settle();
        QVERIFY(!mw->childWindows().contains(d));
        QCOMPARE(listRows(QStringLiteral("Виды договоров")), QStringList{"Виды договоров:1"});
        QCOMPARE(m->selectedName(), QStringLiteral("Виды договоров"));
        // The count of 2 covers the built-in list and the new one.
        QCOMPARE(m->StatusBar->text(), QStringLiteral("Всего справочников:  <b>2</b>"));
        TDataStringsEditForm *v = window<TDataStringsEditForm>();
        QVERIFY(v);
        // The values window opens on the new list's ID.
        QCOMPARE(v->sourceId(), DataSourceData::idByName(QStringLiteral("Виды договоров")));
        QCOMPARE(v->windowTitle(), QStringLiteral("Формирование справочника: Виды договоров"));
        QCOMPARE(v->StatusBar->text(), QStringLiteral("<b>Виды договоров</b>"));
        QCOMPARE(v->StatusCount->text(), QStringLiteral("Всего значений:  <b>0</b>"));
    }

    // A name held by another visible list is refused with the message and
    // the dialog stays; a deleted list's name is free again. Also when the
    // name was taken at the very moment of writing.
    void duplicateNames_data() {
        QTest::addColumn<bool>("rename");
        QTest::addColumn<QString>("taken"); // how the name is taken: visible, hidden, late
        QTest::addColumn<bool>("refused");
        // Six rows: create and rename, each with a visible namesake, a hidden namesake and a name
        // taken during the write.
        for (bool rename : {false, true}) {
            const char *mode = rename ? "rename, " : "create, ";
            QTest::newRow(QByteArray(mode).append("visible namesake").constData())
                << rename << "visible" << true;
            QTest::newRow(QByteArray(mode).append("deleted namesake").constData())
                << rename << "hidden" << false;
            QTest::newRow(QByteArray(mode).append("taken meanwhile").constData()) << rename << "late" << true;
        }
    }
    void duplicateNames() {
        QFETCH(bool, rename);
        QFETCH(QString, taken);
        QFETCH(bool, refused);
        const QString name = QStringLiteral("Города");
        // Страны is the list the rename rows rename.
        addList(QStringLiteral("Страны"));
        // Late rows add no namesake before login; the write hook adds it instead.
        if (taken != "late")
            addList(name, taken == "visible");
        login(1, 1, 1);
        TDataSourceManager *m = manager();
        if (rename) {
            QVERIFY(m->selectName(QStringLiteral("Страны")));
            m->RenameBtn->click();
        } else {
            m->NewBtn->click();
        }
        TDataSourceNameForm *d = window<TDataSourceNameForm>();
        QVERIFY(d);
        // Another client takes the name between the check and the write.
        std::unique_ptr<DbConnection> other;
        // A second connection inserts the namesake from inside the write hook, so the name is
        // taken by another client after the dialog's check.
        if (taken == "late") {
            other = secondClient(2);
            OrgData::setBeforeWrite([&] {
                Db::Use use(*other);
                addList(name);
            });
        }
        type(d->Value, name);
        d->OKBtn->click();
        settle();
        // A refusal keeps exactly one visible Города and leaves Страны unchanged, even when the
        // namesake came late.
        if (refused) {
            QVERIFY(lastShown(QMessageBox::Warning, QStringLiteral("Ошибка"),
                              QStringLiteral("Справочник с данным наименованием уже существует!")));
            QVERIFY(mw->childWindows().contains(d));
            QCOMPARE(listRows(name), QStringList{"Города:1"});
            QCOMPARE(listRows(QStringLiteral("Страны")), QStringList{"Страны:1"});
            // The list was read again and shows what is stored.
            QVERIFY(m->selectName(name));
        } else {
            QVERIFY(rec->shown.isEmpty());
            QVERIFY(!mw->childWindows().contains(d));
            QStringList rows = listRows(name);
            rows.sort();
            QCOMPARE(rows, (QStringList{"Города:0", "Города:1"}));
            // After a rename no Страны row remains; after a create it is still there.
            QCOMPARE(listRows(QStringLiteral("Страны")), rename ? QStringList() : QStringList{"Страны:1"});
        }
    }

    // Rename: the dialog starts from the old name; an unchanged name closes
    // it; a new one (an apostrophe too) is stored for the visible list only.
    void renameList() {
        // Two lists share the name, the hidden one added first; rename must touch only the visible
        // one.
        const int hidden = addList(QStringLiteral("Отделения"), false);
        const int live = addList(QStringLiteral("Отделения"));
        login(1, 1, 1);
        TDataSourceManager *m = manager();
        QVERIFY(m->selectName(QStringLiteral("Отделения")));
        m->RenameBtn->click();
        TDataSourceNameForm *d = window<TDataSourceNameForm>();
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("Переименование справочника: Отделения"));
        QCOMPARE(d->Caption->text(), QStringLiteral("Переименование справочника"));
        QCOMPARE(d->Title->text(), QStringLiteral("Новое наименование:"));
        QCOMPARE(d->OKBtn->text(), QStringLiteral("Сохранить"));
        QCOMPARE(d->Value->text(), QStringLiteral("Отделения"));
        // The cursor sits at the end of the old name.
        QCOMPARE(d->Value->cursorPosition(), int(d->Value->text().size()));

        // An unchanged name closes the dialog.
        d->OKBtn->click(); // unchanged
        settle();
        QVERIFY(!mw->childWindows().contains(d));

        m->RenameBtn->click();
        d = window<TDataSourceNameForm>();
        // The apostrophe must be stored as typed.
        type(d->Value, QStringLiteral("Отделения 'Север'"));
        d->OKBtn->click();
        settle();
        QVERIFY(!mw->childWindows().contains(d));
        auto nameOf = [](int id) {
            return Db::scalar(QStringLiteral("select NAME from DATA_SOURCE where ID=?"), {id}).toString();
        };
        QCOMPARE(nameOf(live), QStringLiteral("Отделения 'Север'"));
        // The hidden namesake keeps the old name.
        QCOMPARE(nameOf(hidden), QStringLiteral("Отделения"));
        QCOMPARE(shown(m->DataSourceList), (QStringList{" " + kResolutions, " Отделения 'Север'"}));
    }

    // The service list is neither deleted nor renamed; its values are
    // edited like any other's.
    void serviceListIsProtected() {
        login(1, 1, 1);
        TDataSourceManager *m = manager();
        QVERIFY(m->selectName(kResolutions));
        m->DeleteBtn->click();
        QVERIFY(lastShown(QMessageBox::Warning, QStringLiteral("Уведомление"),
                          QStringLiteral("Данный справочник является служебным и не подлежит удалению.")));
        // Only the refusal is shown; no deletion question follows.
        QCOMPARE(rec->shown.size(), 1); // no deletion question
        m->RenameBtn->click();
        QVERIFY(
            lastShown(QMessageBox::Warning, QStringLiteral("Уведомление"),
                      QStringLiteral("Данный справочник является служебным и не подлежит переименованию.")));
        QVERIFY(windows<TDataSourceNameForm>().isEmpty());
        QCOMPARE(listRows(kResolutions), QStringList{"Резолюции:1"});
        // DataSourceData refuses too, returning Protected, and the row stays as it was.
        QCOMPARE(DataSourceData::hide(kResolutions), DataSourceData::Outcome::Protected);
        QCOMPARE(DataSourceData::rename(kResolutions, QStringLiteral("Прочее")),
                 DataSourceData::Outcome::Protected);
        QCOMPARE(listRows(kResolutions), QStringList{"Резолюции:1"});

        // Edit opens the values of the selected built-in list.
        m->EditBtn->click();
        TDataStringsEditForm *v = window<TDataStringsEditForm>();
        QVERIFY(v);
        const int before = v->DataStrings->count();
        // The window lists exactly the visible values DataSourceData returns.
        QCOMPARE(before, DataSourceData::values(DataSourceData::idByName(kResolutions)).size());
        QVERIFY(before > 0);
        v->NewBtn->click();
        TDataSourceStringForm *s = window<TDataSourceStringForm>();
        type(s->Value, QStringLiteral("Отклонить"));
        s->OKBtn->click();
        settle();
        // showChild brings the values window back before its count is checked.
        mw->showChild(v);
        QCOMPARE(v->DataStrings->count(), before + 1);
    }

    // Delete asks first; No keeps the list; Yes hides it (its values stay).
    void deleteList() {
        const int list = addList(QStringLiteral("Валюты"));
        addValue(list, QStringLiteral("Рубль"));
        login(1, 1, 1);
        TDataSourceManager *m = manager();
        QVERIFY(m->selectName(QStringLiteral("Валюты")));
        // No keeps the list: its row stays visible and the window still lists two items.
        rec->answerNext(QMessageBox::No);
        m->DeleteBtn->click();
        QVERIFY(lastShown(QMessageBox::Question, QStringLiteral("Подтверждение удаления"),
                          QStringLiteral("Внимание! Вы действительно хотите удалить справочник?")));
        QCOMPARE(listRows(QStringLiteral("Валюты")), QStringList{"Валюты:1"});
        QCOMPARE(m->DataSourceList->count(), 2);

        rec->answerNext(QMessageBox::Yes);
        m->DeleteBtn->click();
        // Yes only hides the list; its values stay visible in the table.
        QCOMPARE(listRows(QStringLiteral("Валюты")), QStringList{"Валюты:0"});
        QCOMPARE(valueRows(list), QStringList{"Рубль:1"});
        QCOMPARE(shown(m->DataSourceList), QStringList{" " + kResolutions});
        QCOMPARE(m->StatusBar->text(), QStringLiteral("Всего справочников:  <b>1</b>"));
    }

    // The values window: create, rename and delete through the value dialog,
    // the list read again when the dialog has answered in slot 13.
    void values() {
        const int list = addList(QStringLiteral("Виды доставки"));
        addValue(list, QStringLiteral("Почта"));
        addValue(list, QStringLiteral("Курьер"), false);
        login(1, 1, 1);
        TDataSourceManager *m = manager();
        // openValues opens the values window for a named list.
        TDataStringsEditForm *v = m->openValues(QStringLiteral("Виды доставки"));
        QVERIFY(v);
        QVERIFY(v->objectName().startsWith("DataStringsEditForm"));
        // The hidden Курьер value is not listed.
        QCOMPARE(shown(v->DataStrings), QStringList{" Почта"});
        QCOMPARE(v->StatusCount->text(), QStringLiteral("Всего значений:  <b>1</b>"));

        // Create: a deleted value's text is free again and adds a row.
        v->NewBtn->click();
        TDataSourceStringForm *s = window<TDataSourceStringForm>();
        QVERIFY(s);
        QVERIFY(s->objectName().startsWith("DataSourceStringForm"));
        QCOMPARE(s->windowTitle(), QStringLiteral("Создание значения"));
        QCOMPARE(s->Title->text(), QStringLiteral("Наименование:"));
        QCOMPARE(s->OKBtn->text(), QStringLiteral("Создать"));
        // An empty value keeps the dialog open.
        s->OKBtn->click(); // empty
        QVERIFY(mw->childWindows().contains(s));
        // The text is trimmed, and a new row is added rather than the hidden Курьер row brought
        // back.
        type(s->Value, QStringLiteral(" Курьер "));
        s->OKBtn->click();
        settle();
        QVERIFY(!mw->childWindows().contains(s));
        QCOMPARE(valueRows(list), (QStringList{"Почта:1", "Курьер:0", "Курьер:1"}));
        // The values window is back in front and has read its slot already.
        QCOMPARE(activeAfterClose(mw.get()), v);
        QCOMPARE(mw->reply(v->windowNumber(), TDataStringsEditForm::kValueSlot), QString());
        QCOMPARE(shown(v->DataStrings), (QStringList{" Почта", " Курьер"}));
        QCOMPARE(v->StatusCount->text(), QStringLiteral("Всего значений:  <b>2</b>"));

        // A visible value's text is refused; the dialog stays.
        v->NewBtn->click();
        s = window<TDataSourceStringForm>();
        type(s->Value, QStringLiteral("Почта"));
        s->OKBtn->click();
        QVERIFY(lastShown(QMessageBox::Warning, QStringLiteral("Ошибка"),
                          QStringLiteral("Данное значение уже существует в редактируемом справочнике!")));
        QVERIFY(mw->childWindows().contains(s));
        s->CancelBtn->click();
        settle();

        // Rename by double-click; the dialog starts from the old text.
        QVERIFY(v->selectValue(QStringLiteral("Почта")));
        emit v->DataStrings->itemDoubleClicked(v->DataStrings->currentItem());
        s = window<TDataSourceStringForm>();
        QVERIFY(s);
        QCOMPARE(s->windowTitle(), QStringLiteral("Переименование значения: Почта"));
        QCOMPARE(s->Caption->text(), QStringLiteral("Переименование значения"));
        QCOMPARE(s->Title->text(), QStringLiteral("Новое наименование:"));
        QCOMPARE(s->OKBtn->text(), QStringLiteral("Сохранить"));
        QCOMPARE(s->Value->text(), QStringLiteral("Почта"));
        // The cursor sits at 5, the length of Почта, its end.
        QCOMPARE(s->Value->cursorPosition(), 5);
        // Renaming to a visible value's text is refused like creating one.
        type(s->Value, QStringLiteral("Курьер"));
        s->OKBtn->click();
        QVERIFY(lastShown(QMessageBox::Warning, QStringLiteral("Ошибка"),
                          QStringLiteral("Данное значение уже существует в редактируемом справочнике!")));
        type(s->Value, QStringLiteral("Почта России"));
        s->OKBtn->click();
        settle();
        QVERIFY(!mw->childWindows().contains(s));
        mw->showChild(v);
        // The rename changes the first row in place; the hidden Курьер row is untouched.
        QCOMPARE(valueRows(list), (QStringList{"Почта России:1", "Курьер:0", "Курьер:1"}));
        QCOMPARE(shown(v->DataStrings), (QStringList{" Почта России", " Курьер"}));

        // Delete asks first.
        QVERIFY(v->selectValue(QStringLiteral("Курьер")));
        // No keeps the value listed; Yes below hides the visible Курьер row, so both Курьер rows
        // end hidden.
        rec->answerNext(QMessageBox::No);
        v->DeleteBtn->click();
        QVERIFY(lastShown(QMessageBox::Question, QStringLiteral("Подтверждение удаления"),
                          QStringLiteral("Внимание! Вы действительно хотите удалить значение справочника?")));
        QCOMPARE(v->DataStrings->count(), 2);
        rec->answerNext(QMessageBox::Yes);
        v->DeleteBtn->click();
        QCOMPARE(valueRows(list), (QStringList{"Почта России:1", "Курьер:0", "Курьер:0"}));
        QCOMPARE(shown(v->DataStrings), QStringList{" Почта России"});
        QCOMPARE(v->StatusCount->text(), QStringLiteral("Всего значений:  <b>1</b>"));
    }

    // The value dialog hands the front back to the values window that opened
    // it, though another values window was opened first; the new value shows at once.
    void valueDialogBringsItsListBack() {
        addList(QStringLiteral("Первый"));
        addList(QStringLiteral("Второй"));
        login(1, 1, 1);
        TDataSourceManager *m = manager();
        // Первый is opened first, so v is not the only values window and the front must go to v,
        // not the earlier one.
        QVERIFY(m->openValues(QStringLiteral("Первый")));
        TDataStringsEditForm *v = m->openValues(QStringLiteral("Второй"));
        QVERIFY(v);
        v->NewBtn->click();
        TDataSourceStringForm *s = window<TDataSourceStringForm>();
        QVERIFY(s);
        type(s->Value, QStringLiteral("Срочно"));
        // The check follows OK without settle, so the new value must already show.
        s->OKBtn->click();
        QCOMPARE(activeAfterClose(mw.get()), v);
        QCOMPARE(shown(v->DataStrings), QStringList{" Срочно"});
    }

    // Closing the lists closes their dialogs and values windows; closing a
    // values window closes its value dialogs.
    void dependentWindowsClose() {
        login(1, 1, 1);
        TDataSourceManager *m = manager();
        QVERIFY(m->selectName(kResolutions));
        m->EditBtn->click();
        TDataStringsEditForm *v = window<TDataStringsEditForm>();
        QVERIFY(v);
        v->NewBtn->click();
        QCOMPARE(windows<TDataSourceStringForm>().size(), 1);
        // Cancel in the values window closes it together with its open value dialog.
        v->CancelBtn->click();
        settle();
        QVERIFY(windows<TDataSourceStringForm>().isEmpty());

        // The built-in list is still selected, so Edit reopens its values window; New then opens a
        // name dialog beside it.
        m->EditBtn->click();
        m->NewBtn->click();
        QCOMPARE(windows<TDataStringsEditForm>().size(), 1);
        QCOMPARE(windows<TDataSourceNameForm>().size(), 1);
        // Closing the manager closes its name dialog and values window, leaving no child windows.
        m->CloseBtn->click();
        settle();
        QVERIFY(mw->childWindows().isEmpty());
    }
};

ORVELIN_TEST_MAIN(TstDataSources)
#include "tst_datasources.moc"
