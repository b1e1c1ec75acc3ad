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
#include <pthread.h>
#include <sys/signalfd.h>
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

void installSignalHandlers() {
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
}

sigset_t terminationSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

void endOnSignal(QApplication &app, int fd) {
    auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [fd] {
        char buf[sizeof(signalfd_siginfo)];
        [[maybe_unused]] const ssize_t n = ::read(fd, buf, sizeof buf);
        // exit() rather than quit(): the session is ending, so no window may
        // hold the program with a question nobody will answer. Every event
        // loop, modal ones included, returns.
        QCoreApplication::exit(0);
    });
}

// SIGTERM and SIGINT reach the event loop through a socket pair written by
// the handler, or, while this thread holds them back (see
// holdTerminationSignals), through a signalfd.
void catchTermination(QApplication &app) {
    if (g_signalFds[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalFds) != 0)
        return;
    ::fcntl(g_signalFds[0], F_SETFL, O_NONBLOCK);
    installSignalHandlers();
    endOnSignal(app, g_signalFds[1]);
    const sigset_t set = terminationSignals();
    const int fd = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd >= 0)
        endOnSignal(app, fd);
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

void holdTerminationSignals() {
    const sigset_t set = terminationSignals();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int runEventLoop(QApplication &app) {
    // The database is open and its engine's threads run with both signals
    // blocked; this thread takes them from now on, as do the programs it
    // starts. The engine has put its own handler in place meanwhile (it would
    // shut itself down under the open connection): ours goes back first.
    installSignalHandlers();
    const sigset_t set = terminationSignals();
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    const int code = app.exec();
    if (TDM *dm = TDM::instance())
        dm->close();
    return code;
}
