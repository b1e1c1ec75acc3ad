// Renders the main windows with the demo data into PNG files.
#include "tests/support/TestSupport.h"

#include "core/Ini.h"
#include "core/Session.h"
#include "core/TAboutForm.h"
#include "core/TGenMDIForm.h"
#include "core/TLoginForm.h"
#include "core/TUserSettingsForm.h"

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
