/*
 * Provides a table widget whose cells show rich text, painted by HtmlDelegate through an
 * HtmlDocument that resolves only file-type icons and indexed images. A cell keeps its HTML in a
 * custom role and readable text in the display role; cells made by newTextCell keep only text and
 * are painted directly until they get HTML. The same HTML is laid out again to paint, to measure
 * row heights and to find the link under the mouse, all through the delegate's layout with one
 * margin, so the three agree. After fitRowHeights has run once, column and widget resizes refit
 * every row with the same minimum.
 */
#include "HtmlGrid.h"

#include "HtmlSanitizer.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <QTextCharFormat>
#include <QTextCursor>

namespace {
constexpr int kHtmlRole = Qt::UserRole + 100;
// Plain-text cells keep only their text, and their HTML is made when drawn,
// so filling thousands of rows builds no HTML. Their item type says so.
constexpr int kPlainType = QTableWidgetItem::UserType + 1;
// Used by the document layout, the direct text painting and column fitting alike, so measured and
// painted sizes match.
constexpr int kMargin = 2;

// Readable text of a cell for screen readers and searches: the tags go,
// line breaks become blanks.
QString plainOf(const QString &html) {
    // Text without markup or entities only has its whitespace collapsed: "a  b\n c" gives "a b c".
    if (!html.contains(QLatin1Char('<')) && !html.contains(QLatin1Char('&')))
        return html.simplified();
    static const QRegularExpression br(QStringLiteral("<br\\s*/?>"),
                                       QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString s = html;
    s.replace(br, QStringLiteral(" "));
    s.remove(tag);
    // &amp; is replaced last, so "&amp;lt;" ends as "&lt;" and not as "<".
    s.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&nbsp;"), QLatin1String(" "))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s.simplified();
}

QString textHtml(const QString &text) {
    QString html = text.toHtmlEscaped();
    // Runs of blanks would collapse in HTML: each pair becomes a blank and a non-breaking space,
    // so four blanks give " &nbsp; &nbsp;".
    html.replace(QLatin1String("  "), QLatin1String(" &nbsp;"));
    return html;
}

QString htmlOf(const QTableWidgetItem *it) {
    if (!it)
        return {};
    const QVariant html = it->data(kHtmlRole);
    // A stored HTML role wins over the item type; plain items without it get escaped text, while
    // other items without it (made only for a hint or colour) have no HTML.
    if (html.isValid())
        return html.toString();
    return it->type() == kPlainType ? textHtml(it->text()) : QString();
}
} // namespace

QIcon fileTypeIcon(const QString &fileName) {
    // Cached by MIME type name, so all files of one type share one icon across every widget.
    static QHash<QString, QIcon> cache;
    // MatchExtension decides by the name alone, so the file need not exist.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    const QString key = mime.name();
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    // Tries the theme's specific icon, then its generic one, then the style's plain file icon.
    QIcon icon = QIcon::fromTheme(mime.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(mime.genericIconName());
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    cache.insert(key, icon);
    return icon;
}

QVariant HtmlDocument::loadResource(int type, const QUrl &name) {
    if (type != QTextDocument::ImageResource)
        return {};
    const QString s = name.toString();
    // "ssys:" names a file whose type icon is drawn at 16 pixels; "idx:" indexes the grid's image
    // list, and an index that is no number or out of range falls through to the blank pixel.
    if (s.startsWith(QLatin1String("ssys:"), Qt::CaseInsensitive))
        return fileTypeIcon(s.mid(5)).pixmap(16, 16);
    if (s.startsWith(QLatin1String("idx:"), Qt::CaseInsensitive) && m_images) {
        bool ok = false;
        const int i = s.mid(4).toInt(&ok);
        if (ok && i >= 0 && i < m_images->size())
            return m_images->at(i);
    }
    return QPixmap(1, 1); // nothing else is ever loaded
}

void HtmlDelegate::layout(HtmlDocument &doc, const QString &html, const QFont &font, int width) const {
    doc.setDocumentMargin(kMargin);
    doc.setDefaultFont(font);
    doc.setHtml(html);
    // At least 1 pixel wide, so a zero-width column still lays out.
    doc.setTextWidth(qMax(1, width));
}

void HtmlDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The text is cleared so the style draws only background, selection and focus; the content is
    // painted over it below.
    opt.text.clear();
    const QWidget *w = opt.widget;
    QStyle *style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);

