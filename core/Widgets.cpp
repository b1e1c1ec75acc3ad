#include "Widgets.h"

#include <QHBoxLayout>
#include <QMouseEvent>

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

CaptionBar::CaptionBar(const QString &title, QWidget *parent) : QWidget(parent), m_title(new QLabel(title, this)) {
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

void CaptionBar::setTitle(const QString &title) { m_title->setText(title); }
QString CaptionBar::title() const { return m_title->text(); }

void CaptionBar::mousePressEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton)
        m_dragOffset = e->globalPosition().toPoint() - window()->frameGeometry().topLeft();
}

void CaptionBar::mouseMoveEvent(QMouseEvent *e) {
    if (e->buttons() & Qt::LeftButton)
        window()->move(e->globalPosition().toPoint() - m_dragOffset);
}

FlowLayout::FlowLayout(QWidget *parent, int spacing) : QLayout(parent), m_spacing(spacing) {
    setContentsMargins(2, 2, 2, 2);
}

FlowLayout::~FlowLayout() {
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item) { m_items.append(item); }

QLayoutItem *FlowLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

void FlowLayout::setGeometry(const QRect &rect) {
    QLayout::setGeometry(rect);
    doLayout(rect, false);
}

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
        if (x + hint.width() > area.right() + 1 && lineHeight > 0) {
            x = area.x();
            y += lineHeight + m_spacing;
            lineHeight = 0;
        }
        if (!testOnly)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + m_spacing;
        lineHeight = qMax(lineHeight, hint.height());
    }
    return y + lineHeight - rect.y() + m.bottom();
}
