#pragma once
#include <QHash>
#include <QList>
#include <QStringList>
#include <memory>

#include "DocumentData.h"
#include "DocumentModes.h"
#include "core/TChildForm.h"

class ChangeWatch;
class ChangedBar;
class QColor;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class QToolButton;
class HtmlGrid;
class FileList;
class TFieldSample;
class TRichEditorFrame;
class DocumentLogPage;

// The document editor: a new document made from its card, or an existing one
// viewed, edited and carried through the stages of its process.
class TDocumentEdit : public TChildForm {
    Q_OBJECT
public:
    explicit TDocumentEdit(TGenMDIForm *main);
    ~TDocumentEdit() override;

    // A new document of the card; fromProjectList: the project list reloads after creation.
    static TDocumentEdit *openNew(TGenMDIForm *main, int cardId, bool fromProjectList = false);
    // An existing document. With openMission set, a document in execution opens
    // its active mission instead (nullptr is returned then).
    static TDocumentEdit *open(TGenMDIForm *main, int documentId, bool openMission = true);

    void loadNew(int cardId);
    // known: the header when the opener has read it already.
    void loadDocument(int documentId, const DocumentData::Header *known = nullptr);

    // --- services of the editor
    void Reset();
    void MakeReadOnly();
    void EnableFileEditing(bool on);
    void ShowVersionFiles(int version);
    // Stores what the widgets hold (the values and the file changes of the shown version).
    void SaveFieldValues();
    void LoadActionPage();
    void LoadRemarkPage();

    // --- handlers
    void OKBtnClick();
    void CancelBtnClick();
    void SaveActionBtnClick();
    void AddActionAttachmentBtnClick();
    void DelActionAttachmentBtnClick();
    void DocVersionChange(int value);
    // The process tab's grid: a click selects the element's columns 3 to 5;
    // closing rows are not selected.
    void ListGridCellClick(int row, int column);
    // Appends the bold closing row the process loader asks for.
    void AddClosingRow(const QColor &textColor);
    void NewVersionBtnClick();
    void EditPrefixNumberBtnClick();
    void OpenProcessLinkClick();
    void EditProcessLinkClick();

    // --- what the stage actions use
    // The process tab of the shown version, filled again.
    void ReloadProcessTab();
    // Document lists and counters of other windows; their failures are ignored.
    void RefreshOtherWindows();
    // Shows the newest version (and its files) when another one is shown.
    void ShowNewestVersion();
    // The caption (without trailing blanks and colons) of the first file field
    // that holds no file in the shown version; empty when every one has files.
    QString firstFieldWithoutFiles() const;
    // The registration is done or was done by someone else: the number is
    // shown and "Регистрировать" gives way to "Править номер" or is disabled.
    void RegistrationDone(const QString &number);
    // Another user changed the document: the yellow line, never a reload.
    bool liveChange(const QSet<QString> &names) override;
    // "Обновить" of that line: reads the document again; typed field values
    // would be lost, so the user is asked first; a comment being written stays.
    void ChangedRefreshClick();

    // --- state the other parts read
    int documentId() const { return m_documentId; }
    int cardId() const { return m_cardId; }
    bool isCreateMode() const { return m_createMode; }
    int stageNumber() const { return m_stage; }
    bool messagePosted() const { return m_messagePosted; }
    QString currentNumber() const { return m_number; }
    int shownVersion() const { return m_shownVersion; }
    // The newest version: the stored one, or the one "Новая версия" made.
    int newestVersion() const { return m_header.version; }
    bool hasPendingVersion() const { return m_pendingVersion != 0; }
    const DocumentData::Header &header() const { return m_header; }
    QList<TFieldSample *> fieldWidgets() const { return m_widgets; }
    // The values the widgets hold, in slot order.
    QList<DocumentData::Field> collectFields() const;
    int actionPageSize() const;
    int remarkPageSize() const;

