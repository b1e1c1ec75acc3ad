/*
 * Paints cells whose text is HTML. paint lets the style draw the cell without its text, then lays
 * the HTML out in a QTextDocument and draws it vertically centred. sizeHint measures the same
 * layout, because both go through prepare.
 */
#include "HtmlCellDelegate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QTextDocument>

namespace {
void prepare(QTextDocument &doc, const QStyleOptionViewItem &option, const QString &html) {
    doc.setDefaultFont(option.font);
    doc.setDocumentMargin(2);
    // Names and the "или" between them sit line under line, without paragraph gaps.
    doc.setDefaultStyleSheet(QStringLiteral("p { margin-top: 0px; margin-bottom: 0px; }"));
    doc.setHtml(html);
    doc.setTextWidth(option.rect.width() > 0 ? option.rect.width() : 150);
}
} // namespace

void HtmlCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString html = opt.text;
    // Cleared so that the style does not also paint the raw markup under the rich text.
    opt.text.clear();
    const QWidget *w = opt.widget;
    QStyle *style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);

    QTextDocument doc;
    prepare(doc, option, html);
    painter->save();
    // E.g. a 40-pixel cell with a 24-pixel document starts 8 pixels down. A document taller than
    // the cell starts at the top and is clipped.
    const int top = option.rect.top() + std::max(0, (option.rect.height() - int(doc.size().height())) / 2);
    painter->translate(option.rect.left(), top);
    painter->setClipRect(QRect(0, 0, option.rect.width(), option.rect.height()));
    QAbstractTextDocumentLayout::PaintContext ctx;
    // Only the selected state changes the default text colour. Colours set in the HTML itself keep
    // theirs.
    if (opt.state & QStyle::State_Selected)
        ctx.palette.setColor(QPalette::Text, opt.palette.color(QPalette::HighlightedText));
    doc.documentLayout()->draw(painter, ctx);
    painter->restore();
}

QSize HtmlCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QTextDocument doc;
    prepare(doc, opt, opt.text);
    // Four pixels are added to the layout's height; the width is the document's ideal width at the
    // prepared text width.
    return {int(doc.idealWidth()), int(doc.size().height()) + 4};
}
