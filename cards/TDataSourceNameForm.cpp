/*
 * A child window with one name field, used both to create a reference list and to rename one. The
 * mode picks the captions, the button text and the action on OK. On OK the name is normalised and
 * passed to DataSourceData, and the outcome decides whether to warn, refresh the owning manager,
 * open the new list's values or close. The owner is held through a QPointer, so a manager closed
 * in the meantime is skipped.
 */
#include "TDataSourceNameForm.h"

#include "DataSourceData.h"
#include "TDataSourceManager.h"
#include "TDataStringsEditForm.h"

#include "core/Msg.h"
#include "core/TGenMDIForm.h"
#include "org/OrgCommon.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kFamily = QStringLiteral("DataSourceNameForm");
constexpr int kIcon = 12;
} // namespace

TDataSourceNameForm::TDataSourceNameForm(TGenMDIForm *main, TDataSourceManager *owner, Mode mode,
                                         const QString &oldName)
    : TChildForm(main), m_owner(owner), m_mode(mode), m_oldName(oldName) {
    const bool rename = mode == Mode::Rename;
    const QString caption =
        rename ? QStringLiteral("Переименование справочника") : QStringLiteral("Создание справочника");
    setWindowTitle(rename ? caption + QStringLiteral(": ") + oldName : caption);

    auto *layout = new QVBoxLayout(this);
    Caption = Org::addCaptionBar(layout, this, caption);
    Title =
        new QLabel(rename ? QStringLiteral("Новое наименование:") : QStringLiteral("Наименование:"), this);
    Title->setObjectName(QStringLiteral("Title"));
    Value = new QLineEdit(this);
    Value->setObjectName(QStringLiteral("Value"));
    // Typing is limited to DataSourceData::kMaxLength characters.
    Value->setMaxLength(DataSourceData::kMaxLength);
    Title->setBuddy(Value);
    layout->addWidget(Title);
    layout->addWidget(Value);
    if (rename) {
        Value->setText(oldName);
        // In rename mode the old name is prefilled with the cursor at its end, ready for editing.
        Value->setCursorPosition(int(Value->text().size()));
    }
    layout->addStretch();
    layout->addLayout(Org::actionRow(
        this, OKBtn, "OKBtn", rename ? QStringLiteral("Сохранить") : QStringLiteral("Создать"), CancelBtn));
    OKBtn->setDefault(true);

    connect(OKBtn, &QPushButton::clicked, this, &TDataSourceNameForm::OKBtnClick);
    connect(Value, &QLineEdit::returnPressed, this, &TDataSourceNameForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TChildForm::closeWindow);

    Value->setFocus();
    // A height of 0 lets the layout's minimum height decide.
    resize(420, 0);
}

TDataSourceNameForm *TDataSourceNameForm::openCreate(TGenMDIForm *main, TDataSourceManager *owner) {
    // The setup callback does nothing, because the constructor arguments after it carry the owner,
    // the mode and the name.
    return main->openChild<TDataSourceNameForm>(
        main->MakeWindowName(kFamily), kIcon, [](TDataSourceNameForm *) {}, owner, Mode::Create, QString());
}

TDataSourceNameForm *TDataSourceNameForm::openRename(TGenMDIForm *main, TDataSourceManager *owner,
                                                     const QString &name) {
    return main->openChild<TDataSourceNameForm>(
        main->MakeWindowName(kFamily), kIcon, [](TDataSourceNameForm *) {}, owner, Mode::Rename, name);
}

void TDataSourceNameForm::OKBtnClick() {
    // A name that is empty after normalising does nothing, and the window stays open.
    const QString name = DataSourceData::normalized(Value->text());
    if (name.isEmpty())
        return;
    // An unchanged name closes the window without any database call.
    if (m_mode == Mode::Rename && name == m_oldName) {
        closeWindow();
        return;
    }
    DataSourceData::Outcome done = DataSourceData::Outcome::Done;
    int id = 0;
    if (m_mode == Mode::Create) {
        const DataSourceData::Created c = DataSourceData::create(name);
        done = c.outcome;
        id = c.id;
    } else {
        done = DataSourceData::rename(m_oldName, name);
    }
    // A duplicate keeps the window open so the name can be corrected. It also refreshes the
    // owner's list.
    if (done == DataSourceData::Outcome::Duplicate) {
        Msg::warning(QStringLiteral("Справочник с данным наименованием уже существует!"));
        if (m_owner)
            m_owner->reloadList();
        return;
    }
    // A protected list closes the window instead, since no name entered here would succeed.
    if (done == DataSourceData::Outcome::Protected) {
        Msg::warning(QStringLiteral("Данный справочник является служебным и не подлежит переименованию."),
                     QStringLiteral("Уведомление"));
        closeWindow();
        return;
    }
    if (m_owner) {
        m_owner->reloadList();
        // After creating, the values editor opens only if the reloaded list contains the new name,
        // and it uses the ID that create returned.
        if (m_mode == Mode::Create && m_owner->selectName(name))
            TDataStringsEditForm::open(mainForm(), id, name);
    }
    closeWindow();
}
