#include "Pager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {
QString hintText(const QStringList &hint) {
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
    Page = new QLabel(this);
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
    h->addWidget(Page, 1);
    h->addWidget(GoFirstPageBtn);
    h->addWidget(GoPrevPageBtn);
    h->addWidget(GoNextPageBtn);
    h->addWidget(GoLastPageBtn);

    connect(Page, &QLabel::linkActivated, this, [this](const QString &href) {
        bool ok = false;
        const int n = href.toInt(&ok);
        if (ok && n >= 1 && n <= m_count)
            emit pageRequested(n);
    });
    connect(GoFirstPageBtn, &QToolButton::clicked, this, [this] { emit pageRequested(1); });
    connect(GoPrevPageBtn, &QToolButton::clicked, this,
            [this] { emit pageRequested(qMax(1, m_current - 1)); });
    connect(GoNextPageBtn, &QToolButton::clicked, this,
            [this] { emit pageRequested(qMin(m_count, m_current + 1)); });
    connect(GoLastPageBtn, &QToolButton::clicked, this, [this] { emit pageRequested(m_count); });
    setPages(1, 0);
}

void Pager::setPages(int current, int count) {
    m_count = qMax(0, count);
    m_current = current;
    QString links;
    for (int n = 1; n <= m_count; ++n)
        links += n == m_current ? QStringLiteral("<B>%1</B> ").arg(n)
                                : QStringLiteral("<A href=\"%1\">%1</A> ").arg(n);
    Page->setText(links);
    const bool any = m_count > 0;
    GoFirstPageBtn->setEnabled(any && m_current > 1);
    GoPrevPageBtn->setEnabled(any && m_current > 1);
    GoNextPageBtn->setEnabled(any && m_current < m_count);
    GoLastPageBtn->setEnabled(any && m_current < m_count);
}

void Pager::setNames(const QString &page, const QString &first, const QString &prev, const QString &next,
                     const QString &last) {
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
