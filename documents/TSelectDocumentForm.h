#pragma once
#include "core/TChildForm.h"

class QLabel;
class QPushButton;
class QTableWidget;

// Chooses one of the user's own document projects for a caller, which gets
// the answer in its reply slots.
class TSelectDocumentForm : public TChildForm {
    Q_OBJECT
public:
    // The answer of kind 28: ID in slot 28, STATUS in 29, the name in 30.
    static constexpr int kLaunchReply = 28;

    TSelectDocumentForm(TGenMDIForm *main, int caller, int replyKind, const QString &caption);
    static TSelectDocumentForm *open(TGenMDIForm *main, int caller, int replyKind, const QString &caption);

    void load();
    void OkBtnClick();

    QLabel *CaptionBar;
    QTableWidget *Grid;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;
    QLabel *StatusBar;

    // Grid columns; ID and status are hidden.
    enum Column { IdColumn, NameColumn, CreatorColumn, CreatedColumn, StatusColumn, ColumnCount };

private:
    int m_replyKind;
};
