/*
 * A small dialog that either creates a value in one reference list or renames an existing one,
 * depending on the Mode given at construction. The constructor builds a caption bar, a labelled
 * line edit and an OK/Cancel row, and both OK and Enter in the field run OKBtnClick. OKBtnClick
 * normalizes the text and writes it through DataSourceData. Unless the data layer reports a
 * duplicate, it then hands the text to the caller window in kReplySlot and closes. The openCreate
 * and openRename factories open the form through the main window under the same window family.
 */
#include "TDataSourceStringForm.h"

#include "DataSourceData.h"

#include "core/Msg.h"
#include "core/TGenMDIForm.h"
#include "org/OrgCommon.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kFamily = QStringLiteral("DataSourceStringForm");
constexpr int kIcon = 13;
} // namespace

TDataSourceStringForm::TDataSourceStringForm(TGenMDIForm *main, int sourceId, int callerNumber, Mode mode,
                                             const QString &oldValue)
    : TChildForm(main), m_sourceId(sourceId), m_mode(mode), m_oldValue(oldValue) {
    // Records the window number that replyToCaller answers when OK succeeds.
    setCaller(callerNumber);
    const bool rename = mode == Mode::Rename;
    const QString caption =
        rename ? QStringLiteral("Переименование значения") : QStringLiteral("Создание значения");
    setWindowTitle(rename ? caption + QStringLiteral(": ") + oldValue : caption);

    auto *layout = new QVBoxLayout(this);
    Caption = Org::addCaptionBar(layout, this, caption);
    Title =
        new QLabel(rename ? QStringLiteral("Новое наименование:") : QStringLiteral("Наименование:"), this);
    Title->setObjectName(QStringLiteral("Title"));
    Value = new QLineEdit(this);
    Value->setObjectName(QStringLiteral("Value"));
    Value->setMaxLength(DataSourceData::kMaxLength);
    Title->setBuddy(Value);
    layout->addWidget(Title);
    layout->addWidget(Value);
    if (rename) {
        Value->setText(oldValue);
        // In rename mode the field starts with the old value and the cursor at its end.
        Value->setCursorPosition(int(Value->text().size()));
    }
    layout->addStretch();
    layout->addLayout(Org::actionRow(
        this, OKBtn, "OKBtn", rename ? QStringLiteral("Сохранить") : QStringLiteral("Создать"), CancelBtn));
    OKBtn->setDefault(true);

    connect(OKBtn, &QPushButton::clicked, this, &TDataSourceStringForm::OKBtnClick);
    connect(Value, &QLineEdit::returnPressed, this, &TDataSourceStringForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TChildForm::closeWindow);

    Value->setFocus();
    resize(420, 0);
}

TDataSourceStringForm *TDataSourceStringForm::openCreate(TGenMDIForm *main, int sourceId, int callerNumber) {
    // The initializer does nothing, because all state comes in through the constructor arguments.
    // Create mode passes an empty old value.
    return main->openChild<TDataSourceStringForm>(
        main->MakeWindowName(kFamily), kIcon, [](TDataSourceStringForm *) {}, sourceId, callerNumber,
        Mode::Create, QString());
}

TDataSourceStringForm *TDataSourceStringForm::openRename(TGenMDIForm *main, int sourceId, int callerNumber,
                                                         const QString &value) {
    return main->openChild<TDataSourceStringForm>(
        main->MakeWindowName(kFamily), kIcon, [](TDataSourceStringForm *) {}, sourceId, callerNumber,
        Mode::Rename, value);
}

void TDataSourceStringForm::OKBtnClick() {
    const QString text = DataSourceData::normalized(Value->text());
    // A value that normalizes to empty leaves the dialog open without any message.
    if (text.isEmpty())
        return;
    // Renaming to the same text closes without writing or replying, so the caller does not reload
    // its list.
    if (m_mode == Mode::Rename && text == m_oldValue) {
        closeWindow();
        return;
    }
    const DataSourceData::Outcome done = m_mode == Mode::Create
                                             ? DataSourceData::addValue(m_sourceId, text)
                                             : DataSourceData::renameValue(m_sourceId, m_oldValue, text);
    // On a duplicate the dialog stays open so the text can be changed; nothing is sent to the
    // caller.
    if (done == DataSourceData::Outcome::Duplicate) {
        Msg::warning(QStringLiteral("Данное значение уже существует в редактируемом справочнике!"));
        return;
    }
    // Also when the value was gone meanwhile: the caller reads its list again.
    replyToCaller(kReplySlot, text);
    closeWindow();
}
