/*
 * Builds the window that turns a list of full names into new users sharing one department, post
 * and status, and runs that import. open creates the child window, and load fills the department
 * list from the manager's tree (or from a freshly loaded tree when there is no manager),
 * preselects the manager's department and post, and starts hashing the default password in the
 * background. Picking a department reloads its posts, and the browse buttons open other windows
 * whose answers come back through ReadReplies. ExecuteBtnClick checks the three choices,
 * normalises the lines, derives a login per line in the chosen format, imports them in batches or
 * one by one, and lists the lines that failed.
 */
#include "TUserImportForm.h"

#include "DepartmentData.h"
#include "DepartmentTree.h"
#include "LoginFormat.h"
#include "OrgCommon.h"
#include "PeopleData.h"
#include "StatusData.h"
#include "TDepartmentForm.h"
#include "TPostManagerForm.h"
#include "TStatusManagerForm.h"
#include "TUserManageForm.h"
#include "UserAccounts.h"
#include "UserData.h"
#include "core/Collate.h"
#include "core/Db.h"
#include "core/Msg.h"
#include "core/Password.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/TGenMDIForm.h"

#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *toolButton(QWidget *owner, const char *name, const QString &text, const QString &hintTitle,
                        const QString &hintText) {
    // The hint title also becomes the accessible name, since the visible text of every button made
    // here is only "..." or "×".
    auto *b = new QToolButton(owner);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setAccessibleName(hintTitle);
    Org::setHint(b, hintTitle, hintText);
    return b;
}

QComboBox *dropDown(QWidget *owner, const char *name) {
    auto *box = new QComboBox(owner);
    box->setObjectName(QLatin1String(name));
    // The login format box lowers this to 160 afterwards.
    box->setMinimumWidth(260);
    return box;
}

} // namespace

