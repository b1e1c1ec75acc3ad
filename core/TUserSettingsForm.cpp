/*
 * A dialog that edits the user's interface settings. The constructor loads the stored UserSettings
 * into five check boxes through FormShow, and OK writes all five back in one save and accepts. The
 * Startup box acts at once on each click through Autostart, so Save or Cancel neither applies nor
 * undoes it. The two top-menu boxes are kept opposite by their click handlers. The window's
 * placement is restored on the first show and stored by done on every way of closing.
 */
#include "TUserSettingsForm.h"

#include "Autostart.h"
#include "Ini.h"
#include "Settings.h"
#include "Widgets.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TUserSettingsForm::TUserSettingsForm(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TUserSettingsForm"));
    QVBoxLayout *body = makeBorderless(this, QStringLiteral("Настройки интерфейса"));

    auto *basic = new QGroupBox(QStringLiteral("Основные параметры"), this);
    auto *basicLayout = new QVBoxLayout(basic);
    Startup = new QCheckBox(QStringLiteral("Запускать при входе в систему"), basic);
    Startup->setObjectName(QStringLiteral("Startup"));
    ExitConfirm = new QCheckBox(QStringLiteral("Подтверждать выход"), basic);
    ExitConfirm->setObjectName(QStringLiteral("ExitConfirm"));
    basicLayout->addWidget(Startup);
    Notifications = new QCheckBox(QStringLiteral("Показывать уведомления о новых элементах"), basic);
    Notifications->setObjectName(QStringLiteral("Notifications"));
    basicLayout->addWidget(ExitConfirm);
    basicLayout->addWidget(Notifications);
    body->addWidget(basic);

    auto *menu = new QGroupBox(QStringLiteral("Включение пунктов верхнего меню"), this);
    auto *menuLayout = new QVBoxLayout(menu);
    TopMenuByClick = new QCheckBox(QStringLiteral("По щелчку левой кнопкой мыши"), menu);
    TopMenuByClick->setObjectName(QStringLiteral("TopMenuByClick"));
    TopMenuByHover = new QCheckBox(QStringLiteral("При наведении курсором мыши"), menu);
    TopMenuByHover->setObjectName(QStringLiteral("TopMenuByHover"));
    menuLayout->addWidget(TopMenuByClick);
    menuLayout->addWidget(TopMenuByHover);
    body->addWidget(menu);
    body->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    OKBtn = new QPushButton(QStringLiteral("Сохранить"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    body->addLayout(buttons);

    // clicked, not toggled: only the user's own clicks couple the two boxes.
    connect(TopMenuByClick, &QCheckBox::clicked, this, &TUserSettingsForm::TopMenuByClickClick);
    connect(TopMenuByHover, &QCheckBox::clicked, this, &TUserSettingsForm::TopMenuByHoverClick);
    connect(Startup, &QCheckBox::clicked, this, &TUserSettingsForm::StartupClick);
    connect(OKBtn, &QPushButton::clicked, this, &TUserSettingsForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // A zero height lets adjustSize grow the window to its layout's hint; that height becomes the
    // design height that showEvent will not go below.
    resize(390, 0);
    adjustSize();
    // setChecked emits no clicked signal, so loading the values here neither calls Autostart nor
    // couples the two menu boxes.
    FormShow();
}

void TUserSettingsForm::FormShow() {
    const UserSettings s = UserSettings::load();
    Startup->setChecked(s.startup);
    ExitConfirm->setChecked(s.exitConfirm);
    Notifications->setChecked(s.notifications);
    TopMenuByClick->setChecked(s.topMenuByClick);
    TopMenuByHover->setChecked(s.topMenuByHover);
}

void TUserSettingsForm::showEvent(QShowEvent *e) {
    // Placement is restored only on the first show, so a later re-show keeps the window where the
    // user left it.
    if (!m_shown) {
        m_shown = true;
        const WindowPlacement p = LoadWindowPlacement(QStringLiteral("TUserSettingsForm"));
        move(p.left, p.top);
        // It cannot be made lower than its design.
        const int designed = height();
        // A stored size of 500×200 with a design height of 260 gives 500×260; a stored width or
        // height of 0 keeps the current one.
        resize(p.width > 0 ? p.width : width(), p.height > 0 ? qMax(p.height, designed) : designed);
        setMinimumHeight(height());
    }
    QDialog::showEvent(e);
}

void TUserSettingsForm::TopMenuByClickClick() {
    // Each click sets the other box to the opposite of this one, so after any click exactly one of
    // the two is checked. Values loaded by FormShow are shown as stored.
    TopMenuByHover->setChecked(!TopMenuByClick->isChecked());
}
void TUserSettingsForm::TopMenuByHoverClick() {
    TopMenuByClick->setChecked(!TopMenuByHover->isChecked());
}
void TUserSettingsForm::StartupClick() {
    // The setting is written at once, not on Save, and Cancel leaves it as clicked.
    Autostart::set(Startup->isChecked());
}

void TUserSettingsForm::OKBtnClick() {
    // Every one of the five boxes is read here, so the save reflects the whole form, not only the
    // boxes that changed.
    UserSettings s;
    s.startup = Startup->isChecked();
    s.exitConfirm = ExitConfirm->isChecked();
    s.notifications = Notifications->isChecked();
    s.topMenuByClick = TopMenuByClick->isChecked();
    s.topMenuByHover = TopMenuByHover->isChecked();
    s.save();
    accept();
}

void TUserSettingsForm::done(int r) {
    // done runs for both accept and reject, so Save and Cancel both store the placement. A
    // maximized or minimized window leaves the last stored placement as it was.
    if (!isMaximized() && !isMinimized())
        SaveWindowPlacement(QStringLiteral("TUserSettingsForm"), x(), width(), height(), y());
    QDialog::done(r);
}