    // --- controls
    QLabel *CaptionBar;
    ChangedBar *ChangedLine;
    QLabel *StatusPanel0;
    QLabel *StatusPanel1;
    QTabWidget *PageControl;
    QWidget *DocumentTab;
    QWidget *CommentsTab;
    QWidget *RemarksTab;
    QWidget *ProcessTab;
    QLabel *PrefixNumber;
    QLabel *UseNumber;
    QScrollArea *ScrollBox;
    QWidget *FieldArea;
    QWidget *InfoPanel;
    QSpinBox *DocVersion;

    QWidget *ButtonPanel;
    QPushButton *ConsiderToWorkBtn;
    QPushButton *ConsiderToArchiveBtn;
    QPushButton *AgreeBtn;
    QPushButton *NoAgreeBtn;
    QPushButton *RemarkAgreeBtn;
    QPushButton *SignatureBtn;
    QPushButton *NoSignatureBtn;
    QPushButton *RemarkSignatureBtn;
    QPushButton *RegisterBtn;
    QPushButton *EditPrefixNumberBtn;
    QPushButton *ExaminationBtn;
    QPushButton *ShelveBtn;
    QPushButton *ReturnToWorkBtn;
    QPushButton *NewVersionBtn;
    QPushButton *RunNewVersionBtn;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

    // "Комментарии"
    QWidget *EditorPanel;
    TRichEditorFrame *RichEditor;
    FileList *ActionAttachment;
    QToolButton *AddActionAttachmentBtn;
    QToolButton *DelActionAttachmentBtn;
    QPushButton *SaveActionBtn;
    QWidget *ActionPanel;
    DocumentLogPage *ActionLog;
    // "Замечания" / "Резолюции"
    QLabel *RemarkLabel;
    DocumentLogPage *RemarkLog;
    // "Процесс"
    QLabel *ProcessLabel;
    // The title of the process the tab shows.
    QLabel *ProcessNameLabel;
    QLabel *OpenProcessLink;
    QLabel *EditProcessLink;
    HtmlGrid *ListGrid;

    static constexpr int kEditorPanelHeight = 210;
    static constexpr int kWheelStep = 50;

protected:
    QStringList dependentFamilies() const override;
    void ReadReplies() override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildDocumentTab();
    void buildCommentsTab();
    void buildRemarksTab();
    void buildProcessTab();
    void buildButtons();
    QPushButton *stageButton(const char *name, const QString &caption);
    QPushButton *buttonByName(const QString &name) const;
    void setEditorPanelVisible(bool on);
    // What a stage button or process link does belongs to the processes.
    void passToProcesses(const QString &name);

    void buildFields(const QList<DocumentData::Field> &fields);
    void layoutFields();
    void fillFiles(int version);
    void applyButtons(const DocumentModes::Buttons &b);
    void showNumber(const QString &number);
    void readPageSizes();
    void writePageSizes() const;
    void createDocument(QList<DocumentData::Field> values);
    void saveDocument(QList<DocumentData::Field> values);

    int m_documentId = 0;
    int m_cardId = 0;
    bool m_createMode = false;
    bool m_fromProjectList = false;
    bool m_messagePosted = false;
    bool m_editable = false; // creator, before registration, not archived or cancelled
    int m_stage = 0;
    int m_shownVersion = 1;
    // The version "Новая версия" made, not stored until "Запустить"; 0 for
    // none. Its new files wait here while another version is shown.
    int m_pendingVersion = 0;
    QHash<int, QStringList> m_pendingFiles;
    QString m_number; // the prefix number last generated or entered
    DocumentData::Card m_card;
    DocumentData::Header m_header;
    QList<DocumentData::Field> m_fields; // shape of each slot
    QList<TFieldSample *> m_widgets;
    // What the editor shows now is what is stored (after a load or its own save).
    void rememberShown();
    std::unique_ptr<ChangeWatch> m_watch;
    QString m_loadedFields; // the field values as loaded, to tell typing from none
};
