#include "Application.h"

#include "Db.h"
#include "Msg.h"

#include <QHelpEvent>
#include <QIcon>
#include <QToolTip>
#include <QWidget>

// Resources of a static library are registered by hand.
static void initIcons() { Q_INIT_RESOURCE(icons); }

namespace {
constexpr int kToolTipMs = 20000;
}

OrvelinApplication::OrvelinApplication(int &argc, char **argv) : QApplication(argc, argv) {
    setupApplication(*this);
}

bool OrvelinApplication::notify(QObject *receiver, QEvent *event) {
    try {
        if (event->type() == QEvent::ToolTip && receiver->isWidgetType()) {
            auto *w = static_cast<QWidget *>(receiver);
            if (!w->toolTip().isEmpty()) {
                auto *he = static_cast<QHelpEvent *>(event);
                QToolTip::showText(he->globalPos(), w->toolTip(), w, {}, kToolTipMs);
                return true;
            }
        }
        return QApplication::notify(receiver, event);
    } catch (const DbError &e) {
        Msg::databaseError(e.text());
    } catch (const std::exception &e) {
        Msg::error(QString::fromUtf8(e.what()));
    }
    return false;
}

void setupApplication(QApplication &app) {
    initIcons();
    app.setApplicationName(QStringLiteral("ORVELIN"));
    app.setApplicationDisplayName(QStringLiteral("ORVELIN"));
    app.setWindowIcon(QIcon(QStringLiteral(":/icons/app.png")));
    app.setStyle(QStringLiteral("Fusion"));
    QFont f(QStringLiteral("DejaVu Sans"), 9);
    app.setFont(f);
}
