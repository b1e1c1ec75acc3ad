// The mission editor's blank modes (a process element's mission blank) and
// process modes (a mission of a process being launched or running).
#include "TMissionEditForm.h"

#include "MissionBlankData.h"
#include "core/Db.h"
#include "core/FileList.h"
#include "core/Msg.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"
#include "org/TSelectPostForm.h"
#include "org/TSelectPostWorkGroupForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>

using namespace MissionData;

namespace {
constexpr int kIcon = 6;
constexpr int kExecutionType = 7;
constexpr int kPostSlot = 18;      // post name, its ID in 19
constexpr int kPostGroupSlot = 20; // post names, their IDs in 21
} // namespace

// --- opening

TMissionEditForm *TMissionEditForm::openBlank(TGenMDIForm *main, int elementId, int elementType,
                                              const QString &elementTitle, int caller) {
    // Opens the blank editor as a child window. The setup lambda sets the caller, the reply kind
    // and m_elementId before it calls loadBlank, because loadBlank uses m_elementId to fetch the
    // blank.
    return main->openChild<TMissionEditForm>(main->MakeWindowName(QStringLiteral("PlanMissionEditForm")),
                                             kIcon, [&](TMissionEditForm *f) {
                                                 f->setCaller(caller);
                                                 f->m_replyKind = kPlanReply;
                                                 f->m_elementId = elementId;
                                                 f->loadBlank(elementTitle, elementType);
                                             });
}

// A nonzero missionId is loaded first. If that mission no longer loads, the user is warned and no
// window opens, so the caller gets nullptr. A zero missionId means a new mission and skips the
// load.
TMissionEditForm *TMissionEditForm::openProcessMission(TGenMDIForm *main, const ProcessCall &call) {
    std::optional<Mission> stored;
    if (call.missionId) {
        stored = MissionData::load(call.missionId);
        if (!stored) {
            Msg::warning(QStringLiteral("Поручение не найдено."));
            return nullptr;
        }
    }
    // Document replies use their own window-name family, so the participants editor of a running
    // process and the launch editor get different window names.
    const QString family = call.replyKind == kDocumentReply ? QStringLiteral("ProcessStateMissionEditForm")
                                                            : QStringLiteral("ProcessMissionEditForm");
    return main->openChild<TMissionEditForm>(main->MakeWindowName(family), kIcon, [&](TMissionEditForm *f) {
        f->setCaller(call.caller);
        // A null pointer tells loadProcess that there is no stored mission, which puts it into
        // NewProcessMission mode.
        f->loadProcess(call, stored ? &*stored : nullptr);
    });
}

void TMissionEditForm::loadBlank(const QString &elementTitle, int elementType) {
    // m_loading stays true while the widgets are filled, and is cleared only after the m_last
    // snapshot is taken.
    m_loading = true;
    m_elementType = elementType;
    setWindowTitle(QStringLiteral("Схема процесса: ") + elementTitle);
    StatusPanel0->setText(QStringLiteral("<b>") + elementTitle.toHtmlEscaped() + QStringLiteral("</b>"));
    CaptionBar->setText(elementType == kExecutionType ? QStringLiteral("Бланк исполнения документа")
                                                      : QStringLiteral("Бланк поручения"));
    BlankOptions->show();
    OKBtn->setText(QStringLiteral("Сохранить"));
    OKBtn->show();
    // A blank edits every part of the mission, so the attachment, worker, work-group and
    // remove-user buttons are all shown.
    for (QPushButton *b : {AddMissionAttachmentBtn, SelectWorkerBtn, WorkGroupManagerBtn, DelUserBtn})
        b->show();
    MissionAttachment->deleteAction()->setVisible(false);
    MissionTitle->setReadOnly(false);
    MissionDescription->setReadOnly(false);
    FinishDateTime->setEnabled(true);
    // The deadline is cleared first so a new blank starts with none; for an existing blank, the
    // stored deadline overwrites it below.
    setDeadline(QDateTime());

    const std::optional<MissionBlankData::Blank> b = MissionBlankData::load(m_elementId);
    // Whether a blank exists decides the mode; saveBlank later switches NewBlank to ExistingBlank.
    m_mode = b ? ExistingBlank : NewBlank;
    if (b) {
        MissionTitle->setText(b->title);
        MissionDescription->setPlainText(b->description);
        const MissionBlankData::Flags &f = b->flags;
        TitleEdit->setChecked(f.titleEdit);
        DescriptionStar->setChecked(f.descriptionStar);
        DescriptionEdit->setChecked(f.descriptionEdit);
        AttachmentStar->setChecked(f.attachmentStar);
        AttachmentEdit->setChecked(f.attachmentEdit);
        PostEdit->setChecked(f.workerEdit);
        FinishStar->setChecked(f.finishStar);
        FinishEdit->setChecked(f.finishEdit);
        WorkgroupStar->setChecked(f.workgroupStar);
        WorkgroupEdit->setChecked(f.workgroupEdit);
        // m_workerId is set before setPostWorkGroup, which filters the worker's own post out of
        // the work group.
        m_workerId = b->workerPostId;
        Worker->setText(b->workerPostName);
        setDeadline(b->deadline);
        QStringList names;
        QList<int> ids;
        for (const MissionBlankData::Post &p : b->workGroup) {
            names << p.name;
            ids << p.id;
        }
        setPostWorkGroup(names, ids);
        setFiles(b->files);
    }
    // The loaded values become the saved baseline, and m_last records them as the state the form
    // was opened with.
    markSaved();
    m_last = currentState();
    m_loading = false;
    MissionTitle->setFocus();
}

