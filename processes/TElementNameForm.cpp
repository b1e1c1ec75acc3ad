/*
 * A small dialog for editing one scheme element's title. It opens with the old title in the box.
 * On OK or Enter it sends the new title and the element's row number back to the calling window,
 * then closes. The row number passes through unchanged, so the caller knows which element the
 * answer is for.
 */
#include "TElementNameForm.h"

#include "core/TGenMDIForm.h"
#include "org/OrgCommon.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TElementNameForm::TElementNameForm(TGenMDIForm *main, int callerNumber, int row, const QString &oldTitle)
    : TChildForm(main), m_row(row) {
    setCaller(callerNumber);
    setWindowTitle(QStringLiteral("Переименование элемента: ") + oldTitle);

    auto *layout = new QVBoxLayout(this);
    CaptionBar = Org::addCaptionBar(layout, this, QStringLiteral("Переименование элемента"));
    Title = new QLabel(QStringLiteral("Новое наименование:"), this);
    Title->setObjectName(QStringLiteral("Title"));
    Value = new QLineEdit(this);
    Value->setObjectName(QStringLiteral("Value"));
    Value->setMaxLength(100);
    Title->setBuddy(Value);
    layout->addWidget(Title);
    layout->addWidget(Value);
    Value->setText(oldTitle);
    // The cursor is placed at the end of the old title, so typing adds to it rather than starting
    // over.
    Value->setCursorPosition(int(Value->text().size()));
    layout->addStretch();
    layout->addLayout(Org::actionRow(this, OKBtn, "OKBtn", QStringLiteral("Сохранить"), CancelBtn));

    connect(OKBtn, &QPushButton::clicked, this, &TElementNameForm::OKBtnClick);
    connect(Value, &QLineEdit::returnPressed, this, &TElementNameForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TChildForm::closeWindow);

    Value->setFocus();
    resize(400, 0);
}

TElementNameForm *TElementNameForm::open(TGenMDIForm *main, int callerNumber, int row,
                                         const QString &oldTitle) {
    return main->openChild<TElementNameForm>(
        main->MakeWindowName(QStringLiteral("ElementNameForm")), 19, [](TElementNameForm *) {}, callerNumber,
        row, oldTitle);
}

void TElementNameForm::OKBtnClick() {
    const QString title = Value->text();
    // An empty title is ignored and the dialog stays open. The title is sent first, then the row,
    // both as text.
    if (title.isEmpty())
        return;
    replyToCaller(kTitleSlot, title);
    replyToCaller(kRowSlot, QString::number(m_row));
    closeWindow();
}
