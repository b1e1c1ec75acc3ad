/*
 * Builds the program's main window: a top row of six section headings, a side menu whose buttons
 * follow the selected section and the user's read rights, an MDI work area, and a bottom bar with
 * one checkable button per open child window. Each child window is registered under a number from
 * 1 to kMaxWindows, and that number keys m_windows, its bar button, the button's holder widget and
 * a row of reply slots; releasing the number clears all four together. Side buttons do nothing by
 * themselves: a click looks up an action by the button's object name in m_actions, which
 * setButtonAction fills. The shared operations forward to the on… hooks and drop the request while
 * a hook is unset. Closing asks every child first and closes none if any refuses.
 */
#include "TGenMDIForm.h"

#include "Db.h"
#include "Help.h"
#include "LiveUpdates.h"
#include "Ini.h"
#include "Msg.h"
#include "Session.h"
#include "Settings.h"
#include "TDM.h"
#include "TAboutForm.h"
#include "TUserSettingsForm.h"
#include "UpdateCheck.h"
#include "Widgets.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Set by the constructor and cleared by the destructor only while it still points at that form, so
// instance() is null before the main window exists and after it is gone.
TGenMDIForm *g_main = nullptr;

// Captions of sections 1 to 6, read as kSectionTitles[section - 1]; their order must match the
// section numbers in buildSideMenu's table and the 1..6 range SelectSection accepts.
const char *const kSectionTitles[] = {"Элементы управления", "Документооборот", "Процессы", "Отчеты",
                                      "Управление",          "Справка"};

// The number is zero-padded to two digits: icon 3 gives ":/icons/win03.png" and icon 12 gives
// win12.png. The same icon marks both a child's frame and its bar button.
QIcon barIcon(int icon) {
    return QIcon(QStringLiteral(":/icons/win%1.png").arg(icon, 2, 10, QLatin1Char('0')));
}
} // namespace

// One heading of the top menu: icon, caption, hover highlight, underline.
class TopMenuItem : public QWidget {
public:
    // section must be 1..6 because it indexes kSectionTitles; the item starts unselected and
    // unhighlighted.
    TopMenuItem(int section, TGenMDIForm *main, QWidget *parent)
        : QWidget(parent), m_section(section), m_main(main) {
        setObjectName(QStringLiteral("Section%1").arg(section));
        // Without this attribute a plain QWidget subclass does not paint a stylesheet background,
        // and the hover background from setHighlighted would not show.
        setAttribute(Qt::WA_StyledBackground);
        setCursor(Qt::PointingHandCursor);
        auto *v = new QVBoxLayout(this);
        v->setContentsMargins(10, 6, 10, 0);
        v->setSpacing(2);
        auto *h = new QHBoxLayout;
        h->setSpacing(8);
        m_icon = new QLabel(this);
        m_text = new QLabel(QString::fromUtf8(kSectionTitles[section - 1]), this);
        m_text->setObjectName(QStringLiteral("SectionText%1").arg(section));
        // Room for the bold caption of the selected look.
        QFont bold = m_text->font();
        bold.setBold(true);
        // The label is measured in bold plus 4 px, so switching to the selected look does not
        // widen the item and push the headings to its right.
        m_text->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(m_text->text()) + 4);
        h->addWidget(m_icon);
        h->addWidget(m_text);
        h->addStretch();
        v->addLayout(h);
        v->addStretch();
        m_underline = new QFrame(this);
        m_underline->setFixedHeight(3);
        m_underline->setStyleSheet(QStringLiteral("background: #2f6db5;"));
        v->addWidget(m_underline);
        // Both setters run once here so the icon pixmap, the hidden underline and the black
        // caption exist before the item is first shown.
        setSelected(false);
        setHighlighted(false);
    }
    void setSelected(bool on) {
        m_selected = on;
        // Loads section<N>.png, or section<N>_sel.png when selected; for example, section 2
        // selected loads ":/icons/section2_sel.png", scaled to fit 32x32 with its aspect ratio
        // kept.
        m_icon->setPixmap(
            QPixmap(QStringLiteral(":/icons/section%1%2.png").arg(m_section).arg(on ? "_sel" : ""))
                .scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        m_underline->setVisible(on);
        m_text->setStyleSheet(on ? QStringLiteral("color: #1d4f91; font-weight: bold;")
                                 : QStringLiteral("color: black;"));
    }
    void setHighlighted(bool on) {
        m_highlighted = on;
        setStyleSheet(on ? QStringLiteral("TopMenuItem { background: #e3eefb; border-radius: 4px; }")
                         : QStringLiteral("TopMenuItem { background: transparent; }"));
        // An unselected item losing hover gets its plain black caption back; a selected item keeps
        // its bold blue one.
        if (!on && !m_selected)
            m_text->setStyleSheet(QStringLiteral("color: black;"));
    }
    bool isSelected() const { return m_selected; }
    bool isHighlighted() const { return m_highlighted; }
    // isHidden reports setSelected's own choice, while isVisible would also be false whenever the
    // item or its window is not shown.
    bool underlineVisible() const { return !m_underline->isHidden(); }

protected:
    // A press with any mouse button selects this section through the main window, which restyles
    // every heading and lays out the side menu again.
    void mousePressEvent(QMouseEvent *) override { m_main->SelectSection(m_section); }
    // Entering always highlights the item; when the user's settings choose hover mode, entering
    // also selects its section, with no click needed.
    void enterEvent(QEnterEvent *) override {
        setHighlighted(true);
        if (m_main->topMenuByHover())
            m_main->SelectSection(m_section);
    }
    // A selected item keeps its highlight when the pointer leaves; it loses it when another
    // section is selected and clearHighlights runs.
    void leaveEvent(QEvent *) override {
        if (!m_selected)
            setHighlighted(false);
    }

private:
    int m_section;
    // Not owned; used only to select sections and to read the hover setting.
    TGenMDIForm *m_main;
    QLabel *m_icon;
    QLabel *m_text;
    QFrame *m_underline;
    bool m_selected = false;
    bool m_highlighted = false;
};

