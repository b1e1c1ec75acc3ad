/*
 * A window that either creates a department under a named parent or edits an existing department's
 * name and abbreviation. openCreate and openEdit open it through the main form's openChild and set
 * its mode fields. OKBtnClick validates the fields and calls DepartmentData::create or update. On
 * Duplicate or Gone it warns and stays open; after any database call the structure window, if one
 * is open, reloads its tree.
 */
#include "TDepartmentEditForm.h"

#include "DepartmentData.h"
#include "OrgCommon.h"
#include "TStructureEditForm.h"
#include "core/Msg.h"
#include "core/TGenMDIForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Both opening functions build the window name from this family.
const QString kFamily = QStringLiteral("DepartmentEditForm");
}

TDepartmentEditForm::TDepartmentEditForm(TGenMDIForm *main) : TChildForm(main) {
    setWindowTitle(QStringLiteral("Новое подразделение"));
    auto *grid = new QGridLayout(this);
    auto *nameLabel = new QLabel(QStringLiteral("Название:"), this);
    Value = new QLineEdit(this);
    Value->setObjectName(QStringLiteral("Value"));
    Value->setMaxLength(255);
    nameLabel->setBuddy(Value);
    auto *abbrLabel = new QLabel(QStringLiteral("Аббревиатура:"), this);
    Abbreviate = new QLineEdit(this);
    Abbreviate->setObjectName(QStringLiteral("Abbreviate"));
    Abbreviate->setMaxLength(10);
    Abbreviate->setMaximumWidth(120);
    abbrLabel->setBuddy(Abbreviate);
    auto *note = new QLabel(QStringLiteral("— для префиксов в номерах документов"), this);
    note->setStyleSheet(QStringLiteral("color: #606060;"));
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(Value, 0, 1, 1, 2);
    grid->addWidget(abbrLabel, 1, 0);
    grid->addWidget(Abbreviate, 1, 1);
    grid->addWidget(note, 1, 2);
    // Org::actionRow fills OKBtn and CancelBtn, which are used from the next line on.
    grid->addLayout(Org::actionRow(this, OKBtn, "OKBtn", QStringLiteral("Создать"), CancelBtn), 2, 0, 1, 3);
    OKBtn->setDefault(true);
    grid->setColumnStretch(2, 1);
    connect(OKBtn, &QPushButton::clicked, this, &TDepartmentEditForm::OKBtnClick);
    // Pressing Enter in the name field saves just as the button does; the abbreviation field has
    // no such connection.
    connect(Value, &QLineEdit::returnPressed, this, &TDepartmentEditForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { closeWindow(); });
    resize(480, 120);
}

TDepartmentEditForm *TDepartmentEditForm::openCreate(TGenMDIForm *main, const QString &parentName) {
    // Only the parent's name is kept. m_id stays 0 in create mode.
    return main->openChild<TDepartmentEditForm>(main->MakeWindowName(kFamily), 0,
                                                [&](TDepartmentEditForm *f) {
                                                    f->m_create = true;
                                                    f->m_parentName = parentName;
                                                    f->Value->setFocus();
                                                });
}

// The department is read by name when the window opens, and both its ID and its old name are kept
// for update. For a root department, the abbreviation becomes mandatory.
TDepartmentEditForm *TDepartmentEditForm::openEdit(TGenMDIForm *main, const QString &name, bool isRoot) {
    return main->openChild<TDepartmentEditForm>(
        main->MakeWindowName(kFamily), 0, [&](TDepartmentEditForm *f) {
            f->m_create = false;
            f->m_root = isRoot;
            f->m_oldName = name;
            f->setWindowTitle(QStringLiteral("Редактирование подразделения: ") + name);
            f->OKBtn->setText(QStringLiteral("Сохранить"));
            const DepartmentData::Dept d = DepartmentData::byName(name);
            f->m_id = d.id;
            f->Value->setText(name);
            // Places the cursor after the name.
            f->Value->setCursorPosition(int(name.size()));
            f->Abbreviate->setText(d.abbreviate);
            f->Value->setFocus();
        });
}

void TDepartmentEditForm::reloadStructure() {
    if (TStructureEditForm *s = TStructureEditForm::current(mainForm()))
        s->reloadTree();
}

// Both fields are trimmed. The root check comes first, so a root with abbreviation "  " gets the
// warning even when the name is empty. An empty name returns without any message.
void TDepartmentEditForm::OKBtnClick() {
    const QString name = Value->text().trimmed();
    QString abbreviate = Abbreviate->text().trimmed();
    if (m_root && abbreviate.isEmpty()) {
        Msg::warning(QStringLiteral("Источник подразделений должен иметь аббревиатуру!"));
        return;
    }
    if (name.isEmpty())
        return;
    const DepartmentData::Outcome done = m_create ? DepartmentData::create(name, abbreviate, m_parentName)
                                                  : DepartmentData::update(m_id, m_oldName, name, abbreviate);
    // The tree is reloaded so the user sees the current names, and the window stays open for
    // another try.
    if (done == DepartmentData::Outcome::Duplicate) {
        Msg::warning(QStringLiteral("Подразделение с данным названием уже существует!"));
        reloadStructure();
        return;
    }
    if (done == DepartmentData::Outcome::Gone) {
        // Deleted from another workplace while the dialog was open.
        Msg::warning(QStringLiteral("Подразделение не найдено!"));
        reloadStructure();
        return;
    }
    // Every other outcome is treated as success.
    reloadStructure();
    closeWindow();
}
