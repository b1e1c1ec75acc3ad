#pragma once
#include "core/TChildForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

// Who a user is: full name, department and post, read-only. Opened from a
// user's name in the logs; several can be open at once.
class TUserInfoForm : public TChildForm {
    Q_OBJECT
public:
    explicit TUserInfoForm(TGenMDIForm *main);
    static TUserInfoForm *open(TGenMDIForm *main, int userId);

    void load(int userId);

    QLabel *CaptionBar;
    QLineEdit *UserName;
    QLineEdit *DepartmentName;
    QLineEdit *PostName;
    QPushButton *CloseBtn;
};
