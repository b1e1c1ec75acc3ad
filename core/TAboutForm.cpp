/*
 * Shows a frameless, modal About box. When its picture loads, the box takes the picture's size and
 * follows its silhouette. An AboutPanel fills the box and paints the gradient and a frame along
 * the window's mask, and the texts sit on that panel. A CloseLayer covers the whole panel above
 * the texts and turns any press into a close. The logo and the name are created after the layer,
 * so they lie above it and open the vendor's site instead. showAbout creates the box, centres it
 * and runs it; the box deletes itself once closed.
 */
#include "TAboutForm.h"

#include "Msg.h"
#include "Settings.h"
#include "Widgets.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
const QColor kTextColour(147, 132, 79);
const QColor kFrameColour(205, 196, 163);

// The panel under everything: frame and gradient.
// White fading into ivory, framed along the box's silhouette.
class AboutPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, Qt::white);
        g.setColorAt(1, QColor(240, 235, 218));
        p.fillRect(rect(), g);
        // Without a mask, which is the case when the picture is missing, the frame follows the
        // plain rectangle.
        const QRegion shape = window()->mask().isEmpty() ? QRegion(rect()) : window()->mask();
        QPainterPath outline;
        outline.addRegion(shape);
        // Half the pen falls outside the shape and is cut away: 3 pixels remain.
        p.strokePath(outline.simplified(), QPen(kFrameColour, 6));
    }
};

// Covers the panel; a press on it closes the box.
class CloseLayer : public QWidget {
public:
    // The layer lives on the panel but closes the dialog, so the two are passed separately.
    CloseLayer(QDialog *box, QWidget *parent) : QWidget(parent), m_box(box) {}

protected:
    void mousePressEvent(QMouseEvent *) override { m_box->close(); }

private:
    QDialog *m_box;
};
} // namespace

TAboutForm::TAboutForm(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TAboutForm"));
    setWindowTitle(QStringLiteral("О системе"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Together with showAbout's exec, this frees the box when it closes; showAbout keeps no
    // pointer to it afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    const QPixmap shape(QStringLiteral(":/icons/about_shape.png"));
    // Without the picture the box falls back to 460 by 300 and stays rectangular.
    const QSize size = shape.isNull() ? QSize(460, 300) : shape.size();
    setFixedSize(size);

    auto *panel = new AboutPanel(this);
    panel->setGeometry(rect());
    if (!shape.isNull()) {
        // The top-left pixel's colour is cut out: the box takes the picture's silhouette.
        const QImage img = shape.toImage();
        const QBitmap mask = QBitmap::fromImage(img.createMaskFromColor(img.pixel(0, 0), Qt::MaskInColor));
        setMask(mask);
    }

    const QString textStyle = QStringLiteral("color: rgb(147,132,79); background: transparent;");
    TITLE = new QLabel(QStringLiteral("система управления предприятием"), panel);
    TITLE->setObjectName(QStringLiteral("TITLE"));
    TITLE->setStyleSheet(textStyle + QStringLiteral("font-family: Arial, 'DejaVu Sans'; font-size: 15pt;"));
    Version = new QLabel(QStringLiteral("версия 1.3"), panel);
    Version->setObjectName(QStringLiteral("Version"));
    Version->setStyleSheet(textStyle);
    Description = new QLabel(QStringLiteral("Проектное и процессное управление, включая электронный "
                                            "документооборот и контроль исполнения поручений."),
                             panel);
    Description->setObjectName(QStringLiteral("Description"));
    Description->setWordWrap(true);
    Description->setStyleSheet(textStyle);

    // The layer lies beneath the logo and the link, above the texts.
    _TOP_layer = new CloseLayer(this, panel);
    _TOP_layer->setObjectName(QStringLiteral("_TOP_layer"));
    _TOP_layer->setGeometry(panel->rect());

    const QString site = vendorServer();
    LOGO = new ClickableLabel(panel);
    LOGO->setObjectName(QStringLiteral("LOGO"));
    LOGO->setPixmap(QPixmap(QStringLiteral(":/icons/logo.png")));
    LOGO->setCursor(Qt::PointingHandCursor);
    LOGO->setToolTip(site);
    URL = new ClickableLabel(QStringLiteral("ORVELIN"), panel);
    URL->setObjectName(QStringLiteral("URL"));
    URL->setCursor(Qt::PointingHandCursor);
    URL->setToolTip(site);
    URL->setStyleSheet(textStyle + QStringLiteral("font-weight: bold;"));

    const int w = size.width();
    const int h = size.height();
    LOGO->adjustSize();
    // Example at the fallback 460 by 300: h / 8 is 37, so the logo's top sits at y 37. The title
    // starts 10 pixels below the logo, 400 wide at x 30. Each later row hangs from the bottom of
    // the row before it.
    LOGO->move((w - LOGO->width()) / 2, h / 8);
    TITLE->setGeometry(30, h / 8 + LOGO->height() + 10, w - 60, 30);
    TITLE->setAlignment(Qt::AlignCenter);
    Version->setGeometry(30, TITLE->geometry().bottom() + 2, w - 60, 20);
    Version->setAlignment(Qt::AlignCenter);
    Description->setGeometry(50, Version->geometry().bottom() + 10, w - 100, 50);
    Description->setAlignment(Qt::AlignCenter);
    URL->adjustSize();
    URL->move((w - URL->width()) / 2, Description->geometry().bottom() + 8);

    // Hover is shown by rebuilding the whole stylesheet: the one set at creation, plus an
    // underline while the pointer is inside.
    connect(URL, &ClickableLabel::hovered, this, [this, textStyle](bool inside) {
        URL->setStyleSheet(textStyle + QStringLiteral("font-weight: bold;") +
                           (inside ? QStringLiteral("text-decoration: underline;") : QString()));
    });
    connect(URL, &ClickableLabel::pressed, this, &TAboutForm::openSite);
    connect(LOGO, &ClickableLabel::pressed, this, &TAboutForm::openSite);

    // Esc closes the box through a hidden cancel button.
    CancelBtn = new QPushButton(this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setShortcut(Qt::Key_Escape);
    // The button stays shown but outside the box rather than hidden, because a hidden button's
    // shortcut does not fire.
    CancelBtn->setGeometry(-100, -100, 1, 1);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::close);
}

void TAboutForm::openSite() {
    // Both the logo and the name lead here, to the root of the vendor's server.
    Desktop::open(QUrl(vendorServer() + QLatin1Char('/')));
}

void TAboutForm::showAbout(QWidget *parent) {
    auto *box = new TAboutForm(parent);
    // Example: on a screen whose available area is 1920 by 1040 at the origin, the centres are
    // (959, 519) and, for a 460 by 300 box, (229, 149), so the box moves to (730, 370).
    if (const QScreen *s = box->screen())
        box->move(s->availableGeometry().center() - box->rect().center());
    // exec blocks until the box closes; the delete-on-close attribute then frees it, so box is not
    // touched afterwards.
    box->exec();
}
