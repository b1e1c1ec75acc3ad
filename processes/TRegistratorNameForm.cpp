/*
 * Edits the registrar of the item named by the call. load shows the stored registrar. The picker
 * button asks for a post in Template mode and opens the registrar picker otherwise, and
 * ReadReplies takes each answer as a name and an ID in adjacent reply slots. OK insists on a
 * registrar, saves it with saveRegistrar, answers the caller with a reply built from the call's
 * reply kind and row, and closes.
 */
#include "TRegistratorNameForm.h"

#include "core/ListParts.h"
#include "core/Msg.h"
#include "core/TGenMDIForm.h"
#include "org/OrgCommon.h"
#include "org/Pickers.h"
#include "org/TSelectPostForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kPostPickerFamily = QStringLiteral("RegistratorSelectPostForm");
const QString kUserPickerFamily = QStringLiteral("RegistratorSelectWorkerForm");
} // namespace

TRegistratorNameForm::TRegistratorNameForm(TGenMDIForm *main, const TemplateData::EditorCall &call)
    : TChildForm(main), m_call(call) {
    setCaller(call.caller);
    // Without a heading from the caller, one is derived from the call's type and mode; the window
    // title prefers the caption and falls back to that heading.
    if (m_call.heading.isEmpty())
        m_call.heading = TemplateData::headingFor(call.type, call.mode);
    setWindowTitle(call.caption.isEmpty() ? m_call.heading : call.caption);

    auto *layout = new QVBoxLayout(this);
    CaptionBar = Org::addCaptionBar(layout, this, m_call.heading);
    // The red asterisk marks the field as required.
    Title = new QLabel(QStringLiteral("Регистратор: <font color=\"#FF0000\">*</font>"), this);
    Title->setObjectName(QStringLiteral("Title"));
    Title->setTextFormat(Qt::RichText);
    layout->addWidget(Title);
    auto *row = new QHBoxLayout;
    Registrator = new QLineEdit(this);
    Registrator->setObjectName(QStringLiteral("Registrator"));
    // The field is read-only, so the name shown changes only together with m_registratorId,
    // through setRegistrator.
    Registrator->setReadOnly(true);
    Title->setBuddy(Registrator);
    SelectWorkerBtn = new QPushButton(QStringLiteral("..."), this);
    SelectWorkerBtn->setObjectName(QStringLiteral("SelectWorkerBtn"));
    const QString hint = QStringLiteral(
        "В качестве регистратора документа может выступать любой пользователь системы, выбор которого "
        "осуществляется в структурном дереве подразделений в соответствии с наделенными полномочиями.");
    SelectWorkerBtn->setToolTip(hint);
    SelectWorkerBtn->setAccessibleName(QStringLiteral("Выбрать регистратора"));
    row->addWidget(Registrator, 1);
    row->addWidget(SelectWorkerBtn);
    layout->addLayout(row);
    layout->addStretch();
    layout->addLayout(Org::actionRow(this, OKBtn, "OKBtn", QStringLiteral("Сохранить"), CancelBtn));
    StatusBar = addStatusBar(layout, this);
    StatusBar->setText(call.statusText);

    connect(SelectWorkerBtn, &QPushButton::clicked, this, &TRegistratorNameForm::SelectWorkerBtnClick);
    connect(OKBtn, &QPushButton::clicked, this, &TRegistratorNameForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TChildForm::closeWindow);

    resize(440, 0);
}

TRegistratorNameForm *TRegistratorNameForm::open(TGenMDIForm *main, const QString &family,
                                                 const TemplateData::EditorCall &call) {
    // load runs from the setup callback given to openChild.
    return main->openChild<TRegistratorNameForm>(
        main->MakeWindowName(family), 28, [](TRegistratorNameForm *f) { f->load(); }, call);
}

QStringList TRegistratorNameForm::dependentFamilies() const {
    return {kPostPickerFamily, kUserPickerFamily};
}

void TRegistratorNameForm::load() {
    const TemplateData::Person p = TemplateData::loadRegistrar(m_call.mode, m_call.id);
    // An ID of 0 or less leaves the field empty.
    if (p.id > 0)
        setRegistrator(p.id, p.name);
}

void TRegistratorNameForm::setRegistrator(int id, const QString &name) {
    m_registratorId = id;
    Registrator->setText(name);
}

void TRegistratorNameForm::SelectWorkerBtnClick() {
    if (m_call.mode == TemplateData::Mode::Template)
        TSelectPostForm::open(mainForm(), windowNumber(), kPostSlot, QString(),
                              QStringLiteral("Регистратор документа: Выбор должности"), kPostPickerFamily);
    else
        Pickers::registrar(mainForm(), windowNumber());
}

void TRegistratorNameForm::ReadReplies() {
    // Each pair holds the name at slot and the ID at slot+1; both pairs are read every time, and
    // if both hold an answer, the kUserSlot one, read last, wins.
    for (int slot : {kPostSlot, kUserSlot}) {
        const QString name = takeReply(slot);
        const QString id = takeReply(slot + 1);
        // An answer needs a non-empty name and a positive ID; an ID of "0" or non-numeric text is
        // ignored.
        if (!name.isEmpty() && id.toInt() > 0)
            setRegistrator(id.toInt(), name);
    }
}

void TRegistratorNameForm::OKBtnClick() {
    // Both the shown name and a positive ID are required.
    if (Registrator->text().isEmpty() || m_registratorId <= 0) {
        Msg::warning(QStringLiteral("Не определен регистратор."));
        return;
    }
    TemplateData::saveRegistrar(m_call.mode, m_call.id, m_registratorId);
    // The caller is answered only after the choice has been saved.
    replyToCaller(m_call.replyKind, TemplateData::replyText(m_call.replyKind, m_call.row));
    closeWindow();
}