TUserImportForm::TUserImportForm(TGenMDIForm *main) : TChildForm(main) {
    setWindowTitle(QStringLiteral("Управление пользователями: Импорт списка пользователей"));
    auto *layout = new QVBoxLayout(this);
    CaptionBar = Org::addCaptionBar(layout, this, QStringLiteral("Импорт списка пользователей"));

    layout->addWidget(
        new QLabel(QStringLiteral("Вставьте в текстовое поле список новых пользователей системы."), this));
    auto *listLabel =
        new QLabel(QStringLiteral("Каждая строка — отдельное полное имя нового пользователя:"), this);
    layout->addWidget(listLabel);
    auto *listRow = new QHBoxLayout;
    NameList = new QPlainTextEdit(this);
    NameList->setObjectName(QStringLiteral("NameList"));
    // Tab moves focus on to the next widget instead of typing a tab character into the name list.
    NameList->setTabChangesFocus(true);
    listLabel->setBuddy(NameList);
    listRow->addWidget(NameList, 1);
    PasteBtn = new QPushButton(QStringLiteral("Вставить"), this);
    PasteBtn->setObjectName(QStringLiteral("PasteBtn"));
    Org::setHint(PasteBtn, QStringLiteral("Вставить список из буфера обмена"),
                 QStringLiteral("Вставить скопированные имена для импорта в систему."));
    auto *pasteColumn = new QVBoxLayout;
    pasteColumn->addWidget(PasteBtn);
    pasteColumn->addStretch();
    listRow->addLayout(pasteColumn);
    layout->addLayout(listRow, 1);

    layout->addWidget(
        new QLabel(QStringLiteral("Новым пользователям можно сразу присвоить надлежащие атрибуты."), this));
    layout->addWidget(new QLabel(
        QStringLiteral(
            "Или же впоследствии назначить необходимые атрибуты каждому пользователю персонально."),
        this));

    auto *grid = new QGridLayout;
    const QString clearTitle = QStringLiteral("Отменить выбранное значение");
    DepartmentBox = dropDown(this, "DepartmentBox");
    DepartmentBtn = toolButton(this, "DepartmentBtn", QStringLiteral("..."),
                               QStringLiteral("Обзор структуры подразделений"),
                               QStringLiteral("Выбрать подразделение в структурном дереве подразделений."));
    ClearDepartmentBtn = toolButton(this, "ClearDepartmentBtn", QStringLiteral("×"), clearTitle,
                                    QStringLiteral("Не использовать выбранное подразделение."));
    PostBox = dropDown(this, "PostBox");
    PostBtn = toolButton(this, "PostBtn", QStringLiteral("..."), QStringLiteral("Штатное расписание"),
                         QStringLiteral("Открыть редактор штатного расписания для просмотра или внесения "
                                        "корректировок."));
    ClearPostBtn = toolButton(this, "ClearPostBtn", QStringLiteral("×"), clearTitle,
                              QStringLiteral("Не использовать выбранную должность."));
    StatusBox = dropDown(this, "StatusBox");
    StatusBtn = toolButton(this, "StatusBtn", QStringLiteral("..."), QStringLiteral("Статусы полномочий"),
                           QStringLiteral("Открыть редактор статусов полномочий для просмотра или внесения "
                                          "корректировок."));
    ClearStatusBtn = toolButton(this, "ClearStatusBtn", QStringLiteral("×"), clearTitle,
                                QStringLiteral("Не использовать выбранный статус полномочий."));
    // Each entry becomes one grid row: the label (buddied to its box), the drop-down in the
    // stretching column, the browse button and the clear button.
    const struct {
        const char *label;
        QComboBox *box;
        QToolButton *open;
        QToolButton *clear;
    } rows[] = {{"Подразделение:", DepartmentBox, DepartmentBtn, ClearDepartmentBtn},
                {"Должность:", PostBox, PostBtn, ClearPostBtn},
                {"Статус полномочий:", StatusBox, StatusBtn, ClearStatusBtn}};
    int r = 0;
    for (const auto &row : rows) {
        auto *label = new QLabel(QString::fromUtf8(row.label), this);
        label->setBuddy(row.box);
        grid->addWidget(label, r, 0);
        grid->addWidget(row.box, r, 1);
        grid->addWidget(row.open, r, 2);
        grid->addWidget(row.clear, r, 3);
        ++r;
    }
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    auto *formatLabel = new QLabel(QStringLiteral("Формат логинов:"), this);
    layout->addWidget(formatLabel);
    auto *formatRow = new QHBoxLayout;
    formatRow->addWidget(
        new QLabel(QStringLiteral("Например, ") + sampleName() + QStringLiteral(" >>"), this));
    LoginFormatBox = dropDown(this, "LoginFormatBox");
    LoginFormatBox->setMinimumWidth(160);
    // Item i shows the sample name in format i + 1, so ExecuteBtnClick turns the current index
    // back into a format by adding one.
    for (int f = 1; f <= LoginFormat::kFormatCount; ++f)
        LoginFormatBox->addItem(LoginFormat::makeLogin(sampleName(), f));
    // Index 2 preselects format 3.
    LoginFormatBox->setCurrentIndex(2);
    formatLabel->setBuddy(LoginFormatBox);
    formatRow->addWidget(LoginFormatBox);
    formatRow->addStretch();
    layout->addLayout(formatRow);

    layout->addLayout(Org::actionRow(this, ExecuteBtn, "ExecuteBtn", QStringLiteral("Выполнить"), CancelBtn));

    connect(NameList, &QPlainTextEdit::textChanged, this, &TUserImportForm::limitListLength);
    connect(PasteBtn, &QPushButton::clicked, this, &TUserImportForm::PasteBtnClick);
    // activated fires only on a user's choice, not on setCurrentIndex, so the code that sets the
    // department itself (load, ReadReplies, the clear button) calls loadPosts explicitly.
    connect(DepartmentBox, &QComboBox::activated, this, &TUserImportForm::DepartmentBoxChange);
    for (QComboBox *box : {DepartmentBox, PostBox, StatusBox})
        connect(box, &QComboBox::currentIndexChanged, this, &TUserImportForm::updateClearButtons);
    connect(DepartmentBtn, &QToolButton::clicked, this, &TUserImportForm::DepartmentBtnClick);
    connect(PostBtn, &QToolButton::clicked, this, &TUserImportForm::PostBtnClick);
    connect(StatusBtn, &QToolButton::clicked, this, &TUserImportForm::StatusBtnClick);
    connect(ClearDepartmentBtn, &QToolButton::clicked, this, &TUserImportForm::ClearDepartmentBtnClick);
    connect(ClearPostBtn, &QToolButton::clicked, this, &TUserImportForm::ClearPostBtnClick);
    connect(ClearStatusBtn, &QToolButton::clicked, this, &TUserImportForm::ClearStatusBtnClick);
    connect(ExecuteBtn, &QPushButton::clicked, this, &TUserImportForm::ExecuteBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { closeWindow(); });
    // All boxes start empty, so this hides the three clear buttons.
    updateClearButtons();
    resize(560, 560);
}

