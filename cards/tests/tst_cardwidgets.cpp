/*
 * Exercises the card field widgets directly and through their department, post and user pickers.
 * The tests cover value round trips, read-only behaviour, accessible names, the required star,
 * attachment rows and picker scopes. Each test starts from a fresh Env with two departments under
 * the root, a post in each, one status and three users, then logs in as the first user and builds
 * the main window; cleanup destroys them in reverse order. readValue and writeValue turn any
 * field's value into one text, so a single data table covers every kind, with parts of the text
 * split on '#'. Picker tests queue a zero-delay timer before clicking the choose button, so the
 * timer's lambda runs while the picker waits for an answer.
 */
#include "tests/support/TestSupport.h"

#include "cards/CardData.h"
#include "cards/FieldSamples.h"
#include "core/Attachments.h"
#include "cards/TAttachmentSample.h"
#include "cards/TSelectDepartmentSampleForm.h"
#include "cards/TSelectPostSampleForm.h"
#include "cards/TSelectUserSampleForm.h"

#include "core/Session.h"
#include "core/TGenMDIForm.h"
#include "org/DepartmentTree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

using namespace TestSupport;

namespace {

// One text for any kind's value, so a single table covers all eight.
QString readValue(TFieldSample *w) {
    switch (w->kind()) {
    case CardData::EditKind:
        return static_cast<TEditSample *>(w)->text();
    case CardData::MemoKind:
        return static_cast<TMemoSample *>(w)->text();
    case CardData::ComboKind: {
        auto *c = static_cast<TComboBoxSample *>(w);
        // A combo's text is its entries joined by '|', then '#', then the chosen index: entries
        // Бета, Альфа and Гамма with index 1 give "Бета|Альфа|Гамма#1".
        return c->entries().join(QLatin1Char('|')) + QLatin1Char('#') + QString::number(c->itemIndex());
    }
    case CardData::FilesKind: {
        auto *a = static_cast<TAttachmentSample *>(w);
        QStringList ids;
        for (int id : a->storedIds())
            ids << QString::number(id);
        // Stored IDs joined by commas, then '#', then new paths joined by commas: IDs 7 and 9 with
        // one new path give "7,9#/home/user/план.xls"; with neither the text is just "#".
        return ids.join(QLatin1Char(',')) + QLatin1Char('#') + a->newPaths().join(QLatin1Char(','));
    }
    case CardData::DepartmentKind:
    case CardData::PostKind:
    case CardData::UserKind: {
        auto *c = static_cast<TChooserSample *>(w);
        // The chosen number, '#', then the shown name, as in "12#Отдел продаж"; an unchosen field
        // starts with 0.
        return QString::number(c->value()) + QLatin1Char('#') + c->name();
    }
    case CardData::DateKind:
        return static_cast<TDateSample *>(w)->text();
    }
    // Reached only for a kind the switch does not name, which yields an empty text.
    return {};
}

// The inverse of readValue for the texts the table uses.
void writeValue(TFieldSample *w, const QString &v) {
    // The combo, files and chooser branches index parts[1], so their value texts must hold a '#';
    // the edit, memo and date branches take the whole text, '#' included.
    const QStringList parts = v.split(QLatin1Char('#'));
    switch (w->kind()) {
    case CardData::EditKind:
        static_cast<TEditSample *>(w)->setText(v);
        break;
    case CardData::MemoKind:
        static_cast<TMemoSample *>(w)->setText(v);
        break;
    case CardData::ComboKind: {
        auto *c = static_cast<TComboBoxSample *>(w);
        // Entries are set before the index so the index points into the list just loaded.
        c->setEntries(parts[0].split(QLatin1Char('|')));
        c->setItemIndex(parts[1].toInt());
        break;
    }
    case CardData::FilesKind: {
        auto *a = static_cast<TAttachmentSample *>(w);
        // SkipEmptyParts lets an empty side, as in "#/path" or "7#", add nothing; stored rows get
        // a name built from the ID, since readValue compares only IDs and paths.
        for (const QString &id : parts[0].split(QLatin1Char(','), Qt::SkipEmptyParts))
            a->addStored(id.toInt(), QStringLiteral("файл") + id + QStringLiteral(".doc"));
        for (const QString &p : parts[1].split(QLatin1Char(','), Qt::SkipEmptyParts))
            a->addNew(p);
        break;
    }
    case CardData::DepartmentKind:
    case CardData::PostKind:
    case CardData::UserKind:
        // The number before '#' becomes the value and the text after it the name.
        static_cast<TChooserSample *>(w)->setValue(parts[0].toInt(), parts[1]);
        break;
    case CardData::DateKind:
        static_cast<TDateSample *>(w)->setText(v);
        break;
    }
}

} // namespace