// The work area, with the product's emblem faintly in its middle.
class WorkArea : public QMdiArea {
public:
    using QMdiArea::QMdiArea;

protected:
    // The base class paints the background and frames first, then the emblem is drawn centred at
    // 7% opacity and three times its size: a 64x64 emblem in an 800x600 viewport becomes 192x192
    // at (304, 204). The pixmap is loaded once, and a missing resource adds nothing.
    void paintEvent(QPaintEvent *e) override {
        QMdiArea::paintEvent(e);
        static const QPixmap emblem(QStringLiteral(":/icons/app.png"));
        if (emblem.isNull())
            return;
        QPainter p(viewport());
        p.setOpacity(0.07);
        const QSize size = emblem.size() * 3;
        p.drawPixmap(QRect(QPoint((viewport()->width() - size.width()) / 2,
                                  (viewport()->height() - size.height()) / 2),
                           size),
                     emblem);
    }
};

// Builds the top menu, the side menu and the work area inside nested layouts, then the window bar
// dock, the status panels, a hidden version label, the update checker and the F1 action. It then
// registers the section 5 and 6 actions, maximises the window and selects section 1.
TGenMDIForm::TGenMDIForm(QWidget *parent) : QMainWindow(parent) {
    g_main = this;
    setObjectName(QStringLiteral("GenMDIForm"));
    setWindowTitle(QStringLiteral("ORVELIN"));
    // There are kMaxWindows + 1 rows of kReplySlots + 1 empty strings, so window and slot numbers
    // index from 1; the bounds checks in setReply and reply keep row 0 and column 0 unused.
    m_replies = QVector<QStringList>(kMaxWindows + 1, QStringList(kReplySlots + 1));

    auto *central = new QWidget(this);
    auto *v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    setCentralWidget(central);
    buildTopMenu();
    // The top panel is found again by its object name because buildTopMenu keeps no member for it,
    // so that function must have run before this lookup.
    v->addWidget(findChild<QWidget *>(QStringLiteral("TopMenuPanel")));
    auto *h = new QHBoxLayout;
    h->setSpacing(0);
    v->addLayout(h, 1);
    buildSideMenu();
    h->addWidget(m_menu);
    m_mdi = new WorkArea(central);
    m_mdi->setObjectName(QStringLiteral("WorkArea"));
    m_mdi->setBackground(QColor(0xEE, 0xF1, 0xF5));
    // Watching the viewport, with mouse tracking so plain moves arrive, lets pointer movement over
    // the work area clear leftover heading highlights in eventFilter.
    m_mdi->viewport()->installEventFilter(this);
    m_mdi->viewport()->setMouseTracking(true);
    h->addWidget(m_mdi, 1);
    // Each frame activation reaches subWindowActivated, which notifies the open child; the
    // destructor disconnects this before it deletes the frames.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &TGenMDIForm::subWindowActivated);
    buildWindowBar();

    StatusPanel1 = new QLabel(this);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusPanel1->setFixedWidth(400);
    StatusPanel2 = new QLabel(this);
    StatusPanel2->setObjectName(QStringLiteral("StatusPanel2"));
    statusBar()->addWidget(StatusPanel1);
    statusBar()->addWidget(StatusPanel2, 1);

    VERSION = new QLabel(QString::fromLatin1(UpdateCheck::kVersion), this);
    VERSION->setObjectName(QStringLiteral("VERSION"));
    VERSION->hide();
    m_update = new UpdateCheck(this);
    m_update->setObjectName(QStringLiteral("WebBrowser1"));

    F1KeyBtn = new QAction(QStringLiteral("Справка"), this);
    F1KeyBtn->setObjectName(QStringLiteral("F1KeyBtn"));
    F1KeyBtn->setShortcut(Qt::Key_F1);
    // With WindowShortcut, F1 fires wherever focus is inside this main window, including inside
    // child frames in the work area.
    F1KeyBtn->setShortcutContext(Qt::WindowShortcut);
    addAction(F1KeyBtn);
    connect(F1KeyBtn, &QAction::triggered, this, &TGenMDIForm::F1KeyBtnExecute);

    // Only these section 5 and 6 buttons get actions here; every other side button does nothing on
    // click until an action is registered under its object name.
    setButtonAction(QStringLiteral("UserSettingsBtn"), [this] { UserSettingsBtnClick(); });
    setButtonAction(QStringLiteral("UserGuideBtn"), [this] { UserGuideBtnClick(); });
    setButtonAction(QStringLiteral("FirstStepsBtn"), [] { Help::openFirstSteps(); });
    setButtonAction(QStringLiteral("CheckUpdateBtn"), [this] { CheckUpdateBtnClick(); });
    setButtonAction(QStringLiteral("OnWebBtn"), [this] { OnWebBtnClick(); });
    setButtonAction(QStringLiteral("PresentationBtn"), [this] { PresentationBtnClick(); });

    setMinimumSize(900, 600);
    // Without a window manager the maximised state alone does nothing.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    setWindowState(Qt::WindowMaximized);
    // SelectSection runs here before login, so the menu-enabled flag that afterLogin sets decides
    // whether any side button shows yet.
    SelectSection(1);
}

