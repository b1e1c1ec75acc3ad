/*
 * Qt Test suites for the document card tools: the card list, the name dialog, the designer and the
 * card options form, driven through their widgets and checked against the database rows they
 * write. Before each test, init builds a fresh environment: a status with DocCardManager rights, a
 * logged-in user, a reference list "Виды" and a main window with the cards module installed.
 * Helpers insert rows directly through Db and read saved objects back as colon-joined strings.
 * TstCardTwoClients uses OrgData's before-write hook to run a second client's write on another
 * connection at the moment this client writes, forcing a name clash.
 */
#include "tests/support/TestSupport.h"

#include "cards/CardData.h"
#include "cards/CardsModule.h"
#include "cards/FieldSamples.h"
#include "cards/TDocCardNameForm.h"
#include "cards/TDocumentCardEditor.h"
#include "cards/TDocumentCardManager.h"
#include "cards/TDocumentCardParamForm.h"

#include "core/Db.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"
#include "core/Widgets.h"
#include "org/OrgData.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QWheelEvent>

#include <thread>

using namespace TestSupport;

// Single-client tests. Each test function gets its own environment from init and loses it in
// cleanup.
class TstCardDesigner : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    // The main window that hosts every child window the tests open and look up by name.
    std::unique_ptr<TGenMDIForm> w;
    // Id of the status that holds the DocCardManager rights and receives each card's read right.
    int status = 0;
    // Id of the logged-in user.
    int me = 0;
    int kinds = 0; // a reference list "Виды": Бета, Альфа, Гамма

    // Inserts a DATA_SOURCE row with the given visibility, then one DATA_STRINGS row per value in
    // the given order. The tests expect the entries back unsorted ("Бета", "Альфа", "Гамма").
    // Passing visible=false stands for a deleted list.
    static int addSource(const QString &name, const QStringList &values, bool visible = true) {
        const int id = Db::insertReturningId(
            QStringLiteral("insert into DATA_SOURCE (NAME, VISIBLE) values (?, ?) returning ID"),
            {name, visible ? 1 : 0});
        for (const QString &v : values)
            Db::exec(QStringLiteral("insert into DATA_STRINGS (DATA_SOURCE_ID, STRING_VALUE) values (?, ?)"),
                     {id, v});
        return id;
    }
    // CardData::create writes the new card's id through the pointer; id stays 0 if nothing is
    // written.
    static int addCard(const QString &name) {
        int id = 0;
        CardData::create(name, &id);
        return id;
    }
    // Returns the combo's item texts in display order.
    static QStringList entries(const QComboBox *box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    // The stored current objects: "place:kind:caption:star:width:link:default:combo:add:sort".
    static QStringList storedObjects(int cardId) {
        QStringList out;
        // Only ACTUAL=1 rows count, ordered by place. A NULL column prints as the word null, which
        // keeps it distinct from empty text. For example, a saved date reads
        // "4:8:Дата:0:null:null:null:null:null:null".
        const Rows rows = Db::select(
            QStringLiteral(
                "select PLACE_ITEM, OBJECT_TYPE, OBJECT_CAPTION, OBJECT_STAR, OBJECT_WIDTH, "
                "OBJECT_DATA_LINK, TEXT_DEFAULT_VALUE, COMBO_DEFAULT_ID, ADD_DATA, SORT_DATA "
                "from DOCUMENT_CARD_OBJECT where DOCUMENT_CARD_ID=? and ACTUAL=1 order by PLACE_ITEM"),
            {cardId});
        for (const Row r : rows) {
            QStringList f;
            for (const char *c :
                 {"PLACE_ITEM", "OBJECT_TYPE", "OBJECT_CAPTION", "OBJECT_STAR", "OBJECT_WIDTH",
                  "OBJECT_DATA_LINK", "TEXT_DEFAULT_VALUE", "COMBO_DEFAULT_ID", "ADD_DATA", "SORT_DATA"}) {
                const QString col = QString::fromLatin1(c);
                f << (r.isNull(col) ? QStringLiteral("null") : r.str(col));
            }
            out << f.join(QLatin1Char(':'));
        }
        return out;
    }
    // Counts the ACCESS rows that give the test status read access to the card's keyword. Saves
    // are expected to leave exactly one.
    int rightRows(int cardId) const {
        return Db::scalar(QStringLiteral(
                              "select count(*) from ACCESS where STATUS_ID=? and KEYWORD=? and TO_READ=1"),
                          {status, CardData::rightKeyword(cardId)})
            .toInt();
    }
    // The fixed 900x600 sub-window makes areaWidth the same in every test. processEvents lets the
    // layout settle before widths are read.
    TDocumentCardEditor *designer(int cardId, const QString &name) {
        TDocumentCardEditor *d = TDocumentCardEditor::open(w.get(), cardId, name);
        if (d && d->subWindow())
            d->subWindow()->resize(900, 600);
        QCoreApplication::processEvents();
        return d;
    }
    // Delivering DeferredDelete first destroys windows closed with deleteLater, so findChildWindow
    // stops finding closed forms.
    static void settle() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

private slots:
    // The user is added with the granted status and logged in before the window is built.
    void init() {
        env = std::make_unique<Env>();
        status = addStatus(QStringLiteral("Конструктор"));
        grant(status, QStringLiteral("DocCardManager"), 1, 1, 1);
        me = addUser(QStringLiteral("Админов Адам"), QStringLiteral("adm"), QStringLiteral("x"),
                     rootDepartment(), status);
        loginAs(me);
        kinds = addSource(QStringLiteral("Виды"),
                          {QStringLiteral("Бета"), QStringLiteral("Альфа"), QStringLiteral("Гамма")});
        w = mainWindow();
        Cards::install(w.get());
    }
    // Tears down in reverse order of creation: the window goes before the environment.
    void cleanup() {
        w.reset();
        env.reset();
    }

    // The whole road: create a card from the list, design it, save, reopen and
    // find the same card; delete one object and save again.
    void designSaveReopen() {
        // The recorder captures every message box shown during the test; the save part expects
        // none.
        Msg::Recorder rec;
        // Switches the side panel to the section that holds the card manager button, which the
        // next lines require to exist.
        w->SelectSection(2);
        QAbstractButton *btn = w->sideButton(QStringLiteral("DocumentCardManagerBtn"));
        QVERIFY(btn);
        btn->click();
        auto *list =
            qobject_cast<TDocumentCardManager *>(w->findChildWindow(QStringLiteral("DocumentCardManager")));
        QVERIFY(list);
        // New opens the name dialog in create mode; child window names carry a running number,
        // here 1.
        list->NewBtn->click();
        auto *nameForm =
            qobject_cast<TDocCardNameForm *>(w->findChildWindow(QStringLiteral("DocCardNameForm1")));
        QVERIFY(nameForm);
        QCOMPARE(nameForm->windowTitle(), QStringLiteral("Создание карточки"));
        nameForm->Value->setText(QStringLiteral("Договор"));
        nameForm->OKBtn->click();
        // Lets the dialog close and the designer it opened appear.
        settle();
        auto *d =
            qobject_cast<TDocumentCardEditor *>(w->findChildWindow(QStringLiteral("DocumentCardEditor1")));
        QVERIFY(d);
        d->subWindow()->resize(900, 600);
        QCoreApplication::processEvents();
        const int card = d->cardId();
        QCOMPARE(card, CardData::idByName(QStringLiteral("Договор")));
        QCOMPARE(d->windowTitle(), QStringLiteral("Карточка документа: Договор"));
        QCOMPARE(list->selectedName(), QStringLiteral("Договор"));
        // An empty card hides the object chooser and disables deleting.
        QVERIFY(!d->ObjectsCombo->isVisible());
        QVERIFY(!d->DelObjectBtn->isEnabled());

        // Add through the menu: text line, list, date, multi-line text.
        for (int kind : {1, 3, 8, 2}) {
            QAction *a = d->AddObjectMenu->findChild<QAction *>(QStringLiteral("AddObject%1").arg(kind));
            QVERIFY(a);
            a->trigger();
        }
        QCOMPARE(d->objectCount(), 4);
        QCOMPARE(entries(d->ObjectsCombo), (QStringList{"Поле (Object1)", "Поле со списком (Object2)",
                                                        "Дата (Object3)", "Текстовое поле (Object4)"}));
        QCOMPARE(d->selectedObject(), 4);
        QVERIFY(d->object(4)->isFrameShown());
        QVERIFY(!d->object(1)->isFrameShown());
        QCOMPARE(d->object(2)->y(), 55);
        QCOMPARE(d->object(4)->y(), 55 * 3);

        // Properties of object 1.
        d->selectObject(1);
        QCOMPARE(d->Properties->currentWidget()->objectName(), QStringLiteral("1"));
        // The caption change appears at once in the object and in its chooser entry.
        d->CaptionEdit[1]->setText(QStringLiteral("Тема"));
        QCOMPARE(d->object(1)->caption(), QStringLiteral("Тема"));
        QCOMPARE(d->ObjectsCombo->currentText(), QStringLiteral("Тема (Object1)"));
        d->StarCheck[1]->click();
        QVERIFY(d->object(1)->isRequired());
        // Width is a percentage of the card area: with an area of 800 pixels, 50 gives 400.
        d->WidthEdit[1]->setValue(50);
        QCOMPARE(d->object(1)->width(), d->areaWidth() * 50 / 100);
        static_cast<TEditSample *>(d->object(1))->setText(QStringLiteral("Без темы"));

        // The list: bound to "Виды", sorted, default "Гамма", additions allowed.
        d->selectObject(2);
        QVERIFY(entries(d->ComboDataSource).contains(QStringLiteral("Резолюции")));   // the service list
        QCOMPARE(d->ComboDataSource->accessibleName(), QStringLiteral("Справочник")); // not its entry
        const int source = d->ComboDataSource->findText(QStringLiteral("Виды"));
        QVERIFY(source >= 0);
        d->ComboDataSource->setCurrentIndex(source);
        // setCurrentIndex does not emit activated, so the test emits it itself to make the
        // designer bind the list, as the next check confirms.
        emit d->ComboDataSource->activated(source);
        auto *combo = static_cast<TComboBoxSample *>(d->object(2));
        QCOMPARE(combo->entries(), (QStringList{"Бета", "Альфа", "Гамма"}));
        // Index 2 is "Гамма" in the unsorted order. After sorting, the same entry stays current,
        // and its default is saved as 2.
        combo->setItemIndex(2);
        d->SortData->click();
        QCOMPARE(combo->entries(), (QStringList{"Альфа", "Бета", "Гамма"}));
        QCOMPARE(combo->currentText(), QStringLiteral("Гамма"));
        d->AddData->click();

        // The date keeps its own width and cannot take a default.
        QVERIFY(d->object(3)->width() < d->areaWidth() * 95 / 100);
        QVERIFY(!static_cast<TDateSample *>(d->object(3))->DateEdit->isEnabled());

        // Move the memo above the date.
        d->selectObject(4);
        // A CRLF line break must come back from the database byte for byte.
        static_cast<TMemoSample *>(d->object(4))->setText(QStringLiteral("строка 1\r\nстрока 2"));
        // Moving up swaps kinds between places 3 and 4, while the ObjectN names stay with the
        // places and the selection follows the moved memo.
        d->MoveUpBtn->click();
        QCOMPARE(d->selectedObject(), 3);
        QCOMPARE(d->object(3)->kind(), 2);
        QCOMPARE(d->object(3)->objectName(), QStringLiteral("Object3"));
        QCOMPARE(d->object(4)->objectName(), QStringLiteral("Object4"));
        QCOMPARE(d->object(4)->kind(), 8);
        QCOMPARE(entries(d->ObjectsCombo).mid(2),
                 (QStringList{"Текстовое поле (Object3)", "Дата (Object4)"}));

        // OK saves and closes the designer. settle then removes the window.
        d->OKBtn->click();
        settle();
        QVERIFY(!w->findChildWindow(QStringLiteral("DocumentCardEditor1")));
        const QString link = QString::number(kinds);
        // Fields are place:kind:caption:star:width:link:default:combo:add:sort. Row 2 links to
        // "Виды" with default 2 and both the add and sort flags set.
        QCOMPARE(storedObjects(card),
                 (QStringList{"1:1:Тема:1:50:null:Без темы:null:null:null",
                              "2:3:Поле со списком:0:95:" + link + ":null:2:1:1",
                              "3:2:Текстовое поле:0:95:null:строка 1\r\nстрока 2:null:null:null",
                              "4:8:Дата:0:null:null:null:null:null:null"}));
        // The first save writes the card's read right for the test status.
        QCOMPARE(rightRows(card), 1);
        QVERIFY(rec.shown.isEmpty());

        // Reopened: the same card.
        list->selectAndEdit(QStringLiteral("Договор"));
        d = qobject_cast<TDocumentCardEditor *>(w->findChildWindow(QStringLiteral("DocumentCardEditor1")));
        QVERIFY(d);
        d->subWindow()->resize(900, 600);
        QCoreApplication::processEvents();
        QCOMPARE(d->objectCount(), 4);
        // On opening, the first object is selected.
        QCOMPARE(d->selectedObject(), 1);
        QCOMPARE(d->CaptionEdit[1]->text(), QStringLiteral("Тема"));
        QVERIFY(d->StarCheck[1]->isChecked());
        QCOMPARE(d->WidthEdit[1]->value(), 50);
        QVERIFY(d->object(1)->Star->isVisible());
        QCOMPARE(d->object(1)->width(), d->areaWidth() * 50 / 100);
        QCOMPARE(static_cast<TEditSample *>(d->object(1))->text(), QStringLiteral("Без темы"));
        combo = static_cast<TComboBoxSample *>(d->object(2));
        QCOMPARE(combo->entries(), (QStringList{"Альфа", "Бета", "Гамма"}));
        QCOMPARE(combo->currentText(), QStringLiteral("Гамма"));
        d->selectObject(2);
        QCOMPARE(d->ComboDataSource->currentText(), QStringLiteral("Виды"));
        QVERIFY(d->SortData->isChecked() && d->AddData->isChecked());
        QCOMPARE(static_cast<TMemoSample *>(d->object(3))->text(), QStringLiteral("строка 1\r\nстрока 2"));

        // Delete object 2 of 4: the others close up, the row is hidden.
        const int listRow = d->objectRowId(2);
        d->DelObjectBtn->click();
        QCOMPARE(d->objectCount(), 3);
        QCOMPARE(d->selectedObject(), 1);
        QCOMPARE(d->object(2)->objectName(), QStringLiteral("Object2"));
        QCOMPARE(d->object(2)->kind(), 2);
        QCOMPARE(d->deletedRows(), QList<int>{listRow});
        d->OKBtn->click();
        settle();
        QCOMPARE(storedObjects(card),
                 (QStringList{"1:1:Тема:1:50:null:Без темы:null:null:null",
                              "2:2:Текстовое поле:0:95:null:строка 1\r\nстрока 2:null:null:null",
                              "3:8:Дата:0:null:null:null:null:null:null"}));
        // The deleted object's row stays in the table with ACTUAL set to 0.
        QCOMPARE(Db::scalar(QStringLiteral("select ACTUAL from DOCUMENT_CARD_OBJECT where ID=?"), {listRow})
                     .toInt(),
                 0);
        // The right row is written once, not once per save.
        QCOMPARE(rightRows(card), 1);
    }

    // An empty card saves and still gets its right; cancel writes nothing.
    void emptyCardAndCancel() {
        // The object added before Cancel must leave no row and no right behind.
        const int card = addCard(QStringLiteral("Пустая"));
        TDocumentCardEditor *d = designer(card, QStringLiteral("Пустая"));
        d->addObject(1);
        d->CancelBtn->click();
        settle();
        QVERIFY(storedObjects(card).isEmpty());
        QCOMPARE(rightRows(card), 0);
        d = designer(card, QStringLiteral("Пустая"));
        QCOMPARE(d->objectCount(), 0);
        // Saving a card with no objects still writes its read right, once.
        d->OKBtn->click();
        settle();
        QCOMPARE(rightRows(card), 1);
        QVERIFY(storedObjects(card).isEmpty());
    }

    // Gaps close up, unknown kinds are skipped, a deleted list shows no list.
    void loadClosesGaps() {
        // Rows go straight into the table at places 9, 2, 5 and 7. Kind 42 is one the designer
        // does not show. The list at place 5 is bound to an invisible source.
        const int card = addCard(QStringLiteral("Старая"));
        const int gone = addSource(QStringLiteral("Удалённый"), {QStringLiteral("x")}, false);
        // An invalid link is written as a NULL integer. Every row gets star 0, width 60 and combo
        // default 0.
        auto add = [&](int place, int kind, const QString &caption, QVariant link = {}) {
            Db::exec(QStringLiteral(
                         "insert into DOCUMENT_CARD_OBJECT (DOCUMENT_CARD_ID, PLACE_ITEM, OBJECT_TYPE, "
                         "OBJECT_CAPTION, OBJECT_STAR, OBJECT_WIDTH, OBJECT_DATA_LINK, COMBO_DEFAULT_ID) "
                         "values (?, ?, ?, ?, 0, 60, ?, 0)"),
                     {card, place, kind, caption, link.isValid() ? link : Db::nullInt()});
        };
        add(9, 7, QStringLiteral("Исполнитель"));
        add(2, 1, QStringLiteral("Номер"));
        add(5, 3, QStringLiteral("Вид"), gone);
        add(7, 42, QStringLiteral("Чужой"));
        TDocumentCardEditor *d = designer(card, QStringLiteral("Старая"));
        // Loaded objects are numbered 1 to 3 in place order, so place 2 becomes Object1, and the
        // unknown kind is skipped.
        QCOMPARE(entries(d->ObjectsCombo),
                 (QStringList{"Номер (Object1)", "Вид (Object2)", "Исполнитель (Object3)"}));
        d->selectObject(2);
        // A list bound to an invisible source shows no chosen source and no entries.
        QCOMPARE(d->ComboDataSource->currentIndex(), -1);
        QVERIFY(static_cast<TComboBoxSample *>(d->object(2))->entries().isEmpty());
        d->OKBtn->click();
        settle();
        const QStringList stored = storedObjects(card);
        // The three known rows are renumbered 1 to 3. The unknown row keeps place 7, so it sorts
        // last.
        QCOMPARE(stored.size(), 4); // the row of the unknown kind is left as it was
        QVERIFY(stored[0].startsWith(QStringLiteral("1:1:Номер:0:60:")));
        QVERIFY(stored[1].startsWith(QStringLiteral("2:3:Вид:0:60:") + QString::number(gone)));
        QVERIFY(stored[2].startsWith(QStringLiteral("3:7:Исполнитель:0:60:null")));
    }

    // Opening a card costs the same few statements however many fields and
    // lists it has; so does reading it for a document form. Names, entries
    // and defaults with apostrophes, percent signs, codes and full-length
    // text arrive as stored and are saved back unchanged.
    void boundedAndVerbatim() {
        // The entries, caption and default mix apostrophes, percent signs, %1 and %2 placeholders
        // and $…$ codes, so any quoting or argument substitution on the way would change them.
        const QString longEntry = QStringLiteral("'%1' $ПДР$ ") + QString(244, QChar(u'ж'));
        const QStringList odd{QStringLiteral("O'Brien"), QStringLiteral("100% 'готово'"),
                              QStringLiteral("$ОБЩСЧ$"), QStringLiteral("%1 %2"), longEntry};
        const int oddList = addSource(QStringLiteral("Список '%1' $ПДР$ 100%"), odd);
        const int empty = addSource(QStringLiteral("Пустой"), {});
        const int gone = addSource(QStringLiteral("Удалённый"), {QStringLiteral("x")}, false);
        const QString longCaption = QStringLiteral("Поле 'a' %1 $ПДРСЧ$ ") + QString(235, QChar(u'ю'));
        const QString longDefault = QStringLiteral("O'Brien 50% $ПДР$\r\n") + QString(970, QChar(u'т'));
        // Rows as the designer writes them back, so a save changes nothing.
        auto add = [&](int card, int place, const QString &caption, int link, const QString &text) {
            const bool list = text.isNull();
            const int chosen = link == kinds || link == oddList ? 1 : -1;
            Db::exec(
                QStringLiteral(
                    "insert into DOCUMENT_CARD_OBJECT (DOCUMENT_CARD_ID, PLACE_ITEM, OBJECT_TYPE, "
                    "OBJECT_CAPTION, OBJECT_STAR, OBJECT_WIDTH, OBJECT_DATA_LINK, COMBO_DEFAULT_ID, "
                    "ADD_DATA, SORT_DATA, TEXT_DEFAULT_VALUE) values (?, ?, ?, ?, 0, 60, ?, ?, ?, ?, ?)"),
                {card, place, list ? CardData::ComboKind : CardData::MemoKind, caption,
                 list ? QVariant(link) : Db::nullInt(), list ? QVariant(chosen) : Db::nullInt(),
                 list ? QVariant(0) : Db::nullInt(), list ? QVariant(0) : Db::nullInt(),
                 list ? Db::nullText() : QVariant(text)});
        };
        const int small = addCard(QStringLiteral("Малая"));
        add(small, 1, QStringLiteral("Вид"), kinds, QString());
        const int big = addCard(QStringLiteral("Большая 'карточка' 100%"));
        // Place i+1 gets links[(i/2)%5] and is a list when i is even and a memo when i is odd. So
        // place 1 lists "Виды", place 2 is a memo, place 3 lists oddList, and place 9 has link 0.
        const QList<int> links{kinds, oddList, empty, gone, 0};
        for (int i = 0; i < CardData::kMaxObjects; ++i)
            add(big, i + 1, longCaption, links[(i / 2) % links.size()], i % 2 == 0 ? QString() : longDefault);

        // The count is read right after opening, before closing adds statements of its own.
        auto openCost = [&](int card, const QString &name) {
            Db::resetStatementCount();
            TDocumentCardEditor *d = designer(card, name);
            const qint64 n = Db::statementCount();
            d->closeWindow();
            settle();
            return n;
        };
        const qint64 smallCost = openCost(small, QStringLiteral("Малая"));
        // Equal cost for one object and for kMaxObjects shows that loading does not run a query
        // per object or per list.
        QCOMPARE(openCost(big, QStringLiteral("Большая 'карточка' 100%")), smallCost);
        QVERIFY2(smallCost <= 4, qPrintable(QString::number(smallCost)));

        TDocumentCardEditor *d = designer(big, QStringLiteral("Большая 'карточка' 100%"));
        QCOMPARE(d->objectCount(), CardData::kMaxObjects);
        const QList<QStringList> expected{{"Бета", "Альфа", "Гамма"}, odd, {}, {}, {}};
        // List objects sit at odd places. ((n-1)/2)%5 picks the same link index as the insert did;
        // for example n=3 gives oddList. The empty list, the invisible list and link 0 all show
        // nothing in the designer.
        for (int n = 1; n <= CardData::kMaxObjects; n += 2) {
            auto *c = static_cast<TComboBoxSample *>(d->object(n));
            QCOMPARE(c->caption(), longCaption);
            QCOMPARE(c->entries(), expected[((n - 1) / 2) % links.size()]);
        }
        QCOMPARE(static_cast<TMemoSample *>(d->object(2))->text(), longDefault);
        d->selectObject(3);
        // Object 3's default index 1 selects the second entry of the odd list.
        QCOMPARE(d->ComboDataSource->currentText(), QStringLiteral("Список '%1' $ПДР$ 100%"));
        QCOMPARE(static_cast<TComboBoxSample *>(d->object(3))->currentText(),
                 QStringLiteral("100% 'готово'"));
        const QStringList before = storedObjects(big);
        d->OKBtn->click();
        settle();
        // Saving rows that already match the designer's output leaves every stored field
        // unchanged.
        QCOMPARE(storedObjects(big), before);

        // What a document form reads: the objects and every list's entries.
        Db::resetStatementCount();
        const CardData::DocumentForm form = CardData::loadForDocument(big);
        QCOMPARE(Db::statementCount(), 2);
        QCOMPARE(form.objects.size(), CardData::kMaxObjects);
        QCOMPARE(form.objects[1].textDefault, longDefault);
        QCOMPARE(form.entries.value(oddList), odd);
        QCOMPARE(form.entries.value(kinds), (QStringList{"Бета", "Альфа", "Гамма"}));
        // A deleted list keeps its values for the documents; an empty list has none.
        QCOMPARE(form.entries.value(gone), QStringList{"x"});
        QVERIFY(!form.entries.contains(empty));
        const int bare = addCard(QStringLiteral("Без полей"));
        Db::resetStatementCount();
        QVERIFY(CardData::loadForDocument(bare).objects.isEmpty());
        // With no objects there are no lists to read, so the objects query is the only statement.
        QCOMPARE(Db::statementCount(), 1);
    }

    // Moving the first object up and the last object down change neither order, selection nor
    // position.
    void moveAtTheEndsChangesNothing() {
        const int card = addCard(QStringLiteral("Края"));
        TDocumentCardEditor *d = designer(card, QStringLiteral("Края"));
        d->addObject(1);
        d->addObject(2);
        d->selectObject(1);
        d->MoveUpBtn->click();
        QCOMPARE(d->object(1)->kind(), 1);
        QCOMPARE(d->selectedObject(), 1);
        d->selectObject(2);
        d->MoveDownBtn->click();
        QCOMPARE(d->object(2)->kind(), 2);
        QCOMPARE(d->selectedObject(), 2);
        QCOMPARE(d->object(1)->y(), 0);
        QCOMPARE(d->object(2)->y(), 55);
    }

    void atMostHundredObjects() {
        const int card = addCard(QStringLiteral("Большая"));
        TDocumentCardEditor *d = designer(card, QStringLiteral("Большая"));
        // One more add than the limit is refused; the objects and the chooser entries both stop at
        // kMaxObjects.
        for (int i = 0; i < 101; ++i)
            d->addObject(1);
        QCOMPARE(d->objectCount(), CardData::kMaxObjects);
        QCOMPARE(d->ObjectsCombo->count(), CardData::kMaxObjects);

        // The wheel moves the card area by a fixed step, whatever the delta.
        QScrollBar *bar = d->ScrollBox->verticalScrollBar();
        bar->setValue(0);
        // Builds a vertical wheel event with the given angle delta at a point inside the viewport.
        // Per the checks below, -1 and -720 each scroll down 50, and 120 scrolls back up 50.
        auto wheel = [&](int delta) {
            QWheelEvent e(QPointF(10, 10), d->ScrollBox->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(d->ScrollBox->viewport(), &e);
        };
        wheel(-1);
        QCOMPARE(bar->value(), 50);
        wheel(-720);
        QCOMPARE(bar->value(), 100);
        wheel(120);
        QCOMPARE(bar->value(), 50);
    }

    // Typed widths are digits only and are brought into 30..100 on leaving the box.
    void widthRules_data() {
        // "150" clamps to 100 and "5" to 30. In "7a0" the letter is rejected, leaving "70".
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("value");
        QTest::newRow("above") << "150" << 100;
        QTest::newRow("below") << "5" << 30;
        QTest::newRow("inside") << "64" << 64;
        QTest::newRow("letters dropped") << "7a0" << 70;
    }
    void widthRules() {
        QFETCH(QString, typed);
        QFETCH(int, value);
        const int card = addCard(QStringLiteral("Ширина"));
        TDocumentCardEditor *d = designer(card, QStringLiteral("Ширина"));
        // Kind 6 gets the width box WidthEdit[6], since property pages are indexed by kind, while
        // object(1) is simply the first object.
        d->addObject(6);
        QSpinBox *box = d->WidthEdit[6];
        QCOMPARE(box->value(), 95);
        QCOMPARE(d->object(1)->width(), d->areaWidth() * 95 / 100);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, typed);
        // A focus-out sent directly triggers the clamping the box applies when left.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(box, &out);
        QCOMPARE(box->value(), value);
        QCOMPARE(box->text(), QString::number(value));
        QCOMPARE(d->object(1)->widthPercent(), value);
        QCOMPARE(d->object(1)->width(), d->areaWidth() * value / 100);
        // A wider designer gives every field its share of the new width.
        d->subWindow()->resize(1100, 600);
        QCoreApplication::processEvents();
        QCOMPARE(d->object(1)->width(), d->areaWidth() * value / 100);
    }

    void cardListNamesAndRights() {
        Msg::Recorder rec;
        addCard(QStringLiteral("Письмо"));
        TDocumentCardManager *list = TDocumentCardManager::open(w.get());
        QCOMPARE(list->DocumentCardList->count(), 1);
        // The status bar shows the visible card count.
        QCOMPARE(list->StatusBar->text(), QStringLiteral("Всего карточек документов:  <b>1</b>"));

        // A duplicate is refused and the dialog stays.
        TDocCardNameForm *f = TDocCardNameForm::openCreate(w.get(), list);
        f->Value->setText(QStringLiteral("Письмо"));
        // A duplicate name shows one error message and keeps the dialog open.
        f->OKBtn->click();
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown.first().text,
                 QStringLiteral("Карточка документа с данным наименованием уже существует!"));
        QCOMPARE(rec.shown.first().title, QStringLiteral("Ошибка"));
        QVERIFY(w->findChildWindow(f->windowName()));
        f->closeWindow();
        settle();

        // Rename, with an apostrophe the statements must survive.
        list->selectName(QStringLiteral("Письмо"));
        list->RenameBtn->click();
        f = qobject_cast<TDocCardNameForm *>(w->findChildWindow(QStringLiteral("DocCardNameForm1")));
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), QStringLiteral("Переименование карточки: Письмо"));
        // The caret starts at 6, the end of the current name "Письмо".
        QCOMPARE(f->Value->cursorPosition(), 6);
        f->Value->setText(QStringLiteral("Письмо O'Brien"));
        f->OKBtn->click();
        settle();
        QCOMPARE(CardData::visibleNames(), QStringList{"Письмо O'Brien"});

        // Delete asks first; No keeps the card.
        list->selectName(QStringLiteral("Письмо O'Brien"));
        rec.answerNext(QMessageBox::No);
        // The queued No answers the confirmation, so the card stays. Without a queued answer, the
        // second click removes it.
        list->DeleteBtn->click();
        QCOMPARE(list->DocumentCardList->count(), 1);
        list->DeleteBtn->click();
        QCOMPARE(rec.shown.last().title, QStringLiteral("Подтверждение удаления"));
        QCOMPARE(list->DocumentCardList->count(), 0);
        QCOMPARE(list->StatusBar->text(), QStringLiteral("Всего карточек документов:  <b>0</b>"));
        QVERIFY(CardData::visibleNames().isEmpty());
        list->closeWindow();
        settle();

        // Read-only right: the list opens, editing buttons are off.
        Db::exec(QStringLiteral("update ACCESS set TO_WRITE=0, TO_DELETE=0 where STATUS_ID=? and KEYWORD=?"),
                 {status, QStringLiteral("DocCardManager")});
        addCard(QStringLiteral("Акт"));
        list = TDocumentCardManager::open(w.get());
        QVERIFY(!list->EditBtn->isEnabled() && !list->RenameBtn->isEnabled() &&
                !list->ParamsBtn->isEnabled());
        QVERIFY(!list->DeleteBtn->isEnabled());
        list->selectName(QStringLiteral("Акт"));
        // Even a double-click must not open the designer without the write right.
        emit list->DocumentCardList->itemDoubleClicked(list->DocumentCardList->item(0));
        QVERIFY(!w->findChildWindow(QStringLiteral("DocumentCardEditor1")));
    }

    void cardOptions() {
        const int card = addCard(QStringLiteral("Приказ"));
        TDocumentCardParamForm *p = TDocumentCardParamForm::open(w.get(), card, QStringLiteral("Приказ"));
        QCOMPARE(p->windowTitle(), QStringLiteral("Параметры карточки: Приказ"));
        // New cards start with remark type 1 and a keep time of 0.
        QVERIFY(p->RemarkType1->isChecked() && !p->RemarkType2->isChecked());
        QCOMPARE(p->KeepYear->value(), 0);

        // The couplings of the check boxes.
        p->PreGenPrifix->click();
        QVERIFY(p->ShowPrefixNum->isChecked());
        p->PrefixEdit->click();
        p->ShowPrefixNum->click();
        QVERIFY(!p->PreGenPrifix->isChecked() && !p->PrefixEdit->isChecked());
        p->PrefixEdit->click();
        QVERIFY(p->ShowPrefixNum->isChecked());
        // The two remark types behave as a pair that always has one checked: clicking either side
        // toggles both.
        p->RemarkType2->click();
        QVERIFY(!p->RemarkType1->isChecked());
        p->RemarkType2->click();
        QVERIFY(p->RemarkType1->isChecked());
        p->RemarkType1->click();
        QVERIFY(p->RemarkType2->isChecked());

        // A code goes in at the caret.
        p->PrefixNumFormat->setText(QStringLiteral("№-"));
        // With the caret after "№", the department code goes in between. After end(), the common
        // code is appended.
        p->PrefixNumFormat->setCursorPosition(1);
        emit p->CodeDepartment->pressed();
        QCOMPARE(p->PrefixNumFormat->text(), QStringLiteral("№$ПДР$-"));
        p->PrefixNumFormat->end(false);
        emit p->CodeCommon->pressed();
        QCOMPARE(p->PrefixNumFormat->text(), QStringLiteral("№$ПДР$-$ОБЩСЧ$"));

        p->FilesEdit->click();
        p->KeepYear->setValue(5);
        p->OKBtn->click();
        settle();
        // params reads back the saved options from the database.
        CardData::Params s = CardData::params(card);
        QVERIFY(s.usePrefix && s.prefixEdit && !s.pregenPrefix && !s.showNumber && s.filesEdit);
        QCOMPARE(s.prefixFormat, QStringLiteral("№$ПДР$-$ОБЩСЧ$"));
        QCOMPARE(s.keepTime, 5);
        QCOMPARE(s.remarkType, 2);

        // Keep time 0 is stored as NULL and read back as 0.
        p = TDocumentCardParamForm::open(w.get(), card, QStringLiteral("Приказ"));
        QCOMPARE(p->KeepYear->value(), 5);
        QVERIFY(p->RemarkType2->isChecked());
        p->KeepYear->setValue(0);
        p->OKBtn->click();
        settle();
        QVERIFY(Db::select(QStringLiteral("select KEEPTIME from DOCUMENT_CARD where ID=?"), {card})
                    .first()
                    .isNull(QStringLiteral("KEEPTIME")));
        QCOMPARE(CardData::params(card).keepTime, 0);
    }

    // The options hand the front back to the window that opened them (the
    // list or the designer), though another window was opened first.
    void optionsBringTheirOpenerBack_data() {
        QTest::addColumn<bool>("fromDesigner");
        QTest::newRow("list") << false;
        QTest::newRow("designer") << true;
    }
    void optionsBringTheirOpenerBack() {
        QFETCH(bool, fromDesigner);
        const int first = addCard(QStringLiteral("Акт"));
        addCard(QStringLiteral("Приказ"));
        // An options window opened first for another card takes number 1, so the one under test is
        // DocumentCardParamForm2.
        TDocumentCardParamForm::open(w.get(), first, QStringLiteral("Акт"));
        TDocumentCardManager *list = TDocumentCardManager::open(w.get());
        list->selectName(QStringLiteral("Приказ"));
        TChildForm *opener = list;
        if (fromDesigner) {
            list->EditBtn->click();
            opener = w->findChildWindow(QStringLiteral("DocumentCardEditor1"));
            QVERIFY(opener);
            qobject_cast<TDocumentCardEditor *>(opener)->ParamsBtn->click();
        } else {
            list->ParamsBtn->click();
        }
        auto *p = qobject_cast<TDocumentCardParamForm *>(
            w->findChildWindow(QStringLiteral("DocumentCardParamForm2")));
        QVERIFY(p);
        QCOMPARE(w->activeChild(), p);
        p->OKBtn->click();
        // Closing the options must activate their opener, not the options window opened earlier.
        QCOMPARE(activeAfterClose(w.get()), opener);
    }

    // Closing the list closes the windows it opened.
    void closingTheListClosesItsFamily() {
        const int card = addCard(QStringLiteral("Семья"));
        TDocumentCardManager *list = TDocumentCardManager::open(w.get());
        list->selectName(QStringLiteral("Семья"));
        // The designer opens from the list, and the options open from the designer.
        list->EditBtn->click();
        auto *d =
            qobject_cast<TDocumentCardEditor *>(w->findChildWindow(QStringLiteral("DocumentCardEditor1")));
        QVERIFY(d);
        QCOMPARE(d->cardId(), card);
        d->ParamsBtn->click();
        QVERIFY(w->findChildWindow(QStringLiteral("DocumentCardParamForm1")));
        list->closeWindow();
        settle();
        QVERIFY(!w->findChildWindow(QStringLiteral("DocumentCardEditor1")));
        // Closing the list also closes the designer and the options opened through it.
        QVERIFY(!w->findChildWindow(QStringLiteral("DocumentCardParamForm1")));
    }

    // The list acts on the card the user selected, though another workplace
    // renamed it meanwhile and gave its old name to a new card.
    void buttonsActOnTheSelectedCard_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("delete") << "DeleteBtn";
        QTest::newRow("rename") << "RenameBtn";
        QTest::newRow("edit") << "EditBtn";
    }
    void buttonsActOnTheSelectedCard() {
        QFETCH(QString, button);
        Msg::Recorder rec;
        const int shown = addCard(QStringLiteral("Письмо"));
        TDocumentCardManager *list = TDocumentCardManager::open(w.get());
        // The shown card is renamed behind the list's back, and a new card takes its old name. The
        // list still shows "Письмо" for the old id.
        Db::exec(QStringLiteral("update DOCUMENT_CARD set NAME='Акт' where ID=?"), {shown});
        const int newer = addCard(QStringLiteral("Письмо"));
        QVERIFY(list->selectName(QStringLiteral("Письмо")));
        child<QPushButton>(list, button)->click();
        settle();
        if (button == "DeleteBtn") {
            // An empty visible name means the card was deleted; the newer card with the same name
            // survives.
            QCOMPARE(CardData::visibleName(shown), QString());
            QCOMPARE(CardData::visibleName(newer), QStringLiteral("Письмо"));
        } else if (button == "RenameBtn") {
            auto *f =
                qobject_cast<TDocCardNameForm *>(w->findChildWindow(QStringLiteral("DocCardNameForm1")));
            QVERIFY(f);
            f->Value->setText(QStringLiteral("Приказ"));
            f->OKBtn->click();
            settle();
            QCOMPARE(CardData::visibleName(shown), QStringLiteral("Приказ"));
            QCOMPARE(CardData::visibleName(newer), QStringLiteral("Письмо"));
        } else {
            auto *d = qobject_cast<TDocumentCardEditor *>(
                w->findChildWindow(QStringLiteral("DocumentCardEditor1")));
            QVERIFY(d);
            QCOMPARE(d->cardId(), shown);
        }
    }
};