void TMissionEditForm::loadProcess(const ProcessCall &call, const Mission *stored) {
    m_loading = true;
    // These fields come from the call and are read later by saveProcess and by the reply sent
    // after saving. m_missionId is 0 for a new mission.
    m_mode = stored ? ExistingProcessMission : NewProcessMission;
    m_elementId = call.elementId;
    m_elementType = call.elementType;
    m_processId = call.processId;
    m_documentId = call.documentId;
    m_missionId = stored ? stored->id : 0;
    m_wizardRow = call.wizardRow;
    m_replyKind = call.replyKind;
    // A document reply means the process is already running. The form then shows it as
    // "participants", skips the blank's rules and locks everything except the worker and the work
    // group.
    const bool fromDocument = call.replyKind == kDocumentReply;
    setWindowTitle(fromDocument ? call.elementTitle + QStringLiteral(": Участники")
                                : QStringLiteral("Запуск процесса: ") + call.elementTitle);
    StatusPanel0->setText(QStringLiteral("<b>") + call.elementTitle.toHtmlEscaped() + QStringLiteral("</b>"));
    CaptionBar->setText(call.elementType == kExecutionType ? QStringLiteral("Просмотр исполнения документа")
                                                           : QStringLiteral("Просмотр поручения"));
    BlankOptions->hide();
    // The button reads "save" for a stored mission and "create" for a new one.
    OKBtn->setText(stored ? QStringLiteral("Сохранить") : QStringLiteral("Создать"));
    OKBtn->show();
    SelectWorkerBtn->show();

    // The blank's rules; its deadline, worker post, work group and files
    // are not copied (the launch did that for the missions it made itself).
    if (!fromDocument) {
        const std::optional<MissionBlankData::Blank> b = MissionBlankData::load(m_elementId);
        // Without a stored blank, default-constructed Flags decide every check box.
        const MissionBlankData::Flags f = b ? b->flags : MissionBlankData::Flags{};
        TitleEdit->setChecked(f.titleEdit);
        DescriptionStar->setChecked(f.descriptionStar);
        DescriptionEdit->setChecked(f.descriptionEdit);
        AttachmentStar->setChecked(f.attachmentStar);
        AttachmentEdit->setChecked(f.attachmentEdit);
        PostEdit->setChecked(f.workerEdit);
        FinishStar->setChecked(f.finishStar);
        FinishEdit->setChecked(f.finishEdit);
        WorkgroupStar->setChecked(f.workgroupStar);
        WorkgroupEdit->setChecked(f.workgroupEdit);
        // The blank's title and description only prefill a new mission; a stored mission's own
        // text is set below instead.
        if (b && !stored) {
            MissionTitle->setText(b->title);
            MissionDescription->setPlainText(b->description);
        }
    }
    if (stored) {
        MissionTitle->setText(stored->title);
        MissionDescription->setPlainText(stored->description);
        m_workerId = stored->workerId;
        Worker->setText(stored->workerName);
        setDeadline(stored->deadline);
        QStringList names;
        // m_knownMembers maps each stored member's name to its user ID. saveProcess passes it
        // along with the work-group names.
        m_knownMembers.clear();
        for (const Member &member : stored->workGroup) {
            names << member.name;
            m_knownMembers.insert(member.name, member.userId);
        }
        setWorkGroup(names);
        setFiles(stored->files);
    } else {
        // A new mission starts with no worker and no deadline.
        m_workerId = 0;
        Worker->clear();
        setDeadline(QDateTime());
    }
    // This runs last because applyBlankFlags reads the check boxes set above and also checks
    // m_mode.
    applyBlankFlags(fromDocument);
    markSaved();
    m_last = currentState();
    m_loading = false;
}