TGenMDIForm::~TGenMDIForm() {
    // Nothing refreshes the windows that are going.
    delete m_live;
    m_live = nullptr;
    // Child windows go first, while the framework they release into still
    // exists, and without being activated one after another on the way.
    disconnect(m_mdi, nullptr, this, nullptr);
    // Frames of windows that closed but wait for their deferred deletion
    // (the event loop has ended) go too, not later in a half-destroyed frame.
    QList<QPointer<QMdiSubWindow>> frames;
    // The frames are collected as guarded pointers before any is deleted, so a frame that goes
    // away while an earlier one is deleted becomes null, and deleting null does nothing.
    for (QMdiSubWindow *sub : m_mdi->findChildren<QMdiSubWindow *>())
        frames << sub;
    for (const QPointer<QMdiSubWindow> &sub : frames)
        delete sub.data();
    // Cleared only while it is still this form, so the pointer of a newer main window is left
    // alone.
    if (g_main == this)
        g_main = nullptr;
}

TGenMDIForm *TGenMDIForm::instance() {
    return g_main;
}

// Adds six headings for sections 1..6, a stretch, then the emblem that opens the About box.
// m_sections is appended in section order, so m_sections[i] is section i + 1, which SelectSection
// relies on. The panel is filtered so that moving over its empty parts clears highlights.
void TGenMDIForm::buildTopMenu() {
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("TopMenuPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(
        QStringLiteral("#TopMenuPanel { background: white; border-bottom: 1px solid #c9d3e0; }"));
    panel->setFixedHeight(65);
    panel->installEventFilter(this);
    auto *h = new QHBoxLayout(panel);
    h->setContentsMargins(8, 4, 8, 0);
    h->setSpacing(4);
    for (int s = 1; s <= 6; ++s) {
        auto *item = new TopMenuItem(s, this, panel);
        m_sections << item;
        h->addWidget(item);
    }
    h->addStretch();
    auto *rImg = new ClickableLabel(panel);
    rImg->setObjectName(QStringLiteral("R_IMG"));
    rImg->setToolTip(QStringLiteral("О системе"));
    rImg->setCursor(Qt::PointingHandCursor);
    rImg->setPixmap(QPixmap(QStringLiteral(":/icons/app.png"))
                        .scaled(44, 44, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    connect(rImg, &ClickableLabel::pressed, this, [this] { TAboutForm::showAbout(this); });
    h->addWidget(rImg);
}

// Each table row gives a section, an object name, a caption and a right name, where an empty right
// means the button is offered to everyone. All buttons are created at once, hidden and placed by
// hand inside m_buttonPanel with no layout; layoutSideButtons later moves and shows the current
// section's buttons.
void TGenMDIForm::buildSideMenu() {
    struct Def {
        int section;
        const char *name, *caption, *right;
    };
    static const Def defs[] = {
        {1, "AllNewElementsBtn", "Все новые элементы", ""},
        {1, "AllMyElementsBtn", "Все мои элементы", ""},
        {1, "NewMissionBtn", "Создать поручение", ""},
        {1, "MissionBtn", "Поручения", ""},
        {1, "DocumentBtn", "По документам", ""},
        {1, "ProcessViewerFormBtn", "По процессам", ""},
        {2, "NewDocumentBtn", "Создать документ", ""},
        {2, "DocumentSearchBtn", "Найти документ", ""},
        {2, "DocumentProjectManagerBtn", "Проекты документов", ""},
        {2, "DocumentsByTypeBtn", "В работе (по типам)", ""},
        {2, "DocumentArchiveBtn", "Архив документов", ""},
        {2, "DocumentCardManagerBtn", "Редактор карточек", "DocCardManager"},
        {3, "ProcessMasterBtn", "Создать процесс", ""},
        {3, "ProcessSearchBtn", "Найти процесс", ""},
        {3, "ProcessCurrentBtn", "Текущие процессы", ""},
        {3, "ProcessesByTypeBtn", "В работе (по типам)", ""},
        {3, "ProcessArchiveBtn", "Архив процессов", ""},
        {3, "PlanManagerBtn", "Редактор схем", "PlanManager"},
        {4, "MissionReportBtn", "Отчет по поручениям", ""},
        {4, "DocumentReportBtn", "Отчет по документам", ""},
        {4, "StatusReportBtn", "Отчет по статусам документов", ""},
        {4, "ProcessReportBtn", "Отчет по процессам", ""},
        {4, "ElementReportBtn", "Отчет по типам элементов", ""},
        {5, "StructureManagerBtn", "Структура подразделений", "StructureManager"},
        {5, "PostManagerBtn", "Штатное расписание", "PostManager"},
        {5, "StatusManagerBtn", "Статусы полномочий", "StatusManager"},
        {5, "UserManagerBtn", "Управление пользователями", "UserManager"},
        {5, "DataSourceManagerBtn", "Справочники значений", "DataSourceManager"},
        {5, "UserSettingsBtn", "Настройки интерфейса", ""},
        {6, "UserGuideBtn", "Руководство пользователя", ""},
        {6, "FirstStepsBtn", "Первые шаги", ""},
        {6, "CheckUpdateBtn", "Проверить обновления", ""},
        {6, "OnWebBtn", "Посетить сайт системы", ""},
        {6, "PresentationBtn", "Презентация возможностей", ""},
    };

    m_menu = new QWidget(this);
    m_menu->setObjectName(QStringLiteral("MENU"));
    m_menu->setAttribute(Qt::WA_StyledBackground);
    m_menu->setFixedWidth(225);
    m_menu->setMouseTracking(true);
    m_menu->installEventFilter(this);
    m_menu->setStyleSheet(QStringLiteral(
        "#MENU { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #f4f7fb, stop:1 #e6ecf4);"
        " border-right: 1px solid #c9d3e0; }"));
    auto *v = new QVBoxLayout(m_menu);
    v->setContentsMargins(0, 0, 0, 8);
    m_buttonPanel = new QWidget(m_menu);
    m_buttonPanel->setObjectName(QStringLiteral("SideButtons"));
    // Fits six rows: an 8 px top margin plus 56 px per row (a 48 px button and an 8 px gap), which
    // is 344 px. Six is the most buttons any section has in the table.
    m_buttonPanel->setMinimumHeight(8 + 56 * 6);
    v->addWidget(m_buttonPanel, 1);

    for (const Def &d : defs) {
        // Object names and right names are Latin-1, while captions are decoded as UTF-8 because
        // they hold Cyrillic text.
        SideButton b{d.section, QString::fromLatin1(d.name), QString::fromUtf8(d.caption),
                     QString::fromLatin1(d.right)};
        b.button = new SideMenuButton(m_buttonPanel);
        b.button->setObjectName(b.name);
        b.button->setText(b.caption);
        b.button->setIcon(QIcon(QStringLiteral(":/icons/btn_%1.png").arg(b.name)));
        // x = 8 with width 209 leaves 8 px on each side of the menu's fixed 225 px width; only y
        // changes later.
        b.button->setGeometry(8, 0, 209, 48);
        b.button->hide();
        const QString name = b.name;
        // The action is looked up when the button is clicked, not when it is built, so actions
        // registered after buildSideMenu (as the constructor does) still apply, and an
        // unregistered name does nothing.
        connect(b.button, &QAbstractButton::clicked, this, [this, name] {
            // value() returns an empty std::function for an unknown name, and an empty one tests
            // false.
            if (const auto action = m_actions.value(name))
                action();
        });
        m_sideButtons << b;
    }

    auto *logo = new ClickableLabel(m_menu);
    logo->setObjectName(QStringLiteral("LOGO"));
    logo->setToolTip(QStringLiteral("О системе"));
    logo->setCursor(Qt::PointingHandCursor);
    logo->setAlignment(Qt::AlignCenter);
    logo->setPixmap(QPixmap(QStringLiteral(":/icons/logo.png")));
    connect(logo, &ClickableLabel::pressed, this, [this] { TAboutForm::showAbout(this); });
    v->addWidget(logo);
}

// The dock has no features, so it cannot be closed, moved or floated. Its body flows the window
// buttons into rows, and the button group is exclusive, so checking one button unchecks the
// others.
void TGenMDIForm::buildWindowBar() {
    m_windowBar = new QDockWidget(QStringLiteral("Окна"), this);
    m_windowBar->setObjectName(QStringLiteral("WindowBar"));
    m_windowBar->setFeatures(QDockWidget::NoDockWidgetFeatures);
    m_windowBar->setAllowedAreas(Qt::BottomDockWidgetArea);
    m_windowBarBody = new QWidget(m_windowBar);
    m_windowBarBody->setObjectName(QStringLiteral("WindowBarBody"));
    m_windowBarBody->setFixedHeight(30);
    // Filtered so that every resize of the body refits its height through fitWindowBar.
    m_windowBarBody->installEventFilter(this);
    m_windowBarBody->setAttribute(Qt::WA_StyledBackground);
    m_windowBar->setStyleSheet(
        QStringLiteral("QDockWidget#WindowBar { font-weight: bold; color: #34558b; }"
                       "QDockWidget#WindowBar::title { background: #e6ecf4; padding: 3px 8px; border-top: "
                       "1px solid #c9d3e0; }"
                       "#WindowBarBody { background: #f7f9fc; }"
                       "#WindowBarBody QToolButton { font-weight: normal; color: #1f2d3d; padding: 2px 6px; }"
                       "#WindowBarBody QToolButton:checked { background: #d6e4f7; border: 1px solid #9dbde6; "
                       "border-radius: 4px; }"));
    new FlowLayout(m_windowBarBody, 2);
    m_windowBar->setWidget(m_windowBarBody);
    addDockWidget(Qt::BottomDockWidgetArea, m_windowBar);
    m_windowButtons = new QButtonGroup(this);
    m_windowButtons->setExclusive(true);
}

// The order matters: enable the menu, show the user's name, load the settings (including hover
// mode), then lay out section 1 again so its buttons now appear, filtered by this session's
// rights.
void TGenMDIForm::afterLogin() {
    m_menuEnabled = true;
    StatusPanel1->setText(session().UserName);
    readSettings();
    SelectSection(1);
}

// Creates the LiveUpdates object on the first call and reuses it later. The reattach hook holds a
// guarded pointer, so once the destructor has deleted m_live a reattach does nothing instead of
// calling a deleted object.
void TGenMDIForm::startLiveUpdates() {
    if (!m_live)
        m_live = new LiveUpdates(this);
    DbConnection &conn = TDM::connection();
    conn.setReattachedHook([live = QPointer<LiveUpdates>(m_live)] {
        if (live)
            live->reconnected();
    });
    // Reads session().UserId, so it belongs after login.
    m_live->start(conn.config(), session().UserId);
}

// Copies only the hover mode and the exit confirmation; it runs after login and again after the
// settings dialog closes.
void TGenMDIForm::readSettings() {
    const UserSettings s = UserSettings::load();
    m_topMenuByHover = s.topMenuByHover;
    m_exitConfirm = s.exitConfirm;
}

void TGenMDIForm::SelectSection(int section) {
    // A number outside 1..6 is ignored: 0 or 7 leaves the current section and the menu unchanged.
    if (section < 1 || section > 6)
        return;
    m_section = section;
    for (int i = 0; i < m_sections.size(); ++i)
        m_sections[i]->setSelected(i + 1 == section);
    layoutSideButtons();
    clearHighlights();
}

// place counts every button of the section, while packed counts only those shown. For example, in
// section 5 without the PostManager right, the Structure button goes to slot 0 and the Status
// button to slot 1 (y = 64). In the other sections a hidden second button keeps its slot, so the
// third stays at slot 2 (y = 120).
void TGenMDIForm::layoutSideButtons() {
    const Session &s = session();
    int packed = 0;
    int place = 0;
    for (SideButton &b : m_sideButtons) {
        // Before login no button is offered: nobody's rights are known yet.
        if (b.section != m_section || !m_menuEnabled) {
            b.button->hide();
            continue;
        }
        // A button with no right name is allowed without asking the session; otherwise the session
        // must grant read access to that right.
        const bool allowed = b.right.isEmpty() || s.canRead(b.right);
        // Section 5 closes up over hidden buttons; elsewhere a hidden button keeps its place.
        const int slot = m_section == 5 ? packed : place;
        ++place;
        if (!allowed) {
            b.button->hide();
            continue;
        }
        ++packed;
        b.button->move(8, 8 + 56 * slot);
        b.button->show();
    }
}

// Only unselected headings lose their highlight; the selected one keeps it.
void TGenMDIForm::clearHighlights() {
    for (TopMenuItem *item : m_sections)
        if (!item->isSelected())
            item->setHighlighted(false);
}

// The bar takes as many rows as its buttons need at its present width: a
// second row only when they no longer fit in one, and back to one row when
// windows close.
void TGenMDIForm::fitWindowBar() {
    // The layout reports the height it needs at the body's present width, with a floor of 30 px.
    // Setting it only when it differs also stops the resize this causes from setting it again.
    const int h = qMax(30, m_windowBarBody->layout()->heightForWidth(m_windowBarBody->width()));
    if (m_windowBarBody->minimumHeight() != h || m_windowBarBody->maximumHeight() != h)
        m_windowBarBody->setFixedHeight(h);
}

// Never consumes an event: after the bar refit and the highlight clearing, everything goes on to
// the base class. The top panel is recognised by its object name because no member holds it.
bool TGenMDIForm::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_windowBarBody && event->type() == QEvent::Resize)
        fitWindowBar();
    if ((event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) &&
        (watched == m_menu || watched == m_mdi->viewport() ||
         watched->objectName() == QLatin1String("TopMenuPanel")))
        clearHighlights();
    return QMainWindow::eventFilter(watched, event);
}

