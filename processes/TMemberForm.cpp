/*
 * Edits the participant list of one scheme element, either in a template or in a running process,
 * depending on the call's mode. The list is loaded from the database when the window opens. After
 * that it is replaced wholesale by whatever a picker window answers through ReadReplies, trimmed
 * by Delete, and written back on Save. MemberList items and WorkGroup_ID are meant to be parallel
 * by index. In live mode the IDs are not relied on, because users are looked up by name when
 * saving. Save ends by answering the caller in the slot the call names.
 */
#include "TMemberForm.h"

#include "PlanData.h"
#include "core/ListParts.h"
#include "org/TSelectPostWorkGroupForm.h"

#include "core/Msg.h"
#include "core/TGenMDIForm.h"
#include "org/OrgCommon.h"
#include "org/Pickers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kPostPickerFamily = QStringLiteral("MemberSelectPostWorkGroupForm");
const QString kUserPickerFamily = QStringLiteral("MemberSelectWorkGroupForm");
} // namespace

TMemberForm::TMemberForm(TGenMDIForm *main, const TemplateData::EditorCall &call)
    : TChildForm(main), m_call(call) {
    setCaller(call.caller);
    // A call without its own heading gets the standard one for its type and mode. The heading also
    // feeds the caption bar, the fallback window title and the picker captions.
    if (m_call.heading.isEmpty())
        m_call.heading = TemplateData::headingFor(call.type, call.mode);
    setWindowTitle(call.caption.isEmpty() ? m_call.heading : call.caption);

    auto *layout = new QVBoxLayout(this);
    CaptionBar = Org::addCaptionBar(layout, this, m_call.heading);
    TitleLabel = new QLabel(QStringLiteral("Список участников:"), this);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    layout->addWidget(TitleLabel);

    auto *body = new QHBoxLayout;
    MemberList = new QListWidget(this);
    MemberList->setObjectName(QStringLiteral("MemberList"));
    MemberList->setSelectionMode(QAbstractItemView::SingleSelection);
    TitleLabel->setBuddy(MemberList);
    body->addWidget(MemberList, 1);
    auto *tools = new QVBoxLayout;
    GroupBtn = new QPushButton(QStringLiteral("Редактировать"), this);
    GroupBtn->setObjectName(QStringLiteral("GroupBtn"));
    GroupBtn->setToolTip(
        QStringLiteral("Выбрать участников для совершения действий с документом в момент прохождения."));
    DeleteBtn = new QPushButton(QStringLiteral("Удалить"), this);
    DeleteBtn->setObjectName(QStringLiteral("DeleteBtn"));
    DeleteBtn->setToolTip(QStringLiteral("Исключить участника из списка."));
    tools->addWidget(GroupBtn);
    tools->addWidget(DeleteBtn);
    tools->addStretch();
    body->addLayout(tools);
    layout->addLayout(body, 1);
    layout->addLayout(Org::actionRow(this, OKBtn, "OKBtn", QStringLiteral("Сохранить"), CancelBtn));
    StatusBar = addStatusBar(layout, this);
    StatusBar->setText(call.statusText);

    connect(GroupBtn, &QPushButton::clicked, this, &TMemberForm::GroupBtnClick);
    connect(DeleteBtn, &QPushButton::clicked, this, &TMemberForm::DeleteBtnClick);
    connect(OKBtn, &QPushButton::clicked, this, &TMemberForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TChildForm::closeWindow);

    resize(480, 380);
}

TMemberForm *TMemberForm::open(TGenMDIForm *main, const QString &family,
                               const TemplateData::EditorCall &call) {
    const int icon = call.type == PlanData::Examination ? 23 : 21;
    return main->openChild<TMemberForm>(
        main->MakeWindowName(family), icon, [](TMemberForm *f) { f->load(); }, call);
}

QStringList TMemberForm::dependentFamilies() const {
    return {kPostPickerFamily, kUserPickerFamily};
}

void TMemberForm::load() {
    QStringList names;
    QList<int> ids;
    // Splits the loaded people into two parallel lists, so item i of MemberList has its ID at
    // WorkGroup_ID[i].
    for (const TemplateData::Person &p : TemplateData::loadMembers(m_call.mode, m_call.type, m_call.id)) {
        names << p.name;
        ids << p.id;
    }
    setMembers(names, ids);
}

QStringList TMemberForm::names() const {
    QStringList list;
    for (int i = 0; i < MemberList->count(); ++i)
        list << MemberList->item(i)->text();
    return list;
}

void TMemberForm::setMembers(const QStringList &names, const QList<int> &ids) {
    MemberList->clear();
    MemberList->addItems(names);
    // The IDs are stored as given, even when there are fewer of them than names. DeleteBtnClick
    // allows for that.
    WorkGroup_ID = ids;
}

void TMemberForm::GroupBtnClick() {
    const QString caption = m_call.heading + QStringLiteral(": Редактирование списка");
    // Template mode picks posts: it hands over the current names and IDs and asks for the answer
    // in kPostNamesSlot. Live mode picks users by name through the work-group picker.
    if (m_call.mode == TemplateData::Mode::Template)
        TSelectPostWorkGroupForm::open(mainForm(), kPostPickerFamily, windowNumber(), kPostNamesSlot, names(),
                                       WorkGroup_ID, caption, QStringLiteral("Должности участников"));
    else
        Pickers::processMembers(mainForm(), windowNumber(), names(), m_call.heading);
}

void TMemberForm::ReadReplies() {
    const QString postNames = takeReply(kPostNamesSlot);
    const QString postIds = takeReply(kPostIdsSlot);
    if (!postNames.isEmpty()) {
        QList<int> ids;
        // Both answers are newline-separated and empty parts are dropped, so line n of the names
        // pairs with line n of the IDs. A non-numeric ID line becomes 0.
        for (const QString &s : postIds.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            ids << s.toInt();
        setMembers(postNames.split(QLatin1Char('\n'), Qt::SkipEmptyParts), ids);
    }
    const QString userNames = takeReply(kUserNamesSlot);
    if (!userNames.isEmpty()) {
        // The picker answers names only; they are resolved to users on saving.
        const QList<int> keep = WorkGroup_ID;
        setMembers(userNames.split(QLatin1Char('\n'), Qt::SkipEmptyParts), keep);
    }
}

void TMemberForm::DeleteBtnClick() {
    const int row = MemberList->currentRow();
    // Nothing happens unless a row is both current and selected.
    if (row < 0 || !MemberList->item(row)->isSelected())
        return;
    if (!Msg::confirmDelete(QStringLiteral("Вы действительно хотите удалить участника?")))
        return;
    delete MemberList->takeItem(row);
    // The ID list may be shorter than the item list, so an ID is removed only when one exists at
    // that index.
    if (row < WorkGroup_ID.size())
        WorkGroup_ID.removeAt(row);
}

void TMemberForm::OKBtnClick() {
    if (MemberList->count() == 0) {
        Msg::warning(QStringLiteral("Список участников пуст."));
        return;
    }
    const bool live = m_call.mode == TemplateData::Mode::Live;
    // Live mode ignores the stored IDs and looks users up by the listed names. Template mode saves
    // WorkGroup_ID as it is.
    const QList<int> ids = live ? TemplateData::usersByNames(names()) : WorkGroup_ID;
    TemplateData::saveMembers(m_call.mode, m_call.type, m_call.id, ids);
    // The caller is answered in the slot given by the call's replyKind, with text built from that
    // kind and the caller's row.
    replyToCaller(m_call.replyKind, TemplateData::replyText(m_call.replyKind, m_call.row));
    closeWindow();
}