TUserImportForm *TUserImportForm::open(TGenMDIForm *main, TUserManageForm *manager) {
    return main->openChild<TUserImportForm>(main->MakeWindowName(QStringLiteral("UserImportForm")), 3,
                                            [manager](TUserImportForm *f) { f->load(manager); });
}

void TUserImportForm::load(TUserManageForm *manager) {
    m_manager = manager;
    QStringList departments;
    if (manager) {
        departments = manager->departmentNames();
    } else {
        DepartmentTree tree;
        tree.load();
        departments = tree.departmentNames();
    }
    {
        // addItems on an empty combo box would select the first item; the blocker keeps that from
        // reaching updateClearButtons, and index -1 then leaves no department chosen.
        const QSignalBlocker block(DepartmentBox);
        DepartmentBox->addItems(departments);
        DepartmentBox->setCurrentIndex(-1);
    }
    if (manager && !manager->chosenDepartment().isEmpty()) {
        // With addMissing false, a department the list lacks leaves nothing chosen.
        choose(DepartmentBox, manager->chosenDepartment(), false);
        // Posts depend on the department, so they are loaded after the department is set and
        // before the manager's post is looked up.
        loadPosts();
        if (!manager->chosenPost().isEmpty())
            choose(PostBox, manager->chosenPost(), false);
    }
    loadStatuses();
    updateClearButtons();
    NameList->setFocus();
    // Started last, after the widgets are filled, so the hash is derived while the user types the
    // names.
    prepareParole();
}

void TUserImportForm::prepareParole() {
    m_parolePlain = defaultUserPassword();
    // The plain text is captured by value, so the background task does not touch the form's
    // members.
    m_parole = std::async(std::launch::async, [plain = m_parolePlain] { return Password::hash(plain); });
}

QString TUserImportForm::takeParole() {
    const QString plain = defaultUserPassword();
    // Once: a later import from the same window gets a salt of its own.
    if (m_parole.valid() && plain == m_parolePlain)
        return m_parole.get();
    // Reached when the future was already consumed by an earlier import or the default password
    // has changed since prepareParole; hashing then happens here and blocks until done.
    return Password::hash(plain);
}

void TUserImportForm::choose(QComboBox *box, const QString &text, bool addMissing) {
    // findText gives -1 for a missing text; with addMissing false or an empty text,
    // setCurrentIndex(-1) clears the selection rather than keeping the old one.
    int i = box->findText(text);
    if (i < 0 && addMissing && !text.isEmpty()) {
        box->addItem(text);
        i = box->count() - 1;
    }
    box->setCurrentIndex(i);
}

void TUserImportForm::loadPosts() {
    const QSignalBlocker block(PostBox);
    PostBox->clear();
    // With no department chosen the post list stays empty; otherwise it holds that department's
    // posts in collated order, none preselected.
    if (DepartmentBox->currentIndex() >= 0)
        PostBox->addItems(Collate::sorted(UserData::departmentPosts(DepartmentBox->currentText())));
    PostBox->setCurrentIndex(-1);
    updateClearButtons();
}

void TUserImportForm::loadStatuses() {
    // The chosen title is reselected after the reload; if that status no longer exists, findText
    // returns -1 and the box ends up with no status.
    const QString before = StatusBox->currentIndex() >= 0 ? StatusBox->currentText() : QString();
    const QSignalBlocker block(StatusBox);
    StatusBox->clear();
    StatusBox->addItems(UserData::statusTitles());
    StatusBox->setCurrentIndex(StatusBox->findText(before));
    updateClearButtons();
}

void TUserImportForm::updateClearButtons() {
    ClearDepartmentBtn->setVisible(DepartmentBox->currentIndex() >= 0);
    ClearPostBtn->setVisible(PostBox->currentIndex() >= 0);
    ClearStatusBtn->setVisible(StatusBox->currentIndex() >= 0);
}

void TUserImportForm::limitListLength() {
    const QString text = NameList->toPlainText();
    // Example: a paste of 60000 characters keeps the first 50000.
    if (text.size() <= kMaxListLength)
        return;
    // Without the blocker, setPlainText would emit textChanged and run this method a second time.
    const QSignalBlocker block(NameList);
    NameList->setPlainText(text.left(kMaxListLength));
    // setPlainText leaves the cursor at the start; moving it to the end puts it where typing was
    // cut off.
    NameList->moveCursor(QTextCursor::End);
}

void TUserImportForm::PasteBtnClick() {
    const QString pasted = QGuiApplication::clipboard()->text();
    // Replaces the whole list rather than appending, with one normalised name per line.
    NameList->setPlainText(LoginFormat::normaliseNames(pasted).join(QLatin1Char('\n')));
}

