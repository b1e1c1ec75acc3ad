/*
 * A paging bar: a caption, a sideways-scrolling rich-text label of page links, and buttons to the
 * first, previous, next and last page. Clicking a link or a button only emits pageRequested with
 * the wanted number; the pager's own current page changes only when the owner calls setPages,
 * which rebuilds the links, scrolls the current one into view and enables the buttons. The link
 * handler and buttons read m_current and m_count, so both follow the last setPages call.
 */
#include "Pager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace {
QString hintText(const QStringList &hint) {
    // An empty list gives an empty tip, one entry gives it as it is, two give an escaped bold
    // title over an escaped line; more entries are ignored.
    if (hint.size() < 2)
        return hint.value(0);
    return QStringLiteral("<b>%1</b><br>%2").arg(hint[0].toHtmlEscaped(), hint[1].toHtmlEscaped());
}
} // namespace

Pager::Pager(QWidget *parent) : QWidget(parent) {
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    Caption = new QLabel(QStringLiteral("Страницы:"), this);
    // Hundreds of pages make a long line of links: it scrolls sideways
    // instead of widening the window.
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Ignored width keeps the label's full width from pushing the layout wider.
    m_scroll->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    Page = new QLabel(m_scroll);
    Page->setObjectName(QStringLiteral("Page"));
    Page->setTextFormat(Qt::RichText);
    Page->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    Caption->setBuddy(Page);
    auto button = [this](const QString &name, const QString &text, const QString &hint) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(hint);
        b->setAccessibleName(hint);
        b->setAutoRaise(true);
        return b;
    };
    GoFirstPageBtn = button(QStringLiteral("GoFirstPageBtn"), QStringLiteral("«"), QStringLiteral("Начало"));
    GoPrevPageBtn = button(QStringLiteral("GoPrevPageBtn"), QStringLiteral("‹"), QStringLiteral("Назад"));
    GoNextPageBtn = button(QStringLiteral("GoNextPageBtn"), QStringLiteral("›"), QStringLiteral("Далее"));
    GoLastPageBtn = button(QStringLiteral("GoLastPageBtn"), QStringLiteral("»"), QStringLiteral("Конец"));
    h->addWidget(Caption);
    m_scroll->setWidget(Page);
    // One text line plus a horizontal scroll bar plus a small margin, fixed, so the bar appearing
    // or vanishing does not change the height.
    m_scroll->setFixedHeight(Page->fontMetrics().height() +
                             m_scroll->horizontalScrollBar()->sizeHint().height() + 4);
    h->addWidget(m_scroll, 1);
    h->addWidget(GoFirstPageBtn);
    h->addWidget(GoPrevPageBtn);
    h->addWidget(GoNextPageBtn);
    h->addWidget(GoLastPageBtn);

    connect(Page, &QLabel::linkActivated, this, [this](const QString &href) {
        bool ok = false;
        const int n = href.toInt(&ok);
        // Hrefs that are not numbers or fall outside 1..m_count are ignored.
        if (ok && n >= 1 && n <= m_count)
            emit pageRequested(n);
    });
    connect(GoFirstPageBtn, &QToolButton::clicked, this, [this] { emit pageRequested(1); });
    connect(GoPrevPageBtn, &QToolButton::clicked, this,
            [this] { emit pageRequested(qMax(1, m_current - 1)); });
    connect(GoNextPageBtn, &QToolButton::clicked, this,
            [this] { emit pageRequested(qMin(m_count, m_current + 1)); });
    connect(GoLastPageBtn, &QToolButton::clicked, this, [this] { emit pageRequested(m_count); });
    // Starts with no pages: empty label and all buttons disabled.
    setPages(1, 0);
}

void Pager::setPages(int current, int count) {
    m_count = qMax(0, count);
    m_current = current;
    // A few pages are all listed. Beyond that the label holds the first and
    // the last page and those around the current one, "…" for each gap:
    // laying out a thousand links on every turn of the page made a long log
    // slow to open.
    constexpr int kAllUpTo = 25;
    constexpr int kAround = 5;
    QList<int> shown; // 0 stands for "…"
    if (m_count <= kAllUpTo) {
        for (int n = 1; n <= m_count; ++n)
            shown << n;
    } else {
        // Example with 100 pages: current 50 gives from 45 and to 55, shown as 1 … 45–55 … 100;
        // current 1 gives 1–6 … 100; current 100 gives 1 … 95–100.
        int from = qBound(1, m_current - kAround, m_count);
        int to = qBound(1, m_current + kAround, m_count);
        // "…" never stands for one page alone.
        if (from == 3)
            from = 2;
        if (to == m_count - 2)
            to = m_count - 1;
        if (from > 1)
            shown << 1;
        if (from > 2)
            shown << 0;
        for (int n = from; n <= to; ++n)
            shown << n;
        if (to < m_count - 1)
            shown << 0;
        if (to < m_count)
            shown << m_count;
    }
    QString links;
    // Stays 0 when the current page is not among the shown numbers.
    int at = 0; // the current page's place among those shown
    for (int i = 0; i < shown.size(); ++i) {
        const int n = shown[i];
        if (n == 0)
            links += QStringLiteral("… ");
        else if (n == m_current) {
            links += QStringLiteral("<B>%1</B> ").arg(n);
            at = i;
        } else
            links += QStringLiteral("<A href=\"%1\">%1</A> ").arg(n);
    }
    Page->setText(links);
    // With one entry or none there is nothing to scroll to.
    if (shown.size() > 1) {
        // Keep the current page's link in sight.
        Page->adjustSize();
        // Links are taken as equally wide, so the current one's centre is at (2·at+1)/(2·count) of
        // the label's width; 600 px, 15 entries, at 7 give 300. The product is widened to 64 bits
        // before dividing.
        const int x = int(qint64(Page->sizeHint().width()) * (2 * at + 1) / (2 * shown.size()));
        // A margin of a third of the visible width keeps some neighbours of the current link in
        // view.
        m_scroll->ensureVisible(x, 0, m_scroll->width() / 3, 0);
    }
    // With no pages every button is disabled; on the first page First and Prev, on the last Next
    // and Last.
    const bool any = m_count > 0;
    GoFirstPageBtn->setEnabled(any && m_current > 1);
    GoPrevPageBtn->setEnabled(any && m_current > 1);
    GoNextPageBtn->setEnabled(any && m_current < m_count);
    GoLastPageBtn->setEnabled(any && m_current < m_count);
}

void Pager::setNames(const QString &page, const QString &first, const QString &prev, const QString &next,
                     const QString &last) {
    // Only the object names change; texts, tips and connections stay.
    Page->setObjectName(page);
    GoFirstPageBtn->setObjectName(first);
    GoPrevPageBtn->setObjectName(prev);
    GoNextPageBtn->setObjectName(next);
    GoLastPageBtn->setObjectName(last);
}

void Pager::setHints(const QStringList &first, const QStringList &prev, const QStringList &next,
                     const QStringList &last) {
    GoFirstPageBtn->setToolTip(hintText(first));
    GoPrevPageBtn->setToolTip(hintText(prev));
    GoNextPageBtn->setToolTip(hintText(next));
    GoLastPageBtn->setToolTip(hintText(last));
}

void Pager::setCaption(const QString &text) {
    Caption->setText(text);
}
