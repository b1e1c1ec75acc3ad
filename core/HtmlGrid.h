#pragma once
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTextDocument>

// A text document that loads no resource of its own: only file-type icons
// ("ssys:<file name>") and pictures of the program's image list ("idx:N").
// Stored HTML can therefore never make the program fetch or read anything.
class HtmlDocument : public QTextDocument {
public:
    explicit HtmlDocument(const QList<QPixmap> *images = nullptr, QObject *parent = nullptr)
        : QTextDocument(parent), m_images(images) {}

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    const QList<QPixmap> *m_images;
};

// The system icon of a file's type, by its name (theme icon of its MIME type).
QIcon fileTypeIcon(const QString &fileName);

// Draws a cell's text as rich text of the small HTML subset.
class HtmlDelegate : public QStyledItemDelegate {
public:
    explicit HtmlDelegate(const QList<QPixmap> *images, QObject *parent = nullptr)
        : QStyledItemDelegate(parent), m_images(images) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Lays the cell's text out as it is drawn in a cell of this width.
    void layout(HtmlDocument &doc, const QString &html, const QFont &font, int width) const;

private:
    const QList<QPixmap> *m_images;
};

// A grid whose cells hold HTML of the small subset: links, bold, italic,
// underline, font colour, line breaks, centred paragraphs, icons. Cells may
// be merged and carry hints; rows are fitted to their content on request.
class HtmlGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit HtmlGrid(QWidget *parent = nullptr);

    // A cell made whole before it enters the grid (font, hint, colour set on
    // it first), so filling thousands of rows costs one change notice a cell.
    static QTableWidgetItem *newCell(const QString &html);
    static QTableWidgetItem *newCell(const QString &html, const QString &display);
    static QTableWidgetItem *newTextCell(const QString &text);
    // Plain text centred in its cell, runs of blanks kept (dates, numbers).
    static QTableWidgetItem *newCentredTextCell(const QString &text);
    // Puts a cell made by newCell in place; over an existing cell, only its
    // text and HTML change.
    void setCell(int row, int column, QTableWidgetItem *cell);

    // Plain text, shown as written (runs of blanks kept).
    void setText(int row, int column, const QString &text);
    void setCentredText(int row, int column, const QString &text) {
        setCell(row, column, newCentredTextCell(text));
    }
    // HTML the program built (its own links, escaped names).
    void setHtml(int row, int column, const QString &html);
    // HTML that came from a user or from the database's message texts: shown
    // through the sanitiser, so no link or picture in it can act.
    void setUserHtml(int row, int column, const QString &html);
    QString html(int row, int column) const;
    // A cell that holds plain text only (setText, newTextCell): drawn as its text.
    bool isPlainText(int row, int column) const;
    void setHint(int row, int column, const QString &hint);
    void setCellBackground(int row, int column, const QColor &color);
    void mergeCells(int row, int column, int rowSpan, int columnSpan) {
        setSpan(row, column, rowSpan, columnSpan);
    }
    // Header captions, drawn in the given colour.
    void setHeaderTexts(const QStringList &texts, const QColor &color = QColor(0x80, 0x80, 0x80));
    // Pictures shown for "idx:N".
    void setImageList(const QList<QPixmap> &images) { m_images = images; }

    // Sets a column just wide enough to show each of these plain texts on
    // one line (dates and times that must not wrap).
    void fitColumnToTexts(int column, const QStringList &texts);
    // Each row as high as its tallest cell at the current column widths, at
    // least minimumHeight; done again whenever a column's width changes.
    void fitRowHeights(int minimumHeight = 0);
    // The link target under a point of the viewport, or empty.
    QString anchorAt(const QPoint &viewportPos) const;

signals:
    void linkActivated(int row, int column, const QString &href);

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    int cellHeight(int row, int column) const;
    QList<QPixmap> m_images;
    HtmlDelegate *m_delegate;
    int m_minRowHeight = 0;
    bool m_fitting = false;
    bool m_fitted = false;
};
