/*
 * Small shared widgets. A label that reports presses and hover; a side-menu button that paints its
 * own glow, icon and wrapped caption; and a caption bar that moves its window when dragged.
 * makeBorderless builds a frameless dialog around that caption bar and hands back the layout
 * beneath it. FlowLayout shares one placement routine, doLayout, between positioning its items and
 * answering heightForWidth, so both always agree. Two helpers give a box a read-only look or tie a
 * value to its caption label.
 */
#include "Widgets.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QVBoxLayout>

// Only a left press emits pressed; the base call keeps QLabel's usual handling for every button.
void ClickableLabel::mousePressEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton)
        emit pressed();
    QLabel::mousePressEvent(e);
}
void ClickableLabel::enterEvent(QEnterEvent *e) {
    emit hovered(true);
    QLabel::enterEvent(e);
}
void ClickableLabel::leaveEvent(QEvent *e) {
    emit hovered(false);
    QLabel::leaveEvent(e);
}

SideMenuButton::SideMenuButton(QWidget *parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

// update() schedules a repaint, so the glow follows m_hover at once; leaveEvent clears it the same
// way.
void SideMenuButton::enterEvent(QEnterEvent *e) {
    m_hover = true;
    update();
    QAbstractButton::enterEvent(e);
}

void SideMenuButton::leaveEvent(QEvent *e) {
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void SideMenuButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1 px outline on pixel centres inside the widget, so
    // antialiasing does not clip or blur it.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_hover || isDown()) {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        // A pressed button starts a darker blue at the top, where hover starts white.
        g.setColorAt(0, isDown() ? QColor(0xc7, 0xdb, 0xf5) : QColor(Qt::white));
        g.setColorAt(1, QColor(0xdb, 0xe8, 0xf8));
        QPainterPath path;
        path.addRoundedRect(r, 6, 6);
        p.fillPath(path, g);
        p.setPen(QColor(0x9d, 0xbd, 0xe6));
        p.drawPath(path);
    }
    const int iconSize = 24;
    // The icon sits 8 px from the left and is centred vertically; at the 48 px hinted height its
    // top is (48 - 24) / 2 = 12.
    const QRect iconRect(8, (height() - iconSize) / 2, iconSize, iconSize);
    icon().paint(&p, iconRect);
    // iconRect.right() is 8 + 24 - 1 = 31, so the text starts at x 41; at the hinted 209 px its
    // width is 209 - 31 - 16 = 162.
    const QRect textRect(iconRect.right() + 10, 2, width() - iconRect.right() - 16, height() - 4);
    p.setPen(isEnabled() ? QColor(0x1f, 0x2d, 0x3d) : QColor(Qt::gray));
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, text());
}

CaptionBar::CaptionBar(const QString &title, QWidget *parent)
    : QWidget(parent), m_title(new QLabel(title, this)) {
    setObjectName(QStringLiteral("CaptionBar"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#CaptionBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                 "stop:0 #4a6fa5, stop:1 #34558b); } "
                                 "#CaptionBar QLabel { color: white; font-weight: bold; }"));
    setFixedHeight(26);
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(8, 0, 8, 0);
    l->addWidget(m_title);
    l->addStretch();
}

void CaptionBar::setTitle(const QString &title) {
    m_title->setText(title);
}
QString CaptionBar::title() const {
    return m_title->text();
}

void CaptionBar::mousePressEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton)
        m_dragOffset = e->globalPosition().toPoint() - window()->frameGeometry().topLeft();
}

void CaptionBar::mouseMoveEvent(QMouseEvent *e) {
    // buttons() is the set of buttons held during the move, not the one that caused the event.
    if (e->buttons() & Qt::LeftButton)
        window()->move(e->globalPosition().toPoint() - m_dragOffset);
}

