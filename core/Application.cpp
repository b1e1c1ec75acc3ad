#include "Application.h"

#include "Db.h"
#include "Msg.h"

#include <QHelpEvent>
#include <QIcon>
#include <QProxyStyle>
#include <QToolTip>
#include <QWidget>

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

void setupApplication(QApplication &app) {
    initIcons();
    app.setApplicationName(QStringLiteral("ORVELIN"));
    app.setApplicationDisplayName(QStringLiteral("ORVELIN"));
    app.setWindowIcon(QIcon(QStringLiteral(":/icons/app.png")));
    app.setStyle(new OrvelinStyle);
    QFont f(QStringLiteral("DejaVu Sans"), 9);
    app.setFont(f);
}
