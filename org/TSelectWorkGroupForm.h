#pragma once
#include "PeoplePicker.h"

class QListWidgetItem;
class QPushButton;

// The work-group picker: a set of users for a caller. The members start as
// the caller's list and change only through the check boxes, whatever the
// filters hide. "Готово" writes them, one per line, into the caller's slot K
// (the reply kind); kind 33 adds the cell's column and row in slots 34 and
// 35, kind 50 writes "_empty_" for an emptied list.
class TSelectWorkGroupForm : public PeoplePicker {
    Q_OBJECT
public:
    static constexpr int kRouteCellKind = 33;
    static constexpr int kReportKind = 50;

    explicit TSelectWorkGroupForm(TGenMDIForm *main);

    // scope: departments, postCondition: posts, both "ID=3 or ID=5" or empty.
    static TSelectWorkGroupForm *open(TGenMDIForm *main, int callerNumber, int replyKind,
                                      const QString &scope, const QString &postCondition,
                                      const QStringList &members, const QString &caption,
                                      const QString &family, int column = 0, int row = 0);

    // Heading and count label by reply kind.
    static QString headingFor(int replyKind);
    static QString countLabelFor(int replyKind);

    QStringList members() const { return m_members; }

    void UserListItemChange(QListWidgetItem *item);
    void ReadyBtnClick();

    QPushButton *ReadyBtn;
    QPushButton *CancelBtn;

protected:
    void fillItems(const QStringList &names) override;
    void showCount() override;

private:
    QStringList m_members;
    int m_column = 0;
    int m_row = 0;
};