void TGenMDIForm::setButtonAction(const QString &buttonName, std::function<void()> action) {
    // Inserting under an existing name replaces that name's earlier action.
    m_actions.insert(buttonName, std::move(action));
}

// Linear search by object name; returns null for a name that is not in the table.
QAbstractButton *TGenMDIForm::sideButton(const QString &name) const {
    for (const SideButton &b : m_sideButtons)
        if (b.name == name)
            return b.button;
    return nullptr;
}

// ---- child-window framework

int TGenMDIForm::FindFreeWindowNumber() const {
    // Returns the lowest free number, or 0 when all kMaxWindows are taken; with 1, 2 and 4 in use
    // it returns 3.
    for (int n = 1; n <= kMaxWindows; ++n)
        if (!m_windows.contains(n))
            return n;
    return 0;
}

// Returns the first family + n not used by an open child, so with "Doc1" and "Doc2" open it
// returns "Doc3", and a gap left by a closed "Doc1" is reused first. The loop ends because only a
// finite number of children are open.
QString TGenMDIForm::MakeWindowName(const QString &family) const {
    for (int n = 1;; ++n) {
        const QString name = family + QString::number(n);
        if (!findChildWindow(name))
            return name;
    }
}

void TGenMDIForm::refuseWindow() {
    Msg::warning(QStringLiteral("Открыто максимальное число окон (%1).\n"
                                "Закройте ненужные окна и повторите действие.")
                     .arg(kMaxWindows));
}

