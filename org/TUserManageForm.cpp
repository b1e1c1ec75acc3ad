/*
 * Builds the user management window and keeps its list in step with the department tree, the post
 * filter and the search box. Tree and post choices become a UserData statement; the rows land in
 * m_users, and showUsers narrows them by the search text into UserList, recording each row's user
 * ID at the same index in m_shownIds. A department change refills the post filter and the users in
 * one statement and sets the filter back to every post. A post change refetches only the users,
 * and a search change only re-narrows m_users without a statement. A delete hides the row, with
 * the account disabled in the same transaction when personal accounts are on, and then drops that
 * ID locally without a reload.
 */
#include "TUserManageForm.h"

#include "DepartmentTree.h"
#include "OrgCommon.h"
#include "PeopleFilter.h"
#include "TUserEditForm.h"
#include "TUserImportForm.h"
#include "UserAccounts.h"
#include "UserData.h"
#include "core/Collate.h"
#include "core/Db.h"
#include "core/ListParts.h"
#include "core/Msg.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
// The window name under which open looks for an already open window.
const QString kName = QStringLiteral("UserManagerForm");
// The rights keyword that enables the edit and delete buttons.
const QString kManager = QStringLiteral("UserManager");
// Entry 0 of the post filter; chosenPost turns index 0 into an empty string, so this text never
// reaches a statement.
const QString kAllPosts = QStringLiteral("(все должности)");
} // namespace

// Only builds widgets and wires signals; nothing is read until FormLoad, which open hands to
// openChild.
TUserManageForm::TUserManageForm(TGenMDIForm *main) : TChildForm(main) {
    setWindowTitle(QStringLiteral("Управление пользователями"));
    auto *layout = new QVBoxLayout(this);
    // m_filter is kept as a whole because showUsers asks its matches for each name; the widgets it
    // created are copied into the named members below.
    m_filter = PeopleFilter::build(this, layout, QStringLiteral("Укажите подразделение:"),
                                   QStringLiteral("Поиск пользователя:"), true);
    DepartmentTree_ = m_filter.tree;
    PostFilter = m_filter.postFilter;
    SearchBox = m_filter.searchBox;
    SearchBox->setClearButtonEnabled(true);
    CaseSensitive = m_filter.caseSensitive;
    UserList = m_filter.list;

    auto *buttons = new QHBoxLayout;
    // Buttons join the row in call order, so the stretch added after ImportBtn pushes CloseBtn to
    // the far end.
    auto makeButton = [&](QPushButton *&b, const char *name, const QString &caption) {
        b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
    };
    makeButton(NewUserBtn, "NewUserBtn", QStringLiteral("Создать"));
    makeButton(EditUserBtn, "EditUserBtn", QStringLiteral("Редактировать"));
    makeButton(DelUserBtn, "DelUserBtn", QStringLiteral("Удалить"));
    makeButton(ImportBtn, "ImportBtn", QStringLiteral("Импорт списка"));
    buttons->addStretch();
    makeButton(CloseBtn, "CloseBtn", QStringLiteral("Закрыть"));
    layout->addLayout(buttons);
    StatusBar = addStatusBar(layout, this);

    Org::setHint(NewUserBtn, QStringLiteral("Создание пользователя"),
                 QStringLiteral("Заведение учетной записи для нового пользователя системы."));
    Org::setHint(EditUserBtn, QStringLiteral("Редактирование пользователя"),
                 QStringLiteral("Внесение изменений в учетную запись пользователя."));
    Org::setHint(DelUserBtn, QStringLiteral("Удаление пользователя"),
                 QStringLiteral("Удаление учетной записи пользователя системы."));
    Org::setHint(
        ImportBtn, QStringLiteral("Импортирование списка пользователей"),
        QStringLiteral("Автоматизированное заведение учетных записей новых пользователей системы на базе "
                       "списка фамилий и имен."));

    connect(DepartmentTree_, &DepartmentTree::nodeChosen, this, &TUserManageForm::DepartmentTreeChange);
    // reloadTree keeps the chosen department when it is still in the tree. The post filter and the
    // list are refilled only when the selection moved, for example when the chosen department
    // vanished and the all-node was selected instead.
    connect(DepartmentTree_, &DepartmentTree::refreshRequested, this, [this] {
        const QString before = chosenDepartment();
        reloadTree();
        if (chosenDepartment() != before)
            fillPostFilterAndUsers();
    });
    // activated fires only on a user's choice, so the programmatic reset in setPostNames does not
    // trigger a second fetch.
    connect(PostFilter, &QComboBox::activated, this, &TUserManageForm::PostFilterChange);
    connect(SearchBox, &QLineEdit::textChanged, this, &TUserManageForm::SearchBoxChange);
    // Toggling case sensitivity re-narrows the same loaded users, exactly like editing the text.
    connect(CaseSensitive, &QCheckBox::toggled, this, &TUserManageForm::SearchBoxChange);
    // A double click goes through EditUserBtnClick, so its enabled check also blocks editing by
    // double click without the write right.
    connect(UserList, &QListWidget::itemDoubleClicked, this, &TUserManageForm::EditUserBtnClick);
    connect(NewUserBtn, &QPushButton::clicked, this, &TUserManageForm::NewUserBtnClick);
    connect(EditUserBtn, &QPushButton::clicked, this, &TUserManageForm::EditUserBtnClick);
    connect(DelUserBtn, &QPushButton::clicked, this, &TUserManageForm::DelUserBtnClick);
    connect(ImportBtn, &QPushButton::clicked, this, &TUserManageForm::ImportBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, [this] { closeWindow(); });
    resize(720, 520);
}

