#pragma once
#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;

// Asked at the login of a user whose password an administrator set: the
// new password, typed twice, that replaces it.
class TNewPasswordForm : public QDialog {
    Q_OBJECT
public:
    TNewPasswordForm(QWidget *parent, const QString &oldPassword);
    // The new password, or nothing when the user cancelled.
    static std::optional<QString> ask(QWidget *parent, const QString &oldPassword);

    QLineEdit *NewPassword;
    QLineEdit *ConfirmPassword;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

public slots:
    void OKBtnClick();

private:
    QString m_old;
};
