#include "tests/support/TestSupport.h"

#include "core/Collate.h"
#include "core/Db.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"
#include "processes/PlanData.h"
#include "processes/ProcessesModule.h"
#include "processes/TDocumentWayEditorForm.h"
#include "processes/TElementNameForm.h"
#include "processes/TMemberForm.h"
#include "processes/TPlanEditForm.h"
#include "processes/TPlanManager.h"
#include "processes/TPlanNameForm.h"
#include "processes/TRegistratorNameForm.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

using namespace TestSupport;

class TstPlans : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    std::unique_ptr<Msg::Recorder> rec;
    std::unique_ptr<TGenMDIForm> mw;
    int adminStatus = 0;

    template <class T> QList<T *> windows() const {
        QList<T *> found;
        for (TChildForm *w : mw->childWindows())
            if (auto *t = qobject_cast<T *>(w))
                found << t;
        return found;
    }
    template <class T> T *window() const {
        const QList<T *> found = windows<T>();
        return found.size() == 1 ? found.first() : nullptr;
    }
    QStringList messages() const {
        QStringList texts;
        for (const Msg::Shown &s : rec->shown)
            texts << s.title + QStringLiteral(": ") + s.text;
        return texts;
    }

    static int addPlan(const QString &title, int visible = 1) {
        return Db::insertReturningId("insert into PLAN_LIST (TITLE, VISIBLE) values (?, ?) returning ID",
                                     {title, visible});
    }
    static int addElement(int planId, int place, int type, const QString &title, int ready) {
        return Db::insertReturningId(
            "insert into PLAN_ELEMENT (PLAN_ID, PLACE_ITEM, ELEMENT_TYPE, TITLE, READY) "
            "values (?, ?, ?, ?, ?) returning ID",
            {planId, place, type, title, ready});
    }
    // "title:READY" of the actual elements in their stored order.
    static QStringList stored(int planId) {
        QStringList rows;
        for (const Row r : Db::select("select TITLE, READY, PLACE_ITEM from PLAN_ELEMENT where PLAN_ID=? "
                                      "and ACTUAL=1 order by PLACE_ITEM",
                                      {planId}))
            rows << QStringLiteral("%1:%2").arg(r.str("TITLE")).arg(r.toInt("READY"));
        return rows;
    }
    static QStringList column(QTableWidget *grid, int c) {
        QStringList cells;
        for (int row = 0; row < grid->rowCount(); ++row)
            cells << (grid->item(row, c) ? grid->item(row, c)->text() : QString());
        return cells;
    }
    static QStringList listed(TPlanManager *m) {
        QStringList titles;
        for (int i = 0; i < m->PlanList->count(); ++i)
            titles << m->PlanList->item(i)->text();
        return titles;
    }
    TPlanEditForm *openEditor(const QString &title) {
        TPlanManager *m = TPlanManager::open(mw.get());
        m->reloadList();
        if (!m->selectTitle(title))
            return nullptr;
        m->EditBtn->click();
        for (TPlanEditForm *e : windows<TPlanEditForm>())
            if (e->windowTitle().endsWith(title))
                return e;
        return nullptr;
    }
    void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

