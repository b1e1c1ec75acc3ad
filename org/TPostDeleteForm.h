#pragma once
#include <QString>

#include "PostData.h"
#include "core/TChildForm.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TGenMDIForm;

// Deleting a post that users hold: each holder in turn is moved to a free
// post of the department or removed from the system; the post is hidden
// once nobody is left on it. Family "PostDeleteForm".
class TPostDeleteForm : public TChildForm {
    Q_OBJECT
public:
    static TPostDeleteForm *open(TGenMDIForm *main, int departmentId, const QString &post,
                                 const PostData::Holder &holder);

    TPostDeleteForm(TGenMDIForm *main, int departmentId, const QString &post);

    // Shows a holder with both options unselected and the free posts read anew.
    void showHolder(const PostData::Holder &holder);
    const PostData::Holder &holder() const { return m_holder; }

    QLabel *UserName;
    QLabel *PostName;
    QRadioButton *MoveOption;
    QComboBox *PostBox;
    QRadioButton *DeleteOption;
    QPushButton *ExecuteBtn;
    QPushButton *CancelBtn;

    void ExecuteBtnClick();
    void CancelBtnClick();
    void PostBoxChange();
    void MoveOptionClick();

protected:
    void showEvent(QShowEvent *e) override;
    // Runs on every activation: "Выполнить" takes the focus then.
    void ReadReplies() override;

private:
    int m_departmentId;
    QString m_post;
    PostData::Holder m_holder;
};
