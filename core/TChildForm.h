#pragma once
#include <QStringList>
#include <QWidget>

class QMdiSubWindow;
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

protected:
    // Families of dependent windows closed together with this one.
    virtual QStringList dependentFamilies() const { return {}; }
    // Reads and empties the reply slots this window expects.
    virtual void ReadReplies() {}
    // Reads own reply slot n and empties it.
    QString takeReply(int slot);
    void closeEvent(QCloseEvent *e) override;

private:
    friend class TGenMDIForm;
    TGenMDIForm *m_main;
    int m_number = 0;
    int m_icon = 0;
    bool m_placementApplied = false;
};