    const auto *grid = qobject_cast<const HtmlGrid *>(w);
    // In any other view the delegate paints only the background.
    if (!grid)
        return;
    const QColor text =
        opt.palette.color((opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text);
    // A plain cell is drawn as the document would draw it, without building one.
    if (grid->isPlainText(index.row(), index.column())) {
        // Same margins and top-left placement as the document, so text stays put when the cell
        // later gets HTML.
        const QString plain = index.data(Qt::DisplayRole).toString();
        if (plain.isEmpty())
            return;
        painter->save();
        // The clip keeps wrapped text inside a row shorter than the text.
        painter->setClipRect(opt.rect);
        painter->setFont(opt.font);
        painter->setPen(text);
        const QRect r = opt.rect.adjusted(kMargin, kMargin, -kMargin, -kMargin);
        painter->drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, plain);
        painter->restore();
        return;
    }
    const QString html = grid->html(index.row(), index.column());
    if (html.isEmpty())
        return;
    HtmlDocument doc(m_images);
    layout(doc, html, opt.font, opt.rect.width());
    if (opt.state & QStyle::State_Selected) {
        // Grey and coloured fragments would vanish on the highlight: a
        // selected row is drawn in the highlight's own text colour.
        QTextCursor all(&doc);
        all.select(QTextCursor::Document);
        QTextCharFormat f;
        f.setForeground(text);
        all.mergeCharFormat(f);
    }
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette = opt.palette;
    // Text in the palette is set too, so fragments without their own colour follow the selection
    // state.
    ctx.palette.setColor(QPalette::Text, text);
    painter->save();
    // The document draws from (0,0), so the painter moves to the cell corner and the clip is moved
    // back into document coordinates.
    painter->translate(opt.rect.topLeft());
    painter->setClipRect(opt.rect.translated(-opt.rect.topLeft()));
    doc.documentLayout()->draw(painter, ctx);
    painter->restore();
}

QSize HtmlDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    const auto *grid = qobject_cast<const HtmlGrid *>(option.widget);
    const QString html = grid ? grid->html(index.row(), index.column()) : QString();
    HtmlDocument doc(m_images);
    // Before the view gives a width the rect is 0 wide; 1000 pixels serves as a wide trial so
    // idealWidth is not squeezed.
    layout(doc, html, option.font, option.rect.width() > 0 ? option.rect.width() : 1000);
    // One pixel is added to each because idealWidth and the height are fractional and are
    // truncated here.
    return QSize(int(doc.idealWidth()) + 1, int(doc.size().height()) + 1);
}

// The delegate holds a pointer to m_images, so images added later show without replacing it.
HtmlGrid::HtmlGrid(QWidget *parent) : QTableWidget(parent), m_delegate(new HtmlDelegate(&m_images, this)) {
    setItemDelegate(m_delegate);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    setWordWrap(true);
    verticalHeader()->hide();
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Refits only once fitRowHeights has run; fitRowHeights ignores calls made while it is still
    // running.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (m_fitted)
            fitRowHeights(m_minRowHeight);
    });
}

QTableWidgetItem *HtmlGrid::newCell(const QString &html, const QString &display) {
    auto *it = new QTableWidgetItem;
    it->setData(kHtmlRole, html);
    it->setData(Qt::DisplayRole, display);
    return it;
}

QTableWidgetItem *HtmlGrid::newCell(const QString &html) {
    // The display text is the HTML stripped of tags, for screen readers and searches.
    return newCell(html, plainOf(html));
}

QTableWidgetItem *HtmlGrid::newTextCell(const QString &text) {
    // Only the text is stored; htmlOf escapes it when HTML is asked for.
    return new QTableWidgetItem(text, kPlainType);
}

QTableWidgetItem *HtmlGrid::newCentredTextCell(const QString &text) {
    return newCell(QStringLiteral("<p align=\"center\">") + textHtml(text) + QStringLiteral("</p>"), text);
}

void HtmlGrid::setCell(int row, int column, QTableWidgetItem *cell) {
    // An existing item is updated in place because its type cannot change: a plain item given
    // plain text drops any HTML role and returns to direct painting, while any other item given
    // plain text gets it as escaped HTML.
    QTableWidgetItem *it = item(row, column);
    if (!it) {
        setItem(row, column, cell);
        return;
    }
    // Properties set before (hints, colours) stay.
    if (cell->type() == kPlainType)
        it->setData(kHtmlRole, it->type() == kPlainType ? QVariant() : QVariant(textHtml(cell->text())));
    else
        it->setData(kHtmlRole, cell->data(kHtmlRole));
    it->setData(Qt::DisplayRole, cell->data(Qt::DisplayRole));
    // The incoming item was never handed to the table and only carried values, so it is deleted
    // here.
    delete cell;
}

void HtmlGrid::setHtml(int row, int column, const QString &html) {
    setCell(row, column, newCell(html));
}

void HtmlGrid::setText(int row, int column, const QString &text) {
    setCell(row, column, newTextCell(text));
}

void HtmlGrid::setUserHtml(int row, int column, const QString &html) {
    // Text written by users goes through sanitizeMessageHtml first; setHtml takes markup the
    // program built.
    setHtml(row, column, sanitizeMessageHtml(html));
}

bool HtmlGrid::isPlainText(int row, int column) const {
    const QTableWidgetItem *it = item(row, column);
    // A plain item that received HTML through setCell is no longer painted directly.
    return it && it->type() == kPlainType && !it->data(kHtmlRole).isValid();
}

