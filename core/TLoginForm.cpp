#include "TLoginForm.h"

#include "Db.h"
#include "Ini.h"
#include "LoginThrottle.h"
#include "Msg.h"
#include "Password.h"
#include "Paths.h"
#include "ServerAccounts.h"
#include "Session.h"
#include "Settings.h"
#include "TAboutForm.h"
#include "TDM.h"
#include "TNewPasswordForm.h"
#include "Widgets.h"

#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
const QString kWrongLogin =
    QStringLiteral("Неверный логин или пароль!\nПроверьте правильность написания логина.\n"
                   "Убедитесь, что пароль вводится на нужном языке.\n"
                   "Посмотрите, не нажат ли [Caps Lock].");
} // namespace

TLoginForm::TLoginForm(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TLoginForm"));
    QVBoxLayout *frame = makeBorderless(this, QStringLiteral("Вход в систему"), &m_caption);
    frame->setContentsMargins(16, 16, 16, 16);
    auto *body = new QHBoxLayout;
    body->setSpacing(16);
    frame->addLayout(body);

    Logo = new ClickableLabel(this);
    Logo->setObjectName(QStringLiteral("Logo"));
    Logo->setToolTip(QStringLiteral("О системе"));
    Logo->setCursor(Qt::PointingHandCursor);
    Logo->setPixmap(QPixmap(QStringLiteral(":/icons/logo.png")));
    Logo->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    body->addWidget(Logo);
    connect(Logo, &ClickableLabel::pressed, this, [this] { TAboutForm::showAbout(this); });

    auto *right = new QVBoxLayout;
    body->addLayout(right);
    auto *form = new QFormLayout;
    right->addLayout(form);

    Login = new QComboBox(this);
    Login->setObjectName(QStringLiteral("Login"));
    Login->setEditable(true);
    Login->setInsertPolicy(QComboBox::NoInsert);
    Login->setMinimumWidth(200);
    auto *loginLabel = new QLabel(QStringLiteral("Логин"), this);
    loginLabel->setBuddy(Login);
    form->addRow(loginLabel, Login);

    Password = new QLineEdit(this);
    Password->setObjectName(QStringLiteral("Password"));
    Password->setEchoMode(QLineEdit::Password);
    Password->setMaxLength(255);
    auto *passwordLabel = new QLabel(QStringLiteral("Пароль"), this);
    passwordLabel->setBuddy(Password);
    form->addRow(passwordLabel, Password);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    OKBtn = new QPushButton(QStringLiteral("Вход"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    right->addStretch();
    right->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, &TLoginForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TLoginForm::CancelBtnClick);
    connect(Login, &QComboBox::currentTextChanged, this, &TLoginForm::LoginChange);
    Login->lineEdit()->installEventFilter(this);
    Password->installEventFilter(this);
    setTabOrder(Login, Password);
    setTabOrder(Password, OKBtn);
    setTabOrder(OKBtn, CancelBtn);

    loadRememberedLogins();
    adjustSize();
    setFixedSize(sizeHint());
}

const QStringList &TLoginForm::demoLogins() {
    static const QStringList names{QStringLiteral("admin"), QStringLiteral("demo")};
    return names;
}

void TLoginForm::loadRememberedLogins() {
    // The user's own list, else the one the administrator prepared for everybody.
    const Paths::Places places = Paths::current();
    QFile f(places.usernamesIni);
    if (!f.exists() && !places.systemUsernamesIni.isEmpty())
        f.setFileName(places.systemUsernamesIni);
    if (!f.open(QIODevice::ReadOnly)) {
        // Without remembered logins the box is a plain text box.
        Login->setStyleSheet(QStringLiteral("QComboBox::drop-down { width: 0px; border: none; }"));
        return;
    }
    QStringList names;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QString name = QString::fromUtf8(line).trimmed();
        if (!name.isEmpty())
            names << name;
    }
    const QSignalBlocker block(Login);
    Login->addItems(names);
    Login->setCurrentIndex(-1);
    Login->setEditText(QString());
    if (!names.isEmpty() && demoLogins().contains(names.first())) {
        Login->setCurrentIndex(0);
        Password->setText(names.first());
    }
}

void TLoginForm::LoginChange(const QString &text) {
    if (demoLogins().contains(text))
        Password->setText(text);
}

void TLoginForm::ShowLogin() {
    session().LoggedIn = false;
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    exec();
}

bool TLoginForm::event(QEvent *e) {
    // Each time the window becomes active (also after the About box) the login box has the focus.
    if (e->type() == QEvent::WindowActivate)
        Login->setFocus();
    return QDialog::event(e);
}

