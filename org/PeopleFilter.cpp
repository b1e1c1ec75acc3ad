/*
 * Builds the shared people panel into a caller's layout and decides which names pass its search
 * box. build creates the widgets with owner as parent and puts the tree on the left. The post
 * filter, search row and list go on the right, and build returns their pointers in a PeopleFilter
 * value. matching and matches read the search text and the case check box afresh on every call. An
 * event filter clears the search box when it gains focus in an ordinary way.
 */
#include "PeopleFilter.h"

#include "DepartmentTree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

// Entering the search box starts a new search; coming back from another
// window or from the box's own menu does not.
class SearchBoxReset : public QObject {
public:
    using QObject::QObject;

protected:
    // Clears a non-empty box on focus-in unless focus comes back from window reactivation or a
    // closed popup such as the box's own context menu. It returns false so the line edit still
    // handles the event itself.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            auto *box = static_cast<QLineEdit *>(watched);
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
                !box->text().isEmpty())
                box->clear();
        }
        return false;
    }
};

} // namespace

PeopleFilter PeopleFilter::build(QWidget *owner, QBoxLayout *layout, const QString &treeLabel,
                                 const QString &searchLabel, bool withRefresh) {
    PeopleFilter p;
    auto *panes = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *treeCaption = new QLabel(treeLabel, owner);
    p.tree = new DepartmentTree(owner, true, withRefresh);
    treeCaption->setBuddy(p.tree);
    left->addWidget(treeCaption);
    left->addWidget(p.tree, 1);
    panes->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    auto *postCaption = new QLabel(QStringLiteral("Фильтр по должности:"), owner);
    p.postFilter = new QComboBox(owner);
    p.postFilter->setObjectName(QStringLiteral("PostFilter"));
    p.postFilter->setToolTip(
        QStringLiteral("Последовательный выбор подразделения, должности ускоряет процесс "
                       "создания или поиска нужного пользователя..."));
    postCaption->setBuddy(p.postFilter);
    right->addWidget(postCaption);
    right->addWidget(p.postFilter);

    auto *searchCaption = new QLabel(searchLabel, owner);
    p.searchBox = new QLineEdit(owner);
    p.searchBox->setObjectName(QStringLiteral("SearchBox"));
    // The filter is the box's child, so Qt deletes it together with the box.
    p.searchBox->installEventFilter(new SearchBoxReset(p.searchBox));
    searchCaption->setBuddy(p.searchBox);
    // The check box carries its caption, so a click on the caption toggles it.
    p.caseSensitive = new QCheckBox(QStringLiteral("С учетом регистра"), owner);
    p.caseSensitive->setObjectName(QStringLiteral("CaseSensitive"));
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(p.searchBox, 1);
    searchRow->addWidget(p.caseSensitive);
    right->addWidget(searchCaption);
    right->addLayout(searchRow);

    p.list = new QListWidget(owner);
    p.list->setObjectName(QStringLiteral("UserList"));
    // Single selection: the pickers built on this panel read one chosen name at a time.
    p.list->setSelectionMode(QAbstractItemView::SingleSelection);
    p.list->setUniformItemSizes(true); // thousands of names stay quick
    right->addWidget(p.list, 1);
    panes->addLayout(right, 1);
    layout->addLayout(panes, 1);
    return p;
}

QStringList PeopleFilter::matching(const QStringList &names) const {
    // The empty search returns the names unchanged and in their order, without testing each one.
    if (searchBox->text().isEmpty())
        return names;
    QStringList shown;
    for (const QString &n : names)
        if (matches(n))
            shown << n;
    return shown;
}

bool PeopleFilter::matches(const QString &name) const {
    const QString text = searchBox->text();
    // A substring test, not a prefix test: "an" matches "plan" and, while the check box is clear,
    // also "ANT".
    return text.isEmpty() ||
           name.contains(text, caseSensitive->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive);
}
