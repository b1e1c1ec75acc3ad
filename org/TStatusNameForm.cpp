/*
 * Shows a one-field dialog that names a new authority status or renames an existing one, writes
 * the change through StatusData and then updates the status list that opened it. The mode and old
 * title are fixed by the constructor; openCreate and openRename differ only in those arguments. On
 * success the owner's list is reloaded, a created status is selected and handed to the owner's
 * EditBtnClick, and the owner passes the new title on to its registered requester. The owner is
 * held weakly, so the dialog still saves after the list window has closed.
 */
#include "TStatusNameForm.h"

#include "OrgCommon.h"
#include "StatusData.h"
#include "TStatusManagerForm.h"

#include "core/Msg.h"
#include "core/TGenMDIForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kFamily = QStringLiteral("StatusNameForm");
}

TStatusNameForm::TStatusNameForm(TGenMDIForm *main, TStatusManagerForm *owner, Mode mode,
                                 const QString &oldTitle)
    : TChildForm(main), m_owner(owner), m_mode(mode), m_oldTitle(oldTitle) {
    const bool rename = mode == Mode::Rename;
    const QString caption =
        rename ? QStringLiteral("Переименование статуса") : QStringLiteral("Создание статуса");
    setWindowTitle(rename ? caption + QStringLiteral(": ") + oldTitle : caption);

    auto *layout = new QVBoxLayout(this);
    Caption = Org::addCaptionBar(layout, this, caption);
    ValueLabel =
        new QLabel(rename ? QStringLiteral("Новое наименование:") : QStringLiteral("Наименование:"), this);
    Value = new QLineEdit(this);
    Value->setObjectName(QStringLiteral("Value"));
    // The box itself refuses a title longer than 100 characters.
    Value->setMaxLength(100);
    ValueLabel->setBuddy(Value);
    layout->addWidget(ValueLabel);
    layout->addWidget(Value);
    if (rename) {
        Value->setText(oldTitle);
        Value->setCursorPosition(int(Value->text().size()));
    }
    layout->addStretch();

    layout->addLayout(Org::actionRow(
        this, OKBtn, "OKBtn", rename ? QStringLiteral("Сохранить") : QStringLiteral("Создать"), CancelBtn));

    connect(OKBtn, &QPushButton::clicked, this, &TStatusNameForm::OKBtnClick);
    connect(Value, &QLineEdit::returnPressed, this, &TStatusNameForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TChildForm::closeWindow);

    Value->setFocus();
    resize(400, 0);
}

TStatusNameForm *TStatusNameForm::openCreate(TGenMDIForm *main, TStatusManagerForm *owner) {
    return main->openChild<TStatusNameForm>(
        main->MakeWindowName(kFamily), 2, [](TStatusNameForm *) {}, owner, Mode::Create, QString());
}

TStatusNameForm *TStatusNameForm::openRename(TGenMDIForm *main, TStatusManagerForm *owner,
                                             const QString &title) {
    return main->openChild<TStatusNameForm>(
        main->MakeWindowName(kFamily), 2, [](TStatusNameForm *) {}, owner, Mode::Rename, title);
}

void TStatusNameForm::OKBtnClick() {
    const QString name = Value->text();
    // An empty name does nothing: the dialog stays open and shows no message.
    if (name.isEmpty())
        return;
    // An unchanged rename closes without a write and without notifying the requester.
    if (m_mode == Mode::Rename && name == m_oldTitle) {
        closeWindow();
        return;
    }
    const StatusData::Outcome done =
        m_mode == Mode::Create ? StatusData::create(name) : StatusData::rename(m_oldTitle, name);
    // On a duplicate the dialog stays open for another name; the list is reloaded so it shows the
    // status that clashed.
    if (done == StatusData::Outcome::Duplicate) {
        Msg::warning(QStringLiteral("Статус с данным наименованием уже существует!"));
        if (m_owner)
            m_owner->reloadList();
        return;
    }
    if (m_owner) {
        // The list is reloaded before selecting, because a title just created is not in it until
        // then and selectTitle would find nothing.
        m_owner->reloadList();
        if (m_mode == Mode::Create) {
            m_owner->selectTitle(name);
            // Opens the rights editor only where the user may edit.
            m_owner->EditBtnClick();
        }
    }
    // Both modes pass the new name; with no requester registered the owner writes nothing.
    if (m_owner)
        m_owner->notifyRequester(name);
    closeWindow();
}
