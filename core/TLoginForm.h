#pragma once
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class ClickableLabel;
class CaptionBar;
class Row;
class Rows;

// The login window: checks the login and password (against USERS, or by
// attaching with the user's own server account) and fills the session.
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
    static Rows passwordUsers(const QString &login);
    static Rows accountUser();
    void finishLogin(const Row &user, const QString &login, const QString &password);
    void LoginChange(const QString &text);
    void loadRememberedLogins();
    CaptionBar *m_caption;
    bool m_databaseMissing = false;
};
