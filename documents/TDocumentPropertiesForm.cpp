/*
 * Shows a document's number, ID, card sequence number, dates, status and state in read-only boxes.
 * open reads the properties first and, when the document is not found, returns nullptr without
 * opening a window. Otherwise the new window is filled once through fill, which turns each value
 * into text and shows a dash where there is no prefix number.
 */
#include "TDocumentPropertiesForm.h"

#include "core/TGenMDIForm.h"
#include "missions/MissionListData.h"
#include "org/OrgCommon.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kFamily = QStringLiteral("DocumentDetailsForm");
constexpr int kIcon = 8; // details windows
const QString kDash = QStringLiteral("—");
} // namespace

TDocumentPropertiesForm::TDocumentPropertiesForm(TGenMDIForm *main) : TChildForm(main) {
    auto *layout = new QVBoxLayout(this);
    CaptionBar = Org::addCaptionBar(layout, this, QStringLiteral("Свойства документа"));
    auto *form = new QFormLayout;
    // Every row is a read-only line edit with its label as buddy. labelOut hands back the label of
    // ArchiveDateTime, the one label whose text fill changes.
    auto box = [this, form](const char *name, const QString &label, QLabel **labelOut = nullptr) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        auto *l = new QLabel(label, this);
        l->setBuddy(e);
        form->addRow(l, e);
        if (labelOut)
            *labelOut = l;
        return e;
    };
    PrefixNumber = box("PrefixNumber", QStringLiteral("Номер:"));
    DocumentId = box("DocumentId", QStringLiteral("Идентификатор:"));
    UseCardNumber = box("UseCardNumber", QStringLiteral("Порядковый номер по карточке:"));
    CreateDateTime = box("CreateDateTime", QStringLiteral("Создан:"));
    RegisterDateTime = box("RegisterDateTime", QStringLiteral("Зарегистрирован:"));
    ArchiveDateTime = box("ArchiveDateTime", QStringLiteral("Отправлен в архив:"), &ArchiveLabel);
    ArchiveLabel->setObjectName(QStringLiteral("ArchiveLabel"));
    ActualBefore = box("ActualBefore", QStringLiteral("Истечение срока хранения:"));
    DocumentStatus = box("DocumentStatus", QStringLiteral("Статус:"));
    DocumentState = box("DocumentState", QStringLiteral("Состояние:"));
    layout->addLayout(form);
    layout->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    CloseBtn = new QPushButton(QStringLiteral("Закрыть"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn->setDefault(true);
    buttons->addWidget(CloseBtn);
    layout->addLayout(buttons);
    connect(CloseBtn, &QPushButton::clicked, this, &TChildForm::closeWindow);
    resize(460, 0);
}

TDocumentPropertiesForm *TDocumentPropertiesForm::open(TGenMDIForm *main, int documentId) {
    // The properties are read before any window exists, so a missing document opens nothing.
    const ProjectData::Properties p = ProjectData::properties(documentId);
    if (!p.found)
        return nullptr;
    // Each call opens a new window named by MakeWindowName within kFamily, filled by the init
    // callback.
    return main->openChild<TDocumentPropertiesForm>(
        main->MakeWindowName(kFamily), kIcon,
        [documentId, &p](TDocumentPropertiesForm *f) { f->fill(documentId, p); });
}

void TDocumentPropertiesForm::fill(int documentId, const ProjectData::Properties &p) {
    setWindowTitle(QStringLiteral("Свойства документа: ") + p.name);
    PrefixNumber->setText(p.prefixNumber.isEmpty() ? kDash : p.prefixNumber);
    DocumentId->setText(QString::number(documentId));
    UseCardNumber->setText(p.cardNumber);
    // dateInWords gives the dash for a missing time itself.
    CreateDateTime->setText(MissionList::dateInWords(p.created));
    RegisterDateTime->setText(MissionList::dateInWords(p.registered));
    // Status -1 turns the archive row into the cancellation row: the same archived date shows
    // under the label for a cancelled document.
    ArchiveLabel->setText(p.status == -1 ? QStringLiteral("Отменён:") : QStringLiteral("Отправлен в архив:"));
    ArchiveDateTime->setText(MissionList::dateInWords(p.archived));
    ActualBefore->setText(MissionList::dateInWords(p.actualBefore));
    // statusText is given the prefix number as well as the status code.
    DocumentStatus->setText(ProjectData::statusText(p.status, p.prefixNumber));
    DocumentState->setText(ProjectData::stateText(p.status));
}