bool TLoginForm::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        const bool ctrlBackspace =
            (ke->key() == Qt::Key_Backspace && (ke->modifiers() & Qt::ControlModifier)) ||
            ke->text() == QString(QChar(127));
        if (ctrlBackspace) {
            if (watched == Password)
                Password->clear();
            else
                Login->setEditText(QString());
            return true;
        }
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            OKBtnClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TLoginForm::OKBtnClick() {
    const QString login = Login->currentText();
    const QString password = Password->text();
    if (!login.isEmpty() && password.isEmpty()) {
        Password->setFocus();
        return;
    }
    if (login.isEmpty()) {
        Msg::error(QStringLiteral("Для входа в систему необходимо ввести логин и пароль."),
                   QStringLiteral("Пояснение"));
        return;
    }
    const bool personal = DbConfig::load().personalAccounts();
    TDM *dm = TDM::instance();
    if (!dm->OpenDatabase(login, password)) {
        if (personal && dm->lastOpenLoginRefused()) {
            // The server checked the password and keeps its own verifier.
            Msg::error(kWrongLogin);
            return;
        }
        m_databaseMissing = true;
        // A database of another version: the one box already said what to do.
        if (dm->lastOpenSchemaMismatch()) {
            reject();
            return;
        }
        Msg::error(dm->lastOpenBusy()
                       ? QStringLiteral(
                             "База данных уже открыта в другой копии программы.\nПрограмма будет закрыта.")
                       : QStringLiteral("Не найдена база данных!\nПрограмма будет закрыта."));
        reject();
        return;
    }
    // A login that waits after wrong passwords gets no answer about the
    // password, whoever types it.
    if (const int wait = LoginThrottle::secondsToWait(login); wait > 0) {
        if (personal)
            dm->close();
        Msg::error(LoginThrottle::waitMessage(wait));
        return;
    }
    const Rows rows = personal ? accountUser() : passwordUsers(login);
    if (personal) {
        // The server let the account in; it must be a visible ORVELIN user too.
        if (rows.isEmpty()) {
            dm->close();
            Msg::error(kWrongLogin);
            return;
        }
        finishLogin(rows.first(), login, password);
        return;
    }
    // A login nobody has costs one verification as well, so the answer
    // time does not tell which logins exist.
    if (rows.isEmpty())
        Password::verifyDummy(password);
    for (const Row r : rows) {
        const QString stored = r.str(QStringLiteral("PAROLE"));
        if (!Password::verify(password, stored))
            continue;
        // A hash from before the present strength is replaced while the
        // password is at hand; if that fails the old one serves until next time.
        if (Password::needsUpgrade(stored)) {
            try {
                Db::exec(QStringLiteral("update USERS set PAROLE=? where ID=? and PAROLE=?"),
                         {Password::hash(password), r.toInt(QStringLiteral("ID")), stored});
            } catch (const DbError &) {
            }
        }
        finishLogin(r, login, password);
        return;
    }
    const int wait = LoginThrottle::failed(login);
    Msg::error(wait > 0 ? LoginThrottle::waitMessage(wait) : kWrongLogin);
}

Rows TLoginForm::passwordUsers(const QString &login) {
    // The login goes in as typed, bound as a parameter; the password is
    // checked against the stored salted hash. A login longer than the column
    // can belong to nobody (and would not fit the parameter).
    if (login.size() > kMaxLoginLength)
        return {};
    return Db::select(
        QStringLiteral("select USERS.ID, USERS.NAME, USERS.STATUS_ID, USERS.DEPARTMENT_ID, "
                       "PARENT_ID, N_LEVEL, PAROLE, MUST_CHANGE_PASSWORD from USERS, DEPARTMENT "
                       "where LOGIN=? and USERS.VISIBLE=1 "
                       "and USERS.DEPARTMENT_ID=DEPARTMENT.ID order by USERS.ID"),
        {login});
}

Rows TLoginForm::accountUser() {
    // The user row is found by the account the server let in.
    return Db::select(QStringLiteral("select USERS.ID, USERS.NAME, USERS.STATUS_ID, USERS.DEPARTMENT_ID, "
                                     "PARENT_ID, N_LEVEL, MUST_CHANGE_PASSWORD from USERS, DEPARTMENT "
                                     "where upper(LOGIN)=current_user and USERS.VISIBLE=1 "
                                     "and USERS.DEPARTMENT_ID=DEPARTMENT.ID order by USERS.ID"));
}

void TLoginForm::finishLogin(const Row &user, const QString &login, const QString &password) {
    LoginThrottle::succeeded(login);
    if (user.toInt(QStringLiteral("MUST_CHANGE_PASSWORD")) == 1) {
        // A default password given by an administrator is replaced before anything else.
        const std::optional<QString> fresh = TNewPasswordForm::ask(this, password);
        if (!fresh) {
            if (DbConfig::load().personalAccounts())
                TDM::instance()->close();
            return;
        }
        const int id = user.toInt(QStringLiteral("ID"));
        if (DbConfig::load().personalAccounts()) {
            ServerAccounts::changeOwnPassword(*fresh);
            Db::exec(QStringLiteral("update USERS set MUST_CHANGE_PASSWORD=0 where ID=?"), {id});
        } else {
            Db::exec(QStringLiteral("update USERS set PAROLE=?, MUST_CHANGE_PASSWORD=0 where ID=?"),
                     {Password::hash(*fresh), id});
        }
    }
    session().logIn(user);
    accept();
}

void TLoginForm::CancelBtnClick() {
    session().LoggedIn = false;
    reject();
}
