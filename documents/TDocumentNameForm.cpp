/*
 * Shows a small dialog holding a document's current name in an editable line, and on OK or Enter
 * stores the new name through ProjectData::rename. After saving, the dialog closes itself and then
 * asks the open project list and the document list, by their window names, to read their rows
 * again so the new name shows there. A name made only of blanks is refused without a message, and
 * the dialog stays open.
 */
#include "TDocumentNameForm.h"

#include "DocumentWindows.h"
#include "ProjectData.h"
#include "core/TGenMDIForm.h"
#include "org/OrgCommon.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kFamily = QStringLiteral("DocumentNameForm");
constexpr int kIcon = 17; // document editor and document name dialog
} // namespace

TDocumentNameForm::TDocumentNameForm(TGenMDIForm *main, int documentId, const QString &name)
    : TChildForm(main), m_documentId(documentId) {
    const QString caption = QStringLiteral("Переименование документа");
    setWindowTitle(caption + QStringLiteral(": ") + name);
    auto *layout = new QVBoxLayout(this);
    CaptionBar = Org::addCaptionBar(layout, this, caption);
    Title = new QLabel(QStringLiteral("Новое наименование:"), this);
    Title->setObjectName(QStringLiteral("Title"));
    Value = new QLineEdit(this);
    Value->setObjectName(QStringLiteral("Value"));
    Value->setMaxLength(255);
    Title->setBuddy(Value);
    layout->addWidget(Title);
    layout->addWidget(Value);
    Value->setText(name);
    // The cursor goes to the end of the old name, so typing extends it rather than replacing it.
    Value->setCursorPosition(int(Value->text().size()));
    layout->addStretch();
    // actionRow sets OKBtn and CancelBtn, which the lines below use.
    layout->addLayout(Org::actionRow(this, OKBtn, "OKBtn", QStringLiteral("Сохранить"), CancelBtn));
    OKBtn->setDefault(true);

    connect(OKBtn, &QPushButton::clicked, this, &TDocumentNameForm::OKBtnClick);
    connect(Value, &QLineEdit::returnPressed, this, &TDocumentNameForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TChildForm::closeWindow);
    Value->setFocus();
    resize(420, 0);
}

TDocumentNameForm *TDocumentNameForm::openRename(TGenMDIForm *main, int documentId, const QString &name) {
    return main->openChild<TDocumentNameForm>(
        main->MakeWindowName(kFamily), kIcon, [](TDocumentNameForm *) {}, documentId, name);
}

void TDocumentNameForm::OKBtnClick() {
    // A name of blanks only would leave the document without a readable name.
    if (Value->text().trimmed().isEmpty())
        return;
    ProjectData::rename(m_documentId, Value->text());
    // Taken before closeWindow so the reloads below do not rely on this window once it is closed;
    // the QPointer is null if the main form is gone by then.
    QPointer<TGenMDIForm> main = mainForm();
    closeWindow();
    if (main) {
        // Both windows are reached by their window names and read their rows again.
        DocumentWindows::reloadList(main, QStringLiteral("DocumentProjectManagerForm"));
        DocumentWindows::reloadList(main, QStringLiteral("DocumentForm"));
    }
}
