/*
 * A dialog for typing a document's number, opened by a document editor with the kind of request
 * given as a Reply value. OKBtnClick trims the text and stores it through Numbering unless the
 * request is a registration. It then sends the number to the caller in the reply slot whose number
 * is the Reply value itself, and closes.
 */
#include "TDocNumberForm.h"

#include "Numbering.h"

#include "core/TGenMDIForm.h"
#include "org/OrgCommon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kFamily = QStringLiteral("DocNumberForm");
constexpr int kIcon = 13;
} // namespace

TDocNumberForm::TDocNumberForm(TGenMDIForm *main, int documentId, const QString &number, int callerNumber,
                               Reply reply, const QString &cardName)
    : TChildForm(main), m_documentId(documentId), m_reply(reply) {
    // Records the editor window that receives the number through replyToCaller.
    setCaller(callerNumber);
    // The title is the card name plus a suffix: "correction" for Reply::Correction, "entry" for
    // the other two kinds.
    setWindowTitle(cardName + (reply == Reply::Correction ? QStringLiteral(": Правка номера")
                                                          : QStringLiteral(": Ввод номера")));

    auto *layout = new QVBoxLayout(this);
    Caption = Org::addCaptionBar(layout, this, QStringLiteral("Номер документа"));
    auto *row = new QHBoxLayout;
    Title = new QLabel(QStringLiteral("Документ №"), this);
    Title->setObjectName(QStringLiteral("Title"));
    Value = new QLineEdit(this);
    Value->setObjectName(QStringLiteral("Value"));
    // Input is capped at kMaxLength, which is 100 characters.
    Value->setMaxLength(kMaxLength);
    Value->setText(number);
    Value->setCursorPosition(int(Value->text().size()));
    Title->setBuddy(Value);
    row->addWidget(Title);
    row->addWidget(Value, 1);
    layout->addLayout(row);
    layout->addStretch();
    layout->addLayout(Org::actionRow(this, OKBtn, "OKBtn", QStringLiteral("Сохранить"), CancelBtn));
    OKBtn->setDefault(true);

    connect(OKBtn, &QPushButton::clicked, this, &TDocNumberForm::OKBtnClick);
    connect(Value, &QLineEdit::returnPressed, this, &TDocNumberForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TChildForm::closeWindow);

    Value->setFocus();
    resize(400, 0);
}

TDocNumberForm *TDocNumberForm::open(TGenMDIForm *main, int documentId, const QString &number,
                                     int callerNumber, Reply reply, const QString &cardName) {
    return main->openChild<TDocNumberForm>(
        main->MakeWindowName(kFamily), kIcon, [](TDocNumberForm *) {}, documentId, number, callerNumber,
        reply, cardName);
}

void TDocNumberForm::OKBtnClick() {
    // A number of blanks only is no number either.
    const QString number = Value->text().trimmed();
    if (number.isEmpty())
        return;
    // At registration the number is written by the registration itself, in
    // one transaction with the rest of it, and only if nobody numbered the
    // document meanwhile.
    if (m_reply != Reply::Registration)
        Numbering::storeNumber(m_documentId, number);
    // The Reply value doubles as the slot number, so a correction arrives in slot 44 and an entry
    // after creation in slot 49.
    replyToCaller(int(m_reply), number);
    closeWindow();
}
