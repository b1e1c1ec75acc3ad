#pragma once
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class ClickableLabel;
class CaptionBar;

// The login window: checks the login and password against USERS and fills the session.
class TLoginForm : public QDialog {
    Q_OBJECT
public:
    explicit TLoginForm(QWidget *parent = nullptr);

    // The two demonstration logins whose password box fills itself.
    static const QStringList &demoLogins();

    // Shows the window modally; afterwards session().LoggedIn tells the outcome.
    void ShowLogin();
    bool databaseMissing() const { return m_databaseMissing; }

    QComboBox *Login;
    QLineEdit *Password;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    ClickableLabel *Logo;

public slots:
    void OKBtnClick();
    void CancelBtnClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *e) override;

private:
    void LoginChange(const QString &text);
    void loadRememberedLogins();
    CaptionBar *m_caption;
    bool m_databaseMissing = false;
};
