#pragma once
#include <QList>
#include <QPointer>
#include <QStringList>

#include "core/TChildForm.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TStatusManagerForm;

// Deletes a status that users hold: first they get another status or are
// removed from the system, then the status is hidden.
class TStatusDeleteForm : public TChildForm {
    Q_OBJECT
public:
    TStatusDeleteForm(TGenMDIForm *main, TStatusManagerForm *owner, const QString &title,
                      const QList<int> &userIds, const QStringList &otherStatuses);
    static TStatusDeleteForm *open(TGenMDIForm *main, TStatusManagerForm *owner, const QString &title,
                                   const QList<int> &userIds, const QStringList &otherStatuses);

    QString statusTitle() const { return m_title; }
    QList<int> userIds() const { return m_users; }

    void ExecuteBtnClick();

    QLabel *StatusTitle;
    QLabel *UserCount;
    QRadioButton *AssignOption;
    QComboBox *StatusBox;
    QRadioButton *DeleteOption;
    QPushButton *ExecuteBtn;
    QPushButton *CancelBtn;

protected:
    // Runs on every activation: "Выполнить" takes the focus then.
    void ReadReplies() override;

private:
    QPointer<TStatusManagerForm> m_owner;
    QString m_title;
    QList<int> m_users;
};
