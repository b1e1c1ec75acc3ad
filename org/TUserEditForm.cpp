/*
 * Creates or edits one user: full name, login, password, department, post and authority status.
 * The open functions build the window and fill it; for editing they also load the stored row, keep
 * its login and password hash and show a mask instead of the password. Department, post and status
 * lists are refilled with their signals blocked, and the three browse buttons open other windows
 * whose replies, in slots 1, 2 and 3, ReadReplies applies. OKBtnClick checks the fields, builds
 * one UserData::Request and lets UserData::save check again and write it; with server accounts the
 * password goes to UserAccounts, not the row.
 */
#include "TUserEditForm.h"

#include "DepartmentData.h"
#include "DepartmentTree.h"
#include "OrgCommon.h"
#include "StatusData.h"
#include "TDepartmentForm.h"
#include "TPostManagerForm.h"
#include "TStatusManagerForm.h"
#include "TUserManageForm.h"
#include "UserAccounts.h"
#include "UserData.h"
#include "core/Collate.h"
#include "core/Msg.h"
#include "core/Password.h"
#include "core/Settings.h"
#include "core/TGenMDIForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
const QString kFamily = QStringLiteral("UserEditForm");
const QString kCreateCaption = QStringLiteral("Новый пользователь");
const QString kEditCaption = QStringLiteral("Редактирование пользователя");
// Stands in for a stored password, which is never read back into the box.
// Its characters (private use) cannot be typed, so whatever a user puts into
// the box is told apart from the mask.
const QString kStoredMask = QString(8, QChar(0xE000));
const QString kNoFreePost = QStringLiteral("Отсутствует свободная должность в данном подразделении!\n"
                                           "Выберите другую должность или расширьте штатное расписание.");
const QString kLoginTaken = QStringLiteral("Пользователь с данным логином уже существует!");

// The longest password the box accepts, and the cap withoutMask applies.
constexpr int kPasswordLength = 20;

// The mask with the typed text: what was put into the box minus the mask.
QString withoutMask(const QString &text) {
    QString s = text;
    // Every mask character is removed, wherever typing or a paste put it among the typed ones.
    s.remove(kStoredMask.at(0));
    // While masked the box accepts 20 + 8 = 28 characters, so the rest is cut back to 20.
    return s.left(kPasswordLength);
}

QLabel *requiredMark(QWidget *owner) {
    auto *star = new QLabel(QStringLiteral("*"), owner);
    star->setStyleSheet(QStringLiteral("color: #c00000;"));
    return star;
}
} // namespace

