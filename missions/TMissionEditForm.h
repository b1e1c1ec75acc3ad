#pragma once
#include <memory>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QStringList>

#include "MissionData.h"
#include "core/TChildForm.h"

class ChangeWatch;
class ChangedBar;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class FileList;
class MissionLogPage;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QWidget;

// The mission editor: a new mission, or a stored one with its life cycle.
// One class serves every use of the editor; the mode says which.
class TMissionEditForm : public TChildForm {
    Q_OBJECT
public:
    enum Mode {
        NewMission = 0,
        ExistingMission = 1,
        NewBlank = 10,
        ExistingBlank = 11,
        NewProcessMission = 20,
        ExistingProcessMission = 21
    };

    explicit TMissionEditForm(TGenMDIForm *main);
    ~TMissionEditForm() override;

    // Another user changed the mission: the yellow line, never a reload.
    bool liveChange(const QSet<QString> &names) override;
    // "Обновить" of that line: reads the mission again, asking first when
    // unsaved changes would be lost.
    void ChangedRefreshClick();

    static TMissionEditForm *openNew(TGenMDIForm *main);
    // nullptr (after telling the user) when the mission no longer exists.
    static TMissionEditForm *openExisting(TGenMDIForm *main, int missionId, int documentId);

    // The reply codes of the callers of the blank and process modes.
    static constexpr int kPlanReply = 17;           // scheme editor: "ToPlanRefresh"
    static constexpr int kWizardNewReply = 47;      // wizard: new mission in 47, row in 48
    static constexpr int kWizardExistingReply = 37; // wizard: row in 37
    static constexpr int kDocumentReply = 46;       // document editor: "NeedRefresh"

    // The blank of a process element of type 1 or 7 (mode 10 or 11 by
    // whether it has one), for the scheme editor whose window number is caller.
    static TMissionEditForm *openBlank(TGenMDIForm *main, int elementId, int elementType,
                                       const QString &elementTitle, int caller);
    // A mission of a process: missionId 0 makes a new one from the element's
    // blank (mode 20), otherwise the stored one (mode 21). replyKind says
    // who asks: the wizard (47 or 37, with its row) or the document editor (46).
    struct ProcessCall {
        int elementId = 0; // PLAN_ELEMENT.ID whose blank rules the editing; 0: none
        int elementType = 1;
        QString elementTitle;
        int processId = 0;
        int documentId = -1; // -1: no document
        int missionId = 0;
        int wizardRow = 0;
        int caller = 0;
        int replyKind = kWizardNewReply;
    };
    // nullptr (after telling the user) when the stored mission is gone.
    static TMissionEditForm *openProcessMission(TGenMDIForm *main, const ProcessCall &call);

    bool isBlankMode() const { return m_mode == NewBlank || m_mode == ExistingBlank; }
    bool isProcessMode() const { return m_mode == NewProcessMission || m_mode == ExistingProcessMission; }
    int elementId() const { return m_elementId; }
    // The blank modes' worker post and work-group posts.
    QList<int> workGroupIds() const { return m_workGroupIds; }

    int mode() const { return m_mode; }
    int missionId() const { return m_missionId; }
    int status() const { return m_status; }
    int workerId() const { return m_workerId; }
    QStringList workGroupNames() const;
    // Rows of the file list: stored files by ID, new ones by path.
    QList<int> storedFileIds() const;
    QStringList newFilePaths() const;
    void addNewFile(const QString &path);
    void removeFileRow(int row);

    // Handlers.
    void OKBtnClick();
    void AcceptBtnClick();
    void DiscardBtnClick();
    void FinishBtnClick();
    void ShelveBtnClick();
    void ReturnBtnClick();
    void SelectWorkerBtnClick();
    void WorkGroupManagerBtnClick();
    void DelUserBtnClick();
    void AddMissionAttachmentBtnClick();
    void FinishDateTimeClick();
    void FinishNeedDateChange();
    void FinishNeedTime_hExit();
    void FinishNeedTime_mExit();
    void CountdownTimerTick();
    void OpenDocumentLinkClick();
    void BlankBoxClick(QCheckBox *box);