void TMissionEditForm::applyBlankFlags(bool fromDocument) {
    // Document mode returns early: the title, description, attachments and deadline are locked
    // whatever the flags say.
    if (fromDocument) {
        // A running process: only the worker and the work group change here.
        MissionTitle->setReadOnly(true);
        MissionDescription->setReadOnly(true);
        AddMissionAttachmentBtn->hide();
        MissionAttachment->deleteAction()->setVisible(false);
        FinishDateTime->setEnabled(false);
        for (QWidget *w : {static_cast<QWidget *>(FinishNeedDate), static_cast<QWidget *>(FinishNeedTime_h),
                           static_cast<QWidget *>(FinishNeedTime_m)})
            w->setEnabled(false);
        WorkGroupManagerBtn->show();
        DelUserBtn->show();
        return;
    }
    // Otherwise each Edit flag makes its field editable, and each Star flag shows that field's red
    // marker.
    MissionTitle->setReadOnly(!TitleEdit->isChecked());
    MissionDescription->setReadOnly(!DescriptionEdit->isChecked());
    RedDescription->setVisible(DescriptionStar->isChecked());
    RedAttachment->setVisible(AttachmentStar->isChecked());
    RedWorkGroup->setVisible(WorkgroupStar->isChecked());
    AddMissionAttachmentBtn->setVisible(AttachmentEdit->isChecked());
    MissionAttachment->deleteAction()->setVisible(AttachmentEdit->isChecked());
    WorkGroupManagerBtn->setVisible(WorkgroupEdit->isChecked());
    DelUserBtn->setVisible(WorkgroupEdit->isChecked());
    FinishDateTime->setEnabled(FinishEdit->isChecked());
    // The date and time boxes are enabled only when the deadline is both editable and switched on.
    // For example, FinishEdit on with FinishDateTime off leaves them disabled.
    bool boxes = FinishEdit->isChecked() && FinishDateTime->isChecked();
    // For a new process mission with FinishStar set, the deadline is switched on and the boxes are
    // enabled even when FinishEdit is off.
    if (m_mode == NewProcessMission && FinishStar->isChecked()) {
        // A mandatory deadline starts asked for, its date and time still empty.
        FinishDateTime->setChecked(true);
        boxes = true;
    }
    FinishNeedDate->setEnabled(boxes);
    FinishNeedTime_h->setEnabled(boxes);
    FinishNeedTime_m->setEnabled(boxes);
}

// --- editing

void TMissionEditForm::setPostWorkGroup(const QStringList &names, const QList<int> &ids) {
    // Posts of different departments may share a name: the IDs tell them apart.
    WorkGroup->clear();
    m_workGroupIds.clear();
    // Only the shorter list's length is used, so names or IDs without a partner are dropped.
    const qsizetype n = std::min(names.size(), ids.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int id = ids.at(i);
        // IDs of zero or less, the worker's own post and repeated IDs are skipped, and the first
        // occurrence wins. For example, names A, B, C with IDs 5, 5, 9 and worker 9 leave only A
        // with ID 5.
        if (id <= 0 || id == m_workerId || m_workGroupIds.contains(id))
            continue;
        WorkGroup->addItem(names.at(i));
        m_workGroupIds << id;
    }
}

void TMissionEditForm::readPostReplies() {
    // takeReply reads and consumes each slot. The worker reply is applied only when the name is
    // non-empty and the ID parses to a positive number.
    const QString name = takeReply(kPostSlot);
    const QString id = takeReply(kPostSlot + 1);
    if (!name.isEmpty() && id.toInt() > 0) {
        m_workerId = id.toInt();
        Worker->setText(name);
        // The current group is run through the filter again so that a newly chosen worker post
        // leaves the work group.
        QStringList names = workGroupNames();
        QList<int> ids = m_workGroupIds;
        setPostWorkGroup(names, ids); // drops the worker post
        markChanged();
    }
    const QString names = takeReply(kPostGroupSlot);
    const QString ids = takeReply(kPostGroupSlot + 1);
    if (!names.isEmpty() && !ids.isEmpty()) {
        QList<int> idList;
        // Names and IDs arrive as parallel newline-separated lists. An ID that does not parse
        // becomes 0, and setPostWorkGroup then drops it.
        for (const QString &s : ids.split(QLatin1Char('\n')))
            idList << s.toInt();
        setPostWorkGroup(names.split(QLatin1Char('\n')), idList);
        markChanged();
    }
}

