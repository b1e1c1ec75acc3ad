#pragma once
#include <QPointer>

#include "core/TChildForm.h"

class QLabel;
class QListWidget;
class QPushButton;

// The list of authority statuses: create, edit the rights of, rename and
// delete a status. At most one is open; another window may register itself
// as requester and then receives in its reply slot 3 the title of a status
// created, renamed or opened for editing here.
class TStatusManagerForm : public TChildForm {
    Q_OBJECT
public:
    static constexpr int kRequesterSlot = 3;

    explicit TStatusManagerForm(TGenMDIForm *main);

    // Opens the window or brings the open one to the front.
    static TStatusManagerForm *open(TGenMDIForm *main);
    // Opens it for another window: selects the status (when given) and
    // registers the window as requester.
    static TStatusManagerForm *openForRequester(TGenMDIForm *main, int requesterNumber,
                                                const QString &status);

    void reloadList();
    QString selectedTitle() const;
    bool selectTitle(const QString &title);
    int requester() const { return m_requester; }
    void setRequester(int windowNumber);
    // Writes the title into the requester's slot 3, if one is registered.
    void notifyRequester(const QString &title);

    void NewBtnClick();
    void EditBtnClick();
    void RenameBtnClick();
    void DeleteBtnClick();

    QListWidget *StatusList;
    QPushButton *NewBtn;
    QPushButton *EditBtn;
    QPushButton *RenameBtn;
    QPushButton *DeleteBtn;
    QPushButton *CloseBtn;
    QLabel *StatusBar;

protected:
    QStringList dependentFamilies() const override;

private:
    void applyRights();
    void showCount();

    int m_requester = 0;
    // The window behind the number, so a number freed and taken again by
    // another window does not receive the replies.
    QPointer<TChildForm> m_requesterWindow;
    bool m_requesterTracked = false;
};
