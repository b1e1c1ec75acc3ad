/*
 * Edits the options of one card: numbering, archive time and interface tabs, written only when
 * "Сохранить" is pressed. The constructor builds three groups of controls; load() fills them from
 * CardData::params, the checkbox handlers keep dependent boxes consistent, and OKBtnClick gathers
 * every control into a Params value, saves it for m_cardId and closes. The code labels under the
 * format box insert their code at its caret through insertCode. open() makes a window with a name
 * from MakeWindowName on each call and does not look for one already open.
 */
#include "TDocumentCardParamForm.h"

#include "CardData.h"

#include "core/ListParts.h"
#include "core/TGenMDIForm.h"
#include "core/Widgets.h"
#include "org/OrgCommon.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
const QString kFamily = QStringLiteral("DocumentCardParamForm");

// Hovered labels look like links, the rest grey; used both at creation and on each hovered signal.
void setCodeLook(QLabel *l, bool hover) {
    l->setStyleSheet(hover ? QStringLiteral("color: blue; text-decoration: underline;")
                           : QStringLiteral("color: #808080;"));
}
} // namespace

TDocumentCardParamForm::TDocumentCardParamForm(TGenMDIForm *main) : TChildForm(main) {
    auto *layout = new QVBoxLayout(this);
    CaptionBar = Org::addCaptionBar(layout, this, QStringLiteral("Параметры карточки"));

    auto *ids = new QGroupBox(QStringLiteral("Идентификаторы документа"), this);
    auto *idsLayout = new QVBoxLayout(ids);
    ShowUseNum =
        new QCheckBox(QStringLiteral("Отображать порядковый номер документа по данной карточке"), ids);
    ShowUseNum->setObjectName(QStringLiteral("ShowUseNum"));
    ShowPrefixNum =
        new QCheckBox(QStringLiteral("Использовать префиксальный номер следующего формата:"), ids);
    ShowPrefixNum->setObjectName(QStringLiteral("ShowPrefixNum"));
    PrefixNumFormat = new QLineEdit(ids);
    PrefixNumFormat->setObjectName(QStringLiteral("PrefixNumFormat"));
    PrefixNumFormat->setMaxLength(255);
    PrefixNumFormat->setAccessibleName(QStringLiteral("Формат префиксального номера"));
    idsLayout->addWidget(ShowUseNum);
    idsLayout->addWidget(ShowPrefixNum);
    idsLayout->addWidget(PrefixNumFormat);
    auto *codes = new QGridLayout;
    // Each row pairs a code with its description, its object name and the member to set, so the
    // loop fills CodeDepartment, CodeCommon and CodeDepartmentCounter and places each on grid row
    // r, code in column 0 and text in column 1.
    const struct {
        const char *code;
        const char *text;
        const char *name;
        ClickableLabel **target;
    } rows[] = {
        {"$ПДР$", " — Сокращенное название подразделения (аббревиатура)", "CodeDepartment", &CodeDepartment},
        {"$ОБЩСЧ$", " — Общий счётчик использования", "CodeCommon", &CodeCommon},
        {"$ПДРСЧ$", " — Счётчик в подразделении", "CodeDepartmentCounter", &CodeDepartmentCounter},
    };
    int r = 0;
    for (const auto &row : rows) {
        *row.target = codeLabel(QString::fromUtf8(row.code), row.name);
        codes->addWidget(*row.target, r, 0);
        codes->addWidget(new QLabel(QString::fromUtf8(row.text), ids), r, 1);
        ++r;
    }
    codes->setColumnStretch(1, 1);
    idsLayout->addLayout(codes);
    PreGenPrifix =
        new QCheckBox(QStringLiteral("Генерировать префиксальный номер при создании документа"), ids);
    PreGenPrifix->setObjectName(QStringLiteral("PreGenPrifix"));
    PrefixEdit = new QCheckBox(QStringLiteral("Разрешить ручную корректировку префиксального номера"), ids);
    PrefixEdit->setObjectName(QStringLiteral("PrefixEdit"));
    idsLayout->addWidget(PreGenPrifix);
    idsLayout->addWidget(PrefixEdit);
    layout->addWidget(ids);

    auto *keep = new QGroupBox(QStringLiteral("Срок хранения документа в архиве"), this);
    auto *keepLayout = new QHBoxLayout(keep);
    auto *keepLabel = new QLabel(QStringLiteral("Количество лет:"), keep);
    KeepYear = new QSpinBox(keep);
    KeepYear->setObjectName(QStringLiteral("KeepYear"));
    // Zero is allowed and, by the label beside it, means unlimited storage.
    KeepYear->setRange(0, 100);
    keepLabel->setBuddy(KeepYear);
    keepLayout->addWidget(keepLabel);
    keepLayout->addWidget(KeepYear);
    keepLayout->addWidget(new QLabel(QStringLiteral("(0 — срок хранения неограничен)"), keep));
    keepLayout->addStretch();
    layout->addWidget(keep);

    auto *look = new QGroupBox(QStringLiteral("Особенности интерфейса"), this);
    auto *lookLayout = new QVBoxLayout(look);
    RemarkType1 = new QCheckBox(QStringLiteral("Закладка замечаний"), look);
    RemarkType1->setObjectName(QStringLiteral("RemarkType1"));
    RemarkType2 = new QCheckBox(QStringLiteral("Закладка резолюций"), look);
    RemarkType2->setObjectName(QStringLiteral("RemarkType2"));
    FilesEdit = new QCheckBox(QStringLiteral("Разрешить редактировать файлы в текущей версии"), look);
    FilesEdit->setObjectName(QStringLiteral("FilesEdit"));
    lookLayout->addWidget(RemarkType1);
    lookLayout->addWidget(RemarkType2);
    lookLayout->addWidget(FilesEdit);
    layout->addWidget(look);
    layout->addStretch();

    // OKBtn and CancelBtn are passed to actionRow and used right after, so they must be set by it
    // before the connects below.
    layout->addLayout(Org::actionRow(this, OKBtn, "OKBtn", QStringLiteral("Сохранить"), CancelBtn));
    OKBtn->setDefault(true);
    StatusBar = addStatusBar(layout, this);

    // clicked is emitted only on user clicks, not by setChecked, so load() fills the boxes without
    // running these rules and a stored combination stays as stored until the user clicks.
    connect(ShowPrefixNum, &QCheckBox::clicked, this, &TDocumentCardParamForm::ShowPrefixNumClick);
    connect(PreGenPrifix, &QCheckBox::clicked, this, &TDocumentCardParamForm::PreGenPrifixClick);
    connect(PrefixEdit, &QCheckBox::clicked, this, &TDocumentCardParamForm::PrefixEditClick);
    connect(RemarkType1, &QCheckBox::clicked, this, &TDocumentCardParamForm::RemarkType1Click);
    connect(RemarkType2, &QCheckBox::clicked, this, &TDocumentCardParamForm::RemarkType2Click);
    connect(OKBtn, &QPushButton::clicked, this, &TDocumentCardParamForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TChildForm::closeWindow);
    resize(520, 0);
}

