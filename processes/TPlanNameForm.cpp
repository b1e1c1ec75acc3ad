/*
 * One dialog serves both creating a scheme and renaming one, chosen by the mode it is opened with.
 * The mode sets the captions and whether the box starts filled with the old title. On OK it calls
 * PlanData::create or rename, and afterwards reloads the owning manager's list when there is one.
 */
#include "TPlanNameForm.h"

#include "PlanData.h"
#include "TPlanManager.h"

#include "core/Msg.h"
#include "core/TGenMDIForm.h"
#include "org/OrgCommon.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kFamily = QStringLiteral("PlanNameForm");
}

TPlanNameForm::TPlanNameForm(TGenMDIForm *main, TPlanManager *owner, Mode mode, const QString &oldTitle)
    : TChildForm(main), m_owner(owner), m_mode(mode), m_oldTitle(oldTitle) {
    const bool rename = mode == Mode::Rename;
    const QString caption =
        rename ? QStringLiteral("Переименование схемы") : QStringLiteral("Создание схемы");
    setWindowTitle(caption);

    auto *layout = new QVBoxLayout(this);
    CaptionBar = Org::addCaptionBar(layout, this, caption);
    Title =
        new QLabel(rename ? QStringLiteral("Новое наименование:") : QStringLiteral("Наименование:"), this);
    Title->setObjectName(QStringLiteral("Title"));
    Value = new QLineEdit(this);
    Value->setObjectName(QStringLiteral("Value"));
    Value->setMaxLength(255);
    Title->setBuddy(Value);
    layout->addWidget(Title);
    layout->addWidget(Value);
    if (rename) {
        Value->setText(oldTitle);
        Value->setCursorPosition(int(Value->text().size()));
    }
    layout->addStretch();
    layout->addLayout(Org::actionRow(
        this, OKBtn, "OKBtn", rename ? QStringLiteral("Сохранить") : QStringLiteral("Создать"), CancelBtn));

    connect(OKBtn, &QPushButton::clicked, this, &TPlanNameForm::OKBtnClick);
    connect(Value, &QLineEdit::returnPressed, this, &TPlanNameForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TChildForm::closeWindow);

    Value->setFocus();
    resize(420, 0);
}

TPlanNameForm *TPlanNameForm::openCreate(TGenMDIForm *main, TPlanManager *owner) {
    return main->openChild<TPlanNameForm>(
        main->MakeWindowName(kFamily), 19, [](TPlanNameForm *) {}, owner, Mode::Create, QString());
}

TPlanNameForm *TPlanNameForm::openRename(TGenMDIForm *main, TPlanManager *owner, const QString &title) {
    return main->openChild<TPlanNameForm>(
        main->MakeWindowName(kFamily), 19, [](TPlanNameForm *) {}, owner, Mode::Rename, title);
}

void TPlanNameForm::OKBtnClick() {
    const QString name = Value->text();
    // An empty name is ignored. A rename to the same title closes without touching the database.
    if (name.isEmpty())
        return;
    if (m_mode == Mode::Rename && name == m_oldTitle) {
        closeWindow();
        return;
    }
    const PlanData::Outcome done =
        m_mode == Mode::Create ? PlanData::create(name) : PlanData::rename(m_oldTitle, name);
    // A duplicate title keeps the dialog open for another try, and the owner's list is still
    // reloaded.
    if (done == PlanData::Outcome::Duplicate) {
        Msg::warning(QStringLiteral("Схема процесса с данным наименованием уже существует!"));
        if (m_owner)
            m_owner->reloadList();
        return;
    }
    if (m_owner) {
        m_owner->reloadList();
        // After a create, the new scheme is selected in the owner and its editor is opened through
        // EditBtnClick. That does nothing if the Edit button is disabled or the title is not in
        // the list.
        if (m_mode == Mode::Create && m_owner->selectTitle(name))
            m_owner->EditBtnClick();
    }
    closeWindow();
}
