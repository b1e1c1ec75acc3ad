// Renders the main windows from the demo database as shipped into PNG files.
#include "tests/support/TestSupport.h"

#include "core/Db.h"
#include "core/DemoDates.h"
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
// Output directory, set once in main from the first argument or the current directory; save writes
// every picture here.
QString g_out;

// Processes events first so pending layout and paint land before the grab; the image is converted
// to ARGB32 so that shaped windows can get transparent corners.
void save(QWidget *w, const QString &name) {
    QCoreApplication::processEvents();
    QImage img = w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The offscreen platform ignores window shapes; cut them out here.
    if (!w->mask().isEmpty()) {
        // A fresh transparent image is painted through the widget's mask as a clip, so the pixels
        // outside the mask stay transparent.
        QImage shaped(img.size(), QImage::Format_ARGB32);
        shaped.fill(Qt::transparent);
        QPainter p(&shaped);
        p.setClipRegion(w->mask());
        p.drawImage(0, 0, img);
        p.end();
        img = shaped;
    }
    // The file is name plus ".png" in g_out; a repeated name overwrites the earlier picture, and a
    // failed write only warns, so the run goes on.
    const QString path = QDir(g_out).filePath(name + QStringLiteral(".png"));
    if (!img.save(path))
        qWarning("cannot write %s", qPrintable(path));
    else
        qInfo("%s", qPrintable(path));
}

// The main window as every picture shows it: a fixed size, after the login.
void showMainWindow(TGenMDIForm &w) {
    // The window state is cleared first, because a maximised or minimised state would keep resize
    // from taking effect; every picture is therefore 1366 by 768.
    w.setWindowState(Qt::WindowNoState);
    w.resize(1366, 768);
    w.show();
    // afterLogin runs after show, on a window that is already visible.
    w.afterLogin();
}

// Logs in before the window is built, then saves sections 1 to 6 in turn; for example, who
// "employee" and section 3 give main-employee-section3.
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
    // Skips null forms; moves each form's sub-window to 10,10 so all pictures share one position,
    // then closes the form and flushes deferred deletions so the next picture shows its window
    // alone.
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
    // A department is selected before the picture, so the post list is not empty.
    TPostManagerForm *posts = TPostManagerForm::open(&w);
    posts->selectDepartment(QStringLiteral("Бухгалтерия"));
    shot(posts, QStringLiteral("org-posts"));
    shot(TStatusManagerForm::open(&w), QStringLiteral("org-statuses"));
    // Uses the status of the logged-in administrator; CategoryListClick(0) selects the first
    // category so the rights list is filled.
    const int statusId = session().StatusId.toInt();
    TStatusEditForm *rights = TStatusEditForm::open(&w, statusId, QStringLiteral("Администратор"));
    rights->CategoryListClick(0);
    shot(rights, QStringLiteral("org-rights"));
    // The user list is not passed to shot, because the editor and the import form are opened with
    // it; it is closed only after both.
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
    // ProbeForm only supplies a window number that the pickers are opened for.
    ProbeForm *probe = ProbeForm::open(&w);
    shot(Pickers::missionWorker(&w, probe->windowNumber()), QStringLiteral("org-worker-picker"));
    shot(Pickers::missionWorkGroup(&w, probe->windowNumber(), {}), QStringLiteral("org-workgroup-picker"));
}

// Highest ID among documents with this name.
int documentNamed(const QString &name) {
    return Db::scalar(QStringLiteral("select max(ID) from DOCUMENT where NAME=?"), {name}).toInt();
}

// The card list and the designer on the demo's memo card.
int memoCard() {
    return CardData::idByName(QStringLiteral("Служебная записка"));
}

