// Renders the main windows with the demo data into PNG files.
#include "tests/support/TestSupport.h"

#include "core/Db.h"
#include "core/Ini.h"
#include "core/Session.h"
#include "core/TAboutForm.h"
#include "core/TGenMDIForm.h"
#include "core/TLoginForm.h"
#include "core/TUserSettingsForm.h"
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

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPainter>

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

// The card list and the designer on a card with one field of each kind.
void cardShots() {
    loginAs(userIdByLogin(QStringLiteral("admin")));
    TGenMDIForm w;
    Cards::install(&w);
    w.setWindowState(Qt::WindowNoState);
    w.resize(1366, 768);
    w.show();
    w.afterLogin();
    w.SelectSection(2);
    int card = 0;
    CardData::create(QStringLiteral("Служебная записка"), &card);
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
        sub->setGeometry(10, 10, 1000, 640);
    d->selectObject(3);
    save(&w, QStringLiteral("cards-designer"));
    TDocumentCardParamForm *p = TDocumentCardParamForm::open(&w, card, QStringLiteral("Служебная записка"));
    if (QMdiSubWindow *sub = p->subWindow())
        sub->move(10, 10);
    save(&w, QStringLiteral("cards-options"));
    list->closeWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The reference lists with the service list's values beside them.
void referenceListShots() {
    loginAs(userIdByLogin(QStringLiteral("admin")));
    TGenMDIForm w;
    Cards::install(&w);
    w.setWindowState(Qt::WindowNoState);
    w.resize(1366, 768);
    w.show();
    w.afterLogin();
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
    referenceListShots();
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