// number should be free, because the insert replaces any form already under it. The opener is
// whichever child is active now, and returnToOpener uses it later. The designed size is kept only
// when the form was explicitly resized before registration. The frame deletes itself when closed.
void TGenMDIForm::registerChild(TChildForm *f, int number, const QString &name, int icon) {
    f->m_opener = activeChild();
    f->m_number = number;
    f->m_icon = icon;
    f->setObjectName(name);
    if (f->testAttribute(Qt::WA_Resized))
        f->m_designedSize = f->size();
    m_windows.insert(number, f);
    auto *sub = new ChildFrame;
    sub->setWidget(f);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    m_mdi->addSubWindow(sub);
    sub->setWindowIcon(barIcon(icon));
    sub->setObjectName(QStringLiteral("sub") + name);
    AddWindowButton(number, icon, f->windowTitle());
    // The button follows the caption when a window changes it.
    connect(f, &QWidget::windowTitleChanged, this, [this, number](const QString &t) {
        // The button is looked up by number each time the caption changes, so a title change after
        // the button is gone finds nothing to rename.
        if (QAbstractButton *b = m_windowButtons->button(number))
            b->setText(t);
    });
}

void TGenMDIForm::discardChild(TChildForm *child) {
    // The number is released first, so the form stops counting as open before its frame is
    // removed; the deletion is deferred, and a form that never got a frame is itself deleted
    // later.
    releaseChild(child);
    if (QMdiSubWindow *sub = child->subWindow()) {
        sub->hide();
        sub->deleteLater();
    } else {
        child->deleteLater();
    }
}

