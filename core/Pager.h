#pragma once
#include <QWidget>

class QLabel;
class QToolButton;

// Page links ("1 2 3", the current one in bold) and the four buttons to the
// first, previous, next and last page.
class Pager : public QWidget {
    Q_OBJECT
public:
    explicit Pager(QWidget *parent = nullptr);

    // count 0: no links and all four buttons disabled.
    void setPages(int current, int count);
    int current() const { return m_current; }
    int count() const { return m_count; }
    // Object names of the links label and the buttons, for a second pager in
    // one window (GoFirstPageBtn... and Page by default).
    void setNames(const QString &page, const QString &first, const QString &prev, const QString &next,
                  const QString &last);
    // Hints of the four buttons (title and, when given, a line of explanation).
    void setHints(const QStringList &first, const QStringList &prev, const QStringList &next,
                  const QStringList &last);
    // The caption before the links ("Страницы:" by default).
    void setCaption(const QString &text);

    QLabel *Caption;
    QLabel *Page;
    QToolButton *GoFirstPageBtn;
    QToolButton *GoPrevPageBtn;
    QToolButton *GoNextPageBtn;
    QToolButton *GoLastPageBtn;

signals:
    void pageRequested(int page);

private:
    int m_current = 1;
    int m_count = 0;
};
