/*
 * Builds a scrollable column of panels, each a framed caption over a rich-text body, kept in
 * m_panels in the order they were added. Panels go between the optional heading and a closing
 * stretch in one vertical layout, so they stack from the top. A press on a caption toggles its
 * panel through setCollapsed. setCollapsed alone changes the collapsed state, redraws the
 * caption's arrow and emits collapsedChanged. Link presses in a body are passed on through
 * linkActivated. Every per-panel accessor takes the index that addPanel returned; for an index out
 * of range, setters do nothing and getters answer empty or false.
 */
#include "SidePanel.h"

#include "Widgets.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// Arrows that tell an open panel from a closed one without reading the body.
const QString kOpenMark = QStringLiteral("&#9662;&nbsp;");
const QString kClosedMark = QStringLiteral("&#9656;&nbsp;");
} // namespace

SidePanel::SidePanel(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SidePanel"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    // With a resizable widget and no horizontal bar, the body keeps the panel's width, so long
    // bodies wrap and scroll only vertically.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    auto *inner = new QWidget(scroll);
    inner->setObjectName(QStringLiteral("SidePanelBody"));
    inner->setStyleSheet(QStringLiteral("QWidget#SidePanelBody { background: #eef3f9; }"));
    m_panelsLayout = new QVBoxLayout(inner);
    m_panelsLayout->setContentsMargins(6, 6, 6, 6);
    m_panelsLayout->setSpacing(8);
    m_heading = new QLabel(inner);
    m_heading->setObjectName(QStringLiteral("SidePanelHeading"));
    m_heading->setTextFormat(Qt::RichText);
    // Hidden until setHeading gives it text, so an unused heading takes no space.
    m_heading->hide();
    m_panelsLayout->addWidget(m_heading);
    m_panelsLayout->addStretch();
    scroll->setWidget(inner);
}

void SidePanel::setHeading(const QString &html) {
    m_heading->setText(html);
    m_heading->setVisible(!html.isEmpty());
}

int SidePanel::addPanel(const QString &name, const QString &captionHtml, const QString &bodyHtml) {
    Panel p;
    p.frame = new QFrame(this);
    p.frame->setObjectName(name);
    p.frame->setFrameShape(QFrame::StyledPanel);
    // The rule is scoped to the frame's own objectName, because a bare QFrame rule would also
    // reach the caption and the body: QLabel is a QFrame.
    p.frame->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: white; border: 1px solid #b9c9dd; }").arg(name));
    auto *layout = new QVBoxLayout(p.frame);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(2);

    p.caption = new ClickableLabel(p.frame);
    p.caption->setObjectName(name + QStringLiteral("Caption"));
    p.caption->setTextFormat(Qt::RichText);
    p.caption->setCursor(Qt::PointingHandCursor);
    p.caption->setStyleSheet(
        QStringLiteral("background: #dfe8f3; color: #1f3b5c; padding: 3px; border: none;"));
    p.captionHtml = captionHtml;
    layout->addWidget(p.caption);

    p.body = new QLabel(p.frame);
    p.body->setObjectName(name + QStringLiteral("Body"));
    p.body->setTextFormat(Qt::RichText);
    p.body->setWordWrap(true);
    // Links react to mouse and keyboard. Since external links are not opened, a click only emits
    // linkActivated with the anchor.
    p.body->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    p.body->setContentsMargins(10, 2, 4, 2);
    p.body->setStyleSheet(QStringLiteral("border: none;"));
    p.body->setText(bodyHtml);
    layout->addWidget(p.body);

    // Before the closing stretch, so panels stay packed at the top.
    m_panelsLayout->insertWidget(m_panelsLayout->count() - 1, p.frame);
    // The index is the panel's place in m_panels. No method removes a panel, so the index captured
    // by the caption's lambda stays valid.
    const int index = int(m_panels.size());
    m_panels.append(p);
    drawCaption(m_panels.last());

    connect(p.caption, &ClickableLabel::pressed, this, [this, index] { toggle(index); });
    connect(p.body, &QLabel::linkActivated, this, &SidePanel::linkActivated);
    return index;
}

// Matches the frame's objectName; when names repeat, the first panel added wins.
int SidePanel::panelIndex(const QString &name) const {
    for (int i = 0; i < m_panels.size(); ++i)
        if (m_panels.at(i).frame->objectName() == name)
            return i;
    return -1;
}

void SidePanel::setPanelHtml(int panel, const QString &html) {
    if (panel >= 0 && panel < m_panels.size())
        m_panels[panel].body->setText(html);
}

QString SidePanel::panelHtml(int panel) const {
    return panel >= 0 && panel < m_panels.size() ? m_panels.at(panel).body->text() : QString();
}

// captionHtml is stored without the arrow, so panelCaption returns exactly what was set and
// drawCaption can redraw it for either state.
void SidePanel::setPanelCaption(int panel, const QString &html) {
    if (panel < 0 || panel >= m_panels.size())
        return;
    m_panels[panel].captionHtml = html;
    drawCaption(m_panels.at(panel));
}

QString SidePanel::panelCaption(int panel) const {
    return panel >= 0 && panel < m_panels.size() ? m_panels.at(panel).captionHtml : QString();
}

void SidePanel::setPanelVisible(int panel, bool visible) {
    if (panel >= 0 && panel < m_panels.size())
        m_panels[panel].frame->setVisible(visible);
}

bool SidePanel::isPanelVisible(int panel) const {
    // isHidden reads the panel's own flag, so the answer holds even while the side panel itself is
    // not shown.
    return panel >= 0 && panel < m_panels.size() && !m_panels.at(panel).frame->isHidden();
}

void SidePanel::setCollapsed(int panel, bool collapsed) {
    // Returning on an unchanged state limits collapsedChanged to real changes; a collapsed panel
    // shows only its caption.
    if (panel < 0 || panel >= m_panels.size() || m_panels.at(panel).collapsed == collapsed)
        return;
    Panel &p = m_panels[panel];
    p.collapsed = collapsed;
    p.body->setVisible(!collapsed);
    drawCaption(p);
    emit collapsedChanged(panel, collapsed);
}

bool SidePanel::isCollapsed(int panel) const {
    return panel >= 0 && panel < m_panels.size() && m_panels.at(panel).collapsed;
}

void SidePanel::drawCaption(const Panel &p) {
    p.caption->setText((p.collapsed ? kClosedMark : kOpenMark) + p.captionHtml);
}

// Example: links (a, "X", "") and (b, "Y", " (3)") give <A href="a">X</A><BR><A href="b">Y</A>
// (3); an empty list gives an empty string.
QString SidePanel::linksHtml(const QList<Link> &links) {
    QStringList parts;
    for (const Link &l : links)
        parts << QStringLiteral("<A href=\"") + l.anchor + QStringLiteral("\">") + l.text +
                     QStringLiteral("</A>") + l.suffix;
    return parts.join(QStringLiteral("<BR>"));
}