void TGenMDIForm::showChild(TChildForm *child) {
    QMdiSubWindow *sub = child->subWindow();
    if (!sub)
        return;
    // Placement is applied only on the first show, so later shows keep whatever size and position
    // the user has given the frame.
    if (!child->m_placementApplied) {
        child->m_placementApplied = true;
        const WindowPlacement p = LoadWindowPlacement(child->className());
        sub->adjustSize();
        // A window that set its own size keeps it, frame added.
        if (child->m_designedSize.isValid())
            sub->resize(sub->size() - child->size() +
                        child->m_designedSize.expandedTo(child->minimumSizeHint()));
        // Never saved: the top left corner of the work area with the designed size.
        sub->move(p.left, p.top);
        // Each side is checked on its own, and a saved width or height of zero or less keeps the
        // size computed above.
        sub->resize(p.width > 0 ? p.width : sub->width(), p.height > 0 ? p.height : sub->height());
    }
    sub->show();
    // Activation presses the button and reads the slots; a frame that is
    // already active is not activated again, so do it here.
    const bool wasActive = m_mdi->activeSubWindow() == sub;
    m_mdi->setActiveSubWindow(sub);
    if (wasActive)
        child->activated();
}

void TGenMDIForm::activateFrame(QMdiSubWindow *sub) {
    // A minimised frame is restored first so that activation actually shows it.
    if (sub->isMinimized())
        sub->showNormal();
    m_mdi->setActiveSubWindow(sub);
}

TChildForm *TGenMDIForm::openChildOf(QMdiSubWindow *sub) const {
    // A frame's form counts as open only while m_windows still maps its number back to that same
    // form, so a released form, or one whose number was reused, gives null.
    auto *f = qobject_cast<TChildForm *>(sub->widget());
    return f && m_windows.value(f->m_number) == f ? f : nullptr;
}

TChildForm *TGenMDIForm::findChildWindow(const QString &name) const {
    for (TChildForm *f : m_windows)
        if (f->objectName() == name)
            return f;
    return nullptr;
}

bool TGenMDIForm::bringToFront(const QString &name) {
    TChildForm *f = findChildWindow(name);
    if (!f)
        return false;
    // Returns true for any registered name, even when the form has no frame to raise.
    if (QMdiSubWindow *sub = f->subWindow())
        activateFrame(sub);
    return true;
}

TChildForm *TGenMDIForm::activeChild() const {
    QMdiSubWindow *sub = m_mdi->activeSubWindow();
    // Unlike openChildOf, this does not check m_windows, so it can return a form already released
    // whose frame is still active.
    return sub ? qobject_cast<TChildForm *>(sub->widget()) : nullptr;
}

QList<TChildForm *> TGenMDIForm::childWindows() const {
    return m_windows.values();
}

