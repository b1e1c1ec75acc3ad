// Renders the main windows with the demo data into PNG files.
#include "tests/support/TestSupport.h"

#include "core/Db.h"
#include "core/Ini.h"
#include "core/Session.h"
#include "core/TAboutForm.h"
#include "core/TGenMDIForm.h"
#include "core/TLoginForm.h"
#include "core/TUserSettingsForm.h"
#include "missions/MissionsModule.h"
#include "missions/TMissionDetailsForm.h"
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
#include "tests/support/ProbeForm.h"

#include <QListWidget>
#include <QMdiSubWindow>
#include <QPlainTextEdit>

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

void mainWindowShots(const QString &login, const QString &who) {
    loginAs(userIdByLogin(login));
    TGenMDIForm w;
    w.setWindowState(Qt::WindowNoState);
    w.resize(1366, 768);
    w.show();
    w.afterLogin();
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
    w.setWindowState(Qt::WindowNoState);
    w.resize(1366, 768);
    w.show();
    w.afterLogin();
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

// The mission list of the demo employee, with a few missions to and from her.
void missionShots() {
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
    w.setWindowState(Qt::WindowNoState);
    w.resize(1366, 768);
    w.show();
    w.afterLogin();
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
    missionShots();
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