TUserManageForm *TUserManageForm::open(TGenMDIForm *main) {
    if (auto *w = Org::existing<TUserManageForm>(main, kName))
        return w;
    return main->openChild<TUserManageForm>(kName, 3, [](TUserManageForm *f) { f->FormLoad(); });
}

// Order matters: the tree is loaded first, rights are applied with the version read alongside it,
// and the fill reads the department chosen in the freshly loaded tree.
void TUserManageForm::FormLoad() {
    reloadTree();
    applyRights(DepartmentTree_->rightsVersion());
    fillPostFilterAndUsers();
}

// Only Edit and Delete depend on rights here; New and Import stay as built.
void TUserManageForm::applyRights(qint64 version) {
    session().LoadRights(version);
    EditUserBtn->setEnabled(session().canWrite(kManager));
    DelUserBtn->setEnabled(session().canDelete(kManager));
}

QStringList TUserManageForm::dependentFamilies() const {
    return {QStringLiteral("UserEditForm"), QStringLiteral("DepartmentForm"),
            QStringLiteral("UserImportForm")};
}

QStringList TUserManageForm::departmentNames() const {
    return DepartmentTree_->departmentNames();
}

QString TUserManageForm::chosenDepartment() const {
    return DepartmentTree_->selectedName(); // empty for the all-node too
}

QString TUserManageForm::chosenPost() const {
    // Index 0 is kAllPosts and -1 is an empty combo; both give an empty post, which does not
    // narrow the list.
    return PostFilter->currentIndex() > 0 ? PostFilter->currentText() : QString();
}

void TUserManageForm::showDepartment(const QString &name) {
    // A name not in the tree falls back to the all-node, so the list then shows every department.
    if (!DepartmentTree_->selectByName(name))
        DepartmentTree_->selectAllNode();
    fillPostFilterAndUsers();
}

void TUserManageForm::reloadTree() {
    // The name is read before load so the same department can be selected again afterwards. An
    // empty name, or one no longer present, selects the all-node. No refill happens here; callers
    // decide.
    const QString keep = chosenDepartment();
    DepartmentTree_->load();
    if (keep.isEmpty() || !DepartmentTree_->selectByName(keep))
        DepartmentTree_->selectAllNode();
}

void TUserManageForm::setPostNames(const QStringList &names) {
    const QSignalBlocker quiet(PostFilter);
    PostFilter->clear();
    PostFilter->addItem(kAllPosts);
    PostFilter->addItems(Collate::sorted(names));
    // The filter always ends at index 0, every post, matching the users fetched by
    // fillPostFilterAndUsers.
    PostFilter->setCurrentIndex(0);
}

