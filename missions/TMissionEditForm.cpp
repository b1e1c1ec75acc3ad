/*
 * Edits one mission in a child window, either creating a new one or viewing and changing an
 * existing one through its life cycle. openNew and openExisting create the window and call
 * prepareNew or loadExisting. Both fill the fields with m_loading set so that markChanged ignores
 * them, then take a snapshot in m_last. applyState turns the status and the current user's roles
 * into visible buttons and editable fields. save and transition call MissionData, act on the
 * outcome it reports and refresh other windows' lists. m_watch follows changes made by other
 * users, and is told to remember after every change this window makes.
 */
#include "TMissionEditForm.h"

#include "MissionFiles.h"
#include "MissionLogPage.h"
#include "core/ChangedBar.h"
#include "core/LiveUpdates.h"
#include "core/DateBox.h"
#include "core/Db.h"
#include "core/FileList.h"
#include "core/Msg.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"
#include "org/OrgCommon.h"
#include "org/Pickers.h"
#include "org/TSelectPostForm.h"
#include "org/TSelectPostWorkGroupForm.h"
#include "org/TSelectWorkGroupForm.h"
#include "org/TSelectWorkerForm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace MissionData;

namespace {
// Family names for this editor and its two picker windows, passed to MakeWindowName and to the
// picker forms.
const QString kFamily = QStringLiteral("MissionEditForm");
const QString kWorkerFamily = QStringLiteral("MissionSelectWorkerForm");
const QString kGroupFamily = QStringLiteral("MissionSelectWorkGroupForm");
constexpr int kIcon = 6;

const QString kGoneText = QStringLiteral("Поручение не найдено: оно удалено другим пользователем.");
const QString kChangedText = QStringLiteral("Поручение изменено другим пользователем.\n"
                                            "Окно показывает его текущее состояние; повторите действие, "
                                            "если оно по-прежнему нужно.");

// True when the session may read at least one of the keywords. An empty list gives false.
bool keywordsGranted(const QStringList &keywords) {
    for (const QString &k : keywords)
        if (session().canRead(k))
            return true;
    return false;
}

// Shows a Yes/No question. Only Yes gives true.
bool ask(const QString &title, const QString &text) {
    return Msg::show(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}
} // namespace

// The empty-date value of DateBox. It stands for "no deadline" in the date box and in every check
// below.
QDate TMissionEditForm::noDate() {
    return DateBox::noDate();
}

TMissionEditForm::TMissionEditForm(TGenMDIForm *main) : TChildForm(main) {
    buildLayout();
    connectHandlers();
    setMinimumSize(731, 479);
    resize(sizeHint());
}

TMissionEditForm::~TMissionEditForm() = default;

void TMissionEditForm::connectHandlers() {
    connect(OKBtn, &QPushButton::clicked, this, &TMissionEditForm::OKBtnClick);
    connect(AcceptBtn, &QPushButton::clicked, this, &TMissionEditForm::AcceptBtnClick);
    connect(DiscardBtn, &QPushButton::clicked, this, &TMissionEditForm::DiscardBtnClick);
    connect(FinishBtn, &QPushButton::clicked, this, &TMissionEditForm::FinishBtnClick);
    connect(ShelveBtn, &QPushButton::clicked, this, &TMissionEditForm::ShelveBtnClick);
    connect(ReturnBtn, &QPushButton::clicked, this, &TMissionEditForm::ReturnBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, [this] {
        stopCountdown();
        closeWindow();
    });
    connect(SelectWorkerBtn, &QPushButton::clicked, this, &TMissionEditForm::SelectWorkerBtnClick);
    connect(WorkGroupManagerBtn, &QPushButton::clicked, this, &TMissionEditForm::WorkGroupManagerBtnClick);
    connect(DelUserBtn, &QPushButton::clicked, this, &TMissionEditForm::DelUserBtnClick);
    connect(AddMissionAttachmentBtn, &QPushButton::clicked, this,
            &TMissionEditForm::AddMissionAttachmentBtnClick);
    connect(FinishDateTime, &QCheckBox::clicked, this, &TMissionEditForm::FinishDateTimeClick);
    connect(FinishNeedDate, &QDateEdit::dateChanged, this, &TMissionEditForm::FinishNeedDateChange);
    connect(CountdownTimer, &QTimer::timeout, this, &TMissionEditForm::CountdownTimerTick);
    connect(OpenDocumentLink, &QLabel::linkActivated, this, &TMissionEditForm::OpenDocumentLinkClick);
    // Text edits mark the form as changed. Worker, work-group, date and checkbox changes call
    // markChanged from their own handlers.
    connect(MissionTitle, &QLineEdit::textChanged, this, &TMissionEditForm::markChanged);
    connect(MissionDescription, &QPlainTextEdit::textChanged, this, &TMissionEditForm::markChanged);
    connect(FinishNeedTime_h, &QComboBox::editTextChanged, this, &TMissionEditForm::markChanged);
    connect(FinishNeedTime_m, &QComboBox::editTextChanged, this, &TMissionEditForm::markChanged);
    connect(MissionAttachment, &FileList::filesChanged, this, &TMissionEditForm::markChanged);
}

// --- opening

TMissionEditForm *TMissionEditForm::openNew(TGenMDIForm *main) {
    return main->openChild<TMissionEditForm>(main->MakeWindowName(kFamily), kIcon,
                                             [](TMissionEditForm *f) { f->prepareNew(); });
}

TMissionEditForm *TMissionEditForm::openExisting(TGenMDIForm *main, int missionId, int documentId) {
    // The mission is read before any window is made. A missing mission gives a warning and
    // nullptr, and no window opens.
    const std::optional<Mission> m = MissionData::load(missionId);
    if (!m) {
        Msg::warning(QStringLiteral("Поручение не найдено."));
        return nullptr;
    }
    return main->openChild<TMissionEditForm>(main->MakeWindowName(kFamily), kIcon, [&](TMissionEditForm *f) {
        // The document ID is set before loadExisting, because loadExisting shows the document link
        // only when the ID is non-zero.
        f->m_documentId = documentId;
        f->loadExisting(*m);
    });
}

void TMissionEditForm::prepareNew() {
    // m_loading stays true while the fields are filled, so the signals they emit do not enable OK.
    m_loading = true;
    m_mode = NewMission;
    setWindowTitle(QStringLiteral("Создание поручения"));
    CaptionBar->setText(QStringLiteral("Создание поручения"));
    OKBtn->setText(QStringLiteral("Создать"));
    OKBtn->show();
    Session &s = session();
    // Rights are reloaded so that the keyword checks below see the session's current grants.
    s.LoadRights();
    m_creatorId = s.UserId;
    StatusPanel0->setText(QStringLiteral("<b>От кого:</b>  ") + s.UserName.toHtmlEscaped());
    // Without a right to address others the mission goes to oneself.
    const bool chooseWorker =
        keywordsGranted({QStringLiteral("MissionToOwnDepartment"), QStringLiteral("MissionToOwnLevel"),
                         QStringLiteral("MissionToLowLevel"), QStringLiteral("MissionToHighLevel")});
    SelectWorkerBtn->setVisible(chooseWorker);
    // Without the worker picker the mission is addressed to the current user, filled in here.
    if (!chooseWorker) {
        m_workerId = s.UserId;
        Worker->setText(s.UserName);
    }
    // The work-group buttons follow the same rule with their own four keywords.
    const bool chooseGroup = keywordsGranted(
        {QStringLiteral("MissionWorkGroupFromOwnDepartment"), QStringLiteral("MissionWorkGroupFromOwnLevel"),
         QStringLiteral("MissionWorkGroupFromLowLevel"), QStringLiteral("MissionWorkGroupFromHighLevel")});
    WorkGroupManagerBtn->setVisible(chooseGroup);
    DelUserBtn->setVisible(chooseGroup);
    AddMissionAttachmentBtn->show();
    MissionAttachment->deleteAction()->setVisible(true);
    FinishDateTime->setEnabled(true);
    setDeadline(QDateTime());
    // OK stays disabled until the first edit. m_last records the blank state, and the save request
    // later carries it as the last known state.
    OKBtn->setEnabled(false);
    NeedSaveLabel->hide();
    m_last = currentState();
    m_loading = false;
    MissionTitle->setFocus();
}

void TMissionEditForm::loadExisting(const Mission &m) {
    m_loading = true;
    m_mode = ExistingMission;
    m_missionId = m.id;
    OKBtn->setText(QStringLiteral("Сохранить"));
    OpenDocumentLink->setVisible(m_documentId != 0);
    MissionTitle->setText(m.title);
    setWindowTitle(QStringLiteral("Поручение: ") + m.title);
    MissionDescription->setPlainText(m.description);
    m_workerId = m.workerId;
    m_creatorId = m.creatorId;
    Worker->setText(m.workerName);
    setDeadline(m.deadline);
    StatusPanel1->setText(QStringLiteral("<b>Создано:</b>  ") +
                          m.created.toString(QStringLiteral("dd.MM.yy")) + QStringLiteral("  ") +
                          m.created.toString(QStringLiteral("h:mm")));
    StatusPanel0->setText(QStringLiteral("<b>От кого:</b>  ") + m.creatorName.toHtmlEscaped());
    StatusPanel2->clear();
    m_processId = m.processId;
    ProcessNameLabel->setText(m.processTitle);
    QStringList names;
    // m_knownMembers maps each shown member name to its user ID. The save request carries it along
    // with the names shown in the list.
    m_knownMembers.clear();
    for (const Member &member : m.workGroup) {
        names << member.name;
        m_knownMembers.insert(member.name, member.userId);
    }
    setWorkGroup(names);
    setFiles(m.files);
    // m_last is taken after the fields are filled and before applyState, because applyState reads
    // m_last.deadline to decide on the countdown.
    m_last = currentState();
    applyState(Current{m.status, m.workerId, m.creatorId, m.processId});
    // markSaved also makes m_watch remember the current stamp and resets m_editStatus to the
    // loaded status.
    markSaved();
    m_loading = false;
    // The log is pointed at this mission and reloaded after m_loading ends.
    LogPage->setMission(m.id);
    LogPage->load();
    ChangedLine->hide();
    const int id = m.id, me = session().UserId;
    // Registers the mission's live-update event together with a function that reads its change
    // stamp for this user. liveChange later hands incoming event names to m_watch->check.
    m_watch->follow(LiveUpdates::missionEvent(id), [id, me] { return MissionData::changeStamp(id, me); });
}

bool TMissionEditForm::liveChange(const QSet<QString> &names) {
    // A new mission has nothing to watch, so it always answers true. For an existing one m_watch
    // decides.
    if (m_mode != ExistingMission)
        return true;
    return m_watch->check(names);
}

void TMissionEditForm::ChangedRefreshClick() {
    // When OK is enabled there are unsaved edits, and the user must agree to drop them. The
    // mission is then read again and shown, or the window closes with a warning if the mission has
    // been deleted.
    if (OKBtn->isEnabled() &&
        Msg::show(QMessageBox::Question, QStringLiteral("Обновление поручения"),
                  QStringLiteral("Несохранённые изменения поручения будут заменены сохранёнными другим "
                                 "пользователем. Обновить поручение?"),
                  QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    const std::optional<Mission> m = MissionData::load(m_missionId);
    if (!m) {
        missionGone();
        return;
    }
    loadExisting(*m);
}

// --- state

Party TMissionEditForm::party() const {
    // The roles of the current user in this mission: worker, creator, both or neither, by
    // comparing user IDs.
    const int me = session().UserId;
    return Party{m_workerId == me, m_creatorId == me};
}

void TMissionEditForm::applyState(const Current &c, bool ownTransition) {
    m_status = c.status;
    // ownTransition is true only after this window's own transition. With edits still unsaved,
    // m_editStatus then keeps the status the edits were made under, so that save can still write
    // them with that status's rights.
    if (!ownTransition || !OKBtn->isEnabled())
        m_editStatus = c.status;
    m_creatorId = c.creatorId;
    m_processId = c.processId;
    const int me = session().UserId;
    const Party p{c.workerId == me, c.creatorId == me};
    // Button visibility depends on the status, the user's roles, whether the mission belongs to a
    // process, and the current worker rights.
    const Buttons b = buttonsFor(c.status, p, c.processId != 0, currentWorkerRights());
    AcceptBtn->setVisible(b.accept);
    DiscardBtn->setVisible(b.discard);
    DiscardBtn->setEnabled(b.discardEnabled);
    FinishBtn->setVisible(b.finish);
    ShelveBtn->setVisible(b.shelve);
    ReturnBtn->setVisible(b.ret);
    const EditRights e = editRightsFor(c.status, p);
    setFieldsEditable(e.creatorFields, e.workGroup);
    OKBtn->setVisible(e.workGroup);
    // Once the status has passed New, the actions tab stays visible for the life of this window.
    // Nothing here clears m_actionsShown again.
    if (c.status > New)
        m_actionsShown = true;
    PageControl->setTabVisible(1, m_actionsShown);
    // Messages can be posted to the log only while the status is at most Accepted.
    LogPage->setPostingEnabled(c.status <= Accepted);
    // The countdown runs only for a saved deadline and a status up to Declined. It uses
    // m_last.deadline, not whatever is typed in the boxes.
    if (!m_last.deadline.isNull() && c.status <= Declined) {
        startCountdown(m_last.deadline);
    } else {
        // A finished mission has no time left to show, not even a frozen one.
        stopCountdown();
        StatusPanel2->clear();
    }
    updateHeading();
}

void TMissionEditForm::updateHeading() {
    // Only existing missions get a status heading. A new mission keeps its creation caption.
    if (m_mode != ExistingMission)
        return;
    CaptionBar->setText(headingFor(m_status, party().worker, m_last.deadline, QDateTime::currentDateTime()));
}

void TMissionEditForm::setFieldsEditable(bool creatorFields, bool workGroup) {
    MissionTitle->setReadOnly(!creatorFields);
    MissionDescription->setReadOnly(!creatorFields);
    AddMissionAttachmentBtn->setVisible(creatorFields);
    MissionAttachment->deleteAction()->setVisible(creatorFields);
    SelectWorkerBtn->setVisible(creatorFields);
    FinishDateTime->setEnabled(creatorFields);
    // The date and time boxes need creator rights and a ticked checkbox. The work-group buttons
    // depend only on the work-group right.
    const bool boxes = creatorFields && FinishDateTime->isChecked();
    FinishNeedDate->setEnabled(boxes);
    FinishNeedTime_h->setEnabled(boxes);
    FinishNeedTime_m->setEnabled(boxes);
    WorkGroupManagerBtn->setVisible(workGroup);
    DelUserBtn->setVisible(workGroup);
}

void TMissionEditForm::setDeadline(const QDateTime &deadline) {
    // Sets m_loading while the boxes change, so their signals do not mark the form as changed,
    // then restores the caller's value so that an outer load stays active. A null deadline unticks
    // the box, blanks the fields and disables them.
    const bool loading = m_loading;
    m_loading = true;
    const bool set = !deadline.isNull();
    FinishDateTime->setChecked(set);
    FinishNeedDate->setDate(set ? deadline.date() : noDate());
    FinishNeedTime_h->setEditText(set ? deadline.toString(QStringLiteral("h")) : QString());
    FinishNeedTime_m->setEditText(set ? deadline.toString(QStringLiteral("mm")) : QString());
    FinishNeedDate->setEnabled(set);
    FinishNeedTime_h->setEnabled(set);
    FinishNeedTime_m->setEnabled(set);
    m_loading = loading;
}

QDateTime TMissionEditForm::enteredDeadline() const {
    // Gives a null value when the box is unticked, the date is the empty date, or either time text
    // is not a number. For example, hour text 9 and minute text 05 give 09:05 on the chosen date.
    if (!FinishDateTime->isChecked())
        return {};
    const QDate d = FinishNeedDate->date();
    bool hOk = false, mOk = false;
    const int h = FinishNeedTime_h->currentText().toInt(&hOk);
    const int m = FinishNeedTime_m->currentText().toInt(&mOk);
    if (d == noDate() || !hOk || !mOk)
        return {};
    return QDateTime(d, QTime(h, m));
}

QStringList TMissionEditForm::workGroupNames() const {
    QStringList out;
    for (int i = 0; i < WorkGroup->count(); ++i)
        out << WorkGroup->item(i)->text();
    return out;
}

void TMissionEditForm::setWorkGroup(const QStringList &names) {
    // Drops empty names and duplicates and keeps the first occurrence in order. For example, A, B,
    // A and an empty name show as A, B.
    WorkGroup->clear();
    QStringList unique;
    for (const QString &n : names)
        if (!n.isEmpty() && !unique.contains(n))
            unique << n;
    WorkGroup->addItems(unique);
}

QList<int> TMissionEditForm::storedFileIds() const {
    return MissionAttachment->storedIds();
}

QStringList TMissionEditForm::newFilePaths() const {
    return MissionAttachment->newPaths();
}

// m_shownFileIds records which stored files were shown. The save request can then compare them
// with the IDs still in the list to find the removed ones.
void TMissionEditForm::setFiles(const QList<StoredFile> &files) {
    MissionAttachment->clearFiles();
    m_shownFileIds.clear();
    for (const StoredFile &f : files) {
        MissionAttachment->addStored(f.id, f.name);
        m_shownFileIds << f.id;
    }
}

void TMissionEditForm::addNewFile(const QString &path) {
    MissionAttachment->addNew(path);
    markChanged();
}

void TMissionEditForm::removeFileRow(int row) {
    MissionAttachment->removeFileRow(row);
}

MissionData::SavedState TMissionEditForm::currentState() const {
    // The snapshot kept in m_last: worker name, work-group names and the entered deadline.
    return SavedState{Worker->text(), workGroupNames(), enteredDeadline()};
}

void TMissionEditForm::markChanged() {
    // Ignored while code fills the fields. Otherwise it shows the unsaved label and enables OK,
    // and canClose treats an enabled OK as the unsaved-changes flag.
    if (m_loading)
        return;
    NeedSaveLabel->show();
    OKBtn->setEnabled(true);
}

void TMissionEditForm::markSaved() {
    m_watch->remember();
    NeedSaveLabel->hide();
    OKBtn->setEnabled(false);
    // m_editStatus follows m_status again, because no edits remain that were made under an older
    // status.
    m_editStatus = m_status;
}

// --- countdown

void TMissionEditForm::startCountdown(const QDateTime &target) {
    m_countdownTarget = target;
    CountdownTimer->start();
    CountdownTimerTick(); // the first tick comes at once
}

void TMissionEditForm::stopCountdown() {
    CountdownTimer->stop();
}

void TMissionEditForm::CountdownTimerTick() {
    if (m_countdownTarget.isNull())
        return;
    StatusPanel2->setText(countdownText(QDateTime::currentDateTime(), m_countdownTarget));
}

// --- replies

void TMissionEditForm::ReadReplies() {
    // Picker windows leave their results as numbered replies. Here 6 and 7 carry the chosen
    // worker's name and ID, and 8 carries the work group as names separated by newlines. Blank
    // mode reads its own replies instead.
    if (isBlankMode()) {
        readPostReplies();
        return;
    }
    const QString name = takeReply(6);
    const QString id = takeReply(7);
    // A worker is taken only when both name and ID arrived. The new worker is removed from the
    // work group so that one person is not both.
    if (!name.isEmpty() && !id.isEmpty()) {
        m_workerId = id.toInt();
        m_workerChanged = true;
        Worker->setText(name);
        QStringList group = workGroupNames();
        if (group.removeAll(name))
            setWorkGroup(group);
        markChanged();
    }
    const QString group = takeReply(8);
    if (!group.isEmpty()) {
        QStringList names = group.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The current worker is removed from a returned group for the same reason, and empty lines
        // are skipped by the split.
        names.removeAll(Worker->text());
        setWorkGroup(names);
        markChanged();
    }
}

// --- editing

void TMissionEditForm::SelectWorkerBtnClick() {
    // Each editor keeps at most one worker picker. An earlier one is closed before the new one
    // opens.
    if (m_workerPicker)
        m_workerPicker->closeWindow();
    if (isBlankMode()) {
        m_workerPicker = TSelectPostForm::open(mainForm(), windowNumber(), 18, QString(),
                                               QStringLiteral("Бланк поручения: Выбор должности"),
                                               QStringLiteral("MissionSelectPostForm"));
        return;
    }
    m_workerPicker = Pickers::missionWorker(mainForm(), windowNumber());
}

void TMissionEditForm::WorkGroupManagerBtnClick() {
    // The same rule holds for the work-group picker. In blank mode it also receives m_workGroupIds
    // next to the names.
    if (m_groupPicker)
        m_groupPicker->closeWindow();
    if (isBlankMode()) {
        m_groupPicker = TSelectPostWorkGroupForm::open(
            mainForm(), QStringLiteral("MissionSelectPostWorkGroupForm"), windowNumber(), 20,
            workGroupNames(), m_workGroupIds,
            QStringLiteral("Бланк поручения: Редактирование должностей рабочей группы"),
            QStringLiteral("Должности рабочей группы"));
        return;
    }
    m_groupPicker = Pickers::missionWorkGroup(mainForm(), windowNumber(), workGroupNames());
}

void TMissionEditForm::DelUserBtnClick() {
    QListWidgetItem *item = WorkGroup->currentItem();
    // Acts only on an item that is both current and selected. A current row with no selection is
    // left alone.
    if (!item || !item->isSelected())
        return;
    if (isBlankMode()) {
        if (!Msg::confirmDelete(
                QStringLiteral("Вы действительно хотите удалить должность из рабочей группы?")))
            return;
        // In blank mode m_workGroupIds runs parallel to the list rows, so the ID at the same row
        // goes too. The bounds check covers an ID list shorter than the list.
        const int row = WorkGroup->row(item);
        if (row >= 0 && row < m_workGroupIds.size())
            m_workGroupIds.removeAt(row);
        delete WorkGroup->takeItem(row);
        markChanged();
        return;
    }
    if (!Msg::confirmDelete(QStringLiteral("Вы действительно хотите удалить сотрудника из рабочей группы?")))
        return;
    delete WorkGroup->takeItem(WorkGroup->row(item));
    markChanged();
}

void TMissionEditForm::AddMissionAttachmentBtnClick() {
    MissionFiles::addFiles(MissionAttachment, this);
}

void TMissionEditForm::FinishDateTimeClick() {
    // Enables the boxes to match the checkbox. Unticking clears the date and times under
    // m_loading, stops the countdown and clears its panel. In both cases the form is marked as
    // changed once.
    const bool on = FinishDateTime->isChecked();
    FinishNeedDate->setEnabled(on);
    FinishNeedTime_h->setEnabled(on);
    FinishNeedTime_m->setEnabled(on);
    if (!on) {
        const bool loading = m_loading;
        m_loading = true;
        FinishNeedDate->setDate(noDate());
        FinishNeedTime_h->setEditText(QString());
        FinishNeedTime_m->setEditText(QString());
        m_loading = loading;
        StatusPanel2->clear();
        stopCountdown();
    }
    markChanged();
}

void TMissionEditForm::FinishNeedDateChange() {
    // Picking a date while the hour is empty fills in 8:00 as the time.
    if (m_loading)
        return;
    if (FinishNeedTime_h->currentText().isEmpty()) {
        FinishNeedTime_h->setEditText(QStringLiteral("8"));
        FinishNeedTime_m->setEditText(QStringLiteral("00"));
    }
    markChanged();
}

void TMissionEditForm::FinishNeedTime_hExit() {
    const QString t = FinishNeedTime_h->currentText();
    // Hours above 23 become 00: 23 stays, 24 becomes 00. An empty field stays empty.
    if (!t.isEmpty() && t.toInt() > 23)
        FinishNeedTime_h->setEditText(QStringLiteral("00"));
}

void TMissionEditForm::FinishNeedTime_mExit() {
    const QString t = FinishNeedTime_m->currentText();
    if (t.isEmpty())
        return;
    // Minutes of 60 or more become 00, and a single digit gets a leading zero, so 7 becomes 07.
    if (t.toInt() >= 60)
        FinishNeedTime_m->setEditText(QStringLiteral("00"));
    else if (t.size() == 1)
        FinishNeedTime_m->setEditText(QLatin1Char('0') + t);
}

bool TMissionEditForm::eventFilter(QObject *watched, QEvent *event) {
    // Watches both the combo boxes and their line edits, because typing goes to the line edit. A
    // printable key whose text holds any non-digit or non-ASCII character is swallowed. Losing
    // focus runs the exit check for that field.
    const bool hour = watched == FinishNeedTime_h || watched == FinishNeedTime_h->lineEdit();
    const bool minute = watched == FinishNeedTime_m || watched == FinishNeedTime_m->lineEdit();
    if (hour || minute) {
        if (event->type() == QEvent::KeyPress) {
            // Digits only; keys that type nothing (editing, moving, Tab) still work.
            const QString text = static_cast<QKeyEvent *>(event)->text();
            if (!text.isEmpty() && text.at(0).isPrint()) {
                for (const QChar c : text)
                    if (!c.isDigit() || c.unicode() > 127)
                        return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            if (hour)
                FinishNeedTime_hExit();
            else
                FinishNeedTime_mExit();
        }
    }
    return TChildForm::eventFilter(watched, event);
}

void TMissionEditForm::OpenDocumentLinkClick() {
    if (m_documentId)
        mainForm()->OpenDocument(m_documentId, false); // the document itself, not back to this mission
}

// --- saving

void TMissionEditForm::OKBtnClick() {
    save(false);
}

bool TMissionEditForm::save(bool fromClose) {
    // fromClose is true when canClose calls save. Then the window is not closed here, because the
    // close in progress does that.
    if (isBlankMode() || isProcessMode()) {
        // These modes close after every save.
        const bool saved = isBlankMode() ? saveBlank() : saveProcess();
        if (saved && !fromClose)
            closeWindow();
        return saved;
    }
    const QString title = MissionTitle->text();
    // A title made only of spaces counts as missing.
    if (title.trimmed().isEmpty()) {
        Msg::warning(QStringLiteral("Не определен заголовок поручения."));
        return false;
    }
    if (m_workerId == 0 || Worker->text().isEmpty()) {
        Msg::warning(QStringLiteral("Не выбран адресат поручения."));
        return false;
    }
    QDateTime deadline;
    // After a transition of this window the fields are read-only, but edits
    // made before it are still the creator's to save.
    const bool ownMove = m_mode == ExistingMission && m_editStatus != m_status;
    // Creator fields are written for a new mission, when the title is still editable, or after an
    // own transition if the status the edits were made under allowed them.
    const bool creatorFields = m_mode == NewMission || !MissionTitle->isReadOnly() ||
                               (ownMove && editRightsFor(m_editStatus, party()).creatorFields);
    // The typed deadline is checked only when creator fields are written. Without that right, the
    // last saved deadline is sent back unchanged.
    if (FinishDateTime->isChecked() && creatorFields) {
        // The empty date stands for no date, so checkDeadline receives a null QDate for it.
        const QDate date = FinishNeedDate->date() == noDate() ? QDate() : FinishNeedDate->date();
        const DeadlineCheck c =
            checkDeadline(date, FinishNeedTime_h->currentText(), FinishNeedTime_m->currentText(),
                          QDateTime::currentDateTime(), &deadline);
        if (c != DeadlineCheck::Ok) {
            Msg::warning(deadlineMessage(c));
            return false;
        }
    } else if (!creatorFields) {
        deadline = m_last.deadline;
    }

    Session &s = session();
    // Rights are reloaded before the request so that missionScope and the server-side checks use
    // current grants.
    s.LoadRights();
    SaveRequest r;
    r.missionId = m_mode == NewMission ? 0 : m_missionId;
    r.me = s.UserId;
    r.shownStatus = m_status;
    // -1 means no own transition has happened since the last save.
    r.editedStatus = ownMove ? m_editStatus : -1;
    r.writeFields = creatorFields;
    r.title = title;
    r.description = MissionDescription->toPlainText();
    r.workerId = m_workerId;
    r.workerName = Worker->text();
    r.workerChanged = m_workerChanged;
    r.missionScope = s.MissionScope;
    r.deadline = deadline;
    r.workGroup = workGroupNames();
    r.knownMembers = m_knownMembers;
    r.keptFileIds = storedFileIds();
    r.shownFileIds = m_shownFileIds;
    r.newFiles = newFilePaths();
    r.last = m_last;

    SaveResult res;
    // A database failure is shown as an error, and the form keeps its unsaved state and enabled
    // OK.
    try {
        res = MissionData::save(r);
    } catch (const DbError &e) {
        Msg::databaseError(e.text());
        return false;
    }
    switch (res.outcome) {
    case SaveOutcome::Saved:
        break;
    case SaveOutcome::Gone:
        Msg::warning(kGoneText);
        return false;
    case SaveOutcome::Changed:
        // After the warning, the stored state is read and applied so that buttons and rights match
        // it. The user's edits stay in the fields.
        Msg::warning(kChangedText);
        if (const std::optional<Current> c = MissionData::current(m_missionId))
            applyState(*c);
        return false;
    case SaveOutcome::WorkerUnavailable:
        Msg::warning(QStringLiteral("Выбранный ответственный исполнитель больше недоступен: он скрыт или "
                                    "переведён в подразделение, которому вы не можете давать поручения.\n"
                                    "Выберите другого исполнителя."));
        return false;
    }
    // Partial success: names that could not be added and files that were not found are reported,
    // but the save still counts.
    if (!res.leftOut.isEmpty())
        Msg::info(QStringLiteral("Не найдены и не включены в рабочую группу: ") +
                  res.leftOut.join(QStringLiteral(", ")) + QLatin1Char('.'));
    if (!res.missingFiles.isEmpty())
        Msg::info(QStringLiteral("Файлы не найдены и не прикреплены: ") +
                  res.missingFiles.join(QStringLiteral(", ")) + QLatin1Char('.'));
    markSaved();
    m_workerChanged = false;
    // A new mission takes its new ID and refreshes the other lists. It then closes, unless
    // canClose is already closing it.
    if (m_mode == NewMission) {
        m_missionId = res.missionId;
        refreshLists();
        if (!fromClose)
            closeWindow();
        return true;
    }
    if (r.writeFields)
        setWindowTitle(QStringLiteral("Поручение: ") + title);
    // What is stored now, other clients' additions included.
    m_loading = true;
    QStringList names;
    m_knownMembers.clear();
    for (const Member &member : MissionData::workGroup(m_missionId)) {
        names << member.name;
        m_knownMembers.insert(member.name, member.userId);
    }
    setWorkGroup(names);
    setFiles(MissionData::files(m_missionId));
    m_last = res.saved;
    m_last.workGroup = names;
    m_loading = false;
    // The countdown restarts with the deadline just saved.
    if (!m_last.deadline.isNull() && m_status <= Declined)
        startCountdown(m_last.deadline);
    updateHeading();
    // The log reloads from page 1, where the newest entries are.
    LogPage->loadFirstPage();
    return true;
}

// --- life cycle

void TMissionEditForm::AcceptBtnClick() {
    transition(Transition::Accept);
}

void TMissionEditForm::DiscardBtnClick() {
    if (ask(QStringLiteral("Отклонение поручения"),
            QStringLiteral("Вы действительно хотите отклонить поручение?")))
        transition(Transition::Discard);
}

void TMissionEditForm::FinishBtnClick() {
    if (ask(QStringLiteral("Завершение поручения"),
            QStringLiteral("Вы действительно хотите завершить выполнение поручения?")))
        transition(Transition::Finish);
}

void TMissionEditForm::ShelveBtnClick() {
    if (ask(QStringLiteral("Отправка в архив"),
            QStringLiteral("Вы действительно хотите отправить поручение в архив?")))
        transition(Transition::Shelve);
}

void TMissionEditForm::ReturnBtnClick() {
    if (ask(QStringLiteral("Возврат на исполнение"),
            QStringLiteral("Вы действительно хотите вернуть поручение на исполнение?")))
        transition(Transition::Return);
}

// MissionData::perform applies the move in the database. The callback asks the main window to
// advance the mission's process, and does so only when there is a main window.
void TMissionEditForm::transition(Transition t) {
    TransitionResult res;
    TGenMDIForm *main = mainForm();
    try {
        res = MissionData::perform(t, m_missionId, session().UserId, m_status, currentWorkerRights(),
                                   [main](int process, int element, int document) {
                                       if (main)
                                           main->AdvanceProcess(process, element, document);
                                   });
    } catch (const DbError &e) {
        Msg::databaseError(e.text());
        return;
    }
    switch (res.outcome) {
    case TransitionOutcome::Gone:
        missionGone();
        return;
    case TransitionOutcome::Changed:
        // Another user acted first. The shown worker and state are brought up to date, and nothing
        // else happens.
        Msg::warning(kChangedText);
        m_workerId = res.now.workerId;
        applyState(res.now);
        return;
    case TransitionOutcome::Done:
        break;
    }
    // Other windows' lists are refreshed. The state is then applied as this window's own
    // transition, so unsaved edits keep the status they were made under.
    refreshLists();
    applyState(res.now, true);
    // Discarding, or finishing a mission that belongs to a process, closes the window. Other moves
    // keep it open and reload the log from page 1.
    const bool processFinish = t == Transition::Finish && m_processId != 0;
    if (t == Transition::Discard || processFinish) {
        // Unsaved edits are not dropped silently: the close asks about them.
        closeWindow();
        return;
    }
    LogPage->loadFirstPage();
}

void TMissionEditForm::missionGone() {
    Msg::warning(kGoneText);
    // markSaved comes first, so the close asks nothing about edits to a mission that no longer
    // exists.
    markSaved();
    closeWindow();
}

void TMissionEditForm::refreshLists() {
    // What this window just did is no change by another user.
    m_watch->remember();
    TGenMDIForm *main = mainForm();
    if (!main)
        return;
    // Lists of other subsystems are reached by name; a failing refresh never
    // undoes what was done here.
    for (const QString &name : {QStringLiteral("MissionForm"), QStringLiteral("DocumentForm")}) {
        TChildForm *w = main->findChildWindow(name);
        // Only windows found by name that have a reloadList() method are called. Any other window
        // is skipped.
        if (!w || w->metaObject()->indexOfMethod("reloadList()") < 0)
            continue;
        try {
            QMetaObject::invokeMethod(w, "reloadList");
        } catch (...) {
        }
    }
    // Summaries are refreshed in every case, whether or not a list window was found.
    main->RefreshSummaries();
}

// --- closing

bool TMissionEditForm::canClose() {
    if (!OKBtn->isEnabled())
        return true;
    // A form with an empty title, description and work group closes without asking, even when OK
    // is enabled.
    if (MissionTitle->text().isEmpty() && MissionDescription->toPlainText().isEmpty() &&
        WorkGroup->count() == 0)
        return true;
    const QString question = isBlankMode() ? QStringLiteral("Сохранить изменения в бланке поручения «")
                                           : QStringLiteral("Сохранить изменения в поручении «");
    // askSaveOnClose receives save(true), so a successful save does not close the window a second
    // time.
    return askSaveOnClose(question + MissionTitle->text() + QStringLiteral("»?"),
                          [this] { return save(true); });
}

void TMissionEditForm::closeEvent(QCloseEvent *e) {
    TChildForm::closeEvent(e);
    // Cleanup runs only when the base class accepted the close. The timer stops, and the log's
    // page size is written to the settings.
    if (!e->isAccepted())
        return;
    stopCountdown();
    LogPage->writePageSize();
    // Only the pickers this editor opened: another editor's stay open.
    for (TChildForm *picker : {m_workerPicker.data(), m_groupPicker.data()})
        if (picker)
            picker->closeWindow();
}