void TUserImportForm::DepartmentBoxChange() {
    // The new department's posts replace the old ones, so any chosen post is dropped.
    loadPosts();
    PostBox->setFocus();
}

void TUserImportForm::DepartmentBtnClick() {
    TDepartmentForm::open(mainForm(), windowNumber(), 1, QString(),
                          windowTitle() + QStringLiteral(": Выбор подразделения"));
}

void TUserImportForm::PostBtnClick() {
    TPostManagerForm::openForRequester(mainForm(), windowNumber(),
                                       DepartmentBox->currentIndex() >= 0 ? DepartmentBox->currentText()
                                                                          : QString());
}

void TUserImportForm::StatusBtnClick() {
    TStatusManagerForm::openForRequester(
        mainForm(), windowNumber(), StatusBox->currentIndex() >= 0 ? StatusBox->currentText() : QString());
}

void TUserImportForm::ClearDepartmentBtnClick() {
    DepartmentBox->setCurrentIndex(-1);
    // Posts belong to the department, so clearing it also empties the post list.
    loadPosts();
}

void TUserImportForm::ClearPostBtnClick() {
    PostBox->setCurrentIndex(-1);
}

void TUserImportForm::ClearStatusBtnClick() {
    StatusBox->setCurrentIndex(-1);
}

void TUserImportForm::ReadReplies() {
    const QString department = takeReply(1);
    const QString post = takeReply(2);
    const QString status = takeReply(3);
    if (!department.isEmpty()) {
        // addMissing is true here, so a department that the tree window returns but the list lacks
        // is added and chosen.
        choose(DepartmentBox, department, true);
        loadPosts();
    }
    if (!post.isEmpty()) {
        // Reloaded first so a post added in the post editor can be found; when a department reply
        // came too, the posts are loaded for that new department.
        loadPosts();
        choose(PostBox, post, false);
    }
    if (!status.isEmpty()) {
        loadStatuses();
        // A status the reloaded list lacks leaves no status chosen.
        choose(StatusBox, status, false);
    }
}

