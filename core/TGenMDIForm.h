#pragma once
#include <QHash>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QVector>
#include <functional>

#include "TChildForm.h"

class QAbstractButton;
class QAction;
class QButtonGroup;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QToolButton;
class QDockWidget;
class ClickableLabel;
class TopMenuItem;
class UpdateCheck;
class LiveUpdates;
struct NewElement;

// The main window: top menu, side menu, work area, window bar and status bar,
// and the framework every child window lives in.
class TGenMDIForm : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kMaxWindows = 100;
    static constexpr int kReplySlots = 255;

    explicit TGenMDIForm(QWidget *parent = nullptr);
    ~TGenMDIForm() override;
    static TGenMDIForm *instance();

    // After a successful login: the user's name, the two settings, section 1.
    void afterLogin();
    // Starts listening for what other users change (the program does after
    // login; tests where they need it).
    void startLiveUpdates();
    LiveUpdates *liveUpdates() const { return m_live; }

    // --- child-window framework
    int FindFreeWindowNumber() const; // 0 when all 100 numbers are taken
    QString MakeWindowName(const QString &family) const;
    void AddWindowButton(int number, int icon, const QString &caption);
    void ReleaseWindow(int number);
    void CloseWindowFamily(const QString &family);
    // Asks every child window whether it may close, then closes them all;
    // false (nothing closed) when one refuses.
    bool closeAllChildren();
    void releaseChild(TChildForm *child);
    // A window closed while active hands the front back to the window that
    // opened it, which then reads its reply slots at once.
    void returnToOpener(TChildForm *closed);
    void pressWindowButton(int number);

    // Creates a child window under a fixed or family name; nullptr (after
    // telling the user) when no window number is free.
    template <class T, class... Args> T *createChild(const QString &name, int icon, Args &&...args) {
        const int n = FindFreeWindowNumber();
        if (n == 0) {
            refuseWindow();
            return nullptr;
        }
        auto *f = new T(this, std::forward<Args>(args)...);
        registerChild(f, n, name, icon);
        return f;
    }
    // Creates, loads and shows a child window; a load that fails takes the
    // half-made window away again before the error goes on.
    template <class T, class Load, class... Args>
    T *openChild(const QString &name, int icon, Load &&load, Args &&...args) {
        T *f = createChild<T>(name, icon, std::forward<Args>(args)...);
        if (!f)
            return nullptr;
        try {
            load(f);
        } catch (...) {
            discardChild(f);
            throw;
        }
        showChild(f);
        return f;
    }
    void discardChild(TChildForm *child);
    void showChild(TChildForm *child);
    TChildForm *findChildWindow(const QString &name) const;
    // Brings an open window with this fixed name to the front; false when none is open.
    bool bringToFront(const QString &name);
    TChildForm *activeChild() const;
    QList<TChildForm *> childWindows() const;

    // --- reply slots, rows 1..100, slots 1..255
    void setReply(int window, int slot, const QString &value);
    QString reply(int window, int slot) const;
    QString takeReply(int window, int slot);

    // --- operations other subsystems register and call
    std::function<void()> onNewMission;
    std::function<void(int missionId, int documentId)> onOpenMission;
    std::function<void(int cardId, bool fromProjectList)> onOpenNewDocument;
    // openMission: a document in execution opens its mission instead (lists and summaries).
    std::function<void(int documentId, bool openMission)> onOpenDocument;
    std::function<void(int processId, int finishedElementId, int documentId)> onAdvanceProcess;
    std::function<void(int userId)> onShowUserInfo;
    std::function<void()> onRefreshSummaries;
    // The user's new elements now (documents waiting for them, missions given
    // or returned to them, new messages), for notifications and the tray.
    std::function<QList<NewElement>()> onNewElements;
    // Opens the table of new elements.
    std::function<void()> onOpenNewElements;
    // A stage button of the document editor, by the button's object name.
    std::function<void(QWidget *editor, const QString &button)> onStageButton;
    void NewMission();
    void OpenMission(int missionId, int documentId = 0);
    void OpenNewDocument(int cardId, bool fromProjectList = false);
    void OpenDocument(int documentId, bool openMission = true);
    void AdvanceProcess(int processId, int finishedElementId, int documentId);
    void ShowUserInfo(int userId);
    void RefreshSummaries();

    // --- menus
    void SelectSection(int section);
    int selectedSection() const { return m_section; }
    // A subsystem wires the side-menu button of its window here.
    void setButtonAction(const QString &buttonName, std::function<void()> action);
    QAbstractButton *sideButton(const QString &name) const;
    void readSettings();
    bool topMenuByHover() const { return m_topMenuByHover; }
    bool exitConfirm() const { return m_exitConfirm; }

    // Handlers of the buttons this window serves itself.
    void UserSettingsBtnClick();
    void UserGuideBtnClick();
    void CheckUpdateBtnClick();
    void OnWebBtnClick();
    void PresentationBtnClick();
    void F1KeyBtnExecute();
    void WindowButtonClick(int number);

    QLabel *VERSION;
    QLabel *StatusPanel1;
    QLabel *StatusPanel2;
    QMdiArea *mdiArea() const { return m_mdi; }
    UpdateCheck *updateCheck() const { return m_update; }

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct SideButton {
        int section;
        QString name;
        QString caption;
        QString right;
        QAbstractButton *button = nullptr;
    };
    void buildTopMenu();
    void buildSideMenu();
    void buildWindowBar();
    void fitWindowBar();
    void clearHighlights();
    void layoutSideButtons();
    void registerChild(TChildForm *f, int number, const QString &name, int icon);
    void refuseWindow();
    void subWindowActivated(QMdiSubWindow *sub);
    void activateFrame(QMdiSubWindow *sub);
    // The registered child window in a frame; nullptr once it is released.
    TChildForm *openChildOf(QMdiSubWindow *sub) const;

    QMdiArea *m_mdi = nullptr;
    QWidget *m_menu = nullptr;
    QWidget *m_buttonPanel = nullptr;
    QDockWidget *m_windowBar = nullptr;
    QWidget *m_windowBarBody = nullptr;
    QButtonGroup *m_windowButtons = nullptr;
    QVector<TopMenuItem *> m_sections;
    QVector<SideButton> m_sideButtons;
    QHash<QString, std::function<void()>> m_actions;
    QMap<int, TChildForm *> m_windows;     // open child windows by number
    QHash<int, QWidget *> m_buttonHolders; // window-bar entries by number
    QVector<QStringList> m_replies;
    int m_section = 1;
    bool m_menuEnabled = false; // side-menu buttons appear after login
    bool m_topMenuByHover = false;
    bool m_exitConfirm = true;
    bool m_closingAll = false;
    UpdateCheck *m_update = nullptr;
    LiveUpdates *m_live = nullptr;
    QAction *F1KeyBtn = nullptr;
};
