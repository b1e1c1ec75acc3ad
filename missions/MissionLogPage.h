#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class FileList;
class HtmlGrid;
class Pager;
class TRichEditorFrame;

// The discussion log of a mission (MISSION_ACTIONS) and the files of its
// entries: reading a page, posting a message, the texts of the cells.
namespace MissionLog {

struct EntryFile {
    int id = 0;
    QString name;
};

struct Entry {
    int id = 0;
    QDateTime when;
    QString text; // as stored
    bool hasFiles = false;
    int userId = 0;
    QString userName;
    QList<EntryFile> files;
};

struct Page {
    int total = 0;     // entries of the mission
    int pageCount = 0; // 0 when there are none
    int page = 1;      // the page read, within 1..pageCount
    QList<Entry> entries;
};

constexpr int kDefaultPageSize = 10;
// The page sizes offered; anything else read from the settings becomes the default.
const QList<int> &pageSizes();

// Reads one page, newest first: the count, the entries and the files of all
// of them together (three statements, two when the page has no files).
Page loadPage(int missionId, int page, int pageSize);

// Stores a message with its files in one transaction: the entry, then each
// path that names an existing file under its bare name (vanished ones are
// skipped). ATTACH_FLAG is 1 when paths were given. Gives the entry's ID.
int post(int missionId, int userId, const QString &messageHtml, const QStringList &paths);

// The files of one entry.
QList<EntryFile> entryFiles(int actionId);
// Writes a stored entry file into "Attachments" and opens it.
bool openFile(int fileId);
// Writes every file of an entry into a folder under its bare name; how many were written.
int saveFilesToFolder(int actionId, const QString &folder);

// Cell texts.
QString dateText(const QDateTime &when, const QDate &today = QDate::currentDate());
// The widest texts dateText gives, to size the column that shows them.
QStringList dateSamples();
QString authorHtml(int userId, const QString &name);
QString filesHtml(const QList<EntryFile> &files);

} // namespace MissionLog

// The page "Действия" of the mission editor: the message editor with its
// files, the paged log and its menus.
class MissionLogPage : public QWidget {
    Q_OBJECT
public:
    explicit MissionLogPage(QWidget *parent = nullptr);

    void setMission(int missionId);
    int missionId() const { return m_missionId; }
    // Reloads the current page.
    void load();
    // Back to page 1 and reload.
    void loadFirstPage();
    void goToPage(int page);
    int currentPage() const { return m_page; }
    int pageCount() const { return m_pageCount; }
    int entryCount() const { return m_total; }

    int pageSize() const { return m_pageSize; }
    // Checks that size's menu item alone, goes to page 1 and reloads.
    void setPageSize(int size);
    // settings.ini, section "TMissionEditForm", key "ActionsCount": read when
    // the editor is shown (checks the menu item, no reload), written when it closes.
    void readPageSize();
    void writePageSize() const;

    // Shows the message editor (210 pixels high) or hides it (height 0).
    void setPostingEnabled(bool on);
    bool postingEnabled() const { return m_posting; }

    // Handlers.
    void SaveActionBtnClick();
    void AddActionAttachmentBtnClick();
    void DelActionAttachmentBtnClick();
    void GridLinkClick(int row, int column, const QString &href);
    void GridContextMenu(const QPoint &pos);
    void OpenFileItemClick();
    void SaveToFolderItemClick();

    QWidget *EditorPanel;
    TRichEditorFrame *RichEditor;
    FileList *ActionAttachment;
    QToolButton *AddActionAttachmentBtn;
    QToolButton *DelActionAttachmentBtn;
    QPushButton *SaveActionBtn;
    HtmlGrid *Grid;
    Pager *PagerBar; // holds Page and GoFirstPageBtn ... GoLastPageBtn
    QMenu *ActionsPopupMenu;
    QMenu *AttachPopupMenu;

signals:
    // A message was stored (its entry ID); the log shows page 1 again.
    void messagePosted(int actionId);

private:
    void fillGrid(const MissionLog::Page &page);
    void updateSaveButton();

    QActionGroup *m_sizes;
    QList<MissionLog::Entry> m_entries; // the rows shown, in order
    int m_missionId = 0;
    int m_page = 1;
    int m_pageCount = 0;
    int m_total = 0;
    int m_pageSize = MissionLog::kDefaultPageSize;
    int m_menuRow = -1; // the grid row whose files the file menu acts on
    bool m_posting = true;
};