// The code is captured by value in the lambda, so each label inserts its own code when pressed;
// hovered toggles its look.
ClickableLabel *TDocumentCardParamForm::codeLabel(const QString &code, const char *name) {
    auto *l = new ClickableLabel(code, this);
    l->setObjectName(QString::fromLatin1(name));
    l->setToolTip(QStringLiteral("Вставить"));
    l->setCursor(Qt::PointingHandCursor);
    setCodeLook(l, false);
    connect(l, &ClickableLabel::pressed, this, [this, code] { insertCode(code); });
    connect(l, &ClickableLabel::hovered, this, [l](bool inside) { setCodeLook(l, inside); });
    return l;
}

// load runs in openChild's callback with the card's ID and name.
TDocumentCardParamForm *TDocumentCardParamForm::open(TGenMDIForm *main, int cardId, const QString &cardName) {
    return main->openChild<TDocumentCardParamForm>(
        main->MakeWindowName(kFamily), 15, [&](TDocumentCardParamForm *f) { f->load(cardId, cardName); });
}

void TDocumentCardParamForm::load(int cardId, const QString &cardName) {
    m_cardId = cardId;
    setWindowTitle(QStringLiteral("Параметры карточки: ") + cardName);
    // The name is escaped so markup in a card name shows as text in the bold status line.
    StatusBar->setText(QStringLiteral("<b>") + cardName.toHtmlEscaped() + QStringLiteral("</b>"));
    const CardData::Params p = CardData::params(cardId);
    ShowUseNum->setChecked(p.showNumber);
    ShowPrefixNum->setChecked(p.usePrefix);
    PreGenPrifix->setChecked(p.pregenPrefix);
    PrefixNumFormat->setText(p.prefixFormat);
    PrefixEdit->setChecked(p.prefixEdit);
    FilesEdit->setChecked(p.filesEdit);
    KeepYear->setValue(p.keepTime);
    // remarkType 1 checks the first box and any other value the second, so exactly one starts
    // checked.
    RemarkType1->setChecked(p.remarkType == 1);
    RemarkType2->setChecked(p.remarkType != 1);
}

// The format box gets focus back so typing can go on after the inserted code.
void TDocumentCardParamForm::insertCode(const QString &code) {
    // Typed in at the caret, replacing a selection; the clipboard is left alone.
    PrefixNumFormat->insert(code);
    PrefixNumFormat->setFocus();
}

void TDocumentCardParamForm::ShowPrefixNumClick() {
    // Turning the prefix off also clears pregeneration and manual correction, which depend on it;
    // turning it on changes nothing else.
    if (!ShowPrefixNum->isChecked()) {
        PreGenPrifix->setChecked(false);
        PrefixEdit->setChecked(false);
    }
}

void TDocumentCardParamForm::PreGenPrifixClick() {
    // Turning on pregeneration turns on the prefix; turning it off leaves the prefix as it is.
    if (PreGenPrifix->isChecked())
        ShowPrefixNum->setChecked(true);
}

void TDocumentCardParamForm::PrefixEditClick() {
    // Turning on manual correction turns on the prefix, as in PreGenPrifixClick.
    if (PrefixEdit->isChecked())
        ShowPrefixNum->setChecked(true);
}

// The two remark boxes work as a pair: a click on either sets the other to the opposite, so after
// any click exactly one is checked.
void TDocumentCardParamForm::RemarkType1Click() {
    RemarkType2->setChecked(!RemarkType1->isChecked());
}

void TDocumentCardParamForm::RemarkType2Click() {
    RemarkType1->setChecked(!RemarkType2->isChecked());
}

void TDocumentCardParamForm::OKBtnClick() {
    CardData::Params p;
    p.showNumber = ShowUseNum->isChecked();
    p.usePrefix = ShowPrefixNum->isChecked();
    p.pregenPrefix = PreGenPrifix->isChecked();
    p.prefixFormat = PrefixNumFormat->text();
    p.prefixEdit = PrefixEdit->isChecked();
    p.filesEdit = FilesEdit->isChecked();
    p.keepTime = KeepYear->value();
    // The first box saves 1 and otherwise 2, matching load(), which checks the first box only for
    // 1.
    p.remarkType = RemarkType1->isChecked() ? 1 : 2;
    // m_cardId is the card load() was given; the window closes only after saving.
    CardData::saveParams(m_cardId, p);
    closeWindow();
}
