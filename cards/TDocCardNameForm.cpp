/*
 * A dialog that names a new document card or renames an existing one, optionally linked to the
 * TDocumentCardManager that opened it. OK or Enter runs OKBtnClick, which writes through
 * CardData::create or CardData::rename depending on the mode. A duplicate name shows a warning,
 * refreshes the manager's list and keeps the dialog open. On success the dialog closes, refreshes
 * the manager's list and, for a new card, asks the manager to select and edit the card by the id
 * that create returned.
 */
#include "TDocCardNameForm.h"

#include "CardData.h"
#include "TDocumentCardManager.h"

#include "core/Msg.h"
#include "core/TGenMDIForm.h"
#include "org/OrgCommon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kFamily = QStringLiteral("DocCardNameForm");
}

TDocCardNameForm::TDocCardNameForm(TGenMDIForm *main, TDocumentCardManager *owner, Mode mode, int cardId,
                                   const QString &oldName)
    : TChildForm(main), m_owner(owner), m_mode(mode), m_cardId(cardId), m_oldName(oldName) {
    const bool rename = mode == Mode::Rename;
    const QString caption =
        rename ? QStringLiteral("Переименование карточки") : QStringLiteral("Создание карточки");
    setWindowTitle(rename ? caption + QStringLiteral(": ") + oldName : caption);

    auto *layout = new QVBoxLayout(this);
    CaptionBar = Org::addCaptionBar(layout, this, caption);
    Title =
        new QLabel(rename ? QStringLiteral("Новое наименование:") : QStringLiteral("Наименование:"), this);
    Title->setObjectName(QStringLiteral("Title"));
    Value = new QLineEdit(this);
    Value->setObjectName(QStringLiteral("Value"));
    // Card names are limited to 100 characters at input.
    Value->setMaxLength(100);
    Title->setBuddy(Value);
    layout->addWidget(Title);
    layout->addWidget(Value);
    if (rename) {
        Value->setText(oldName);
        Value->setCursorPosition(int(Value->text().size()));
    }
    layout->addStretch();
    layout->addLayout(Org::actionRow(
        this, OKBtn, "OKBtn", rename ? QStringLiteral("Сохранить") : QStringLiteral("Создать"), CancelBtn));
    OKBtn->setDefault(true);

    connect(OKBtn, &QPushButton::clicked, this, &TDocCardNameForm::OKBtnClick);
    connect(Value, &QLineEdit::returnPressed, this, &TDocCardNameForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TChildForm::closeWindow);
    Value->setFocus();
    resize(400, 0);
}

TDocCardNameForm *TDocCardNameForm::openCreate(TGenMDIForm *main, TDocumentCardManager *owner) {
    return main->openChild<TDocCardNameForm>(
        main->MakeWindowName(kFamily), 14, [](TDocCardNameForm *) {}, owner, Mode::Create, 0, QString());
}

TDocCardNameForm *TDocCardNameForm::openRename(TGenMDIForm *main, TDocumentCardManager *owner, int cardId,
                                               const QString &name) {
    return main->openChild<TDocCardNameForm>(
        main->MakeWindowName(kFamily), 14, [](TDocCardNameForm *) {}, owner, Mode::Rename, cardId, name);
}

void TDocCardNameForm::OKBtnClick() {
    const QString name = Value->text();
    // A name of blanks only is ignored. Any other name is stored exactly as typed, including
    // leading or trailing spaces.
    if (name.trimmed().isEmpty())
        return;
    // An unchanged name in rename mode closes the dialog without writing anything.
    if (m_mode == Mode::Rename && name == m_oldName) {
        closeWindow();
        return;
    }
    // newId is filled only by CardData::create; when renaming it stays 0 and is not used.
    int newId = 0;
    const CardData::Outcome done =
        m_mode == Mode::Create ? CardData::create(name, &newId) : CardData::rename(m_cardId, name);
    if (done == CardData::Outcome::Duplicate) {
        Msg::warning(QStringLiteral("Карточка документа с данным наименованием уже существует!"));
        if (m_owner)
            m_owner->reloadList();
        return;
    }
    // The owner and the mode are copied into locals before closeWindow, so the steps after it read
    // no member of this form.
    QPointer<TDocumentCardManager> owner = m_owner;
    const bool created = m_mode == Mode::Create;
    closeWindow();
    // The QPointer is null if the manager window no longer exists; then there is nothing to
    // refresh.
    if (owner) {
        owner->reloadList();
        if (created)
            owner->selectAndEdit(newId);
    }
}