QString HtmlGrid::html(int row, int column) const {
    const QTableWidgetItem *it = item(row, column);
    return htmlOf(it);
}

void HtmlGrid::setHint(int row, int column, const QString &hint) {
    QTableWidgetItem *it = item(row, column);
    if (!it) {
        // An empty cell still gets an item so the hint can be kept; it has no HTML and paints
        // empty, and a later setCell keeps the hint.
        it = new QTableWidgetItem;
        setItem(row, column, it);
    }
    it->setToolTip(hint);
}

void HtmlGrid::setCellBackground(int row, int column, const QColor &color) {
    QTableWidgetItem *it = item(row, column);
    if (!it) {
        it = new QTableWidgetItem;
        setItem(row, column, it);
    }
    it->setBackground(color);
}

void HtmlGrid::setHeaderTexts(const QStringList &texts, const QColor &color) {
    // The column count only grows; columns past the texts keep their headers.
    setColumnCount(qMax(columnCount(), int(texts.size())));
    for (int c = 0; c < texts.size(); ++c) {
        auto *h = new QTableWidgetItem(texts[c]);
        h->setForeground(color);
        setHorizontalHeaderItem(c, h);
    }
}

int HtmlGrid::cellHeight(int row, int column) const {
    const QString h = html(row, column);
    if (h.isEmpty())
        return 0;
    int width = 0;
    // Widths are summed over spanned columns up to the last one: a span of 2 over 100 and 80 lays
    // out at 180.
    for (int c = column; c < column + columnSpan(row, column) && c < columnCount(); ++c)
        width += columnWidth(c);
    HtmlDocument doc(&m_images);
    m_delegate->layout(doc, h, font(), width);
    // The height is rounded up, then shared evenly by spanned rows: 50.2 over 2 rows gives 51 / 2
    // = 25 each.
    return int(doc.size().height() + 0.999) / qMax(1, rowSpan(row, column));
}

void HtmlGrid::fitColumnToTexts(int column, const QStringList &texts) {
    const QFontMetrics fm(font());
    // Example: a widest text of 100 pixels with the grid shown gives 100 + 4 + 1 + 1 = 106.
    int widest = 0;
    for (const QString &t : texts)
        widest = qMax(widest, fm.horizontalAdvance(t));
    // The cell's margins, the grid line, and a pixel for rounding.
    setColumnWidth(column, widest + 2 * kMargin + showGrid() + 1);
}

void HtmlGrid::fitRowHeights(int minimumHeight) {
    // setRowHeight can resize the view and call back here; the flag stops the nested pass.
    if (m_fitting)
        return;
    m_fitting = true;
    // Remembered so later resizes refit with the same minimum.
    m_fitted = true;
    m_minRowHeight = minimumHeight;
    for (int r = 0; r < rowCount(); ++r) {
        int h = minimumHeight;
        for (int c = 0; c < columnCount(); ++c)
            if (!isColumnHidden(c))
                h = qMax(h, cellHeight(r, c));
        // At least 1, so a zero minimum and an empty row never collapse the row entirely.
        setRowHeight(r, qMax(1, h));
    }
    m_fitting = false;
}

QString HtmlGrid::anchorAt(const QPoint &viewportPos) const {
    const QModelIndex index = indexAt(viewportPos);
    if (!index.isValid())
        return {};
    const QString h = html(index.row(), index.column());
    // Cells without "href" skip the layout, which would otherwise run on every mouse move.
    if (!h.contains(QLatin1String("href"), Qt::CaseInsensitive))
        return {};
    const QRect rect = visualRect(index);
    HtmlDocument doc(&m_images);
    m_delegate->layout(doc, h, font(), rect.width());
    // The point is moved into cell coordinates, where paint drew the document.
    return doc.documentLayout()->anchorAt(QPointF(viewportPos - rect.topLeft()));
}

void HtmlGrid::mouseReleaseEvent(QMouseEvent *e) {
    // The base handling runs first, so selection changes happen before linkActivated.
    QTableWidget::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint p = e->position().toPoint();
    const QString href = anchorAt(p);
    if (href.isEmpty())
        return;
    const QModelIndex index = indexAt(p);
    emit linkActivated(index.row(), index.column(), href);
}

void HtmlGrid::mouseMoveEvent(QMouseEvent *e) {
    QTableWidget::mouseMoveEvent(e);
    // The cursor is set on every move, so leaving a link restores the arrow.
    const bool onLink = !anchorAt(e->position().toPoint()).isEmpty();
    viewport()->setCursor(onLink ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void HtmlGrid::resizeEvent(QResizeEvent *e) {
    QTableWidget::resizeEvent(e);
    // A stretching column changes width with the grid; its rows follow.
    if (m_fitted)
        fitRowHeights(m_minRowHeight);
}