void TUserManageForm::fillUserList() {
    // Used after a post change: the department and the post both narrow the fetch, and the post
    // names stay as they are.
    setUsers(UserData::users(chosenDepartment(), chosenPost()));
}

void TUserManageForm::setUsers(const QList<UserData::Listed> &users) {
    m_users = users;
    {
        // Without the blocker, clearing would emit textChanged and narrow the old list once before
        // the new one is shown. Each reload therefore also resets the search text.
        const QSignalBlocker quiet(SearchBox);
        SearchBox->clear();
    }
    showUsers();
}

void TUserManageForm::fillPostFilterAndUsers() {
    UserData::Listing l = UserData::usersAndPostNames(chosenDepartment());
    setPostNames(l.postNames);
    setUsers(l.users);
}

void TUserManageForm::showUsers() {
    // Each entry's user ID stands at its row in m_shownIds: namesakes are
    // told apart by it. The names go in at once: item by item, the list
    // would announce thousands of insertions one at a time.
    QStringList names;
    m_shownIds.clear();
    for (const UserData::Listed &u : std::as_const(m_users))
        if (m_filter.matches(u.name)) {
            names << u.name;
            m_shownIds << u.id;
        }
    UserList->clear();
    UserList->addItems(names);
    // The count is of the rows shown after the search narrowing, not of m_users.
    StatusBar->setText(
        Org::countText(QStringLiteral("Количество пользователей в списке"), UserList->count()));
}

void TUserManageForm::DepartmentTreeChange() {
    fillPostFilterAndUsers();
}

void TUserManageForm::PostFilterChange() {
    fillUserList();
    SearchBox->setFocus();
}

void TUserManageForm::SearchBoxChange() {
    showUsers();
}

QString TUserManageForm::selectedUser() const {
    const QListWidgetItem *item = UserList->currentItem();
    // The current item counts only while it is also selected; otherwise the name is empty.
    return item && item->isSelected() ? item->text() : QString();
}

int TUserManageForm::selectedUserId() const {
    const QListWidgetItem *item = UserList->currentItem();
    // value() returns 0 for a row outside m_shownIds, the same as no selection.
    return item && item->isSelected() ? m_shownIds.value(UserList->row(item)) : 0;
}

void TUserManageForm::NewUserBtnClick() {
    TUserEditForm::openCreate(mainForm(), this);
}

void TUserManageForm::EditUserBtnClick() {
    if (!EditUserBtn->isEnabled())
        return;
    // The name is passed along with the ID, since namesakes differ only by ID.
    if (const int id = selectedUserId())
        TUserEditForm::openEdit(mainForm(), this, id, selectedUser());
}

void TUserManageForm::DelUserBtnClick() {
    if (!DelUserBtn->isEnabled())
        return;
    const int id = selectedUserId();
    if (id == 0)
        return;
    if (!Msg::confirmDelete(QStringLiteral("Внимание! Вы действительно хотите удалить пользователя?")))
        return;
    if (UserAccounts::enabled()) {
        // The row and the account go together: a refused account keeps the row.
        Transaction t;
        // The login is read before hiding because userById only finds visible users. A missing row
        // gives an empty login, which UserAccounts::disable skips unless it is a valid account
        // name.
        const std::optional<UserData::UserRow> user = UserData::userById(id);
        const QString login = user ? user->login : QString();
        UserData::hideUser(id);
        UserAccounts::disable(login);
        t.commit();
    } else {
        UserData::hideUser(id);
    }
    // Removed from m_users as well, so a later search cannot bring the row back; namesakes with
    // other IDs stay.
    m_users.removeIf([id](const UserData::Listed &u) { return u.id == id; });
    // Walking backwards keeps the indices still to visit valid after takeItem, and the same index
    // is removed from m_shownIds so rows and IDs stay aligned.
    for (int i = UserList->count() - 1; i >= 0; --i)
        if (m_shownIds.value(i) == id) {
            delete UserList->takeItem(i);
            m_shownIds.removeAt(i);
        }
    StatusBar->setText(
        Org::countText(QStringLiteral("Количество пользователей в списке"), UserList->count()));
}

void TUserManageForm::ImportBtnClick() {
    TUserImportForm::open(mainForm(), this);
}