void cardShots() {
    loginAs(userIdByLogin(QStringLiteral("admin")));
    TGenMDIForm w;
    Cards::install(&w);
    showMainWindow(w);
    w.SelectSection(2);
    // The card ID is looked up once; the designer and the options window are both opened with it.
    const int card = memoCard();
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
    // Only the card list is closed here; the main window goes out of scope at the end of the
    // function.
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
    const QString title = QStringLiteral("Согласование, подписание и регистрация");
    // Ignores a null form or a form without a sub-window; each later window is placed further
    // right and down so the earlier one stays visible beneath it.
    auto place = [](TChildForm *f, int x, int y) {
        if (f && f->subWindow())
            f->subWindow()->move(x, y);
    };
    TPlanManager *manager = TPlanManager::open(&w);
    place(manager, 10, 10);
    manager->selectTitle(title);
    save(&w, QStringLiteral("processes-plans"));
    // The editor opened by the edit button is taken as the active child; if that cast fails, place
    // skips it, the picture is still saved and the route step is skipped.
    manager->EditBtnClick();
    auto *editor = qobject_cast<TPlanEditForm *>(w.activeChild());
    place(editor, 120, 60);
    save(&w, QStringLiteral("processes-plan-edit"));
    if (editor) {
        // The route picture opens row 0 of the scheme in the editor.
        editor->selectRow(0);
        editor->EditBtnClick();
        place(w.activeChild(), 240, 110);
        save(&w, QStringLiteral("processes-route"));
    }
    manager->closeWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The document editor's process tab: a document in agreement whose route
// has a first vote, with signing and registration to follow.
void documentProcessShots() {
    loginAs(userIdByLogin(QStringLiteral("admin")));
    TGenMDIForm w;
    Documents::install(&w);
    Processes::install(&w);
    showMainWindow(w);
    const int doc = documentNamed(QStringLiteral("О закупке мебели для переговорной"));
    // The document is opened by the ID found by name, and the active child is used only if it is a
    // document editor.
    w.OpenDocument(doc, false);
    if (auto *e = qobject_cast<TDocumentEdit *>(w.activeChild())) {
        e->subWindow()->move(40, 20);
        // The process tab is selected before the picture, so it shows the route rather than the
        // first page.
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
    // Without the manager no pictures are taken.
    if (!lists)
        return;
    if (QMdiSubWindow *sub = lists->subWindow())
        sub->move(10, 10);
    save(&w, QStringLiteral("cards-reference-lists"));
    // The values window for one list is placed at x 560, beside the list, so both appear in its
    // picture.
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
    // The mission report window is closed and flushed before the second report, so it does not
    // show in the table picture.
    missions->closeWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    TDocumentStatusReportForm *f = TDocumentStatusReportForm::open(&w);
    const QString department = QStringLiteral("Бухгалтерия");
    const int id =
        Db::scalar(QStringLiteral("select ID from DEPARTMENT where NAME=? and VISIBLE=1"), {department})
            .toInt();
    // Department name and ID go into reply slots 51 and 52 for this form's window number, then
    // activated() and report type 1 run before the table is built; a null table means no picture.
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
    // Both IDs are read up front, because the login is switched halfway through.
    const int admin = userIdByLogin(QStringLiteral("admin"));
    const int demo = userIdByLogin(QStringLiteral("demo"));
    loginAs(admin);
    TGenMDIForm w;
    Missions::install(&w);
    showMainWindow(w);
    // The recorder lives for the whole function, so the questions from both shots go to it.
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

    // The stored mission is found by its title, taking the highest ID.
    const int id = Db::scalar(QStringLiteral("select max(ID) from MISSION where TITLE=?"),
                              {QStringLiteral("Проверить комплект документов по тендеру")})
                       .toInt();
    // Switching to demo on the same main window opens the stored mission as its worker sees it.
    loginAs(demo);
    shot(TMissionEditForm::openExisting(&w, id, 0), QStringLiteral("mission-worker"));
}

// The mission list of the demo employee, with a few missions to and from her.
void missionListShots() {
    const int me = userIdByLogin(QStringLiteral("demo"));
    loginAs(me);
    TGenMDIForm w;
    Missions::install(&w);
    showMainWindow(w);
    TMissionForm *list = TMissionForm::OpenMissionList(&w);
    if (!list)
        return;
    list->subWindow()->move(10, 10);
    // Category 1 is shown and row 1 (the second row) is selected for the details; the list,
    // details and search pictures are taken in turn with the earlier windows still open.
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
    const int project = documentNamed(QStringLiteral("О назначении ответственных за архив"));
    TGenMDIForm w;
    Documents::install(&w);
    showMainWindow(w);
    w.SelectSection(2);
    TDocumentProjectManagerForm *list = TDocumentProjectManagerForm::open(&w);
    if (!list)
        return;
    list->subWindow()->move(10, 10);
    save(&w, QStringLiteral("documents-projects"));
    // The new button opens the card choice, which is saved over the project list; the properties
    // window follows on top.
    list->NewBtn->click();
    save(&w, QStringLiteral("documents-card-choice"));
    DocumentWindows::showProperties(&w, project);
    save(&w, QStringLiteral("documents-properties"));
}

// The demo employee's new elements: the missions above and a document waiting
// for her agreement.
void summaryShots() {
    const int me = userIdByLogin(QStringLiteral("demo"));
    loginAs(me);
    TGenMDIForm w;
    Documents::install(&w);
    showMainWindow(w);
    // The second argument is passed as true; the window is resized to 1100 by 360 so the table
    // columns fit the picture.
    if (TTotalTableForm *f = TTotalTableForm::open(&w, true)) {
        f->subWindow()->move(10, 10);
        f->subWindow()->resize(1100, 360);
        save(&w, QStringLiteral("summary-new"));
    }
}

// The demo employee's documents to her, by stage.
void documentListShots() {
    const int me = userIdByLogin(QStringLiteral("demo"));
    loginAs(me);
    TGenMDIForm w;
    Documents::install(&w);
    showMainWindow(w);
    // The window opens by type, then switches to kAllFromMe before the picture; the search picture
    // is taken over the list.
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
    // The opened process card is moved only if a new active window appeared; otherwise the picture
    // shows the viewer alone.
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
    // mkpath creates any missing levels of the output directory and does nothing if it exists.
    QDir().mkpath(g_out);
    // The demo database as a user gets it: its dates moved to today.
    Env env(Env::Data::Demo);
    DemoDates::shiftTo(QDate::currentDate());
    {
        // The file is written before the login window exists, so the login picture is taken with
        // the two logins in the file.
        QFile names(AppFiles::path(QStringLiteral("usernames.ini")));
        if (names.open(QIODevice::WriteOnly))
            names.write("admin\ndemo\n");
    }
    {
        // Each standalone window lives in its own scope, so it is destroyed right after its
        // picture.
        TLoginForm login;
        login.show();
        save(&login, QStringLiteral("login"));
    }
    // Each function logs in and builds its own main window, which is destroyed at the function's
    // end; the order here is the order the pictures are written.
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
    // Returns 0 even when a picture could not be written, since save only warns.
    return 0;
}
