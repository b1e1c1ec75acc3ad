// Renders the main windows with the demo data into PNG files.
#include "tests/support/TestSupport.h"

#include "core/Db.h"
#include "core/Ini.h"
#include "core/Session.h"
#include "core/TAboutForm.h"
#include "core/TGenMDIForm.h"
#include "core/TLoginForm.h"
#include "core/TUserSettingsForm.h"
#include "documents/DocumentWindows.h"
#include "documents/DocumentsModule.h"
#include "documents/TDocumentEdit.h"
#include "documents/TDocumentForm.h"
#include "documents/TDocumentProjectManagerForm.h"
#include "documents/TTotalTableForm.h"
#include "missions/MissionsModule.h"
#include "missions/TMissionDetailsForm.h"
#include "missions/TMissionEditForm.h"
#include "missions/TMissionForm.h"
#include "missions/TMissionSearchForm.h"
#include "org/DepartmentTree.h"
#include "org/OrgModule.h"
#include "org/Pickers.h"
#include "org/TPostManagerForm.h"
#include "org/TSelectWorkGroupForm.h"
#include "org/TSelectWorkerForm.h"
#include "org/TStatusEditForm.h"
#include "org/TStatusManagerForm.h"
#include "org/TStructureEditForm.h"
#include "org/TUserEditForm.h"
#include "org/TUserImportForm.h"
#include "org/TUserManageForm.h"
#include "processes/PlanData.h"
#include "processes/ProcessesModule.h"
#include "processes/TDocumentWayEditorForm.h"
#include "processes/TPlanEditForm.h"
#include "processes/TPlanManager.h"
#include "processes/TProcessForm.h"
#include "processes/TProcessViewerForm.h"
#include "reports/ReportsModule.h"
#include "reports/TDocumentStatusReportForm.h"
#include "reports/TMissionReportForm.h"
#include "reports/TReportTableForm.h"
#include "tests/support/ProbeForm.h"

#include "cards/CardData.h"
#include "cards/CardsModule.h"
#include "cards/FieldSamples.h"
#include "cards/TDataSourceManager.h"
#include "cards/TDataStringsEditForm.h"
#include "cards/TDocumentCardEditor.h"
#include "cards/TDocumentCardManager.h"
#include "cards/TDocumentCardParamForm.h"

#include <QListWidget>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QTableWidget>

using namespace TestSupport;