QVBoxLayout *makeBorderless(QDialog *dialog, const QString &title, CaptionBar **bar) {
    dialog->setWindowTitle(title);
    // Without the system frame there is no title bar to drag, so the CaptionBar added below does
    // that job.
    dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // The rule names the dialog's own class, so the white background and border apply to the
    // dialog and not to child widgets of other classes.
    dialog->setStyleSheet(QStringLiteral("%1 { background: white; border: 1px solid #34558b; }")
                              .arg(QString::fromLatin1(dialog->metaObject()->className())));
    auto *outer = new QVBoxLayout(dialog);
    // The 1 px margin keeps the dialog's border visible around the caption bar and the body.
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);
    auto *caption = new CaptionBar(title, dialog);
    outer->addWidget(caption);
    // The bar is handed out only when the caller asks for it.
    if (bar)
        *bar = caption;
    // After addLayout the outer layout owns body; the caller fills it with the dialog's content.
    auto *body = new QVBoxLayout;
    body->setContentsMargins(14, 12, 14, 12);
    outer->addLayout(body);
    return body;
}

FlowLayout::FlowLayout(QWidget *parent, int spacing) : QLayout(parent), m_spacing(spacing) {
    setContentsMargins(2, 2, 2, 2);
}

// takeAt returns null once the list is empty, which ends the loop.
FlowLayout::~FlowLayout() {
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item) {
    m_items.append(item);
}

QLayoutItem *FlowLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

void FlowLayout::setGeometry(const QRect &rect) {
    QLayout::setGeometry(rect);
    // The same routine heightForWidth uses in test mode here places the items.
    doLayout(rect, false);
}

// Example: three shown items 50 px wide with spacing 2 and margins 2 give 150 + 2 × 2 + 4 = 158
// wide; the height is the tallest item plus 4.
QSize FlowLayout::sizeHint() const {
    int width = 0, height = 0, shown = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->widget() && item->widget()->isHidden())
            continue;
        const QSize hint = item->sizeHint();
        width += hint.width();
        height = qMax(height, hint.height());
        ++shown;
    }
    // Spacing is counted only between shown items, never after the last.
    if (shown > 1)
        width += (shown - 1) * m_spacing;
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

// Every item can end up alone on a row, so the minimum is the largest single item plus the
// margins.
QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

int FlowLayout::doLayout(const QRect &rect, bool testOnly) const {
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    int x = area.x(), y = area.y(), lineHeight = 0;
    for (QLayoutItem *item : m_items) {
        if (item->widget() && item->widget()->isHidden())
            continue;
        const QSize hint = item->sizeHint();
        // An item wraps when it would pass the right edge, unless the row is still empty
        // (lineHeight 0). An item wider than the whole area is therefore still placed instead of
        // looping. Example: area x 2…101, x 80, hint 30 gives 110 > 102, so it wraps.
        if (x + hint.width() > area.right() + 1 && lineHeight > 0) {
            x = area.x();
            y += lineHeight + m_spacing;
            lineHeight = 0;
        }
        if (!testOnly)
            item->setGeometry(QRect(QPoint(x, y), hint));
        // Spacing is added after each item and rows grow to their tallest item, ready for the next
        // wrap.
        x += hint.width() + m_spacing;
        lineHeight = qMax(lineHeight, hint.height());
    }
    // Returns the used height measured from rect's top. Example: margins 2, two rows 20 high,
    // spacing 2 give y = 2 + 22 = 24, then 24 + 20 + 2 = 46.
    return y + lineHeight - rect.y() + m.bottom();
}

void showReadOnly(QWidget *box, bool readOnly) {
    if (!readOnly) {
        // A default-constructed palette gives back the application's usual colours.
        box->setPalette(QPalette());
        return;
    }
    QPalette p;
    // Base is the colour behind editable text, so it takes the box's window colour.
    p.setColor(QPalette::Base, box->palette().color(QPalette::Window));
    box->setPalette(p);
}

void tieLabel(QLabel *label, QWidget *value, const QString &name) {
    label->setBuddy(value);
    value->setAccessibleName(name);
}
