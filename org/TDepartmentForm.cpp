/*
 * A department picker window. open stores the caller and reply kind, loads the tree for the given
 * scope and shows its count. A selection, made by button or by double click, sends replies to the
 * caller according to kind and closes the window.
 */
#include "TDepartmentForm.h"

#include "DepartmentData.h"
#include "DepartmentTree.h"
#include "OrgCommon.h"
#include "core/ListParts.h"
#include "core/TGenMDIForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TDepartmentForm::TDepartmentForm(TGenMDIForm *main) : TChildForm(main) {
    setWindowTitle(QStringLiteral("Выбор подразделения"));
    auto *layout = new QVBoxLayout(this);
    CaptionBar = Org::addCaptionBar(layout, this, QStringLiteral("Выбор подразделения"));
    auto *label = new QLabel(QStringLiteral("Выберите подразделение:"), this);
    layout->addWidget(label);
    DepartmentTree_ = new DepartmentTree(this);
    label->setBuddy(DepartmentTree_);
    layout->addWidget(DepartmentTree_, 1);
    layout->addLayout(Org::actionRow(this, SelectBtn, "SelectBtn", QStringLiteral("Выбрать"), CancelBtn));
    StatusBar = addStatusBar(layout, this);
    connect(SelectBtn, &QPushButton::clicked, this, &TDepartmentForm::SelectBtnClick);
    connect(DepartmentTree_, &QTreeWidget::itemDoubleClicked, this, [this] { SelectBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { closeWindow(); });
    resize(400, 480);
}

TDepartmentForm *TDepartmentForm::open(TGenMDIForm *main, int callerNumber, int replyKind,
                                       const QString &scope, const QString &caption, const QString &family) {
    // family is passed to MakeWindowName. An empty caption keeps the default title.
    return main->openChild<TDepartmentForm>(main->MakeWindowName(family), 0, [&](TDepartmentForm *f) {
        f->m_caller = callerNumber;
        f->setCaller(callerNumber);
        f->m_kind = replyKind;
        if (!caption.isEmpty())
            f->setWindowTitle(caption);
        f->DepartmentTree_->load(scope);
        // The count text is read only after load, so it reflects the scope just loaded.
        f->StatusBar->setText(f->DepartmentTree_->countText());
        f->DepartmentTree_->setFocus();
    });
}

void TDepartmentForm::SelectBtnClick() {
    const QString name = DepartmentTree_->selectedName();
    // With no selection nothing happens and the window stays open.
    if (name.isEmpty())
        return;
    if (m_kind == 1) {
        replyToCaller(1, name);
    } else if (m_kind == 51) {
        // The ID is looked up at selection time. When no ID is found, slot 52 receives an empty
        // string instead of "0".
        const int id = DepartmentData::idByName(name);
        replyToCaller(51, name);
        replyToCaller(52, id ? QString::number(id) : QString());
    }
    // Reached for any kind, so a kind other than 1 or 51 closes the window without replying.
    closeWindow();
}