TUserEditForm::TUserEditForm(TGenMDIForm *main) : TChildForm(main) {
    setWindowTitle(kCreateCaption);
    auto *layout = new QVBoxLayout(this);
    CaptionBar = Org::addCaptionBar(layout, this, kCreateCaption);

    auto *grid = new QGridLayout;
    int row = 0;
    // Every row gets a red star; the field spans columns 2 and 3, or with an extra widget the
    // field takes column 2 and the extra column 3.
    auto addRow = [&](const QString &caption, QWidget *field, QWidget *extra) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(requiredMark(this), row, 1);
        if (extra) {
            grid->addWidget(field, row, 2);
            grid->addWidget(extra, row, 3);
        } else {
            grid->addWidget(field, row, 2, 1, 2);
        }
        ++row;
    };
    auto makeEdit = [&](QLineEdit *&e, const char *name, int maxLength) {
        e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(maxLength);
    };
    auto makeCombo = [&](QComboBox *&c, const char *name) {
        c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setMinimumContentsLength(24);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    };
    auto makeBrowse = [&](QPushButton *&b, const char *name, const QString &title, const QString &text) {
        b = new QPushButton(QIcon(QStringLiteral(":/icons/btn_browse.png")), QStringLiteral("..."), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAccessibleName(title);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        Org::setHint(b, title, text);
    };

    makeEdit(Username, "Username", 70);
    makeEdit(Login, "Login", 20);
    makeEdit(Parole, "Parole", kPasswordLength);
    Parole->setEchoMode(QLineEdit::Password);
    DefaultPassword = new QCheckBox(QStringLiteral("Пароль по умолчанию"), this);
    DefaultPassword->setObjectName(QStringLiteral("DefaultPassword"));
    makeCombo(DepartmentBox, "DepartmentBox");
    makeCombo(PostBox, "PostBox");
    makeCombo(StatusBox, "StatusBox");
    makeBrowse(DepartmentBtn, "DepartmentBtn", QStringLiteral("Обзор структуры подразделений"),
               QStringLiteral("Выбрать подразделение в структурном дереве подразделений."));
    makeBrowse(
        PostBtn, "PostBtn", QStringLiteral("Штатное расписание"),
        QStringLiteral("Открыть редактор штатного расписания для просмотра или внесения корректировок."));
    makeBrowse(
        StatusBtn, "StatusBtn", QStringLiteral("Статусы полномочий"),
        QStringLiteral("Открыть редактор статусов полномочий для просмотра или внесения корректировок."));

    addRow(QStringLiteral("ФИО пользователя:"), Username, nullptr);
    addRow(QStringLiteral("Логин:"), Login, nullptr);
    addRow(QStringLiteral("Пароль:"), Parole, DefaultPassword);
    addRow(QStringLiteral("Подразделение:"), DepartmentBox, DepartmentBtn);
    addRow(QStringLiteral("Должность:"), PostBox, PostBtn);
    addRow(QStringLiteral("Статус полномочий:"), StatusBox, StatusBtn);
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    layout->addStretch();

    layout->addLayout(Org::actionRow(this, OKBtn, "OKBtn", QStringLiteral("Создать"), CancelBtn));
    OKBtn->setDefault(true);

    // activated: only the user's own choice moves the focus on.
    connect(DepartmentBox, &QComboBox::activated, this, &TUserEditForm::DepartmentBoxChange);
    connect(PostBox, &QComboBox::activated, this, &TUserEditForm::PostBoxChange);
    connect(StatusBox, &QComboBox::activated, this, &TUserEditForm::StatusBoxChange);
    connect(DefaultPassword, &QCheckBox::toggled, this, &TUserEditForm::DefaultPasswordClick);
    // While the mask is shown the box has room for a whole new password
    // beside it; the first real edit (typing, paste, drop) keeps only what
    // was put in. Opening the menu or a click that inserts nothing changes nothing.
    connect(Parole, &QLineEdit::textChanged, this, [this](const QString &t) {
        // Only the bare mask lifts the limit to 28, so text added beside it is not cut at 20; once
        // the box is touched the limit stays 20.
        if (!m_paroleTouched && t == kStoredMask)
            Parole->setMaxLength(kPasswordLength + int(kStoredMask.size()));
    });
    connect(Parole, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (m_paroleTouched)
            return;
        m_paroleTouched = true;
        const QString typed = withoutMask(t);
        // The cursor is mapped by stripping the mask from the text before it: "x" typed after the
        // mask sits at 9 in the raw text and at 1 after stripping.
        const int cursor = int(withoutMask(t.left(Parole->cursorPosition())).size());
        Parole->setMaxLength(kPasswordLength);
        // setText does not emit textEdited, so this handler is not entered again; m_paroleTouched
        // also stops any later call.
        Parole->setText(typed);
        Parole->setCursorPosition(cursor);
    });
    connect(DepartmentBtn, &QPushButton::clicked, this, &TUserEditForm::DepartmentBtnClick);
    connect(PostBtn, &QPushButton::clicked, this, &TUserEditForm::PostBtnClick);
    connect(StatusBtn, &QPushButton::clicked, this, &TUserEditForm::StatusBtnClick);
    connect(OKBtn, &QPushButton::clicked, this, &TUserEditForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { closeWindow(); });
    resize(520, 0);
}

TUserEditForm *TUserEditForm::openCreate(TGenMDIForm *main, TUserManageForm *manager) {
    return main->openChild<TUserEditForm>(main->MakeWindowName(kFamily), 4, [manager](TUserEditForm *f) {
        f->fillDepartments(manager);
        // Posts are loaded and the manager's post preselected only when its chosen department is
        // in the list; otherwise both stay unchosen.
        if (manager && selectText(f->DepartmentBox, manager->chosenDepartment())) {
            f->loadPosts();
            selectText(f->PostBox, manager->chosenPost());
        }
        f->loadStatuses();
        f->Username->setFocus();
    });
}

TUserEditForm *TUserEditForm::openEdit(TGenMDIForm *main, TUserManageForm *manager, int userId,
                                       const QString &name) {
    const std::optional<UserData::UserRow> user = UserData::userById(userId);
    // An id with no stored row opens nothing and returns null.
    if (!user)
        return nullptr;
    return main->openChild<TUserEditForm>(main->MakeWindowName(kFamily), 4, [&](TUserEditForm *f) {
        f->m_edit = true;
        f->m_userId = user->id;
        // The stored hash is kept for Password::forSave when the box is left as the mask.
        f->m_storedParole = user->parole;
        f->m_storedLogin = user->login;
        f->setWindowTitle(kEditCaption + QStringLiteral(": ") + name);
        f->CaptionBar->setText(kEditCaption);
        f->OKBtn->setText(QStringLiteral("Сохранить"));
        f->Username->setText(name);
        f->Login->setText(user->login);
        // A user without a stored password gets an empty box, so one must be typed.
        // With personal server accounts the server holds every password.
        f->Parole->setText(user->parole.isEmpty() && !UserAccounts::enabled() ? QString() : kStoredMask);
        f->fillDepartments(manager);
        // Each selection follows the fill of its list; the posts depend on the department chosen
        // just before.
        selectText(f->DepartmentBox, UserData::departmentName(user->departmentId));
        f->loadPosts();
        selectText(f->PostBox, UserData::postName(user->postId));
        f->loadStatuses();
        selectText(f->StatusBox, UserData::statusTitle(user->statusId));
        // No control takes the focus.
        f->setFocus();
    });
}

