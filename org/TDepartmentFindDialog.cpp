/*
 * Builds a modeless find dialog that performs no search itself. Each Find Next click becomes one
 * findRequested signal carrying the text, the direction and the two options, and Cancel only
 * closes the dialog.
 */
#include "TDepartmentFindDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TDepartmentFindDialog::TDepartmentFindDialog(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FindDialog"));
    setWindowTitle(QStringLiteral("Найти"));
    // Because it is modeless, the window it serves stays usable between searches.
    setModal(false);
    auto *grid = new QGridLayout(this);
    auto *label = new QLabel(QStringLiteral("&Что:"), this);
    FindText = new QLineEdit(this);
    FindText->setObjectName(QStringLiteral("FindText"));
    label->setBuddy(FindText);
    grid->addWidget(label, 0, 0);
    grid->addWidget(FindText, 0, 1);
    FindNextBtn = new QPushButton(QStringLiteral("Найти &далее"), this);
    FindNextBtn->setObjectName(QStringLiteral("FindNextBtn"));
    // As the default button, Find Next is also triggered by Enter in the text field.
    FindNextBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(FindNextBtn);
    buttons->addWidget(CancelBtn);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 3, 1);
    WholeWord = new QCheckBox(QStringLiteral("Только &слово целиком"), this);
    WholeWord->setObjectName(QStringLiteral("WholeWord"));
    MatchCase = new QCheckBox(QStringLiteral("С учетом &регистра"), this);
    MatchCase->setObjectName(QStringLiteral("MatchCase"));
    auto *options = new QVBoxLayout;
    options->addWidget(WholeWord);
    options->addWidget(MatchCase);
    grid->addLayout(options, 1, 0, 1, 2);
    auto *direction = new QGroupBox(QStringLiteral("Направление"), this);
    UpBtn = new QRadioButton(QStringLiteral("&Вверх"), direction);
    UpBtn->setObjectName(QStringLiteral("UpBtn"));
    DownBtn = new QRadioButton(QStringLiteral("В&низ"), direction);
    DownBtn->setObjectName(QStringLiteral("DownBtn"));
    // Down starts checked, so a request sends down as true until Up is chosen. Both radio buttons
    // share the group box as parent, which makes them exclusive.
    DownBtn->setChecked(true);
    auto *dl = new QHBoxLayout(direction);
    dl->addWidget(UpBtn);
    dl->addWidget(DownBtn);
    grid->addWidget(direction, 2, 0, 1, 2);
    resize(375, 141);
    connect(FindNextBtn, &QPushButton::clicked, this, [this] {
        // Empty text sends nothing. Otherwise the text goes out exactly as typed, without
        // trimming.
        if (!FindText->text().isEmpty())
            emit findRequested(FindText->text(), DownBtn->isChecked(), MatchCase->isChecked(),
                               WholeWord->isChecked());
    });
    // close hides the dialog; unless delete-on-close is set, the widget and its fields survive for
    // the next search.
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::close);
}
