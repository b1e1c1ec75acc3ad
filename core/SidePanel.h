#pragma once
#include <QList>
#include <QString>
#include <QWidget>

class ClickableLabel;
class QFrame;
class QLabel;
class QVBoxLayout;

// A column of collapsible panels beside a list: each panel has a caption and a
// body of links, both rich text. A click on a caption collapses or expands its
// panel; a click on a link reports the link's anchor.
class SidePanel : public QWidget {
    Q_OBJECT
public:
    explicit SidePanel(QWidget *parent = nullptr);

    // A plain heading above the panels ("Главное меню:"); shown once, at the top.
    void setHeading(const QString &html);
    // Adds a panel at the bottom and gives its index; name becomes the panel's
    // objectName, its caption's (name + "Caption") and its body's (name + "Body").
    int addPanel(const QString &name, const QString &captionHtml, const QString &bodyHtml = {});
    int panelCount() const { return int(m_panels.size()); }
    int panelIndex(const QString &name) const; // -1 when there is none

    void setPanelHtml(int panel, const QString &html);
    QString panelHtml(int panel) const;
    void setPanelCaption(int panel, const QString &html);
    QString panelCaption(int panel) const;

    void setPanelVisible(int panel, bool visible);
    bool isPanelVisible(int panel) const;
    void setCollapsed(int panel, bool collapsed);
    bool isCollapsed(int panel) const;
    void toggle(int panel) { setCollapsed(panel, !isCollapsed(panel)); }

    // Builds a body: links "<A href=anchor>text</A>" separated by "<BR>", each
    // followed by its suffix (a counter, say) when that is not empty.
    struct Link {
        QString anchor;
        QString text;
        QString suffix;
    };
    static QString linksHtml(const QList<Link> &links);

    QSize sizeHint() const override { return {190, 300}; }

signals:
    void linkActivated(const QString &anchor);
    void collapsedChanged(int panel, bool collapsed);

private:
    struct Panel {
        QFrame *frame = nullptr;
        ClickableLabel *caption = nullptr;
        QLabel *body = nullptr;
        QString captionHtml;
        bool collapsed = false;
    };
    void drawCaption(const Panel &p);

    QLabel *m_heading = nullptr;
    QVBoxLayout *m_panelsLayout = nullptr;
    QList<Panel> m_panels;
};