void TMissionEditForm::BlankBoxClick(QCheckBox *box) {
    // Clicking TitleStar or PostStar cannot clear them. A TitleStar click returns without marking
    // a change; a PostStar click still falls through.
    if (box == TitleStar || box == PostStar) {
        box->setChecked(true); // always mandatory
        if (box == TitleStar)
            return;
    }
    markChanged();
    // Mandatory implies editable.
    const QList<QPair<QCheckBox *, QCheckBox *>> pairs{{DescriptionStar, DescriptionEdit},
                                                       {AttachmentStar, AttachmentEdit},
                                                       {FinishStar, FinishEdit},
                                                       {WorkgroupStar, WorkgroupEdit}};
    // After any click, each checked star forces its Edit box on, so clearing an Edit box whose
    // star is set re-checks it at once.
    for (const auto &[star, edit] : pairs)
        if (star->isChecked())
            edit->setChecked(true);
}

// --- saving

bool TMissionEditForm::saveBlank() {
    // The title, worker and deadline are checked before anything is written; any failure warns and
    // keeps the form open.
    if (MissionTitle->text().trimmed().isEmpty()) {
        Msg::warning(QStringLiteral("Не определен заголовок поручения."));
        return false;
    }
    if (m_workerId <= 0 || Worker->text().isEmpty()) {
        Msg::warning(QStringLiteral("Не выбран адресат поручения."));
        return false;
    }
    QDateTime deadline;
    if (FinishDateTime->isChecked()) {
        // The noDate() value shown in the date box counts as no date before the deadline check.
        const QDate date = FinishNeedDate->date() == noDate() ? QDate() : FinishNeedDate->date();
        const DeadlineCheck c =
            checkDeadline(date, FinishNeedTime_h->currentText(), FinishNeedTime_m->currentText(),
                          QDateTime::currentDateTime(), &deadline);
        if (c != DeadlineCheck::Ok) {
            Msg::warning(deadlineMessage(c));
            return false;
        }
    }
    MissionBlankData::BlankSave s;
    s.elementId = m_elementId;
    s.me = session().UserId;
    s.title = MissionTitle->text();
    s.description = MissionDescription->toPlainText();
    s.workerPostId = m_workerId;
    s.deadline = deadline;
    MissionBlankData::Flags &f = s.flags;
    f.titleEdit = TitleEdit->isChecked();
    f.descriptionStar = DescriptionStar->isChecked();
    f.descriptionEdit = DescriptionEdit->isChecked();
    f.attachmentStar = AttachmentStar->isChecked();
    f.attachmentEdit = AttachmentEdit->isChecked();
    f.workerEdit = PostEdit->isChecked();
    f.finishStar = FinishStar->isChecked();
    f.finishEdit = FinishEdit->isChecked();
    f.workgroupStar = WorkgroupStar->isChecked();
    f.workgroupEdit = WorkgroupEdit->isChecked();
    // A blank stores its work group as post IDs, not as names.
    s.workGroup = m_workGroupIds;
    s.keptFileIds = storedFileIds();
    s.newFiles = newFilePaths();
    QStringList missing;
    try {
        // save returns the names of files that could not be found. A DbError is reported and
        // leaves the form unsaved.
        missing = MissionBlankData::save(s);
    } catch (const DbError &e) {
        Msg::databaseError(e.text());
        return false;
    }
    if (!missing.isEmpty())
        Msg::info(QStringLiteral("Файлы не найдены и не прикреплены: ") + missing.join(QStringLiteral(", ")) +
                  QLatin1Char('.'));
    // After the first save, the blank exists, so later saves run as ExistingBlank. The planner is
    // then told to refresh.
    m_mode = ExistingBlank;
    replyToCaller(kPlanReply, QStringLiteral("ToPlanRefresh"));
    markSaved();
    return true;
}