private slots:
    void init() {
        env = std::make_unique<Env>();
        rec = std::make_unique<Msg::Recorder>();
        adminStatus = addStatus("Администратор");
        grant(adminStatus, "PlanManager", 1, 1, 1);
        loginAs(addUser("Админов Админ Админович", "adm", "x", rootDepartment(), adminStatus));
        mw = mainWindow();
        Processes::install(mw.get());
        rec->shown.clear();
    }
    void cleanup() {
        flush();
        mw.reset();
        flush();
        rec.reset();
        env.reset();
    }

    void sideButtonOpensOneManager() {
        addPlan("Б схема");
        addPlan("а схема");
        addPlan("Скрытая", 0);
        QAbstractButton *b = mw->sideButton("PlanManagerBtn");
        QVERIFY(b);
        b->click();
        b->click();
        QCOMPARE(windows<TPlanManager>().size(), 1);
        TPlanManager *m = window<TPlanManager>();
        QCOMPARE(m->objectName(), QStringLiteral("PlanManager"));
        QCOMPARE(m->windowTitle(), QStringLiteral("Схемы процессов"));
        // Sorted as a Russian reader expects, hidden schemes left out.
        QCOMPARE(listed(m), (QStringList{"а схема", "Б схема"}));
        QCOMPARE(m->StatusBar->text(), QStringLiteral("Всего схем процессов в системе:  <b>2</b>"));
    }

    void buttonsFollowRights_data() {
        QTest::addColumn<int>("write");
        QTest::addColumn<int>("del");
        QTest::newRow("read only") << 0 << 0;
        QTest::newRow("write") << 1 << 0;
        QTest::newRow("delete") << 0 << 1;
    }
    void buttonsFollowRights() {
        QFETCH(int, write);
        QFETCH(int, del);
        const int status = addStatus("Оператор");
        grant(status, "PlanManager", 1, write, del);
        loginAs(addUser("Операторов Олег", "op", "x", rootDepartment(), status));
        TPlanManager *m = TPlanManager::open(mw.get());
        QCOMPARE(m->EditBtn->isEnabled(), write == 1);
        QCOMPARE(m->RenameBtn->isEnabled(), write == 1);
        QCOMPARE(m->DeleteBtn->isEnabled(), del == 1);
        QVERIFY(m->NewBtn->isEnabled());
    }

    // What the name dialog makes of a typed title, in both modes.
    void nameDialog_data() {
        QTest::addColumn<bool>("rename");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("visibleAfter");
        const QString dup = QStringLiteral("Ошибка: Схема процесса с данным наименованием уже существует!");
        QTest::newRow("create") << false << "Новая"
                                << "" << QStringList{"Новая", "Основная", "Прочая"};
        QTest::newRow("create duplicate") << false << "Прочая" << dup << QStringList{"Основная", "Прочая"};
        QTest::newRow("create as deleted one") << false << "Удалённая"
                                               << "" << QStringList{"Основная", "Прочая", "Удалённая"};
        QTest::newRow("create with quote") << false << "Схема 'А'"
                                           << "" << QStringList{"Основная", "Прочая", "Схема 'А'"};
        QTest::newRow("create empty") << false << ""
                                      << "" << QStringList{"Основная", "Прочая"};
        QTest::newRow("rename") << true << "Главная"
                                << "" << QStringList{"Главная", "Прочая"};
        QTest::newRow("rename duplicate") << true << "Прочая" << dup << QStringList{"Основная", "Прочая"};
        QTest::newRow("rename as deleted one") << true << "Удалённая"
                                               << "" << QStringList{"Прочая", "Удалённая"};
        QTest::newRow("rename unchanged") << true << "Основная"
                                          << "" << QStringList{"Основная", "Прочая"};
    }
    void nameDialog() {
        QFETCH(bool, rename);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QStringList, visibleAfter);
        const int main = addPlan("Основная");
        addPlan("Прочая");
        addPlan("Удалённая", 0);
        TPlanManager *m = TPlanManager::open(mw.get());
        if (rename) {
            QVERIFY(m->selectTitle("Основная"));
            m->RenameBtn->click();
        } else {
            m->NewBtn->click();
        }
        TPlanNameForm *d = window<TPlanNameForm>();
        QVERIFY(d);
        QCOMPARE(d->OKBtn->text(), rename ? QStringLiteral("Сохранить") : QStringLiteral("Создать"));
        QCOMPARE(d->Title->text(),
                 rename ? QStringLiteral("Новое наименование:") : QStringLiteral("Наименование:"));
        if (rename)
            QCOMPARE(d->Value->text(), QStringLiteral("Основная"));
        d->Value->clear();
        d->Value->setFocus();
        typeText(d->Value, typed);
        d->OKBtn->click();
        flush();
        QCOMPARE(messages(), message.isEmpty() ? QStringList() : QStringList{message});

        QStringList titles;
        for (const Row r : Db::select("select TITLE from PLAN_LIST where VISIBLE=1 order by TITLE"))
            titles << r.str("TITLE");
        QCOMPARE(titles, visibleAfter);
        QCOMPARE(Db::scalar("select count(*) from PLAN_LIST where VISIBLE=0").toInt(), 1);
        QCOMPARE(Collate::sorted(listed(m)), Collate::sorted(visibleAfter));
        // A refusal or an empty title keeps the dialog open.
        const bool keptOpen = !message.isEmpty() || typed.isEmpty();
        QCOMPARE(window<TPlanNameForm>() != nullptr, keptOpen);
        if (rename && message.isEmpty() && typed != "Основная")
            QCOMPARE(Db::scalar("select TITLE from PLAN_LIST where ID=?", {main}).toString(), typed);
        // A created scheme opens in its editor at once.
        const bool created = !rename && !keptOpen;
        QCOMPARE(window<TPlanEditForm>() != nullptr, created);
        if (created) {
            QCOMPARE(window<TPlanEditForm>()->windowTitle(),
                     QStringLiteral("Формирование схемы процесса: ") + typed);
            QCOMPARE(m->selectedTitle(), typed);
        }
    }

    // Two workplaces creating one title at once: the database holds the rule.
    void visibleTitlesUniqueInDatabase() {
        addPlan("Общая");
        addPlan("Общая", 0); // a deleted namesake does not count
        bool refused = false;
        try {
            addPlan("Общая");
        } catch (const DbError &e) {
            refused = e.isUniqueViolation();
        }
        QVERIFY(refused);
        QCOMPARE(PlanData::create("Общая"), PlanData::Outcome::Duplicate);
        QCOMPARE(PlanData::rename("Общая", "Общая 2"), PlanData::Outcome::Done);
        QCOMPARE(PlanData::rename("Нет такой", "Общая 3"), PlanData::Outcome::Gone);
    }

    void deleteHidesScheme() {
        const int id = addPlan("Удаляемая");
        addPlan("Остаётся");
        TPlanManager *m = TPlanManager::open(mw.get());
        QVERIFY(m->selectTitle("Удаляемая"));
        rec->answerNext(QMessageBox::No);
        m->DeleteBtn->click();
        QCOMPARE(Db::scalar("select VISIBLE from PLAN_LIST where ID=?", {id}).toInt(), 1);
        m->DeleteBtn->click();
        QCOMPARE(rec->shown.last().title, QStringLiteral("Подтверждение удаления"));
        QCOMPARE(rec->shown.last().text, QStringLiteral("Вы действительно хотите удалить схему процесса"));
        QCOMPARE(Db::scalar("select VISIBLE from PLAN_LIST where ID=?", {id}).toInt(), 0);
        QCOMPARE(listed(m), QStringList{"Остаётся"});
        QCOMPARE(m->StatusBar->text(), QStringLiteral("Всего схем процессов в системе:  <b>1</b>"));
    }

    void defaultTitlesAndRenaming() {
        addPlan("Схема");
        TPlanEditForm *e = openEditor("Схема");
        QVERIFY(e);
        for (int i = 0; i < 3; ++i)
            e->AddElementClick(PlanData::Agree);
        QCOMPARE(column(e->Grid, TPlanEditForm::TitleColumn),
                 (QStringList{"Согласование документа 1", "Согласование документа 2",
                              "Согласование документа 3"}));
        QCOMPARE(column(e->Grid, TPlanEditForm::PlaceColumn), (QStringList{"1", "2", "3"}));
        QCOMPARE(column(e->Grid, TPlanEditForm::StateColumn),
                 (QStringList{"Не готов", "Не готов", "Не готов"}));
        QCOMPARE(e->Grid->item(0, TPlanEditForm::TitleColumn)->foreground().color(), QColor(232, 0, 0));
        QCOMPARE(e->selectedRow(), 2);

        // Renamed through the dialog, which answers in the editor's slots.
        e->selectRow(1);
        e->RenameBtn->click();
        TElementNameForm *d = window<TElementNameForm>();
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("Переименование элемента: Согласование документа 2"));
        d->Value->setText(QStringLiteral("Визирование"));
        d->OKBtn->click();
        flush();
        e->activated();
        QCOMPARE(column(e->Grid, TPlanEditForm::TitleColumn),
                 (QStringList{"Согласование документа 1", "Визирование", "Согласование документа 3"}));
        e->AddElementClick(PlanData::Agree);
        QCOMPARE(e->rows().last().title, QStringLiteral("Согласование документа 2"));
        // Nothing reaches the database until the grid is written.
        QCOMPARE(Db::scalar("select count(*) from PLAN_ELEMENT").toInt(), 0);
    }

    void oneRegistrationAndOneArchive_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("registration") << int(PlanData::Registration) << "Регистрация документа"
                                      << "Схема не может содержать более одной регистрации документа.";
        QTest::newRow("archive") << int(PlanData::Archive) << "Отправка документа в архив"
                                 << "Схема не может содержать более одной отправки документа в архив.";
    }
    void oneRegistrationAndOneArchive() {
        QFETCH(int, type);
        QFETCH(QString, title);
        QFETCH(QString, refusal);
        addPlan("Схема");
        TPlanEditForm *e = openEditor("Схема");
        e->AddElementClick(type);
        QCOMPARE(e->rows().size(), 1);
        QCOMPARE(e->rows().first().title, title);
        e->AddElementClick(type);
        QCOMPARE(e->rows().size(), 1);
        QCOMPARE(messages(), QStringList{"Сообщение: " + refusal});
        QCOMPARE(rec->shown.first().icon, QMessageBox::Warning);
        // Removing the first one, even unsaved, makes room for another.
        e->selectRow(0);
        e->DeleteBtn->click();
        QCOMPARE(e->rows().size(), 0);
        e->AddElementClick(type);
        QCOMPARE(e->rows().size(), 1);
    }

    void archiveIsReadyAndSavesAtOnce() {
        const int plan = addPlan("Архивная");
        TPlanEditForm *e = openEditor("Архивная");
        e->AddElementClick(PlanData::Archive);
        // Written at once, and ready.
        QCOMPARE(stored(plan), QStringList{"Отправка документа в архив:1"});
        QCOMPARE(column(e->Grid, TPlanEditForm::StateColumn), QStringList{"Готов"});
        QVERIFY(!e->Grid->item(0, TPlanEditForm::IdColumn)->text().isEmpty());
        e->SaveBtn->click();
        flush();
        QVERIFY(messages().isEmpty());
        QVERIFY(!window<TPlanEditForm>());
        QCOMPARE(Db::scalar("select TO_READ from ACCESS where STATUS_ID=? and KEYWORD=?",
                            {adminStatus, PlanData::rightKeyword(plan)})
                     .toInt(),
                 1);
    }

    // Schemes the editor refuses to save; nothing is written then.
    void saveRefusals_data() {
        QTest::addColumn<QList<int>>("types"); // added in the grid
        QTest::addColumn<QList<int>>("ready"); // stored elements: READY of each
        QTest::addColumn<bool>("removeAll");
        QTest::addColumn<QString>("message");
        const QString none = QStringLiteral("Сообщение: Схема не содержит ни одного элемента.");
        const QString notReady = QStringLiteral("Сообщение: Схема содержит не готовые элементы.");
        QTest::newRow("empty") << QList<int>{} << QList<int>{} << false << none;
        QTest::newRow("last element removed") << QList<int>{} << QList<int>{1} << true << none;
        QTest::newRow("new element") << QList<int>{3} << QList<int>{} << false << notReady;
        QTest::newRow("stored not ready") << QList<int>{} << QList<int>{1, 0} << false << notReady;
        QTest::newRow("ready with new") << QList<int>{8, 4} << QList<int>{1} << false << notReady;
    }
    void saveRefusals() {
        QFETCH(QList<int>, types);
        QFETCH(QList<int>, ready);
        QFETCH(bool, removeAll);
        QFETCH(QString, message);
        const int plan = addPlan("Схема");
        for (int i = 0; i < ready.size(); ++i)
            addElement(plan, i + 1, PlanData::Signature, QStringLiteral("Элемент %1").arg(i + 1),
                       ready.at(i));
        TPlanEditForm *e = openEditor("Схема");
        for (int t : types)
            e->AddElementClick(t);
        if (removeAll)
            while (!e->rows().isEmpty()) {
                e->selectRow(0);
                e->DeleteBtn->click();
            }
        const QStringList before = stored(plan);
        rec->shown.clear();
        e->SaveBtn->click();
        flush();
        QCOMPARE(messages(), QStringList{message});
        QCOMPARE(rec->shown.first().icon, QMessageBox::Warning);
        QVERIFY(window<TPlanEditForm>());
        QCOMPARE(stored(plan), before);
        QCOMPARE(
            Db::scalar("select count(*) from ACCESS where KEYWORD=?", {PlanData::rightKeyword(plan)}).toInt(),
            0);
    }

    void saveWritesOrderRemovalsAndOneRight() {
        const int plan = addPlan("Схема");
        const int a = addElement(plan, 1, PlanData::Signature, "Подпись", 1);
        const int b = addElement(plan, 2, PlanData::Examination, "Ознакомление", 1);
        const int c = addElement(plan, 3, PlanData::Agree, "Согласование", 1);
        // A right the status already has on the scheme keeps its other flags.
        Db::exec("insert into ACCESS (STATUS_ID, KEYWORD, TO_READ, TO_WRITE) values (?, ?, 0, 1)",
                 {adminStatus, PlanData::rightKeyword(plan)});
        TPlanEditForm *e = openEditor("Схема");
        QCOMPARE(column(e->Grid, TPlanEditForm::StateColumn), (QStringList{"Готов", "Готов", "Готов"}));
        e->selectRow(2);
        e->UpBtn->click();
        e->UpBtn->click();
        e->UpBtn->click(); // not beyond the first row
        QCOMPARE(e->selectedRow(), 0);
        e->selectRow(1);
        e->DeleteBtn->click();
        QCOMPARE(e->TO_DELETE, QList<int>{a});
        e->AddElementClick(PlanData::Archive); // writes the grid as it stands
        QCOMPARE(stored(plan),
                 (QStringList{"Согласование:1", "Ознакомление:1", "Отправка документа в архив:1"}));
        e->selectRow(0);
        e->DownBtn->click();
        rec->shown.clear();
        e->SaveBtn->click();
        flush();
        QVERIFY(messages().isEmpty());
        QCOMPARE(stored(plan),
                 (QStringList{"Ознакомление:1", "Согласование:1", "Отправка документа в архив:1"}));
        QCOMPARE(Db::scalar("select ACTUAL from PLAN_ELEMENT where ID=?", {a}).toInt(), 0);
        Q_UNUSED(b);
        Q_UNUSED(c);

        // Saved again: still one right row.
        e = openEditor("Схема");
        e->SaveBtn->click();
        flush();
        const Rows rights = Db::select("select TO_READ, TO_WRITE from ACCESS where STATUS_ID=? and KEYWORD=?",
                                       {adminStatus, PlanData::rightKeyword(plan)});
        QCOMPARE(rights.size(), 1);
        QCOMPARE(rights.first().toInt("TO_READ"), 1);
        QCOMPARE(rights.first().toInt("TO_WRITE"), 1);
        // The saving user may launch it now.
        session().LoadRights();
        QVERIFY(session().canRead(PlanData::rightKeyword(plan)));
    }

    void cancelWritesNothing() {
        const int plan = addPlan("Схема");
        addElement(plan, 1, PlanData::Signature, "Подпись", 1);
        TPlanEditForm *e = openEditor("Схема");
        e->AddElementClick(PlanData::Agree);
        e->selectRow(0);
        e->DeleteBtn->click();
        e->CancelBtn->click();
        flush();
        QCOMPARE(stored(plan), QStringList{"Подпись:1"});
    }

    // Each type opens its own template editor, given the element's ID.
    void editOpensTemplateEditor_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("heading");
        QTest::newRow("consideration") << int(PlanData::Consider) << "TDocumentWayEditorForm"
                                       << "Порядок рассмотрения документа";
        QTest::newRow("agreement") << int(PlanData::Agree) << "TDocumentWayEditorForm"
                                   << "Порядок согласования документа";
        QTest::newRow("signing") << int(PlanData::Signature) << "TMemberForm"
                                 << "Участники подписания документа";
        QTest::newRow("familiarisation") << int(PlanData::Examination) << "TMemberForm"
                                         << "Участники ознакомления с документом";
        QTest::newRow("registration") << int(PlanData::Registration) << "TRegistratorNameForm"
                                      << "Регистратор документа";
        QTest::newRow("archive") << int(PlanData::Archive) << ""
                                 << "";
    }
    void editOpensTemplateEditor() {
        QFETCH(int, type);
        QFETCH(QString, editor);
        QFETCH(QString, heading);
        const int plan = addPlan("Схема");
        TPlanEditForm *e = openEditor("Схема");
        e->AddElementClick(PlanData::Signature);
        e->AddElementClick(type);
        e->selectRow(1);
        e->EditBtn->click();
        // The new element got its ID first; the unwritten one before it too.
        QCOMPARE(stored(plan).size(), 2);
        QVERIFY(!e->Grid->item(1, TPlanEditForm::IdColumn)->text().isEmpty());
        const QString title = e->rows().at(1).title;
        TChildForm *opened = nullptr;
        for (TChildForm *w : mw->childWindows())
            if (w != e && w->className() != "TPlanManager")
                opened = w;
        if (editor.isEmpty()) {
            QVERIFY(!opened);
            QCOMPARE(messages(),
                     QStringList{
                         "Сообщение: Отправка документа в архив не предусматривает специальные настройки."});
            QCOMPARE(rec->shown.first().icon, QMessageBox::Information);
            return;
        }
        QVERIFY(opened);
        QCOMPARE(opened->className(), editor);
        QCOMPARE(opened->windowTitle(), QStringLiteral("Схема процесса: ") + title);
        auto *bar = opened->findChild<QLabel *>("CaptionBar");
        QCOMPARE(bar->text(), heading);
        QCOMPARE(opened->findChild<QLabel *>("StatusBar")->text(), "<b>" + title + "</b>");
        // Closing the scheme editor takes its template editors along.
        e->CancelBtn->click();
        flush();
        QVERIFY(!mw->childWindows().contains(opened));
    }

    // A template saved in its editor marks the element ready and makes the
    // scheme editor reload; unwritten grid changes go with that reload.
    void templateSaveRefreshesSchemeEditor() {
        const int plan = addPlan("Схема");
        const int post = addPost("Юрист", rootDepartment());
        TPlanEditForm *e = openEditor("Схема");
        e->AddElementClick(PlanData::Signature);
        e->AddElementClick(PlanData::Archive);
        e->selectRow(0);
        e->EditBtn->click();
        auto *members = window<TMemberForm>();
        QVERIFY(members);
        e->AddElementClick(PlanData::Agree); // not written
        members->setMembers({"Юрист"}, {post});
        members->OKBtn->click();
        flush();
        e->activated();
        QVERIFY(mw->reply(e->windowNumber(), TPlanEditForm::kRefreshSlot).isEmpty());
        QCOMPARE(column(e->Grid, TPlanEditForm::StateColumn), (QStringList{"Готов", "Готов"}));
        QCOMPARE(stored(plan), (QStringList{"Подписание документа 1:1", "Отправка документа в архив:1"}));
        e->SaveBtn->click();
        flush();
        QVERIFY(messages().isEmpty());
        QVERIFY(!window<TPlanEditForm>());
    }

    void closingManagerClosesDialogsAndEditors() {
        addPlan("Схема");
        TPlanEditForm *e = openEditor("Схема");
        QVERIFY(e);
        TPlanManager *m = window<TPlanManager>();
        m->NewBtn->click();
        QVERIFY(window<TPlanNameForm>());
        m->CloseBtn->click();
        flush();
        QVERIFY(mw->childWindows().isEmpty());
    }
};

ORVELIN_TEST_MAIN(TstPlans)
#include "tst_plans.moc"
