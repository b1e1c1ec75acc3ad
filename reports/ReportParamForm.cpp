/*
 * Builds and drives the parameter window that every report family shares, then hands its choices
 * to a report table. The constructor lays out an optional pair of period calendars, an optional
 * card or scheme combo and three tabs for users, a department or a post. The choose buttons open
 * picker windows, and ReadReplies collects what they send back into UserList, m_departmentId and
 * m_postId. After construction, load fills whichever filter combo exists. ReportBtnClick checks
 * the current tab's choice and the period, creates a table window, copies headings, period, filter
 * and scope into it, shows it and has it fill itself.
 */
#include "ReportParamForm.h"

#include "TReportTableForm.h"
#include "core/DateBox.h"
#include "core/Msg.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"
#include "org/OrgCommon.h"
#include "org/Pickers.h"
#include "org/TDepartmentForm.h"
#include "org/TSelectPostForm.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Makes one of the two period calendars. It starts on today, so a fresh window covers a single day
// until either date is moved.
QCalendarWidget *calendar(QWidget *owner, const char *name) {
    auto *c = new QCalendarWidget(owner);
    c->setObjectName(QString::fromLatin1(name));
    russianCalendar(c);
    c->setSelectedDate(QDate::currentDate());
    return c;
}

// A tab with one labelled read-only box and its choose button.
QWidget *choiceTab(QWidget *owner, const char *name, const QString &label, QLineEdit *&info,
                   const char *infoName, QPushButton *&button, const char *buttonName) {
    auto *tab = new QWidget(owner);
    tab->setObjectName(QString::fromLatin1(name));
    auto *row = new QHBoxLayout(tab);
    auto *l = new QLabel(label, tab);
    l->setTextFormat(Qt::RichText);
    // The box and the button go back through the reference parameters, so the constructor's
    // members point at the widgets placed in this tab.
    info = new QLineEdit(tab);
    info->setObjectName(QString::fromLatin1(infoName));
    info->setReadOnly(true);
    l->setBuddy(info);
    button = new QPushButton(QStringLiteral("Выбрать..."), tab);
    button->setObjectName(QString::fromLatin1(buttonName));
    row->addWidget(l);
    // Stretch factor 1 gives the read-only box all the spare width between the label and the
    // button.
    row->addWidget(info, 1);
    row->addWidget(button);
    return tab;
}

} // namespace

