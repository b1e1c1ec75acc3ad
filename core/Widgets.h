#pragma once
#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QList>
#include <QWidget>

// A label that reports a mouse press (logos, links).
class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void pressed();
    void hovered(bool inside);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
};

// A side-menu button: icon, caption wrapped over two lines when it is long,
// and a soft glow under the mouse.
class SideMenuButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SideMenuButton(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {209, 48}; }

protected:
    void paintEvent(QPaintEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    bool m_hover = false;
};

// The caption bar of a borderless dialog: its title, and dragging moves the window.
class CaptionBar : public QWidget {
    Q_OBJECT
public:
    CaptionBar(const QString &title, QWidget *parent);
    void setTitle(const QString &title);
    QString title() const;

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;

private:
    QLabel *m_title;
    QPoint m_dragOffset;
};

class QDialog;
class QVBoxLayout;
// Turns a dialog into a white borderless one with its own caption bar and
// gives back the layout under that bar.
QVBoxLayout *makeBorderless(QDialog *dialog, const QString &title, CaptionBar **bar = nullptr);

// Lays its items out left to right and wraps to new rows as needed.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget *parent = nullptr, int spacing = 2);
    ~FlowLayout() override;
    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return doLayout(QRect(0, 0, width, 0), true); }
    void setGeometry(const QRect &rect) override;
    // All items in one row: a parent asks the height for this width, and one
    // row is what it should get while there is room for it.
    QSize sizeHint() const override;
    QSize minimumSize() const override;

private:
    int doLayout(const QRect &rect, bool testOnly) const;
    QList<QLayoutItem *> m_items;
    int m_spacing;
};

// A read-only box takes the window's background, so it does not pass for one
// the user can type into; false gives the usual look back.
void showReadOnly(QWidget *box, bool readOnly);

// Ties a value to its caption: the label's buddy, and the name a screen
// reader gives the value (a list or a file list would otherwise be read out
// by its current content).
void tieLabel(QLabel *label, QWidget *value, const QString &name);