void TUserEditForm::fillDepartments(TUserManageForm *manager) {
    QStringList names;
    // Names come from the user manager window when given; otherwise a tree is loaded only to read
    // its names.
    if (manager) {
        names = manager->departmentNames();
    } else {
        DepartmentTree tree(nullptr);
        tree.load();
        names = tree.departmentNames();
    }
    // No signal of the box is emitted while it is refilled, and index -1 leaves nothing chosen.
    const QSignalBlocker quiet(DepartmentBox);
    DepartmentBox->clear();
    DepartmentBox->addItems(names);
    DepartmentBox->setCurrentIndex(-1);
}

void TUserEditForm::loadPosts() {
    const QSignalBlocker quiet(PostBox);
    PostBox->clear();
    const QString department = chosen(DepartmentBox);
    // With no department chosen the post list stays empty.
    if (!department.isEmpty())
        PostBox->addItems(Collate::sorted(UserData::departmentPosts(department)));
    PostBox->setCurrentIndex(-1);
}

void TUserEditForm::loadStatuses() {
    const QSignalBlocker quiet(StatusBox);
    StatusBox->clear();
    StatusBox->addItems(UserData::statusTitles());
    StatusBox->setCurrentIndex(-1);
}

QString TUserEditForm::chosen(const QComboBox *box) const {
    // Index -1 gives an empty string, which OKBtnClick treats as a missing choice.
    return box->currentIndex() >= 0 ? box->currentText() : QString();
}

bool TUserEditForm::selectText(QComboBox *box, const QString &text) {
    // An empty text clears the choice without searching; a text not found clears it too, and false
    // tells the caller.
    const int i = text.isEmpty() ? -1 : box->findText(text);
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(i);
    return i >= 0;
}

void TUserEditForm::DepartmentBoxChange() {
    // A new department makes the post list stale, so it is refilled and the post cleared.
    loadPosts();
    PostBox->setFocus();
}

void TUserEditForm::PostBoxChange() {
    Login->setFocus();
}

void TUserEditForm::StatusBoxChange() {
    DefaultPassword->setFocus();
}

void TUserEditForm::DefaultPasswordClick() {
    // The mask is gone either way: a password must now be typed or be the default.
    m_paroleTouched = true;
    Parole->clear();
    Parole->setMaxLength(kPasswordLength);
    // While checked the box is disabled; the default password is used instead.
    Parole->setEnabled(!DefaultPassword->isChecked());
}

void TUserEditForm::ReadReplies() {
    // Slot 1 is read first: loading posts for the new department clears the post, which slot 2 can
    // then set.
    const QString department = takeReply(1);
    if (!department.isEmpty()) {
        // A department created since the editor opened is not in the list yet.
        if (DepartmentBox->findText(department) < 0) {
            const QSignalBlocker quiet(DepartmentBox);
            DepartmentBox->addItem(department);
        }
        selectText(DepartmentBox, department);
        loadPosts();
    }
    const QString post = takeReply(2);
    if (!post.isEmpty()) {
        // Posts are reloaded, after any department change, so a post created in the staffing
        // window is listed.
        loadPosts();
        selectText(PostBox, post);
    }
    const QString status = takeReply(3);
    if (!status.isEmpty()) {
        // Statuses are reloaded so a status created or renamed in the status window is listed.
        loadStatuses();
        selectText(StatusBox, status);
    }
}

void TUserEditForm::DepartmentBtnClick() {
    // The chooser's caption names the user being edited, or this window's title while the name is
    // empty.
    const QString who = Username->text().isEmpty() ? windowTitle() : Username->text();
    TDepartmentForm::open(mainForm(), windowNumber(), 1, {},
                          who + QStringLiteral(": ") + QStringLiteral("Выбор подразделения"));
}

void TUserEditForm::PostBtnClick() {
    TPostManagerForm::openForRequester(mainForm(), windowNumber(), chosen(DepartmentBox));
}