namespace {
QString g_out;

void save(QWidget *w, const QString &name) {
    QCoreApplication::processEvents();
    QImage img = w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The offscreen platform ignores window shapes; cut them out here.
    if (!w->mask().isEmpty()) {
        QImage shaped(img.size(), QImage::Format_ARGB32);
        shaped.fill(Qt::transparent);
        QPainter p(&shaped);
        p.setClipRegion(w->mask());
        p.drawImage(0, 0, img);
        p.end();
        img = shaped;
    }
    const QString path = QDir(g_out).filePath(name + QStringLiteral(".png"));
    if (!img.save(path))
        qWarning("cannot write %s", qPrintable(path));
    else
        qInfo("%s", qPrintable(path));
}

// The main window as every picture shows it: a fixed size, after the login.
void showMainWindow(TGenMDIForm &w) {
    w.setWindowState(Qt::WindowNoState);
    w.resize(1366, 768);
    w.show();
    w.afterLogin();
}

void mainWindowShots(const QString &login, const QString &who) {
    loginAs(userIdByLogin(login));
    TGenMDIForm w;
    showMainWindow(w);
    for (int s = 1; s <= 6; ++s) {
        w.SelectSection(s);
        save(&w, QStringLiteral("main-%1-section%2").arg(who).arg(s));
    }
}
// Each organisation window alone in the work area of the administrator's main window.
void organisationShots() {
    loginAs(userIdByLogin(QStringLiteral("admin")));
    TGenMDIForm w;
    Org::install(&w);
    showMainWindow(w);
    w.SelectSection(5);
    auto shot = [&](TChildForm *f, const QString &name) {
        if (!f)
            return;
        if (QMdiSubWindow *sub = f->subWindow())
            sub->move(10, 10);
        save(&w, name);
        f->closeWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    shot(TStructureEditForm::open(&w), QStringLiteral("org-structure"));
    TPostManagerForm *posts = TPostManagerForm::open(&w);
    posts->selectDepartment(QStringLiteral("Бухгалтерия"));
    shot(posts, QStringLiteral("org-posts"));
    shot(TStatusManagerForm::open(&w), QStringLiteral("org-statuses"));
    const int statusId = session().StatusId.toInt();
    TStatusEditForm *rights = TStatusEditForm::open(&w, statusId, QStringLiteral("Администратор"));
    rights->CategoryListClick(0);
    shot(rights, QStringLiteral("org-rights"));
    TUserManageForm *users = TUserManageForm::open(&w);
    save(&w, QStringLiteral("org-users"));
    const QString edited = QStringLiteral("Демидова Алина Романовна");
    TUserEditForm *editor = TUserEditForm::openEdit(
        &w, users,
        Db::scalar(QStringLiteral("select ID from USERS where NAME=? and VISIBLE=1"), {edited}).toInt(),
        edited);
    shot(editor, QStringLiteral("org-user-edit"));
    TUserImportForm *import = TUserImportForm::open(&w, users);
    import->NameList->setPlainText(QStringLiteral("Иванов Пётр Сергеевич\nПетрова Анна Ивановна"));
    shot(import, QStringLiteral("org-user-import"));
    users->closeWindow();
    ProbeForm *probe = ProbeForm::open(&w);
    shot(Pickers::missionWorker(&w, probe->windowNumber()), QStringLiteral("org-worker-picker"));
    shot(Pickers::missionWorkGroup(&w, probe->windowNumber(), {}), QStringLiteral("org-workgroup-picker"));
}

// The card list and the designer on a card with one field of each kind.
// The memo card the shots share, made by the first one that needs it: a
// visible card name is held by one card only.
int memoCard() {
    const QString name = QStringLiteral("Служебная записка");
    int id = CardData::idByName(name);
    if (id == 0)
        CardData::create(name, &id);
    return id;
}

void cardShots() {
    loginAs(userIdByLogin(QStringLiteral("admin")));
    TGenMDIForm w;
    Cards::install(&w);
    showMainWindow(w);
    w.SelectSection(2);
    const int card = memoCard();
    QList<CardData::CardObject> objs;
    const int resolutions = CardData::sourceIdByName(QStringLiteral("Резолюции"));
    for (int kind = 1; kind <= 8; ++kind) {
        CardData::CardObject o;
        o.kind = kind;
        o.caption = TFieldSample::defaultCaption(kind);
        o.star = kind == 1 || kind == 8;
        o.width = kind == 2 ? 95 : 70;
        o.dataLink = kind == 3 ? resolutions : 0;
        o.comboDefault = kind == 3 ? 0 : -1;
        objs << o;
    }
    objs[0].caption = QStringLiteral("Тема");
    objs[0].textDefault = QStringLiteral("О закупке оборудования");
    CardData::saveCard(card, {}, objs, session().StatusId);
    TDocumentCardManager *list = TDocumentCardManager::open(&w);
    if (QMdiSubWindow *sub = list->subWindow())
        sub->move(10, 10);
    save(&w, QStringLiteral("cards-list"));
    TDocumentCardEditor *d = TDocumentCardEditor::open(&w, card, QStringLiteral("Служебная записка"));
    if (QMdiSubWindow *sub = d->subWindow())
        sub->setGeometry(10, 10, 1000, 600);
    d->selectObject(3);
    save(&w, QStringLiteral("cards-designer"));
    TDocumentCardParamForm *p = TDocumentCardParamForm::open(&w, card, QStringLiteral("Служебная записка"));
    if (QMdiSubWindow *sub = p->subWindow())
        sub->move(10, 10);
    save(&w, QStringLiteral("cards-options"));
    list->closeWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The scheme list, a scheme in its editor and a route of posts.
void processShots() {
    loginAs(userIdByLogin(QStringLiteral("admin")));
    TGenMDIForm w;
    Processes::install(&w);
    showMainWindow(w);
    w.SelectSection(3);
    const QString title = QStringLiteral("Входящий договор");
    PlanData::create(title);
    PlanData::create(QStringLiteral("Приказ по основной деятельности"));
    const int plan = PlanData::idByTitle(title);
    QList<PlanData::Element> rows;
    for (int type : {PlanData::Consider, PlanData::Agree, PlanData::Signature, PlanData::Registration,
                     PlanData::Archive})
        rows << PlanData::Element{0, type, PlanData::defaultTitle(type, {}), false};
    rows = PlanData::writeGrid(plan, {}, rows);
    for (int i : {1, 3, 4})
        PlanData::markReady(rows.at(i).id);
    const Rows posts =
        Db::select(QStringLiteral("select first 3 ID, NAME from POST where VISIBLE=1 order by ID"));
    for (int i = 0; i < posts.size(); ++i)
        Db::exec(
            QStringLiteral("insert into DOCUMENT_PLAN_ROUTE (ELEMENT_ID, STEP_ITEM, SECTION_ITEM, POST_ID) "
                           "values (?, ?, ?, ?)"),
            {rows.at(1).id, i == 2 ? 2 : 1, 1, posts.at(i).toInt(QStringLiteral("ID"))});
    auto place = [](TChildForm *f, int x, int y) {
        if (f && f->subWindow())
            f->subWindow()->move(x, y);
    };
    TPlanManager *manager = TPlanManager::open(&w);
    place(manager, 10, 10);
    manager->selectTitle(title);
    save(&w, QStringLiteral("processes-plans"));
    manager->EditBtnClick();
    auto *editor = qobject_cast<TPlanEditForm *>(w.activeChild());
    place(editor, 120, 60);
    save(&w, QStringLiteral("processes-plan-edit"));
    if (editor) {
        editor->selectRow(1);
        editor->EditBtnClick();
        place(w.activeChild(), 240, 110);
        save(&w, QStringLiteral("processes-route"));
    }
    manager->closeWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The document editor's process tab: a document in agreement whose route
// has a first vote, with signing and the dispatch to follow.
void documentProcessShots() {
    const int admin = userIdByLogin(QStringLiteral("admin"));
    const int demo = userIdByLogin(QStringLiteral("demo"));
    loginAs(admin);
    TGenMDIForm w;
    Documents::install(&w);
    Processes::install(&w);
    showMainWindow(w);
    const int card = memoCard();
    const int doc = Db::insertReturningId(
        QStringLiteral("insert into DOCUMENT (DOCUMENT_CARD_ID, NAME, CREATOR_ID, STATUS, DOCUMENT_VERSION)"
                       " values (?, ?, ?, 0, 1) returning ID"),
        {card, QStringLiteral("О графике отпусков"), admin});
    const int p = Db::insertReturningId(
        QStringLiteral("insert into PROCESS_LIST (TITLE, DOCUMENT_ID, CREATOR_ID, PROCESS_VERSION)"
                       " values (?, ?, ?, 1) returning ID"),
        {QStringLiteral("Согласование записки"), doc, admin});
    auto stage = [&](const char *table) {
        return Db::insertReturningId(
            QStringLiteral("insert into %1 (DOCUMENT_ID, PROCESS_ID) values (?, ?) returning ID").arg(table),
            {doc, p});
    };
    const int agree = stage("AGREE");
    const int sign = stage("SIGNATURE");
    for (const auto &[step, user] : {std::pair{1, admin}, std::pair{1, demo}, std::pair{2, demo}})
        Db::exec(
            QStringLiteral("insert into DOCUMENT_AGREE_ROUTE (AGREE_ID, STEP_ITEM, SECTION_ITEM, USER_ID)"
                           " values (?, ?, 1, ?)"),
            {agree, step, user});
    Db::exec(QStringLiteral("insert into DOCUMENT_SIGNATURE_MEMBERS (SIGNATURE_ID, USER_ID) values (?, ?)"),
             {sign, admin});
    int place = 0;
    for (const auto &[type, row] : {std::pair{3, agree}, std::pair{4, sign}, std::pair{8, 0}})
        Db::exec(
            QStringLiteral("insert into PROCESS_ELEMENT (PROCESS_ID, PLACE_ITEM, ELEMENT_TYPE, ELEMENT_ID,"
                           " TITLE) values (?, ?, ?, ?, ?)"),
            {p, ++place, type, row ? QVariant(row) : Db::nullInt(), QStringLiteral("Этап")});
    w.AdvanceProcess(p, 0, doc);
    Db::exec(QStringLiteral(
                 "update DOCUMENT_AGREE_ROUTE set VOTE=1 where AGREE_ID=? and USER_ID=? and STEP_ITEM=1"),
             {agree, admin});
    Db::exec(QStringLiteral(
                 "update DOCUMENT_AGREE_ROUTE set VOTE=-1 where AGREE_ID=? and USER_ID=? and STEP_ITEM=1"),
             {agree, demo});
    w.OpenDocument(doc, false);
    if (auto *e = qobject_cast<TDocumentEdit *>(w.activeChild())) {
        e->subWindow()->move(40, 20);
        e->PageControl->setCurrentWidget(e->ProcessTab);
        save(&w, QStringLiteral("document-process"));
        e->closeWindow();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The reference lists with the service list's values beside them.
void referenceListShots() {
    loginAs(userIdByLogin(QStringLiteral("admin")));
    TGenMDIForm w;
    Cards::install(&w);
    showMainWindow(w);
    w.SelectSection(5);
    TDataSourceManager *lists = TDataSourceManager::open(&w);
    if (!lists)
        return;
    if (QMdiSubWindow *sub = lists->subWindow())
        sub->move(10, 10);
    save(&w, QStringLiteral("cards-reference-lists"));
    if (TDataStringsEditForm *values = lists->openValues(QStringLiteral("Резолюции"))) {
        if (QMdiSubWindow *sub = values->subWindow())
            sub->move(560, 10);
        save(&w, QStringLiteral("cards-reference-values"));
    }
    lists->closeWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A report's parameter window, and the table it produces for a department.
void reportShots() {
    loginAs(userIdByLogin(QStringLiteral("admin")));
    TGenMDIForm w;
    Reports::install(&w);
    showMainWindow(w);
    w.SelectSection(4);
    TMissionReportForm *missions = TMissionReportForm::open(&w);
    if (QMdiSubWindow *sub = missions->subWindow())
        sub->move(10, 10);
    save(&w, QStringLiteral("report-missions"));
    missions->closeWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    TDocumentStatusReportForm *f = TDocumentStatusReportForm::open(&w);
    const QString department = QStringLiteral("Бухгалтерия");
    const int id =
        Db::scalar(QStringLiteral("select ID from DEPARTMENT where NAME=? and VISIBLE=1"), {department})
            .toInt();
    w.setReply(f->windowNumber(), 51, department);
    w.setReply(f->windowNumber(), 52, QString::number(id));
    f->activated();
    f->ReportType->setCurrentIndex(1);
    if (TReportTableForm *t = f->ReportBtnClick()) {
        if (QMdiSubWindow *sub = t->subWindow())
            sub->setGeometry(10, 10, 900, 420);
        save(&w, QStringLiteral("report-table"));
    }
}

// The mission editor: a new mission being written, and a stored one as its worker sees it.
void missionShots() {
    const int admin = userIdByLogin(QStringLiteral("admin"));
    const int demo = userIdByLogin(QStringLiteral("demo"));
    loginAs(admin);
    TGenMDIForm w;
    Missions::install(&w);
    showMainWindow(w);
    Msg::Recorder quiet;
    auto shot = [&](TChildForm *f, const QString &name) {
        if (!f)
            return;
        if (QMdiSubWindow *sub = f->subWindow())
            sub->move(10, 10);
        save(&w, name);
        f->closeWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    TMissionEditForm *f = TMissionEditForm::openNew(&w);
    f->MissionTitle->setText(QStringLiteral("Подготовить отчёт о закупках за квартал"));
    f->MissionDescription->setPlainText(
        QStringLiteral("Свести данные по договорам поставки и согласовать итог с бухгалтерией."));
    quiet.answerNext(QMessageBox::No); // closed without saving
    shot(f, QStringLiteral("mission-new"));

    const int id = Db::insertReturningId(
        QStringLiteral(
            "insert into MISSION (TITLE, DESCRIPTION, WORKER_ID, CREATOR_ID, FINISH_NEED_DATETIME) "
            "values (?, ?, ?, ?, ?) returning ID"),
        {QStringLiteral("Проверить комплект документов"),
         QStringLiteral("Проверить наличие подписей и печатей на всех экземплярах."), demo, admin,
         QDateTime(QDate::currentDate().addDays(3), QTime(17, 0))});
    loginAs(demo);
    shot(TMissionEditForm::openExisting(&w, id, 0), QStringLiteral("mission-worker"));
}

// The mission list of the demo employee, with a few missions to and from her.
void missionListShots() {
    const int me = userIdByLogin(QStringLiteral("demo"));
    const int boss = userIdByLogin(QStringLiteral("admin"));
    const QDateTime now = QDateTime::currentDateTime();
    const QString insert = QStringLiteral("insert into MISSION (TITLE, CREATOR_ID, WORKER_ID, STATUS, "
                                          "UNREAD_C, UNREAD_W, FINISH_NEED_DATETIME) "
                                          "values (?, ?, ?, ?, ?, ?, ?)");
    Db::exec(insert, {QStringLiteral("Подготовить отчет за квартал"), boss, me, 1, 0, 1, now.addDays(3)});
    Db::exec(insert, {QStringLiteral("Согласовать график отпусков"), boss, me, 2, 0, 0, now.addDays(-2)});
    Db::exec(insert, {QStringLiteral("Проверить договоры поставки"), boss, me, 2, 0, 1, Db::nullTimestamp()});
    Db::exec(insert, {QStringLiteral("Собрать заявки отдела"), me, boss, 1, 1, 1, now.addDays(7)});
    loginAs(me);
    TGenMDIForm w;
    Missions::install(&w);
    showMainWindow(w);
    TMissionForm *list = TMissionForm::OpenMissionList(&w);
    if (!list)
        return;
    list->subWindow()->move(10, 10);
    list->showCategory(1);
    save(&w, QStringLiteral("missions-list"));
    list->MissionGrid->selectRow(1);
    list->PropertiesClick();
    save(&w, QStringLiteral("missions-details"));
    list->SidePanelLinkClick(QStringLiteral("FindMission"));
    save(&w, QStringLiteral("missions-search"));
}

// The administrator's document projects, the card choice for a new one and
// the properties of a project.
void documentProjectShots() {
    const int me = userIdByLogin(QStringLiteral("admin"));
    loginAs(me);
    const int card =
        Db::scalar(QStringLiteral("select first 1 ID from DOCUMENT_CARD where VISIBLE=1")).toInt();
    if (!card)
        return;
    const QString insert = QStringLiteral("insert into DOCUMENT (DOCUMENT_CARD_ID, NAME, CREATOR_ID, STATUS, "
                                          "USECARD_NUMBER) values (?, ?, ?, ?, ?) "
                                          "returning ID");
    const int launched =
        Db::insertReturningId(insert, {card, QStringLiteral("О закупке оборудования"), me, 2, 1});
    Db::exec(QStringLiteral("insert into PROCESS_LIST (TITLE, DOCUMENT_ID, CREATOR_ID) values (?, ?, ?)"),
             {QStringLiteral("Согласование закупки"), launched, me});
    const int project = Db::insertReturningId(insert, {card, QStringLiteral("О графике отпусков"), me, 0, 2});
    TGenMDIForm w;
    Documents::install(&w);
    showMainWindow(w);
    w.SelectSection(2);
    TDocumentProjectManagerForm *list = TDocumentProjectManagerForm::open(&w);
    if (!list)
        return;
    list->subWindow()->move(10, 10);
    save(&w, QStringLiteral("documents-projects"));
    list->NewBtn->click();
    save(&w, QStringLiteral("documents-card-choice"));
    DocumentWindows::showProperties(&w, project);
    save(&w, QStringLiteral("documents-properties"));
}

// The demo employee's new elements: the missions above and a document waiting
// for her agreement.
void summaryShots() {
    const int me = userIdByLogin(QStringLiteral("demo"));
    const int boss = userIdByLogin(QStringLiteral("admin"));
    const int doc = Db::insertReturningId(
        QStringLiteral("insert into DOCUMENT (NAME, CREATOR_ID, STATUS) values (?, ?, 2) returning ID"),
        {QStringLiteral("Договор поставки № 14"), boss});
    const int agree = Db::insertReturningId(
        QStringLiteral("insert into AGREE (DOCUMENT_ID, STATUS) values (?, 1) returning ID"), {doc});
    Db::exec(QStringLiteral(
                 "insert into DOCUMENT_AGREE_ROUTE (AGREE_ID, USER_ID, VOTE, ACTUAL) values (?, ?, 0, 1)"),
             {agree, me});
    const int process = Db::insertReturningId(
        QStringLiteral("insert into PROCESS_LIST (TITLE, DOCUMENT_ID) values (?, ?) returning ID"),
        {QStringLiteral("Согласование договора"), doc});
    Db::exec(QStringLiteral("insert into PROCESS_ELEMENT (PROCESS_ID, PLACE_ITEM, TITLE, START_DATETIME) "
                            "values (?, 1, ?, current_timestamp)"),
             {process, QStringLiteral("Согласование с юристом")});
    loginAs(me);
    TGenMDIForm w;
    Documents::install(&w);
    showMainWindow(w);
    if (TTotalTableForm *f = TTotalTableForm::open(&w, true)) {
        f->subWindow()->move(10, 10);
        f->subWindow()->resize(1100, 360);
        save(&w, QStringLiteral("summary-new"));
    }
}

// The demo employee's documents to her, by stage.
void documentListShots() {
    const int me = userIdByLogin(QStringLiteral("demo"));
    const int boss = userIdByLogin(QStringLiteral("admin"));
    const int card = memoCard();
    const auto document = [card](const QString &name, int creator, int status, int returned = 0) {
        return Db::insertReturningId(
            QStringLiteral(
                "insert into DOCUMENT (DOCUMENT_CARD_ID, NAME, CREATOR_ID, STATUS, RETURN_TO_IMPROVE) "
                "values (?, ?, ?, ?, ?) returning ID"),
            {card, name, creator, status, returned ? QVariant(1) : Db::nullInt()});
    };
    const auto agree = [](int d, int u) {
        const int a = Db::insertReturningId(
            QStringLiteral("insert into AGREE (DOCUMENT_ID, STATUS) values (?, 1) returning ID"), {d});
        Db::exec(
            QStringLiteral("insert into DOCUMENT_AGREE_ROUTE (AGREE_ID, USER_ID, VOTE) values (?, ?, 0)"),
            {a, u});
    };
    agree(document(QStringLiteral("О закупке оргтехники"), boss, 2), me);
    agree(document(QStringLiteral("О графике отпусков"), boss, 2), me);
    document(QStringLiteral("О переносе совещания"), me, 2, 1);
    document(QStringLiteral("О командировке"), me, 3);
    loginAs(me);
    TGenMDIForm w;
    Documents::install(&w);
    showMainWindow(w);
    TDocumentForm *list = TDocumentForm::showFor(&w, TDocumentForm::Entry::ByType);
    if (!list)
        return;
    list->subWindow()->move(10, 10);
    list->showCategory(DocumentList::kAllFromMe);
    save(&w, QStringLiteral("documents-list"));
    list->FindDocClick();
    save(&w, QStringLiteral("documents-search"));
}

// The process viewer with processes waiting for the user, and one process card.
void processViewerShots() {
    const int me = userIdByLogin(QStringLiteral("demo"));
    const int boss = userIdByLogin(QStringLiteral("admin"));
    const int card = memoCard();
    const QDateTime started = QDateTime::currentDateTime().addSecs(-7200);
    const char *const titles[] = {"Согласование договора поставки", "Закупка оргтехники",
                                  "Отпуск сотрудника"};
    for (int i = 0; i < 3; ++i) {
        const int doc = Db::insertReturningId(
            QStringLiteral(
                "insert into DOCUMENT (DOCUMENT_CARD_ID, NAME, CREATOR_ID, STATUS, RETURN_TO_IMPROVE)"
                " values (?, ?, ?, 2, ?) returning ID"),
            {card, QStringLiteral("Записка № %1").arg(i + 12), boss, i == 1 ? 1 : 0});
        const int p = Db::insertReturningId(
            QStringLiteral("insert into PROCESS_LIST (TITLE, CREATOR_ID, DOCUMENT_ID, PROCESS_VERSION)"
                           " values (?, ?, ?, ?) returning ID"),
            {QString::fromUtf8(titles[i]), i == 2 ? me : boss, doc, i == 1 ? 2 : 1});
        const int agree = Db::insertReturningId(
            QStringLiteral(
                "insert into AGREE (DOCUMENT_ID, PROCESS_ID, STATUS) values (?, ?, 1) returning ID"),
            {doc, p});
        Db::exec(
            QStringLiteral("insert into DOCUMENT_AGREE_ROUTE (AGREE_ID, STEP_ITEM, SECTION_ITEM, USER_ID,"
                           " VOTE, ACTUAL) values (?, 1, 1, ?, 0, 1)"),
            {agree, me});
        const QString element = QStringLiteral(
            "insert into PROCESS_ELEMENT (PROCESS_ID, PLACE_ITEM, ELEMENT_TYPE, ELEMENT_ID, TITLE,"
            " START_DATETIME, FINISH_DATETIME) values (?, ?, ?, ?, ?, ?, ?)");
        Db::exec(element,
                 {p, 1, 2, 0, QStringLiteral("Рассмотрение документа"), started, started.addSecs(600)});
        Db::exec(element, {p, 2, 3, agree, QStringLiteral("Согласование документа"), started.addSecs(600),
                           Db::nullTimestamp()});
        Db::exec(element,
                 {p, 3, 8, 0, QStringLiteral("Отправка в архив"), Db::nullTimestamp(), Db::nullTimestamp()});
    }
    loginAs(me);
    TGenMDIForm w;
    Processes::install(&w);
    showMainWindow(w);
    w.SelectSection(3);
    TProcessViewerForm *v = TProcessViewerForm::open(&w, TProcessViewerForm::Entry::Current);
    if (!v)
        return;
    v->subWindow()->move(10, 10);
    save(&w, QStringLiteral("processes-viewer"));
    v->OpenBtnClick();
    if (TChildForm *c = w.activeChild(); c && c != v)
        c->subWindow()->move(200, 90);
    save(&w, QStringLiteral("processes-card"));
}
} // namespace

int main(int argc, char *argv[]) {
    OrvelinApplication app(argc, argv);
    TDM dm;
    g_out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(g_out);
    Env env(Env::Data::Demo);
    {
        QFile names(AppFiles::path(QStringLiteral("usernames.ini")));
        if (names.open(QIODevice::WriteOnly))
            names.write("admin\ndemo\n");
    }
    {
        TLoginForm login;
        login.show();
        save(&login, QStringLiteral("login"));
    }
    mainWindowShots(QStringLiteral("admin"), QStringLiteral("admin"));
    mainWindowShots(QStringLiteral("demo"), QStringLiteral("employee"));
    organisationShots();
    cardShots();
    processShots();
    documentProcessShots();
    referenceListShots();
    reportShots();
    missionShots();
    missionListShots();
    documentProjectShots();
    summaryShots();
    documentListShots();
    processViewerShots();
    {
        TUserSettingsForm settings;
        settings.show();
        save(&settings, QStringLiteral("settings"));
    }
    {
        TAboutForm about;
        about.show();
        save(&about, QStringLiteral("about"));
    }
    return 0;
}