// Two administrators at once, on the private server of the test run: the
// other one's write comes at the very moment this one has checked the name
// and is about to write it.
class TstCardTwoClients : public QObject {
    Q_OBJECT
    TwoClients clients;
    // The main window, built after both clients have started.
    std::unique_ptr<TGenMDIForm> w;
    // A suffix taken from the clock; it is added to every name so each run's names differ from
    // another run's.
    QString run;

    // Runs the other client's work on its own connection when this client
    // comes to write; the other commits before this one goes on.
    void otherWritesFirst(const std::function<void()> &work) {
        OrgData::setBeforeWrite([this, work] {
            // The thread takes the other client's connection, and join blocks this client's write
            // until the other work has returned.
            std::thread t([this, work] {
                Db::Use use(*clients.other);
                work();
            });
            t.join();
        });
    }

private slots:
    void init() {
        // Tests are skipped when no database server was started for the run.
        if (!clients.start(5))
            QSKIP("no Firebird server was started for this run (ORVELIN_TEST_SERVER_HOST/DB)");
        // Epoch milliseconds modulo 100000000 give the suffix, for example "12345678".
        run = QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000);
        const int status = addStatus(QStringLiteral("Конструктор ") + run);
        grant(status, QStringLiteral("DocCardManager"), 1, 1, 1);
        loginAs(addUser(QStringLiteral("Админов ") + run, QStringLiteral("adm") + run, QStringLiteral("x"),
                        rootDepartment(), status));
        w = mainWindow();
        Cards::install(w.get());
    }
    void cleanup() {
        // The hook is cleared so it cannot fire in a later test or during teardown.
        OrgData::setBeforeWrite(nullptr);
        w.reset();
        clients.stop();
    }

    // Both create, or both rename a card, to one name: one wins, the other
    // sees the duplicate message, and one visible card bears the name.
    void oneNameAtOnce_data() {
        QTest::addColumn<bool>("rename");
        QTest::newRow("create") << false;
        QTest::newRow("rename") << true;
    }
    void oneNameAtOnce() {
        QFETCH(bool, rename);
        Msg::Recorder rec;
        const QString name = QStringLiteral("Договор ") + run;
        int mine = 0;
        int theirs = 0;
        // Both cards are created before the hook is set, so their writes do not trigger it.
        if (rename) {
            CardData::create(QStringLiteral("Мой ") + run, &mine);
            CardData::create(QStringLiteral("Чужой ") + run, &theirs);
        }
        TDocumentCardManager *list = TDocumentCardManager::open(w.get());
        otherWritesFirst([&] {
            if (rename)
                CardData::rename(theirs, name);
            else
                CardData::create(name);
        });
        if (rename) {
            QVERIFY(list->selectName(QStringLiteral("Мой ") + run));
            list->RenameBtn->click();
        } else {
            list->NewBtn->click();
        }
        // The name dialog is found by type, whichever number its window name carries.
        auto *f = w->findChild<TDocCardNameForm *>();
        QVERIFY(f);
        f->Value->setText(name);
        f->OKBtn->click();
        // The losing client sees exactly one message, the duplicate-name error.
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown.first().text,
                 QStringLiteral("Карточка документа с данным наименованием уже существует!"));
        // Exactly one visible card carries the contested name.
        QCOMPARE(Db::scalar(QStringLiteral("select count(*) from DOCUMENT_CARD where NAME=? and VISIBLE=1"),
                            {name})
                     .toInt(),
                 1);
        // A refused rename leaves this client's card under its old name.
        if (rename)
            QCOMPARE(CardData::visibleName(mine), QStringLiteral("Мой ") + run);
        QVERIFY(list->selectName(name)); // the list was reloaded and shows the winner
    }
};

ORVELIN_TEST_MAINS(TstCardDesigner, TstCardTwoClients)
#include "tst_carddesigner.moc"
