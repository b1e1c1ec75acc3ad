#pragma once
#include <QPointer>
#include <QString>

#include "core/TChildForm.h"

class DepartmentTree;
class QLabel;
class QListWidget;
class QPushButton;
class TGenMDIForm;

// The staff schedule: the department tree on the left, the posts of the
// chosen department on the right. It exists once, under a fixed name.
class TPostManagerForm : public TChildForm {
    Q_OBJECT
public:
    static QString fixedName() { return QStringLiteral("PostManagerForm"); }

    // Opens the window (or brings the open one to the front).
    static TPostManagerForm *open(TGenMDIForm *main);
    // Opens it for a requester window (the user editor, the user import): every
    // post the post dialog saves is also written into the requester's slot 2.
    static TPostManagerForm *openForRequester(TGenMDIForm *main, int requesterNumber,
                                              const QString &department);
    // The open window, without bringing it to the front; nullptr when none.
    static TPostManagerForm *find(TGenMDIForm *main);

    explicit TPostManagerForm(TGenMDIForm *main);

    // Selects the department in the tree and lists its posts.
    void selectDepartment(const QString &name);
    // Window number of the registered requester; 0 when there is none (or it has closed).
    int requester() const;
    // Lists the posts of the department selected in the tree, if any.
    void relistPosts();

    // The department whose posts are listed (0 / empty when none).
    int departmentId() const { return m_departmentId; }
    QString departmentName() const { return m_departmentName; }

    // Qualified: the member shares the class's name.
    ::DepartmentTree *DepartmentTree;
    QListWidget *PostList;
    QPushButton *NewPostBtn;
    QPushButton *RenamePostBtn;
    QPushButton *DelPostBtn;
    QPushButton *CloseBtn;
    QLabel *StatusBar;

    void NewPostBtnClick();
    void RenamePostBtnClick();
    void DelPostBtnClick();
    void CloseBtnClick();

protected:
    QStringList dependentFamilies() const override;

private:
    void load();
    void loadTree();
    void listPosts(const QString &department);
    void showCount();
    QString selectedPost() const;

    int m_departmentId = 0;
    QString m_departmentName;
    int m_requester = 0;
    QPointer<TChildForm> m_requesterWindow;
};
