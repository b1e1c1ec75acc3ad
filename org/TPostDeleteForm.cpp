/*
 * Drives the dialog that clears a post of its holders one at a time. open creates the window
 * through the main form and passes the first holder to showHolder. showHolder resets both options
 * and reads the department's free posts again. ExecuteBtnClick sends either a move or a removal of
 * the shown holder to PostData and warns when the target post is missing or full. While the
 * returned step still lists holders it shows the next one; otherwise it asks the open post manager
 * to relist its posts and closes.
 */
#include "TPostDeleteForm.h"

#include "OrgCommon.h"
#include "TPostManagerForm.h"

#include "core/Collate.h"
#include "core/Msg.h"
#include "core/TGenMDIForm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Only the widgets are built here; the holder arrives later through showHolder, so UserName stays
// empty until then.
TPostDeleteForm::TPostDeleteForm(TGenMDIForm *main, int departmentId, const QString &post)
    : TChildForm(main), m_departmentId(departmentId), m_post(post) {
    setWindowTitle(QStringLiteral("Удаление должности: ") + post);
    auto *layout = new QVBoxLayout(this);

    auto *warning = new QLabel(
        QStringLiteral("Внимание!   На удаляемой должности находится пользователь в данном подразделении."),
        this);
    warning->setTextFormat(Qt::PlainText);
    warning->setWordWrap(true);
    // This bold font is copied from the warning label and reused below for the user and post
    // names.
    QFont bold = warning->font();
    bold.setBold(true);
    warning->setFont(bold);
    auto *advice = new QLabel(QStringLiteral("Чтобы удалить должность, необходимо сначала осуществить одно "
                                             "из ниже приведенных действий."),
                              this);
    advice->setTextFormat(Qt::PlainText);
    advice->setWordWrap(true);
    layout->addWidget(warning);
    layout->addWidget(advice);

    auto *who = new QFormLayout;
    UserName = new QLabel(this);
    UserName->setObjectName(QStringLiteral("UserName"));
    // Plain text makes a name that contains markup show literally.
    UserName->setTextFormat(Qt::PlainText);
    UserName->setFont(bold);
    PostName = new QLabel(post, this);
    PostName->setObjectName(QStringLiteral("PostName"));
    PostName->setTextFormat(Qt::PlainText);
    PostName->setFont(bold);
    who->addRow(QStringLiteral("Пользователь:"), UserName);
    who->addRow(QStringLiteral("Должность:"), PostName);
    layout->addLayout(who);

    auto *actions = new QGroupBox(QStringLiteral(" Выберите действие "), this);
    auto *actionsLayout = new QVBoxLayout(actions);
    MoveOption = new QRadioButton(QStringLiteral("Перевести пользователя на другую должность"), actions);
    MoveOption->setObjectName(QStringLiteral("MoveOption"));
    PostBox = new QComboBox(actions);
    PostBox->setObjectName(QStringLiteral("PostBox"));
    // The combo has no label of its own, so it takes the move option's text as its accessible
    // name.
    PostBox->setAccessibleName(QStringLiteral("Перевести пользователя на другую должность"));
    DeleteOption = new QRadioButton(QStringLiteral("Удалить пользователя из системы"), actions);
    DeleteOption->setObjectName(QStringLiteral("DeleteOption"));
    // The 20-pixel spacing indents the combo under the move option, and stretch factor 1 gives it
    // the rest of the row.
    auto *boxRow = new QHBoxLayout;
    boxRow->addSpacing(20);
    boxRow->addWidget(PostBox, 1);
    actionsLayout->addWidget(MoveOption);
    actionsLayout->addLayout(boxRow);
    actionsLayout->addWidget(DeleteOption);
    layout->addWidget(actions);
    layout->addStretch();

    layout->addLayout(Org::actionRow(this, ExecuteBtn, "ExecuteBtn", QStringLiteral("Выполнить"), CancelBtn));

    // activated fires only on a user's choice, so choosing a post selects the move option, while
    // the programmatic reset to index -1 in showHolder leaves both options off.
    connect(PostBox, &QComboBox::activated, this, &TPostDeleteForm::PostBoxChange);
    connect(MoveOption, &QRadioButton::clicked, this, &TPostDeleteForm::MoveOptionClick);
    connect(ExecuteBtn, &QPushButton::clicked, this, &TPostDeleteForm::ExecuteBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TPostDeleteForm::CancelBtnClick);

    resize(500, 320);
}