bool TMissionEditForm::saveProcess() {
    const QString title = MissionTitle->text();
    if (title.trimmed().isEmpty()) {
        Msg::warning(QStringLiteral("Не определен заголовок поручения."));
        return false;
    }
    if (m_workerId == 0 || Worker->text().isEmpty()) {
        Msg::warning(QStringLiteral("Не выбран адресат поручения."));
        return false;
    }
    QDateTime deadline;
    // When neither the deadline switch nor the time boxes are enabled (document mode, or
    // FinishEdit off), the deadline is taken unchanged from m_last. checkDeadline is then skipped,
    // so a past deadline is kept.
    const bool deadlineEditable = FinishDateTime->isEnabled() || FinishNeedTime_h->isEnabled();
    if (!deadlineEditable) {
        deadline = m_last.deadline; // as stored, whatever its date
    } else if (FinishDateTime->isChecked()) {
        const QDate date = FinishNeedDate->date() == noDate() ? QDate() : FinishNeedDate->date();
        const DeadlineCheck c =
            checkDeadline(date, FinishNeedTime_h->currentText(), FinishNeedTime_m->currentText(),
                          QDateTime::currentDateTime(), &deadline);
        if (c != DeadlineCheck::Ok) {
            Msg::warning(deadlineMessage(c));
            return false;
        }
    }
    // The blank's Star rules are enforced here, at process time, and not in saveBlank.
    if (DescriptionStar->isChecked() && MissionDescription->toPlainText().trimmed().isEmpty()) {
        Msg::warning(QStringLiteral("Отсутствует описание поручения."));
        return false;
    }
    if (AttachmentStar->isChecked() && MissionAttachment->count() == 0) {
        Msg::warning(QStringLiteral("К поручению не прикреплён ни один файл."));
        return false;
    }
    if (WorkgroupStar->isChecked() && WorkGroup->count() == 0) {
        Msg::warning(QStringLiteral("Не определена рабочая группа."));
        return false;
    }
    if (FinishStar->isChecked() && !FinishDateTime->isChecked()) {
        Msg::warning(
            QStringLiteral("Согласно правилам оформления данного поручения, необходимо задать окончание "
                           "его выполнения."),
            QStringLiteral("Уведомление"));
        return false;
    }
    MissionBlankData::ProcessSave s;
    // Only an existing mission sends its ID; 0 asks for a new mission to be created.
    s.missionId = m_mode == ExistingProcessMission ? m_missionId : 0;
    s.me = session().UserId;
    s.processId = m_processId;
    // An order's mission stands alone; an execution belongs to the document.
    s.documentId = m_elementType == kExecutionType && m_documentId > 0 ? m_documentId : 0;
    s.title = title;
    s.description = MissionDescription->toPlainText();
    s.workerId = m_workerId;
    s.deadline = deadline;
    // The work group is sent by name, together with the name-to-user map from the stored mission.
    s.workGroup = workGroupNames();
    s.knownMembers = m_knownMembers;
    s.keptFileIds = storedFileIds();
    s.newFiles = newFilePaths();
    MissionBlankData::ProcessResult res;
    try {
        res = MissionBlankData::saveProcessMission(s);
    } catch (const DbError &e) {
        Msg::databaseError(e.text());
        return false;
    }
    // gone means the mission was deleted elsewhere; nothing is replied and the form stays open.
    if (res.gone) {
        Msg::warning(QStringLiteral("Поручение не найдено: оно удалено другим пользователем."));
        return false;
    }
    if (!res.leftOut.isEmpty())
        Msg::info(QStringLiteral("Не найдены и не включены в рабочую группу: ") +
                  res.leftOut.join(QStringLiteral(", ")) + QLatin1Char('.'));
    // The returned ID replaces m_missionId and is what the wizard reply carries.
    m_missionId = res.missionId;
    // The reply depends on who opened the form. A new-mission wizard gets the mission ID plus its
    // row in the next slot; an existing-mission wizard gets only the row; a document gets a
    // refresh request; other kinds get nothing.
    switch (m_replyKind) {
    case kWizardNewReply:
        replyToCaller(kWizardNewReply, QString::number(res.missionId));
        replyToCaller(kWizardNewReply + 1, QString::number(m_wizardRow));
        break;
    case kWizardExistingReply:
        replyToCaller(kWizardExistingReply, QString::number(m_wizardRow));
        break;
    case kDocumentReply:
        replyToCaller(kDocumentReply, QStringLiteral("NeedRefresh"));
        break;
    default:
        break;
    }
    markSaved();
    return true;
}