void TUserImportForm::ExecuteBtnClick() {
    const QString department = DepartmentBox->currentIndex() >= 0 ? DepartmentBox->currentText() : QString();
    const QString postName = PostBox->currentIndex() >= 0 ? PostBox->currentText() : QString();
    const QString status = StatusBox->currentIndex() >= 0 ? StatusBox->currentText() : QString();
    const QString noDepartment = QStringLiteral("Укажите подразделение.");
    const QString noPost = QStringLiteral("Укажите должность пользователя.");
    const QString noStatus = QStringLiteral("Укажите статус пользователя.");
    // The checks run in the order department, post, status; only the first missing choice is
    // warned about.
    if (department.isEmpty())
        return Msg::warning(noDepartment);
    if (postName.isEmpty())
        return Msg::warning(noPost);
    if (status.isEmpty())
        return Msg::warning(noStatus);

    const QStringList lines = LoginFormat::normaliseNames(NameList->toPlainText());
    // The normalised list is written back, so the box shows exactly the lines being imported.
    NameList->setPlainText(lines.join(QLatin1Char('\n')));
    if (lines.isEmpty())
        return;

    // A choice deleted meanwhile counts as no choice.
    UserData::Target target;
    switch (UserData::resolve(department, postName, status, target)) {
    case UserData::Outcome::NoDepartment:
        return Msg::warning(noDepartment);
    case UserData::Outcome::NoPost:
        return Msg::warning(noPost);
    case UserData::Outcome::NoStatus:
        return Msg::warning(noStatus);
    default:
        break;
    }
    // With personal server accounts each line gets an account with the
    // default password, changed at first login, and the row no hash; each
    // line is its own transaction, so an account refused undoes only its line.
    const bool accounts = UserAccounts::enabled();
    std::function<void(const UserData::NewUser &)> withAccount;
    if (accounts) {
        // Users with their own server accounts must change the default password at first login.
        target.mustChange = 1;
        // The password and status are captured once; each call adds only the user's login.
        withAccount = [password = defaultUserPassword(),
                       statusId = target.statusId](const UserData::NewUser &u) {
            UserAccounts::apply({}, u.login, password, statusId);
        };
    } else {
        // Every row of this import stores the same hash of the default password.
        target.parole = takeParole(); // the same for all: hashed once
    }

    // Matches the items filled in the constructor: index 0 is format 1.
    const int format = LoginFormatBox->currentIndex() + 1;
    QList<QString> pending; // lines in order, each with its user
    QList<UserData::NewUser> users;
    for (const QString &line : lines) {
        // A line without a space is skipped: it is neither imported nor reported, and it also
        // disappears from the list afterwards.
        if (!line.contains(QLatin1Char(' ')))
            continue;
        pending << line;
        // pending and users grow together, so position k in one is the same line as position k in
        // the other; the name is cut to kMaxNameLength (70) characters and the login to
        // kMaxLoginLength.
        users << UserData::NewUser{line.left(kMaxNameLength),
                                   LoginFormat::makeLogin(line, format).left(kMaxLoginLength)};
    }

    QStringList errors;
    QSet<int> imported; // positions in `pending`
    // The list is one transaction of a few statements. When it fails, its
    // lines are taken one at a time, so the lines before the failing one stay
    // imported.
    auto run = [&](qsizetype from, qsizetype count) {
        if (accounts && count == 1) {
            // With accounts, a login the server would refuse is reported before anything is
            // written for that line.
            const QString problem = UserAccounts::loginProblem(users.at(from).login, 0);
            if (!problem.isEmpty()) {
                errors << QStringLiteral("> ") + pending.at(from) << problem << QString();
                return;
            }
        }
        const QList<UserData::Outcome> outcomes =
            UserData::importBatch(target, users.mid(from, count), withAccount, kBatch);
        // Example: with the lines Saved, NameTaken, Saved, positions 0 and 2 are marked imported
        // and the second line is reported.
        for (qsizetype k = 0; k < outcomes.size(); ++k) {
            const QString head = QStringLiteral("> ") + pending.at(from + k);
            switch (outcomes.at(k)) {
            case UserData::Outcome::Saved:
                imported.insert(int(from + k));
                break;
            case UserData::Outcome::NameTaken:
                errors << head << QStringLiteral("Пользователь с данным именем уже существует!") << QString();
                break;
            case UserData::Outcome::LoginTaken:
                errors << head << QStringLiteral("Пользователь с данным логином уже существует!")
                       << QString();
                break;
            case UserData::Outcome::PostFull:
                errors << head << QStringLiteral("Отсутствует свободная должность в данном подразделении!")
                       << QStringLiteral("Выберите другую должность или расширьте штатное расписание.")
                       << QString();
                break;
            default: // the post or status went meanwhile
                errors << head << (outcomes.at(k) == UserData::Outcome::NoPost ? noPost : noStatus)
                       << QString();
                break;
            }
        }
    };
    try {
        if (accounts) {
            // With accounts every line is its own call, so each one is its own transaction.
            for (qsizetype k = 0; k < users.size(); ++k)
                run(k, 1);
        } else {
            try {
                // If importBatch throws, no outcome comes back, so neither imported nor errors
                // changes before the retry.
                run(0, users.size());
            } catch (const DbError &) {
                // A single line would fail the same way again, so the error goes straight to the
                // outer handler.
                if (users.size() == 1)
                    throw;
                // A DbError during this retry reaches the outer handler with the earlier lines
                // already in imported.
                for (qsizetype k = 0; k < users.size(); ++k)
                    run(k, 1);
            }
        }
    } catch (const DbError &) {
        // What was imported stays, and leaves the list: trying again must
        // not report those lines as duplicates.
        QStringList rest;
        for (qsizetype k = 0; k < pending.size(); ++k)
            if (!imported.contains(int(k)))
                rest << pending.at(k);
        NameList->setPlainText(rest.join(QLatin1Char('\n')));
        // The QPointer is null once the management window is gone, so that window is refreshed
        // only while it still exists.
        if (!imported.isEmpty() && m_manager)
            m_manager->showDepartment(department);
        // Rethrown, so the database error still reaches the caller after the list has been
        // trimmed.
        throw;
    }
    // Every line has now been imported, reported or skipped, so the list is emptied even when
    // errors follow.
    NameList->clear();
    // With no errors the management window is shown on the department that received the new users,
    // and this window closes.
    if (errors.isEmpty()) {
        if (m_manager)
            m_manager->showDepartment(department);
        closeWindow();
        return;
    }
    // Each failed line contributes its name after "> ", its reason or reasons, and a blank line as
    // separator.
    Msg::show(QMessageBox::Warning, QStringLiteral("Сообщение"),
              QStringLiteral("Невозможно импортировать следующих пользователей:\n\n") +
                  errors.join(QLatin1Char('\n')));
}
