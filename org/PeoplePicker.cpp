#include "PeoplePicker.h"

#include "DepartmentTree.h"
#include "OrgCommon.h"
#include "PeopleData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <stdexcept>

PeoplePicker::PeoplePicker(TGenMDIForm *main, const QString &captionBar) : TChildForm(main) {
    auto *layout = new QVBoxLayout(this);
    CaptionBar = Org::addCaptionBar(layout, this, captionBar);

    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *treeLabel = new QLabel(QStringLiteral("Фильтр по подразделению:"), this);
    DepartmentTree_ = new DepartmentTree(this, true, false);
    treeLabel->setBuddy(DepartmentTree_);
    left->addWidget(treeLabel);
    left->addWidget(DepartmentTree_, 1);
    body->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    auto *postLabel = new QLabel(QStringLiteral("Фильтр по должности:"), this);
    PostFilter = new QComboBox(this);
    PostFilter->setObjectName(QStringLiteral("PostFilter"));
    PostFilter->setToolTip(QStringLiteral("Последовательный выбор подразделения, должности ускоряет процесс "
                                          "создания или поиска нужного пользователя..."));
    postLabel->setBuddy(PostFilter);
    right->addWidget(postLabel);
    right->addWidget(PostFilter);

    auto *searchLabel = new QLabel(QStringLiteral("Поиск сотрудника:"), this);
    SearchBox = new QLineEdit(this);
    SearchBox->setObjectName(QStringLiteral("SearchBox"));
    searchLabel->setBuddy(SearchBox);
    // The check box's own text is its label, so a click on it toggles the box.
    CaseSensitive = new QCheckBox(QStringLiteral("С учетом регистра"), this);
    CaseSensitive->setObjectName(QStringLiteral("CaseSensitive"));
    right->addWidget(searchLabel);
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(SearchBox, 1);
    searchRow->addWidget(CaseSensitive);
    right->addLayout(searchRow);

    UserList = new QListWidget(this);
    UserList->setObjectName(QStringLiteral("UserList"));
    UserList->setAccessibleName(QStringLiteral("Список сотрудников"));
    UserList->setSelectionMode(QAbstractItemView::SingleSelection);
    right->addWidget(UserList, 1);
    body->addLayout(right, 1);
    layout->addLayout(body, 1);

    m_buttons = new QHBoxLayout;
    m_buttons->addStretch();
    layout->addLayout(m_buttons);
    StatusBar = Org::addStatusBar(layout, this);

    connect(DepartmentTree_, &DepartmentTree::nodeChosen, this, &PeoplePicker::DepartmentTreeClick);
    // activated: a choice by the user, not the refill of the list.
    connect(PostFilter, &QComboBox::activated, this, &PeoplePicker::PostFilterChange);
    connect(SearchBox, &QLineEdit::textChanged, this, &PeoplePicker::SearchBoxChange);
    connect(CaseSensitive, &QCheckBox::toggled, this, &PeoplePicker::SearchBoxChange);
    SearchBox->installEventFilter(this);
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
    // The tree splices the scope too: it must be what the program builds.
    if (!PeopleData::isIdCondition(m_scope) || !PeopleData::isIdCondition(m_postCondition))
        throw std::invalid_argument("malformed department or post condition");
    StatusBar->setText(QStringLiteral("Загрузка дерева подразделений..."));
    DepartmentTree_->load(m_scope);
    showCount();
    DepartmentTree_->setFocus();
}

void PeoplePicker::DepartmentTreeClick(QTreeWidgetItem *item) {
    if (!item)
        return;
    m_nodeChosen = true;
    m_department = item == DepartmentTree_->allNode() ? QString() : item->text(0);
    refillPosts();
    refillUsers();
}

void PeoplePicker::PostFilterChange(int) {
    if (!m_nodeChosen)
        return;
    refillUsers();
    SearchBox->setFocus();
}

void PeoplePicker::refillPosts() {
    StatusBar->setText(QStringLiteral("Загрузка должностей..."));
    const QStringList posts = PeopleData::postNames(m_department, m_scope, m_postCondition);
    const QSignalBlocker block(PostFilter);
    PostFilter->clear();
    PostFilter->addItem(allPostsText());
    PostFilter->addItems(posts);
    PostFilter->setCurrentIndex(0);
}

void PeoplePicker::refillUsers() {
    StatusBar->setText(QStringLiteral("Загрузка списка сотрудников..."));
    const QString post = PostFilter->currentIndex() > 0 ? PostFilter->currentText() : QString();
    m_names = PeopleData::userNames(m_department, post, m_scope, m_postCondition);
    {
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
    const QString text = SearchBox->text();
    if (text.isEmpty()) {
        fillItems(m_names);
    } else {
        const Qt::CaseSensitivity cs = CaseSensitive->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
        QStringList shown;
        for (const QString &n : m_names)
            if (n.contains(text, cs))
                shown << n;
        fillItems(shown);
    }
    showCount();
}

bool PeoplePicker::eventFilter(QObject *watched, QEvent *event) {
    // Entering the search box starts a new search; coming back to the window
    // or from the box's own menu does not.
    if (watched == SearchBox && event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            SearchBox->clear();
    }
    return TChildForm::eventFilter(watched, event);
}