ReportParamForm::ReportParamForm(TGenMDIForm *main, const Kind &kind) : TChildForm(main), m_kind(kind) {
    setWindowTitle(caption());
    auto *layout = new QVBoxLayout(this);
    CaptionBar = Org::addCaptionBar(layout, this, caption());

    // Calendars exist only for families with a period. Otherwise BeginDate and EndDate stay
    // nullptr, and ReportBtnClick tests that to decide whether a period applies.
    if (ReportData::hasPeriod(kind.family)) {
        auto *period = new QGridLayout;
        period->addWidget(new QLabel(QStringLiteral("Период:"), this), 0, 0, 1, 2);
        // Grid layout: row 0 holds "Период:" across both columns, row 1 holds the two labels and
        // row 2 the calendars, with the beginning on the left.
        BeginDate = calendar(this, "BeginDate");
        EndDate = calendar(this, "EndDate");
        auto *from = new QLabel(QStringLiteral("начиная с"), this);
        from->setBuddy(BeginDate);
        auto *to = new QLabel(QStringLiteral("включительно по"), this);
        to->setBuddy(EndDate);
        period->addWidget(from, 1, 0);
        period->addWidget(to, 1, 1);
        period->addWidget(BeginDate, 2, 0);
        period->addWidget(EndDate, 2, 1);
        layout->addLayout(period);
    }

    // At most one combo is made. The ternary below stores it in CardList or PlanList, and the
    // other stays nullptr, so filterList finds whichever one exists.
    if (kind.filter != Filter::None) {
        auto *row = new QHBoxLayout;
        const bool card = kind.filter == Filter::Card;
        auto *list = new QComboBox(this);
        list->setObjectName(card ? QStringLiteral("CardList") : QStringLiteral("PlanList"));
        (card ? CardList : PlanList) = list;
        auto *label =
            new QLabel(card ? QStringLiteral("Тип документа:") : QStringLiteral("Схема процесса:"), this);
        label->setBuddy(list);
        row->addWidget(label);
        row->addWidget(list, 1);
        layout->addLayout(row);
    }

    // The order of the tabs is meaningful: ReportBtnClick maps index 1 to a department and 2 to a
    // post, and any other index to users. Reordering the addTab calls changes the scope a tab
    // reports.
    ReportType = new QTabWidget(this);
    ReportType->setObjectName(QStringLiteral("ReportType"));
    // Rich text on the label shows a red asterisk, marking users as the choice that must be made
    // on this tab.
    ByUsers = choiceTab(this, "ByUsers", QStringLiteral("Пользователи: <font color=\"#ff0000\">*</font>"),
                        UserInfo, "UserInfo", UsersEditBtn, "UsersEditBtn");
    ByDepartment = choiceTab(this, "ByDepartment", QStringLiteral("Подразделение:"), DepartmentInfo,
                             "DepartmentInfo", DepartmentEditBtn, "DepartmentEditBtn");
    ByPost = choiceTab(this, "ByPost", QStringLiteral("Должность:"), PostInto, "PostInto", PostEditBtn,
                       "PostEditBtn");
    ReportType->addTab(ByUsers, QStringLiteral("По пользователям"));
    ReportType->addTab(ByDepartment, QStringLiteral("По подразделению"));
    ReportType->addTab(ByPost, QStringLiteral("По должности"));
    layout->addWidget(ReportType);
    layout->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    ReportBtn = new QPushButton(QStringLiteral("Получить"), this);
    ReportBtn->setObjectName(QStringLiteral("ReportBtn"));
    ReportBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Закрыть"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(ReportBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);

    connect(UsersEditBtn, &QPushButton::clicked, this, &ReportParamForm::UsersEditBtnClick);
    connect(DepartmentEditBtn, &QPushButton::clicked, this, &ReportParamForm::DepartmentEditBtnClick);
    connect(PostEditBtn, &QPushButton::clicked, this, &ReportParamForm::PostEditBtnClick);
    connect(ReportBtn, &QPushButton::clicked, this, [this] { ReportBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { closeWindow(); });
}

// Without a filter there is no combo, and load does nothing, as for the mission family.
void ReportParamForm::load() {
    QComboBox *list = filterList();
    if (!list)
        return;
    const bool card = list == CardList;
    list->clear();
    // Item 0 carries data 0 for "any". ReportBtnClick turns that 0 into an empty FilterId, which
    // becomes Query.filterId 0, meaning no filter.
    list->addItem(card ? QStringLiteral("(Любой)") : QStringLiteral("(Любая)"), 0);
    // Each (ID, name) pair becomes an item whose data is the ID, so currentData later yields the
    // chosen card or scheme ID.
    for (const auto &[id, name] : card ? ReportData::allowedCards() : ReportData::allowedPlans())
        list->addItem(name, id);
    list->setCurrentIndex(0);
}

// Every name is built from kind.prefix. The names match the family names given below to the user
// picker, the department picker, the post picker and the table.
QStringList ReportParamForm::dependentFamilies() const {
    return {m_kind.prefix + QStringLiteral("SelectUsersForm"),
            m_kind.prefix + QStringLiteral("DepartmentForm"),
            m_kind.prefix + QStringLiteral("SelectPostForm"), m_kind.prefix + QStringLiteral("TableForm")};
}

// Reply 50 carries the chosen names, one per line, or "_empty_" when the choice was cleared. An
// empty reply leaves the earlier choice untouched. For example, "A\nB\n" gives two names and shows
// "Выбрано:  2".
void ReportParamForm::ReadReplies() {
    const QString users = takeReply(50);
    if (!users.isEmpty()) {
        if (users == QStringLiteral("_empty_")) {
            UserList.clear();
            UserInfo->clear();
        } else {
            UserList = users.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            UserInfo->setText(QStringLiteral("Выбрано:  ") + QString::number(UserList.size()));
        }
    }
    const QString department = takeReply(51);
    const QString departmentId = takeReply(52);
    // The department's name (reply 51) and ID (reply 52) are applied only together; when either is
    // empty, both the text and m_departmentId keep their old values.
    if (!department.isEmpty() && !departmentId.isEmpty()) {
        DepartmentInfo->setText(department);
        // toInt gives 0 for text that is not a number, and ReportBtnClick treats 0 as no
        // department chosen.
        m_departmentId = departmentId.toInt();
    }
    const QString post = takeReply(53);
    const QString postId = takeReply(54);
    if (!post.isEmpty() && !postId.isEmpty()) {
        PostInto->setText(post);
        m_postId = postId.toInt();
    }
}

void ReportParamForm::UsersEditBtnClick() {
    Pickers::reportUsers(mainForm(), windowNumber(), UserList,
                         m_kind.pickerCaption + QStringLiteral("Выбор пользователей"),
                         m_kind.prefix + QStringLiteral("SelectUsersForm"));
}

void ReportParamForm::DepartmentEditBtnClick() {
    session().LoadRights();
    // Reply slot 51 matches ReadReplies, which reads the department's name from 51 and its ID from
    // 52.
    TDepartmentForm::open(mainForm(), windowNumber(), 51, session().WorkGroupScope,
                          m_kind.pickerCaption + QStringLiteral("Выбор подразделения"),
                          m_kind.prefix + QStringLiteral("DepartmentForm"));
}

void ReportParamForm::PostEditBtnClick() {
    session().LoadRights();
    // Reply slot 53 matches ReadReplies, which reads the post's name from 53 and its ID from 54.
    TSelectPostForm::open(mainForm(), windowNumber(), 53, session().WorkGroupScope,
                          m_kind.pickerCaption + QStringLiteral("Выбор должности"),
                          m_kind.prefix + QStringLiteral("SelectPostForm"));
}

// The checks run in order: first the current tab's own choice, then the period. The first failure
// warns and returns nullptr before any table is created.
TReportTableForm *ReportParamForm::ReportBtnClick() {
    using ReportData::Scope;
    const int tab = ReportType->currentIndex();
    const Scope scope = tab == 1 ? Scope::Department : tab == 2 ? Scope::Post : Scope::Users;
    if (scope == Scope::Users && UserList.isEmpty()) {
        Msg::warning(QStringLiteral("Не выбран ни один пользователь."));
        return nullptr;
    }
    if (scope == Scope::Department && m_departmentId == 0) {
        Msg::warning(QStringLiteral("Не указано подразделение."));
        return nullptr;
    }
    if (scope == Scope::Post && m_postId == 0) {
        Msg::warning(QStringLiteral("Не указана должность."));
        return nullptr;
    }
    // A period is present exactly when the calendars were built. Equal dates pass the check and
    // give a one-day report.
    const bool period = BeginDate != nullptr;
    if (period && BeginDate->selectedDate() > EndDate->selectedDate()) {
        Msg::warning(QStringLiteral("Начало периода позже его окончания."));
        return nullptr;
    }

    TReportTableForm *table =
        TReportTableForm::create(mainForm(), m_kind.prefix + QStringLiteral("TableForm"));
    // When create yields no window, the click ends silently with nullptr.
    if (!table)
        return nullptr;
    const QString scopeText = scope == Scope::Users        ? QStringLiteral("По пользователям")
                              : scope == Scope::Department ? QStringLiteral("По подразделению")
                                                           : QStringLiteral("По должности");
    // The caption bar shows only the scope. The window title also names the department or post,
    // for example "caption: По подразделению — name".
    table->setHeading(caption() + QStringLiteral(" — ") + scopeText);
    QString detail = scopeText;
    if (scope == Scope::Department)
        detail += QStringLiteral(" — ") + DepartmentInfo->text();
    else if (scope == Scope::Post)
        detail += QStringLiteral(" — ") + PostInto->text();
    table->setWindowTitle(caption() + QStringLiteral(": ") + detail);
    // The table keeps the dates for its query. Its title line reads, for example, "Период:  с
    // 01.02.2027 по 05.02.2027". A family without a period is stamped with the current time
    // instead.
    if (period) {
        table->BeginDate = BeginDate->selectedDate();
        table->EndDate = EndDate->selectedDate();
        table->TitleLabel->setText(QStringLiteral("Период:  ") +
                                   ReportData::periodText(table->BeginDate, table->EndDate));
    } else {
        table->TitleLabel->setText(
            QStringLiteral("По состоянию на:  ") +
            QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy  hh:mm")));
    }
    // The tooltip holds the bare caption, which the table's export later uses as the sheet name.
    table->TitleLabel->setToolTip(caption());
    if (QComboBox *list = filterList()) {
        const int id = list->currentData().toInt();
        // The chosen ID is stored as text, and "any" (0) as an empty string. fill turns either
        // back into an int, with empty giving 0.
        table->FilterId = id > 0 ? QString::number(id) : QString();
    }
    // For users, DataList holds the names. For a department or post it is [ID, name], and fill
    // reads positions 0 and 1.
    if (scope == Scope::Users)
        table->DataList = UserList;
    else if (scope == Scope::Department)
        table->DataList = {QString::number(m_departmentId), DepartmentInfo->text()};
    else
        table->DataList = {QString::number(m_postId), PostInto->text()};
    // The window is shown first, so rows filled before an error stay in view.
    mainForm()->showChild(table);
    // fill runs only after showChild, as the comment above explains.
    table->fill(m_kind.family, scope);
    return table;
}