// Each slot gets a fresh Env and main window from init; the int fields hold IDs that init fills
// for the picker tests.
class TstCardWidgets : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    // Reset before env in cleanup, the reverse of the order init creates them in.
    std::unique_ptr<TGenMDIForm> w;
    // status must be set before the first person call, since person passes it to addUser.
    int status = 0, sales = 0, accounts = 0, manager = 0, accountant = 0;
    int me = 0, colleague = 0, other = 0;

    int person(const QString &name, int department, int post) {
        // The static counter is never reset, so the second text passed to addUser is distinct for
        // every user created during the whole run (cw1, cw2 and so on), not just within one test.
        static int n = 0;
        const int id = addUser(name, QStringLiteral("cw%1").arg(++n), QStringLiteral("x"), department, status,
                               true, post);
        return id;
    }
    // Collects the first-column texts in displayOrder, so picker tests can compare which
    // departments are offered and in what order.
    static QStringList treeTexts(const DepartmentTree *t) {
        QStringList out;
        for (QTreeWidgetItem *i : t->displayOrder())
            out << i->text(0);
        return out;
    }
    // Skips the all node even when its text matches, then sets the current item and emits
    // nodeChosen as a user's choice would, so the picker reacts; false when no such node is shown.
    static bool selectNode(DepartmentTree *t, const QString &name) {
        for (QTreeWidgetItem *i : t->displayOrder())
            if (i->text(0) == name && i != t->allNode()) {
                t->setCurrentItem(i);
                emit t->nodeChosen(i);
                return true;
            }
        return false;
    }

