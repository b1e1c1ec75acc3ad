#include "Application.h"

#include "Db.h"
#include "Msg.h"
#include "TDM.h"

#include <QHelpEvent>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QProxyStyle>
#include <QSocketNotifier>
#include <QToolTip>
#include <QTranslator>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

// Resources of a static library are registered by hand.
static void initIcons() {
    Q_INIT_RESOURCE(icons);
}

namespace {
constexpr int kToolTipMs = 20000;
}

OrvelinApplication::OrvelinApplication(int &argc, char **argv) : QApplication(argc, argv) {
    setupApplication(*this);
}

bool OrvelinApplication::notify(QObject *receiver, QEvent *event) {
    try {
        if (event->type() == QEvent::ToolTip && receiver->isWidgetType()) {
            // Whoever shows the tip (the widget, a parent, an item view), it stays 20 seconds.
            const QPoint pos = static_cast<QHelpEvent *>(event)->globalPos();
            const bool done = QApplication::notify(receiver, event);
            if (QToolTip::isVisible())
                QToolTip::showText(pos, QToolTip::text(), static_cast<QWidget *>(receiver), {}, kToolTipMs);
            return done;
        }
        return QApplication::notify(receiver, event);
    } catch (const DbError &e) {
        Msg::databaseError(e.text());
    } catch (const std::exception &e) {
        Msg::error(QString::fromUtf8(e.what()));
    }
    return false;
}

namespace {
// Fusion, with passwords masked by "*" as users of this system know them.
class OrvelinStyle : public QProxyStyle {
public:
    OrvelinStyle() : QProxyStyle(QStringLiteral("Fusion")) {}
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *ret) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};
} // namespace

namespace {
// SIGTERM and SIGINT only write a byte into a socket pair; the event loop
// reads it and ends the program in the ordinary way.
int g_signalFds[2] = {-1, -1};

void onSignal(int) {
    const char c = 1;
    const int saved = errno;
    [[maybe_unused]] const ssize_t n = ::write(g_signalFds[0], &c, 1);
    errno = saved;
}

void catchTermination(QApplication &app) {
    if (g_signalFds[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalFds) != 0)
            return;
        ::fcntl(g_signalFds[0], F_SETFL, O_NONBLOCK);
        struct sigaction sa {};
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &sa, nullptr);
        ::sigaction(SIGINT, &sa, nullptr);
    }
    auto *notifier = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char buf[16];
        [[maybe_unused]] const ssize_t n = ::read(g_signalFds[1], buf, sizeof buf);
        // exit() rather than quit(): the session is ending, so no window may
        // hold the program with a question nobody will answer. Every event
        // loop, modal ones included, returns.
        QCoreApplication::exit(0);
    });
}

// Standard dialogs, buttons and context menus of Qt in Russian.
void loadQtTranslations(QApplication &app) {
    auto *qt = new QTranslator(&app);
    if (qt->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
}
} // namespace

void setupApplication(QApplication &app) {
    initIcons();
    // No display name: the platform would append it to every window title.
    app.setApplicationName(QStringLiteral("ORVELIN"));
    loadQtTranslations(app);
    catchTermination(app);
    app.setWindowIcon(QIcon(QStringLiteral(":/icons/app.png")));
    app.setStyle(new OrvelinStyle);
    QFont f(QStringLiteral("DejaVu Sans"), 9);
    app.setFont(f);
}

int runEventLoop(QApplication &app) {
    const int code = app.exec();
    if (TDM *dm = TDM::instance())
        dm->close();
    return code;
}