void TUserEditForm::StatusBtnClick() {
    // The chosen status, possibly empty, is passed on to be selected in the status list.
    TStatusManagerForm::openForRequester(mainForm(), windowNumber(), chosen(StatusBox));
}

void TUserEditForm::refuse(const QString &text, const QString &title) {
    Msg::warning(text, title);
}

void TUserEditForm::OKBtnClick() {
    const QString name = Username->text();
    const QString login = Login->text();
    const bool byDefault = DefaultPassword->isChecked();
    const QString department = chosen(DepartmentBox);
    const QString postName = chosen(PostBox);
    const QString status = chosen(StatusBox);
    const QString noDepartment = QStringLiteral("Укажите подразделение.");
    const QString noPost = QStringLiteral("Укажите должность пользователя.");
    const QString noStatus = QStringLiteral("Укажите статус пользователя.");
    // Checks run in field order and stop at the first missing value.
    if (name.isEmpty()) {
        refuse(QStringLiteral("Введите ФИО пользователя."));
        return;
    }
    if (login.isEmpty()) {
        refuse(QStringLiteral("Введите логин пользователя."));
        return;
    }
    // With the default checked the box is disabled and empty, so it is not checked.
    if (!byDefault && Parole->text().isEmpty()) {
        refuse(QStringLiteral("Введите пароль пользователя."));
        return;
    }
    if (department.isEmpty()) {
        refuse(noDepartment);
        return;
    }
    if (postName.isEmpty()) {
        refuse(noPost);
        return;
    }
    if (status.isEmpty()) {
        refuse(noStatus);
        return;
    }

    // Every check is made again in the transaction that writes, on what is
    // stored then: a choice deleted meanwhile counts as no choice, and a name,
    // login or place taken meanwhile by another workplace is refused here.
    UserData::Request r;
    r.userId = m_edit ? m_userId : 0;
    r.name = name;
    r.login = login;
    r.department = department;
    r.post = postName;
    r.status = status;
    // A new user always gets a fresh hash; on edit Password::forSave decides from the typed text,
    // whether the box was touched and the stored hash.
    if (!m_edit)
        r.parole = Password::hash(byDefault ? defaultUserPassword() : Parole->text());
    else
        r.parole = byDefault ? Password::hash(defaultUserPassword())
                             : Password::forSave(Parole->text(), m_paroleTouched, m_storedParole);
    if (UserAccounts::enabled()) {
        // With server accounts the login is checked by UserAccounts before anything is written.
        const QString problem = UserAccounts::loginProblem(login, r.userId);
        if (!problem.isEmpty()) {
            refuse(problem);
            return;
        }
        // The server keeps the password; the row holds no hash of it.
        std::optional<QString> password;
        // On an edit with the box untouched, password stays empty and no new password is passed to
        // UserAccounts::apply.
        if (byDefault)
            password = defaultUserPassword();
        else if (!m_edit || m_paroleTouched)
            password = Parole->text();
        r.parole.clear();
        // 1 for the default password, 0 when a password is passed, -1 when none is.
        r.mustChange = byDefault ? 1 : (password ? 0 : -1);
        const QString oldLogin = m_edit ? m_storedLogin : QString();
        // Runs inside the save, before its commit, with the old login (empty for a new user), the
        // new login, the password and the status id it is given.
        r.beforeCommit = [oldLogin, login, password](int, int statusId) {
            UserAccounts::apply(oldLogin, login, password, statusId);
        };
    }
    const QString message = QStringLiteral("Сообщение");
    const UserData::Result saved = UserData::save(r);
    // Each refusal keeps the window open with its input; only Saved goes on.
    switch (saved.outcome) {
    case UserData::Outcome::Saved:
        break;
    case UserData::Outcome::NoDepartment:
        return refuse(noDepartment);
    case UserData::Outcome::NoPost:
        return refuse(noPost);
    case UserData::Outcome::NoStatus:
        return refuse(noStatus);
    case UserData::Outcome::NameTaken:
        return refuse(QStringLiteral("Пользователь с данным именем уже существует!"), message);
    case UserData::Outcome::LoginTaken:
        return refuse(kLoginTaken, message);
    case UserData::Outcome::PostFull:
        return refuse(kNoFreePost, message);
    case UserData::Outcome::Gone:
        // Deleted from another workplace while the editor was open.
        return refuse(QStringLiteral("Пользователь не найден!"));
    }
    // For a new user this is the id the save assigned.
    m_userId = saved.userId;

    // An open user list is asked to show the saved user's department.
    if (auto *manager =
            qobject_cast<TUserManageForm *>(mainForm()->findChildWindow(QStringLiteral("UserManagerForm"))))
        manager->showDepartment(department);
    closeWindow();
}