private slots:
    void init() {
        env = std::make_unique<Env>();
        const int root = rootDepartment();
        // Two sibling departments: the pickers under a document scope must offer only sales, the
        // logged-in user's own.
        sales = addDepartment(QStringLiteral("Отдел продаж"), root, 1);
        accounts = addDepartment(QStringLiteral("Бухгалтерия"), root, 1);
        manager = addPost(QStringLiteral("Менеджер"), sales, 5);
        accountant = addPost(QStringLiteral("Бухгалтер"), accounts, 5);
        status = addStatus(QStringLiteral("Сотрудник"));
        // me and colleague share sales and the manager post; other sits in accounts, outside the
        // scope the picker tests grant.
        me = person(QStringLiteral("Петров Пётр"), sales, manager);
        colleague = person(QStringLiteral("Сидоров Сидор"), sales, manager);
        other = person(QStringLiteral("Счетов Семён"), accounts, accountant);
        // Logging in as me makes sales the own department that DocumentToOwnDepartment later
        // limits the pickers to.
        loginAs(me);
        w = mainWindow();
    }
    void cleanup() {
        // The window goes first, while the env it was built on still exists.
        w.reset();
        env.reset();
    }

    // What the host writes it reads back; read-only refuses the user's input
    // and keeps the value.
    void valueRoundTripAndReadOnly_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("input"); // the control a user would type into or press
        QTest::newRow("text line") << 1 << 55 << "Договор поставки №5"
                                   << "Edit";
        // The memo row uses CRLF line breaks, so the memo must hand back "\r\n" unchanged for the
        // comparison to pass.
        QTest::newRow("multi-line text") << 2 << 120 << "первая строка\r\nвторая строка"
                                         << "Memo";
        QTest::newRow("list") << 3 << 55 << "Бета|Альфа|Гамма#1"
                              << "Combo";
        // Files row: two stored IDs and one new path; the chooser rows give number and name, and
        // the date row a day.month.year text.
        QTest::newRow("files") << 4 << 94 << "7,9#/home/user/план.xls"
                               << "AddBtn";
        QTest::newRow("department") << 5 << 55 << "12#Отдел продаж"
                                    << "ChooseBtn";
        QTest::newRow("post") << 6 << 55 << "4#Менеджер"
                              << "ChooseBtn";
        QTest::newRow("user") << 7 << 55 << "3#Петров Пётр"
                              << "ChooseBtn";
        QTest::newRow("date") << 8 << 55 << "05.03.2025"
                              << "DateEdit";
    }
    void valueRoundTripAndReadOnly() {
        QFETCH(int, kind);
        QFETCH(int, height);
        QFETCH(QString, value);
        QFETCH(QString, input);
        // create builds a parentless widget for the kind; the unique_ptr owns it, and a null
        // result fails the next check.
        std::unique_ptr<TFieldSample> f(TFieldSample::create(kind, nullptr));
        QVERIFY(f);
        QCOMPARE(f->kind(), kind);
        // Each kind has a fixed height, given per row in the table.
        QCOMPARE(f->height(), height);
        QCOMPARE(f->caption(), TFieldSample::defaultCaption(kind));
        // A width and show() give the widget real geometry, so isVisibleTo below reflects the
        // layout.
        f->resize(400, f->height());
        f->show();
        writeValue(f.get(), value);
        QCOMPARE(readValue(f.get()), value);

        // The control is looked up by the object name in the table's input column.
        f->setReadOnly(true);
        QWidget *control = f->findChild<QWidget *>(input);
        QVERIFY(control);
        const auto *line = qobject_cast<QLineEdit *>(control);
        const auto *memo = qobject_cast<QPlainTextEdit *>(control);
        // Line and memo text boxes, other than the date edit, must stay enabled and turn
        // read-only; any other control, the date edit included, must be disabled or hidden
        // instead.
        if ((line && kind != CardData::DateKind) || memo)
            QVERIFY(line ? line->isReadOnly() : memo->isReadOnly());
        else
            QVERIFY(!control->isEnabled() || !control->isVisibleTo(f.get()));
        // Typing "12" and clicking a button control must leave the value exactly as written.
        control->setFocus();
        QTest::keyClicks(control, "12");
        if (auto *b = qobject_cast<QAbstractButton *>(control))
            b->click();
        QCOMPARE(readValue(f.get()), value);
        f->setReadOnly(false);
        // Leaving read-only must re-enable the control, so a control that was only hidden would
        // fail here.
        QVERIFY(control->isEnabled());
    }

    // A screen reader names each value by its caption, whatever it holds;
    // read-only text boxes do not look like ones to type into.
    void valueNamedByCaptionReadOnlyLooksSo_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("value"); // the control that holds the value
        QTest::addColumn<bool>("textBox");
        // Only the text line and memo rows are text boxes; for the others the test stops after the
        // accessible-name checks.
        QTest::newRow("text line") << 1 << "Edit" << true;
        QTest::newRow("multi-line text") << 2 << "Memo" << true;
        QTest::newRow("list") << 3 << "Combo" << false;
        QTest::newRow("files") << 4 << "FileList" << false;
        QTest::newRow("department") << 5 << "NameEdit" << false;
        QTest::newRow("date") << 8 << "DateEdit" << false;
    }
    void valueNamedByCaptionReadOnlyLooksSo() {
        QFETCH(int, kind);
        QFETCH(QString, value);
        QFETCH(bool, textBox);
        std::unique_ptr<TFieldSample> f(TFieldSample::create(kind, nullptr));
        // The control is found by the object name in the value column, not by its type.
        auto *control = f->findChild<QWidget *>(value);
        QVERIFY(control);
        // The accessible name follows the caption: first the kind's default caption, then any
        // caption set later.
        QCOMPARE(control->accessibleName(), TFieldSample::defaultCaption(kind));
        f->setCaption(QStringLiteral("Вид договора"));
        QCOMPARE(control->accessibleName(), QStringLiteral("Вид договора"));
        if (!textBox)
            return;
        // Base is the background behind typed text; read-only must switch it to the Window colour,
        // and leaving read-only must restore the exact earlier colour.
        const QColor editable = control->palette().color(QPalette::Base);
        f->setReadOnly(true);
        QCOMPARE(control->palette().color(QPalette::Base), control->palette().color(QPalette::Window));
        QVERIFY(control->palette().color(QPalette::Base) != editable);
        f->setReadOnly(false);
        QCOMPARE(control->palette().color(QPalette::Base), editable);
    }

    void emptyValues() {
        // A fresh date shows the mask of spaces and dots and counts as empty.
        TDateSample date;
        QCOMPARE(date.text(), QStringLiteral("  .  .    "));
        QVERIFY(date.isEmptyValue());
        // An impossible day is not kept: the text falls back to blankText instead of rolling over
        // into March.
        date.setText(QStringLiteral("31.02.2025")); // no such day
        QCOMPARE(date.text(), TDateSample::blankText());
        date.setText(QStringLiteral("01.12.2024"));
        QCOMPARE(date.date(), QDate(2024, 12, 1));
        QVERIFY(!date.isEmptyValue());

        TMemoSample memo;
        // 1500 characters are cut down to kMaxLength.
        memo.setText(QString(1500, QLatin1Char('x')));
        QCOMPARE(memo.text().size(), TMemoSample::kMaxLength);

        TComboBoxSample combo;
        QCOMPARE(combo.itemIndex(), -1);
        // Entries б, в, а with index 1 choose в; sorting gives а, б, в, so в is still chosen and
        // its index becomes 2.
        combo.setEntries({QStringLiteral("б"), QStringLiteral("в"), QStringLiteral("а")});
        combo.setItemIndex(1);
        combo.setSorted(true); // the chosen entry stays chosen
        QCOMPARE(combo.entries(), (QStringList{"а", "б", "в"}));
        QCOMPARE(combo.currentText(), QStringLiteral("в"));
        QCOMPARE(combo.itemIndex(), 2);
    }

    // The star shows exactly when required, and the caption makes room for it.
    void requiredStar() {
        // Kinds 1 to 8 are the same kinds the round-trip table covers.
        for (int kind = 1; kind <= 8; ++kind) {
            std::unique_ptr<TFieldSample> f(TFieldSample::create(kind, nullptr));
            f->resize(400, f->height());
            f->show();
            QVERIFY(!f->Star->isVisible());
            // The caption starts at x 8, moves to 16 while the star shows, and returns to 8 when
            // it hides.
            QCOMPARE(f->Label->x(), 8);
            f->setRequired(true);
            QVERIFY(f->isRequired());
            QVERIFY(f->Star->isVisible());
            QCOMPARE(f->Star->text(), QStringLiteral("*"));
            QCOMPARE(f->Label->x(), 16);
            f->setRequired(false);
            QVERIFY(!f->Star->isVisible());
            QCOMPARE(f->Label->x(), 8);
        }
    }

    // A row is stored or new by its data: a new path without a backslash is
    // still new, a stored name with one is still stored.
    void fileRowsStoredAndNew() {
        TAttachmentSample a;
        a.setFilesAllowed(true);
        // Even with no files the list holds one placeholder row, and the value counts as empty.
        QCOMPARE(a.rowCount(), 1);
        QVERIFY(a.isEmptyValue());
        a.addStored(11, QStringLiteral("Отчёт.doc"));
        QCOMPARE(a.rowCount(), 1); // the empty row is reused
        a.addNew(QStringLiteral("/home/user/plan.xls"));
        // A backslash in a stored name does not turn it into a new row: the kind comes from how
        // the row was added.
        a.addStored(12, QStringLiteral("a\\b.txt"));
        QCOMPARE(a.rowKind(0), TAttachmentSample::StoredRow);
        QCOMPARE(a.rowKind(1), TAttachmentSample::NewRow);
        QCOMPARE(a.rowKind(2), TAttachmentSample::StoredRow);
        QCOMPARE(a.storedIds(), (QList<int>{11, 12}));
        QCOMPARE(a.newPaths(), QStringList{"/home/user/plan.xls"});
        // Stored rows carry an icon.
        QVERIFY(!a.FileList->item(0)->icon().isNull());

        // Open and save only for stored rows; delete while editing is on.
        QVERIFY(a.prepareMenu(0));
        QVERIFY(a.OpenFileItem->isVisible() && a.SaveFileItem->isVisible() && a.DeleteFileItem->isVisible());
        QVERIFY(a.prepareMenu(1));
        QVERIFY(!a.OpenFileItem->isVisible() && !a.SaveFileItem->isVisible());
        a.setEditingEnabled(false);
        // A new row with editing off offers neither open, save nor delete, so there is no menu at
        // all.
        QVERIFY(!a.prepareMenu(1)); // nothing to offer: no menu
        QVERIFY(a.prepareMenu(0));
        QVERIFY(!a.DeleteFileItem->isVisible());
        a.DeleteFileClick(); // refused while editing is off
        QCOMPARE(a.rowCount(), 3);
        a.setEditingEnabled(true);

        // The spies catch the requests the widget emits; opening and saving go out as signals with
        // the stored ID.
        QSignalSpy opened(&a, &TAttachmentSample::openAttachment);
        QSignalSpy saved(&a, &TAttachmentSample::saveAttachment);
        a.prepareMenu(0);
        // Row 0 is stored ID 11, so the open request carries 11.
        a.OpenFileItem->trigger();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first().toInt(), 11);
        {
            // The recorder answers file dialogs from saveAnswers; the second trigger finds no
            // answer left and counts as cancelled.
            FileDialogs::Recorder dialogs;
            dialogs.saveAnswers << QStringLiteral("/tmp/копия.doc");
            a.SaveFileItem->trigger();
            // The save dialog is offered the stored name, Отчёт.doc, as the file to propose.
            QCOMPARE(dialogs.asked, QStringList{"Сохранить файл как..."});
            QCOMPARE(dialogs.proposed, QStringList{"Отчёт.doc"});
            a.SaveFileItem->trigger(); // cancelled: nothing written
        }
        // Only the answered save emits, with ID 11 and the chosen path.
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first().at(0).toInt(), 11);
        QCOMPARE(saved.first().at(1).toString(), QStringLiteral("/tmp/копия.doc"));

        // Deleting: stored IDs are remembered; the last row leaves an empty one.
        a.prepareMenu(0);
        // First deletion removes stored 11, the second the new path, leaving stored 12 as the only
        // row.
        a.DeleteFileItem->trigger();
        a.prepareMenu(0);
        a.DeleteFileItem->trigger();
        QCOMPARE(a.rowCount(), 1);
        QCOMPARE(a.rowKind(0), TAttachmentSample::StoredRow);
        a.prepareMenu(0);
        // Deleting the last row leaves the empty placeholder; removedIds keeps only the stored
        // IDs, 11 and 12, in deletion order.
        a.DeleteFileItem->trigger();
        QCOMPARE(a.rowCount(), 1);
        QCOMPARE(a.rowKind(0), TAttachmentSample::EmptyRow);
        QVERIFY(a.isEmptyValue());
        QCOMPARE(a.removedIds(), (QList<int>{11, 12}));
        // The placeholder row offers no menu.
        QVERIFY(!a.prepareMenu(0));
    }

    void addingFiles() {
        Msg::Recorder rec;
        FileDialogs::Recorder dialogs;
        TAttachmentSample a;
        // Files are not yet allowed, so the click shows one warning and opens no file dialog.
        a.AddBtn->click(); // the designer's sample
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown.first().title, QStringLiteral("Недопустимая операция"));
        QCOMPARE(rec.shown.first().text,
                 QStringLiteral("В режиме редактирования карточки прикрепление файлов невозможно."));
        QCOMPARE(rec.shown.first().icon, QMessageBox::Warning);
        QVERIFY(dialogs.asked.isEmpty());

        a.setFilesAllowed(true);
        // One open answer holding two paths adds two new rows; the placeholder is reused, so the
        // count is 2.
        dialogs.openAnswers << QStringList{QStringLiteral("/data/a.doc"), QStringLiteral("/data/b.pdf")};
        a.AddBtn->click();
        QCOMPARE(dialogs.asked, QStringList{"Прикрепить файл..."});
        QCOMPARE(a.rowCount(), 2);
        QCOMPARE(a.newPaths(), (QStringList{"/data/a.doc", "/data/b.pdf"}));
        // With no answers left the dialog counts as cancelled and no row is added.
        a.AddBtn->click(); // cancelled
        QCOMPARE(a.rowCount(), 2);
        // clearFiles returns the list to the single empty placeholder.
        a.clearFiles();
        QCOMPARE(a.rowCount(), 1);
        QVERIFY(a.isEmptyValue());
    }

    void choosingRefusedInDesigner_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("department") << 5
                                    << "В режиме редактирования карточки выбор подразделения невозможен.";
        QTest::newRow("post") << 6 << "В режиме редактирования карточки выбор должности невозможен.";
        QTest::newRow("user") << 7 << "В режиме редактирования карточки выбор пользователя невозможен.";
    }
    void choosingRefusedInDesigner() {
        QFETCH(int, kind);
        QFETCH(QString, message);
        Msg::Recorder rec;
        std::unique_ptr<TFieldSample> f(TFieldSample::create(kind, nullptr));
        // Kinds 5 to 7 are choosers, cast the same way readValue does.
        auto *c = static_cast<TChooserSample *>(f.get());
        // Choosing is not allowed by default, so the click shows the kind's refusal and the value
        // stays 0.
        c->ChooseBtn->click();
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown.first().title, QStringLiteral("Недопустимая операция"));
        QCOMPARE(rec.shown.first().text, message);
        QCOMPARE(c->value(), 0);
    }

    // Granted after login: the widget re-reads the rights before the picker loads.
    void pickersAnswerUnderDocumentScope() {
        // This right limits the pickers to the user's own department, sales, so accounts must be
        // absent from the tree.
        grant(status, QStringLiteral("DocumentToOwnDepartment"));
        TDepartmentSample dep;
        dep.setChoosingAllowed(true);
        QStringList tree;
        // The lambda runs once the picker is open; it records the tree, chooses sales and presses
        // OK.
        QTimer::singleShot(0, this, [&] {
            auto *f = TSelectDepartmentSampleForm::shared();
            tree = treeTexts(f->DepartmentTree);
            selectNode(f->DepartmentTree, QStringLiteral("Отдел продаж"));
            f->OKBtn->click();
            // If OK left the picker open, reject ends it so the test does not hang; the checks
            // after the click then fail.
            if (f->isVisible())
                f->reject();
        });
        dep.ChooseBtn->click();
        // Only sales is offered under the document scope.
        QCOMPARE(tree, QStringList{"Отдел продаж"});
        QCOMPARE(dep.value(), sales);
        QCOMPARE(dep.name(), QStringLiteral("Отдел продаж"));

        // Cancel changes nothing.
        QTimer::singleShot(0, this, [] { TSelectDepartmentSampleForm::shared()->CancelBtn->click(); });
        // Cancel leaves the earlier choice of sales in place.
        dep.ChooseBtn->click();
        QCOMPARE(dep.value(), sales);

        TPostSample post;
        post.setChoosingAllowed(true);
        QStringList posts;
        QTimer::singleShot(0, this, [&] {
            auto *f = TSelectPostSampleForm::shared();
            tree = treeTexts(f->DepartmentTree);
            f->OKBtn->click(); // nothing selected: stays open
            selectNode(f->DepartmentTree, QStringLiteral("Отдел продаж"));
            for (int i = 0; i < f->PostListBox->count(); ++i)
                posts << f->PostListBox->item(i)->text();
            // Selecting sales lists its posts, only Менеджер; the first row is chosen if any is
            // listed.
            if (f->PostListBox->count() > 0)
                f->PostListBox->setCurrentRow(0);
            f->OKBtn->click();
            if (f->isVisible())
                f->reject();
        });
        post.ChooseBtn->click();
        QCOMPARE(tree, QStringList{"Отдел продаж"});
        QCOMPARE(posts, QStringList{"Менеджер"});
        QCOMPARE(post.value(), manager);
        QCOMPARE(post.name(), QStringLiteral("Менеджер"));

        TUserSample user;
        user.setChoosingAllowed(true);
        QStringList users, filtered;
        QTimer::singleShot(0, this, [&] {
            auto *f = TSelectUserSampleForm::shared();
            tree = treeTexts(f->DepartmentTree);
            // Choosing the all node lists every user the scope allows; this tree also shows the
            // all node first, unlike the department and post pickers.
            emit f->DepartmentTree->nodeChosen(f->DepartmentTree->allNode());
            for (int i = 0; i < f->UsersListBox->count(); ++i)
                users << f->UsersListBox->item(i)->text();
            // Lower case without the case option finds the capitalised name.
            f->SearchUserEdit->setText(QStringLiteral("сидор"));
            for (int i = 0; i < f->UsersListBox->count(); ++i)
                filtered << f->UsersListBox->item(i)->text();
            if (f->UsersListBox->count() > 0)
                f->UsersListBox->setCurrentRow(0);
            f->OKBtn->click();
            if (f->isVisible())
                f->reject();
        });
        user.ChooseBtn->click();
        QCOMPARE(tree, (QStringList{DepartmentTree::allNodeText(), "Отдел продаж"}));
        // Sorted because the test checks which users are listed, not their order.
        users.sort();
        QCOMPARE(users, (QStringList{"Петров Пётр", "Сидоров Сидор"}));
        QCOMPARE(filtered, QStringList{"Сидоров Сидор"});
        // The filtered list's first row is colleague, so OK sets that ID and name.
        QCOMPARE(user.value(), colleague);
        QCOMPARE(user.name(), QStringLiteral("Сидоров Сидор"));
    }

    // Without a right of the family every visible department is offered.
    void emptyScopeShowsAll() {
        // No right of the family is granted here; load gets an empty text and the shared picker
        // fills its tree.
        auto *f = TSelectDepartmentSampleForm::shared();
        f->load(QString());
        // The tree shows three nodes while the status bar counts two departments, and no node
        // starts selected.
        QCOMPARE(treeTexts(f->DepartmentTree).size(), 3);
        QCOMPARE(f->StatusBar->text(), QStringLiteral("Всего подразделений:  <b>2</b>"));
        QVERIFY(f->DepartmentTree->selectedItems().isEmpty());
    }
};

ORVELIN_TEST_MAIN(TstCardWidgets)
#include "tst_cardwidgets.moc"
