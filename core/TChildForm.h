#pragma once
#include <QMdiSubWindow>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>
#include <functional>

class TGenMDIForm;

// Base of every child window of the main window. It owns the window number,
// the name, the window-bar button, placement, reading the reply slots on
// activation, closing its dependent families, and releasing all of it.
class TChildForm : public QWidget {
    Q_OBJECT
public:
    explicit TChildForm(TGenMDIForm *main);
    ~TChildForm() override;

    int windowNumber() const { return m_number; }
    QString windowName() const { return objectName(); }
    int iconIndex() const { return m_icon; }
    QMdiSubWindow *subWindow() const;
    TGenMDIForm *mainForm() const { return m_main; }
    // The class name under which placement is saved and help is found.
    QString className() const;

    // Called by the main window when this window becomes the active one.
    void activated();
    // Closes the window with its frame, as the frame's close button does.
    bool closeWindow();
    // Asks the window whether it may close (an editor with unsaved changes
    // asks its user); true means a following close will not ask again.
    bool queryClose();

    // What this window shows may have changed elsewhere: the names of the
    // database events that woke the program. A list reads again what it
    // shows, an editor offers to; false asks again later (the user is busy
    // here). The default does nothing.
    virtual bool liveChange(const QSet<QString> &names);

protected:
    // The user is in the middle of something: a menu is open, or they are
    // typing in this window.
    bool userBusy() const;
    // Asked first when the window is to close; false keeps it open (unsaved changes).
    virtual bool canClose() { return true; }
    // The question of an editor closed with unsaved changes, under "Закрытие
    // окна" with Yes/No/Cancel: Yes saves (and keeps the window open when the
    // save stops on a message, save returning false), No discards, Cancel keeps it open.
    bool askSaveOnClose(const QString &question, const std::function<bool()> &save);
    // Families of dependent windows closed together with this one.
    virtual QStringList dependentFamilies() const { return {}; }
    // Reads and empties the reply slots this window expects.
    virtual void ReadReplies() {}
    // Reads own reply slot n and empties it.
    QString takeReply(int slot);
    // The window this one answers to (a picker's caller), by its number.
    void setCaller(int windowNumber);
    // Writes into the caller's slot, unless the caller has closed meanwhile
    // (its number may belong to another window by now).
    void replyToCaller(int slot, const QString &value);
    void closeEvent(QCloseEvent *e) override;
    // The window is not a dialog: Enter and Escape act as its default and
    // cancel buttons. Without an action for Enter, only Escape (closing) is set.
    void setWindowKeys(const std::function<void()> &onEnter = {});

private:
    friend class TGenMDIForm;
    friend class ChildFrame;
    TGenMDIForm *m_main;
    int m_number = 0;
    int m_icon = 0;
    bool m_placementApplied = false;
    bool m_frameClosing = false;
    bool m_closeApproved = false; // canClose already said yes for this close
    bool m_closed = false;
    QPointer<TChildForm> m_callerWindow;
    int m_callerNumber = 0;
    // The window that was active when this one opened (or its caller): it
    // comes back to the front when this one closes as the active window.
    QPointer<TChildForm> m_opener;
    bool m_closingActive = false;
    QSize m_designedSize; // the size the window gave itself, if any
};

// The frame of a child window in the work area; it lets the window know that
// the close comes from the frame.
class ChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    using QMdiSubWindow::QMdiSubWindow;

protected:
    void closeEvent(QCloseEvent *e) override;
};
