/*
 * A rename dialog that opens with the element's current title filled in, and on save sends the new
 * title and the row it was opened for back to the calling window, then closes.
 */
#include "TProcessNameForm.h"

#include "core/TGenMDIForm.h"
#include "org/OrgCommon.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kFamily = QStringLiteral("ProcessNameForm");
}

TProcessNameForm::TProcessNameForm(TGenMDIForm *main, int caller, int row, const QString &title)
    : TChildForm(main), m_row(row) {
    setCaller(caller);
    const QString caption = QStringLiteral("Переименование элемента");
    setWindowTitle(caption + QStringLiteral(": ") + title);

    auto *layout = new QVBoxLayout(this);
    Org::addCaptionBar(layout, this, caption);
    Title = new QLabel(QStringLiteral("Новое наименование:"), this);
    Title->setObjectName(QStringLiteral("Title"));
    Value = new QLineEdit(this);
    Value->setObjectName(QStringLiteral("Value"));
    // Titles are capped at 255 characters as they are typed.
    Value->setMaxLength(255);
    Title->setBuddy(Value);
    layout->addWidget(Title);
    layout->addWidget(Value);
    Value->setText(title);
    // The cursor goes to the end of the pre-filled title, so typing extends it rather than
    // replacing it.
    Value->setCursorPosition(int(Value->text().size()));
    layout->addStretch();
    layout->addLayout(Org::actionRow(this, OKBtn, "OKBtn", QStringLiteral("Сохранить"), CancelBtn));

    connect(OKBtn, &QPushButton::clicked, this, &TProcessNameForm::OKBtnClick);
    // Enter in the field saves exactly like the button.
    connect(Value, &QLineEdit::returnPressed, this, &TProcessNameForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TChildForm::closeWindow);
    Value->setFocus();
    resize(400, 0);
}

TProcessNameForm *TProcessNameForm::open(TGenMDIForm *main, int caller, int row, const QString &title) {
    return main->openChild<TProcessNameForm>(
        main->MakeWindowName(kFamily), 24, [](TProcessNameForm *) {}, caller, row, title);
}

void TProcessNameForm::OKBtnClick() {
    // An empty title is ignored and the window stays open.
    if (Value->text().isEmpty())
        return;
    replyToCaller(31, Value->text());
    // The row is passed through unchanged from open, so the caller can tell which element the new
    // title belongs to.
    replyToCaller(32, QString::number(m_row));
    closeWindow();
}
