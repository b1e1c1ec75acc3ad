/*
 * Lets the user pick a user of a scope by narrowing the list step by step: first a department (or
 * the all-departments node), then optionally a post, then a search text with a case-sensitivity
 * check. PeopleFilter::build creates the widgets, and the constructor gives them named members.
 * Choosing a node fills the post combo and calls refillUsers. refillUsers fetches the names for
 * the department and post into m_names. SearchUserEditChange filters m_names in memory for
 * display, so typing never fetches again.
 */
#include "TSelectUserSampleForm.h"

#include "core/Collate.h"
#include "core/TGenMDIForm.h"
#include "org/DepartmentTree.h"
#include "org/OrgCommon.h"
#include "org/PeopleData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

TSelectUserSampleForm *TSelectUserSampleForm::shared() {
    // QPointer becomes null when the form is destroyed, so a destroyed form is rebuilt instead of
    // returned.
    static QPointer<TSelectUserSampleForm> instance;
    if (!instance)
        instance = new TSelectUserSampleForm(TGenMDIForm::instance());
    return instance;
}

TSelectUserSampleForm::TSelectUserSampleForm(QWidget *parent)
    : SamplePicker(parent, QStringLiteral("Выбор сотрудника")) {
    setObjectName(QStringLiteral("SelectUserSampleForm"));
    m_filter = PeopleFilter::build(this, body(), QStringLiteral("Фильтр по подразделению:"),
                                   QStringLiteral("Поиск сотрудника:"), false);
    DepartmentTree = m_filter.tree;
    DepartmentTree->setObjectName(QStringLiteral("DepartmentTree"));
    PostComboBox = m_filter.postFilter;
    PostComboBox->setObjectName(QStringLiteral("PostComboBox"));
    SearchUserEdit = m_filter.searchBox;
    SearchUserEdit->setObjectName(QStringLiteral("SearchUserEdit"));
    RegNeedCheck = m_filter.caseSensitive;
    RegNeedCheck->setObjectName(QStringLiteral("RegNeedCheck"));
    UsersListBox = m_filter.list;
    UsersListBox->setObjectName(QStringLiteral("UsersListBox"));
    UsersListBox->setAccessibleName(QStringLiteral("Список сотрудников"));

    connect(DepartmentTree, &::DepartmentTree::nodeChosen, this, &TSelectUserSampleForm::DepartmentTreeClick);
    // activated fires only when the user picks an entry, not when code fills or resets the combo.
    connect(PostComboBox, &QComboBox::activated, this, &TSelectUserSampleForm::PostComboBoxChange);
    connect(SearchUserEdit, &QLineEdit::textChanged, this, &TSelectUserSampleForm::SearchUserEditChange);
    // Toggling case sensitivity reruns the same filter over the names already fetched.
    connect(RegNeedCheck, &QCheckBox::toggled, this, &TSelectUserSampleForm::SearchUserEditChange);
    connect(UsersListBox, &QListWidget::itemDoubleClicked, this, [this] { OKBtnClick(); });
    resize(660, 480);
}

void TSelectUserSampleForm::load(const QString &scope) {
    m_scope = scope;
    m_department.clear();
    // Until a node is chosen, PostComboBoxChange ignores the combo.
    m_nodeChosen = false;
    m_names.clear();
    {
        const QSignalBlocker block(PostComboBox);
        PostComboBox->clear();
    }
    {
        // The blocker keeps clearing the text from emitting textChanged and running a filter pass
        // here.
        const QSignalBlocker block(SearchUserEdit);
        SearchUserEdit->clear();
    }
    UsersListBox->clear();
    StatusBar->setText(QStringLiteral("Загрузка дерева подразделений..."));
    DepartmentTree->load(scope);
    DepartmentTree->clearSelectionAndCurrent();
    StatusBar->setText(DepartmentTree->countText());
    DepartmentTree->setFocus();
}

void TSelectUserSampleForm::DepartmentTreeClick(QTreeWidgetItem *item) {
    if (!item)
        return;
    m_nodeChosen = true;
    // The all-departments node maps to an empty department, which the data calls take to mean no
    // department filter.
    m_department = item == DepartmentTree->allNode() ? QString() : item->text(0);
    {
        const QSignalBlocker block(PostComboBox);
        PostComboBox->clear();
        // Index 0 is always the all-posts entry. refillUsers reads index 0 as no post filter.
        PostComboBox->addItem(allPostsText());
        PostComboBox->addItems(Collate::sorted(PeopleData::postNames(m_department, m_scope, QString())));
        // Each new department starts with all its posts shown.
        PostComboBox->setCurrentIndex(0);
    }
    refillUsers();
}

void TSelectUserSampleForm::PostComboBoxChange() {
    if (!m_nodeChosen)
        return;
    refillUsers();
    SearchUserEdit->setFocus();
}

void TSelectUserSampleForm::refillUsers() {
    StatusBar->setText(QStringLiteral("Загрузка списка сотрудников..."));
    {
        const QSignalBlocker block(SearchUserEdit);
        SearchUserEdit->clear();
    }
    // For example, index 0 gives an empty post (every post), while index 2 passes that entry's
    // text as the post.
    const QString post = PostComboBox->currentIndex() > 0 ? PostComboBox->currentText() : QString();
    m_names = PeopleData::userNames(m_department, post, m_scope, QString());
    SearchUserEditChange();
}

void TSelectUserSampleForm::SearchUserEditChange() {
    UsersListBox->clear();
    // m_filter.matching applies the search text and the case check to m_names.
    UsersListBox->addItems(m_filter.matching(m_names));
    StatusBar->setText(
        Org::countText(QStringLiteral("Количество сотрудников в списке"), UsersListBox->count()));
}

bool TSelectUserSampleForm::resolve(int &id, QString &name) {
    QListWidgetItem *item = UsersListBox->currentItem();
    if (!item || !item->isSelected())
        return false;
    name = item->text();
    // The id is looked up by name alone, whatever the department. An id of 0 means no match, and
    // resolve fails.
    id = PeopleData::userIdByName(name);
    return id != 0;
}
