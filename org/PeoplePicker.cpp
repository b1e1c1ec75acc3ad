/*
 * Base of the two picker windows. It lays out the shared panel, copies the panel's widget pointers
 * into the public members and reloads data as the user narrows the choice. The caller sets the
 * inputs, then loadTree fills the tree. A tree click reloads posts and then users, a post choice
 * reloads users, and typing or the case box only refilters the loaded names in memory. Derived
 * windows put the names into the list and show the count through fillItems and showCount.
 */
#include "PeoplePicker.h"

#include "DepartmentTree.h"
#include "OrgCommon.h"
#include "PeopleData.h"
#include "PeopleFilter.h"
#include "core/Collate.h"
#include "core/ListParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>

PeoplePicker::PeoplePicker(TGenMDIForm *main, const QString &captionBar) : TChildForm(main) {
    auto *layout = new QVBoxLayout(this);
    CaptionBar = Org::addCaptionBar(layout, this, captionBar);

    m_filter = PeopleFilter::build(this, layout, QStringLiteral("Фильтр по подразделению:"),
                                   QStringLiteral("Поиск сотрудника:"), false);
    DepartmentTree_ = m_filter.tree;
    PostFilter = m_filter.postFilter;
    SearchBox = m_filter.searchBox;
    CaseSensitive = m_filter.caseSensitive;
    UserList = m_filter.list;
    UserList->setAccessibleName(QStringLiteral("Список сотрудников"));

    m_buttons = new QHBoxLayout;
    m_buttons->addStretch();
    layout->addLayout(m_buttons);
    StatusBar = addStatusBar(layout, this);

    connect(DepartmentTree_, &DepartmentTree::nodeChosen, this, &PeoplePicker::DepartmentTreeClick);
    // activated: a choice by the user, not the refill of the list.
    connect(PostFilter, &QComboBox::activated, this, &PeoplePicker::PostFilterChange);
    connect(SearchBox, &QLineEdit::textChanged, this, &PeoplePicker::SearchBoxChange);
    // The case box reuses the search handler, so toggling it refilters with the text already
    // typed.
    connect(CaseSensitive, &QCheckBox::toggled, this, &PeoplePicker::SearchBoxChange);
    resize(640, 460);
}

void PeoplePicker::setInputs(int callerNumber, int replyKind, const QString &scope,
                             const QString &postCondition) {
    m_caller = callerNumber;
    setCaller(callerNumber);
    m_kind = replyKind;
    m_scope = scope;
    m_postCondition = postCondition;
}

void PeoplePicker::loadTree() {
    // The tree checks the scope it splices; the post condition is checked
    // where the post and user statements splice it.
    StatusBar->setText(QStringLiteral("Загрузка дерева подразделений..."));
    DepartmentTree_->load(m_scope);
    showCount();
    DepartmentTree_->setFocus();
}

void PeoplePicker::DepartmentTreeClick(QTreeWidgetItem *item) {
    if (!item)
        return;
    m_nodeChosen = true;
    // The all-departments node maps to an empty department, which makes the statements fall back
    // to the scope.
    m_department = item == DepartmentTree_->allNode() ? QString() : item->text(0);
    // Posts come first: refillUsers reads the post box, which refillPosts has just reset to the
    // all-posts entry, so a new node starts without a post limit.
    refillPosts();
    refillUsers();
}

void PeoplePicker::PostFilterChange(int) {
    // Until a node has been chosen no names are loaded for any department, so a post choice is
    // ignored.
    if (!m_nodeChosen)
        return;
    refillUsers();
    SearchBox->setFocus();
}

void PeoplePicker::refillPosts() {
    StatusBar->setText(QStringLiteral("Загрузка должностей..."));
    const QStringList posts = PeopleData::postNames(m_department, m_scope, m_postCondition);
    // The blocker lasts to the end of the method, so clearing, refilling and resetting the index
    // emit no signals.
    const QSignalBlocker block(PostFilter);
    PostFilter->clear();
    PostFilter->addItem(allPostsText());
    // The names that came in order by NAME from the database are sorted again through
    // Collate::sorted.
    PostFilter->addItems(Collate::sorted(posts));
    PostFilter->setCurrentIndex(0);
}

void PeoplePicker::refillUsers() {
    StatusBar->setText(QStringLiteral("Загрузка списка сотрудников..."));
    // Index 0 is the all-posts entry, so only a later index limits users to that post name.
    const QString post = PostFilter->currentIndex() > 0 ? PostFilter->currentText() : QString();
    m_names = PeopleData::userNames(m_department, post, m_scope, m_postCondition);
    {
        // Blocked so that textChanged does not refilter the old names. fillItems below then shows
        // all the new names.
        const QSignalBlocker block(SearchBox);
        SearchBox->clear();
    }
    fillItems(m_names);
    showCount();
}

void PeoplePicker::SearchBoxChange() {
    applySearch();
}

void PeoplePicker::applySearch() {
    fillItems(m_filter.matching(m_names));
    showCount();
}