// Each holder holds a separator and the button, and the separator is added only when other holders
// already exist. The button's id in the group is the window number, which button(number) relies
// on. It starts checked because the new window becomes active, and the bar is refitted because it
// may need another row.
void TGenMDIForm::AddWindowButton(int number, int icon, const QString &caption) {
    auto *holder = new QWidget(m_windowBarBody);
    auto *h = new QHBoxLayout(holder);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    if (!m_buttonHolders.isEmpty()) {
        auto *line = new QFrame(holder);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        h->addWidget(line);
    }
    auto *b = new QToolButton(holder);
    b->setObjectName(QStringLiteral("btn%1").arg(number));
    b->setText(caption);
    b->setIcon(barIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setMaximumWidth(260);
    h->addWidget(b);
    m_windowButtons->addButton(b, number);
    connect(b, &QToolButton::clicked, this, [this, number] { WindowButtonClick(number); });
    m_windowBarBody->layout()->addWidget(holder);
    m_buttonHolders.insert(number, holder);
    holder->show();
    b->setChecked(true);
    fitWindowBar();
}

void TGenMDIForm::pressWindowButton(int number) {
    if (QAbstractButton *b = m_windowButtons->button(number))
        b->setChecked(true);
}

void TGenMDIForm::ReleaseWindow(int number) {
    // Numbers outside 1..kMaxWindows are ignored.
    if (number < 1 || number > kMaxWindows)
        return;
    m_windows.remove(number);
    if (QWidget *holder = m_buttonHolders.take(number)) {
        if (QAbstractButton *b = m_windowButtons->button(number))
            m_windowButtons->removeButton(b);
        holder->hide();
        // Detaching the holder takes it out of the bar's layout at once, so fitWindowBar measures
        // without it even though the holder is deleted later.
        holder->setParent(nullptr);
        holder->deleteLater();
        fitWindowBar();
    }
    // The reply row is reset, so a reused number starts with empty slots.
    m_replies[number] = QStringList(kReplySlots + 1);
}

void TGenMDIForm::releaseChild(TChildForm *child) {
    const int n = child->m_number;
    // Does nothing when the form has no number or no longer owns it, so a second call, or a call
    // after the number has gone to another window, leaves the new owner alone.
    if (n > 0 && m_windows.value(n) == child)
        ReleaseWindow(n);
}

void TGenMDIForm::CloseWindowFamily(const QString &family) {
    // Each member releases its number and slots as it closes; one that
    // refuses (unsaved changes kept) stays open and keeps them. A member that
    // closed meanwhile (with the dependents of another) is not closed again.
    QList<QPointer<TChildForm>> members;
    // Matching is by prefix: every open window whose object name begins with family counts as a
    // member.
    for (TChildForm *f : m_windows)
        if (f->objectName().startsWith(family))
            members << f;
    for (const QPointer<TChildForm> &f : members)
        if (f && m_windows.value(f->m_number) == f)
            f->closeWindow();
}

// Clicking another window's button just activates it. For example, with the stack from back to
// front holding windows 3, 5 and 1 and window 1 active, clicking button 1 activates 3. With the
// stack 3, 1, 5 and window 5 active, no number is above 5, so the back-most window, 3, is chosen.
void TGenMDIForm::WindowButtonClick(int number) {
    TChildForm *target = m_windows.value(number);
    if (!target)
        return;
    TChildForm *active = activeChild();
    if (target != active) {
        if (QMdiSubWindow *sub = target->subWindow())
            activateFrame(sub);
        return;
    }
    // A click on the active window's own button moves on: from the back of
    // the stack to the front, the first window with a higher number, else the
    // back-most one.
    const QList<QMdiSubWindow *> stack = m_mdi->subWindowList(QMdiArea::StackingOrder);
    QMdiSubWindow *next = nullptr;
    QMdiSubWindow *backMost = nullptr;
    for (QMdiSubWindow *sub : stack) {
        const TChildForm *f = openChildOf(sub);
        if (!f)
            continue;
        if (!backMost)
            backMost = sub;
        if (f->m_number > number) {
            next = sub;
            break;
        }
    }
    if (!next)
        next = backMost;
    if (next)
        activateFrame(next);
    // Checks the button of whatever window is active after the switch, or the clicked one if none
    // is active.
    pressWindowButton(activeChild() ? activeChild()->m_number : number);
}

void TGenMDIForm::subWindowActivated(QMdiSubWindow *sub) {
    // A null frame (the area has lost its active window) is ignored, and a frame whose form is no
    // longer open is not notified.
    if (!sub)
        return;
    if (TChildForm *f = openChildOf(sub))
        f->activated();
}

// ---- reply slots

void TGenMDIForm::setReply(int window, int slot, const QString &value) {
    // Writes outside 1..kMaxWindows or 1..kReplySlots are dropped silently.
    if (window >= 1 && window <= kMaxWindows && slot >= 1 && slot <= kReplySlots)
        m_replies[window][slot] = value;
}

QString TGenMDIForm::reply(int window, int slot) const {
    if (window >= 1 && window <= kMaxWindows && slot >= 1 && slot <= kReplySlots)
        return m_replies[window][slot];
    // Out-of-range reads give an empty string, the same as a slot that was never set.
    return {};
}

QString TGenMDIForm::takeReply(int window, int slot) {
    // Reads, then clears: if window 2, slot 1 holds "42", this returns "42" and leaves "" behind.
    const QString v = reply(window, slot);
    setReply(window, slot, QString());
    return v;
}

// ---- shared operations

void TGenMDIForm::NewMission() {
    // As in the forwarders that follow, an unset hook means the request is dropped without notice.
    if (onNewMission)
        onNewMission();
}
void TGenMDIForm::OpenMission(int missionId, int documentId) {
    if (onOpenMission)
        onOpenMission(missionId, documentId);
}
void TGenMDIForm::OpenNewDocument(int cardId, bool fromProjectList) {
    if (onOpenNewDocument)
        onOpenNewDocument(cardId, fromProjectList);
}
void TGenMDIForm::OpenDocument(int documentId, bool openMission) {
    if (onOpenDocument)
        onOpenDocument(documentId, openMission);
}
void TGenMDIForm::AdvanceProcess(int processId, int finishedElementId, int documentId) {
    if (onAdvanceProcess)
        onAdvanceProcess(processId, finishedElementId, documentId);
}
void TGenMDIForm::ShowUserInfo(int userId) {
    if (onShowUserInfo)
        onShowUserInfo(userId);
}
void TGenMDIForm::RefreshSummaries() {
    // A failing refresh of another window must not disturb the caller.
    try {
        // Only exceptions derived from std::exception are swallowed; any other kind still reaches
        // the caller.
        if (onRefreshSummaries)
            onRefreshSummaries();
    } catch (const std::exception &) {
    }
}

// ---- section 5 and 6 services

void TGenMDIForm::UserSettingsBtnClick() {
    {
        // The dialog lives in its own block, so it is destroyed before readSettings reloads
        // whatever it saved.
        TUserSettingsForm dlg(this);
        dlg.exec();
    }
    readSettings();
}

void TGenMDIForm::UserGuideBtnClick() {
    Help::openStart();
}

void TGenMDIForm::CheckUpdateBtnClick() {
    QApplication::processEvents();
    m_update->start();
}

void TGenMDIForm::OnWebBtnClick() {
    Desktop::open(QUrl(vendorServer() + QLatin1Char('/')));
}

void TGenMDIForm::PresentationBtnClick() {
    Desktop::open(QUrl(vendorServer() + QStringLiteral("/download/orvelin.swf")));
}

void TGenMDIForm::F1KeyBtnExecute() {
    TChildForm *f = activeChild();
    // The help topic is keyed by the active child's class name, or an empty name when no child is
    // active.
    Help::openContext(f ? f->className() : QString());
}

void TGenMDIForm::closeEvent(QCloseEvent *e) {
    // There are two gates: the question, asked only when the user's settings ask for it, and then
    // closeAllChildren. Either refusal ignores the event and the program stays open.
    if (m_exitConfirm && Msg::show(QMessageBox::Question, QStringLiteral("Выход из системы"),
                                   QStringLiteral("Вы действительно хотите завершить работу с системой?"),
                                   QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        e->ignore();
        return;
    }
    if (!closeAllChildren()) {
        e->ignore();
        return;
    }
    e->accept();
}

bool TGenMDIForm::closeAllChildren() {
    // Front to back, so the window the user last worked in asks first.
    QList<QPointer<TChildForm>> open;
    // Forms are collected front to back from the stacking order, then any registered form missing
    // from the stack is appended, so every open form is asked.
    const QList<QMdiSubWindow *> stack = m_mdi->subWindowList(QMdiArea::StackingOrder);
    for (auto it = stack.crbegin(); it != stack.crend(); ++it)
        if (TChildForm *f = openChildOf(*it))
            open << f;
    for (TChildForm *f : m_windows)
        if (!open.contains(f))
            open << f;
    // Every window is asked before any closes: one that refuses keeps the
    // program, and all its windows, open.
    for (const QPointer<TChildForm> &f : open)
        if (f && m_windows.value(f->m_number) == f && !f->queryClose()) {
            // On a refusal every collected form's approval is cleared, so approvals given before
            // it do not carry over to a later close.
            for (const QPointer<TChildForm> &g : open)
                if (g)
                    g->m_closeApproved = false;
            return false;
        }
    // A window closing its dependents may have closed later ones already.
    m_closingAll = true;
    for (const QPointer<TChildForm> &f : open)
        if (f && m_windows.value(f->m_number) == f)
            f->closeWindow();
    m_closingAll = false;
    // Succeeds only when every form has released its number; a form that stayed open makes this
    // false.
    return m_windows.isEmpty();
}

void TGenMDIForm::returnToOpener(TChildForm *closed) {
    // Runs only for a window that was active when it closed and only outside a close-all. Clearing
    // the flag makes a second call for the same window do nothing.
    if (!closed->m_closingActive || m_closingAll)
        return;
    closed->m_closingActive = false;
    TChildForm *opener = closed->m_opener;
    // Not one that is closing itself (its dependents close first) or whose
    // number went to another window meanwhile.
    if (!opener || opener->m_closed || m_windows.value(opener->m_number) != opener)
        return;
    if (QMdiSubWindow *sub = opener->subWindow()) {
        const bool wasActive = m_mdi->activeSubWindow() == sub;
        activateFrame(sub);
        // setActiveSubWindow does not signal a frame that is already active, so the opener is
        // notified here directly.
        if (wasActive)
            opener->activated();
    }
}