    QLabel *CaptionBar;
    ChangedBar *ChangedLine;
    QTabWidget *PageControl;
    QWidget *TabSheet1;
    QWidget *TabSheet2;
    QLineEdit *MissionTitle;
    QPlainTextEdit *MissionDescription;
    QLabel *RedDescription;
    FileList *MissionAttachment;
    QLabel *RedAttachment;
    QLineEdit *Worker;
    QListWidget *WorkGroup;
    QLabel *RedWorkGroup;
    QCheckBox *FinishDateTime;
    QDateEdit *FinishNeedDate;
    QComboBox *FinishNeedTime_h;
    QComboBox *FinishNeedTime_m;
    QPushButton *SelectWorkerBtn;
    QPushButton *WorkGroupManagerBtn;
    QPushButton *DelUserBtn;
    QPushButton *AddMissionAttachmentBtn;
    QLabel *ProcessNameLabel;
    QLabel *OpenDocumentLink;
    MissionLogPage *LogPage;
    QWidget *EditorPanel; // the log page's message editor
    QLabel *NeedSaveLabel;
    QPushButton *OKBtn;
    QPushButton *AcceptBtn;
    QPushButton *DiscardBtn;
    QPushButton *FinishBtn;
    QPushButton *ShelveBtn;
    QPushButton *ReturnBtn;
    QPushButton *CancelBtn;
    QLabel *StatusPanel0;
    QLabel *StatusPanel1;
    QLabel *StatusPanel2;
    QTimer *CountdownTimer;
    // Blank options: per item a mandatory ("*") and an editable box.
    QWidget *BlankOptions;
    QCheckBox *TitleStar;
    QCheckBox *TitleEdit;
    QCheckBox *PostStar;
    QCheckBox *PostEdit;
    QCheckBox *FinishStar;
    QCheckBox *FinishEdit;
    QCheckBox *DescriptionStar;
    QCheckBox *DescriptionEdit;
    QCheckBox *AttachmentStar;
    QCheckBox *AttachmentEdit;
    QCheckBox *WorkgroupStar;
    QCheckBox *WorkgroupEdit;

    // The empty date of the date box.
    static QDate noDate();
    // The memo and the lists would ask for more than a work area offers.
    QSize sizeHint() const override { return {760, 540}; }

protected:
    void ReadReplies() override;
    bool canClose() override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void buildBlankOptions(QWidget *owner);
    // Blank and process modes.
    void loadBlank(const QString &elementTitle, int elementType);
    void loadProcess(const ProcessCall &call, const MissionData::Mission *stored);
    void applyBlankFlags(bool fromDocument);
    bool saveBlank();
    bool saveProcess();
    void readPostReplies();
    void setPostWorkGroup(const QStringList &names, const QList<int> &ids);
    void connectHandlers();
    void prepareNew();
    void loadExisting(const MissionData::Mission &m);
    // Buttons, rights, heading and countdown for the stored state.
    // ownTransition: this window moved the mission on; unsaved edits keep
    // the status they were made in.
    void applyState(const MissionData::Current &c, bool ownTransition = false);
    void setFieldsEditable(bool creatorFields, bool workGroup);
    void setDeadline(const QDateTime &deadline);
    QDateTime enteredDeadline() const;
    void setWorkGroup(const QStringList &names);
    void setFiles(const QList<MissionData::StoredFile> &files);
    void startCountdown(const QDateTime &target);
    void stopCountdown();
    void markChanged();
    void markSaved();
    MissionData::SavedState currentState() const;
    bool save(bool fromClose);
    void transition(MissionData::Transition t);
    void missionGone();
    void refreshLists();
    void updateHeading();
    MissionData::Party party() const;

    int m_mode = NewMission;
    int m_missionId = 0;
    int m_documentId = 0;
    int m_processId = 0;
    int m_status = MissionData::New;
    int m_editStatus = MissionData::New; // the status the unsaved edits were made in
    int m_creatorId = 0;
    int m_workerId = 0;
    bool m_workerChanged = false;
    bool m_loading = false;
    bool m_actionsShown = false;
    QHash<QString, int> m_knownMembers; // members read from the database
    QList<int> m_shownFileIds;          // stored files the window was given
    MissionData::SavedState m_last;
    QDateTime m_countdownTarget;
    QPointer<TChildForm> m_workerPicker;
    QPointer<TChildForm> m_groupPicker;
    int m_elementId = 0;
    int m_elementType = 1;
    int m_wizardRow = 0;
    int m_replyKind = 0;
    QList<int> m_workGroupIds; // blank modes: the posts beside the names
    std::unique_ptr<ChangeWatch> m_watch;
};