TPostDeleteForm *TPostDeleteForm::open(TGenMDIForm *main, int departmentId, const QString &post,
                                       const PostData::Holder &holder) {
    // The trailing departmentId and post match the constructor's parameters after main.
    return main->openChild<TPostDeleteForm>(
        main->MakeWindowName(QStringLiteral("PostDeleteForm")), 1,
        [&](TPostDeleteForm *f) { f->showHolder(holder); }, departmentId, post);
}

void TPostDeleteForm::showHolder(const PostData::Holder &holder) {
    m_holder = holder;
    UserName->setText(holder.name);
    // Radio buttons of one group refuse to be unchecked while exclusive.
    for (QRadioButton *option : {MoveOption, DeleteOption}) {
        // Exclusivity is switched off only long enough for setChecked(false) to take effect, then
        // restored so the two options still exclude each other.
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(true);
    }
    PostBox->clear();
    // The list is read again for each holder, because moving the previous holder can use up a free
    // post.
    PostBox->addItems(Collate::sorted(PostData::freePosts(m_departmentId, m_post)));
    // Index -1 leaves no post chosen, so a move cannot run until the user picks one.
    PostBox->setCurrentIndex(-1);
    ExecuteBtn->setFocus();
}

void TPostDeleteForm::showEvent(QShowEvent *e) {
    TChildForm::showEvent(e);
    ExecuteBtn->setFocus();
}

void TPostDeleteForm::ReadReplies() {
    ExecuteBtn->setFocus();
}

void TPostDeleteForm::PostBoxChange() {
    MoveOption->setChecked(true);
}

void TPostDeleteForm::MoveOptionClick() {
    if (MoveOption->isChecked())
        PostBox->setFocus();
}

void TPostDeleteForm::ExecuteBtnClick() {
    // With neither option checked, or with move checked but no post chosen, the click does nothing
    // and the dialog stays open.
    const bool move = MoveOption->isChecked();
    if (!move && !DeleteOption->isChecked())
        return;
    if (move && PostBox->currentIndex() < 0)
        return;
    // The holder and the post are handled in one transaction, on the holders
    // stored at this moment.
    const PostData::Step step =
        move ? PostData::moveHolder(m_departmentId, m_post, m_holder.id, PostBox->currentText())
             : PostData::hideHolder(m_departmentId, m_post, m_holder.id);
    // For TargetGone and TargetFull the same holder stays shown, so the user can pick another post
    // or choose removal instead.
    switch (step.outcome) {
    case PostData::Outcome::TargetGone:
        Msg::warning(QStringLiteral("Указанная должность не найдена в списке существующих."));
        return;
    case PostData::Outcome::TargetFull:
        Msg::warning(QStringLiteral("Отсутствует свободная должность в данном подразделении!\nВыберите "
                                    "другую должность или расширьте штатное расписание."),
                     QStringLiteral("Сообщение"));
        return;
    default:
        break;
    }
    // Nobody may stay behind on a hidden post: the next holder comes up in
    // turn, and the post goes only once the last one is handled.
    if (step.outcome == PostData::Outcome::Done && !step.rest.isEmpty()) {
        // The next holder replaces m_holder with both options cleared again. For example, three
        // holders take three rounds before the window closes.
        showHolder(step.rest.first());
        return;
    }
    // find does not bring the manager to the front; when it is closed there is no list to refresh.
    if (TPostManagerForm *manager = TPostManagerForm::find(mainForm()))
        manager->relistPosts();
    closeWindow();
}

void TPostDeleteForm::CancelBtnClick() {
    closeWindow();
}
