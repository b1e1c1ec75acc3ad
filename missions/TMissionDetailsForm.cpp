/*
 * Builds a read-only child window that shows one mission's life-cycle dates and fills it from
 * MissionList::details. open asks the main form for the child window by its family name and passes
 * a callback that loads the given mission into it. load sets the window title, the ID and one text
 * per date through dateInWords. The fourth row is shared, so its label changes with the mission's
 * state.
 */
#include "TMissionDetailsForm.h"

#include "MissionListData.h"
#include "core/TGenMDIForm.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TMissionDetailsForm::TMissionDetailsForm(TGenMDIForm *main) : TChildForm(main) {
    setWindowTitle(QStringLiteral("Свойства поручения"));
    auto *layout = new QVBoxLayout(this);
    Heading = new QLabel(QStringLiteral("<b>Свойства поручения</b>"), this);
    Heading->setObjectName(QStringLiteral("Heading"));
    layout->addWidget(Heading);

    auto *form = new QFormLayout;
    // Creates one read-only line edit with a buddy label and adds the pair as a form row. The
    // label comes back through the reference so that the caller can keep it.
    auto field = [&](QLineEdit *&edit, const char *name, QLabel *&label, const QString &caption) {
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setReadOnly(true);
        label = new QLabel(caption, this);
        label->setBuddy(edit);
        form->addRow(label, edit);
    };
    // Receives the labels that nobody keeps, and each call overwrites it. AcceptLabel alone is
    // kept, because load rewrites its caption.
    QLabel *unused = nullptr;
    field(ID, "ID", unused, QStringLiteral("Идентификатор:"));
    field(Created, "Created", unused, QStringLiteral("Создано:"));
    field(Accept, "Accept", AcceptLabel, QStringLiteral("Принято к исполнению:"));
    AcceptLabel->setObjectName(QStringLiteral("AcceptLabel"));
    field(Finish, "Finish", unused, QStringLiteral("Завершено выполнение:"));
    field(Shelve, "Shelve", unused, QStringLiteral("Отправлено в архив:"));
    layout->addLayout(form);
    layout->addStretch();

    auto *row = new QHBoxLayout;
    row->addStretch();
    CloseBtn = new QPushButton(QStringLiteral("Закрыть"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    row->addWidget(CloseBtn);
    layout->addLayout(row);
    connect(CloseBtn, &QPushButton::clicked, this, [this] { closeWindow(); });
    setWindowKeys();
    resize(420, 230);
}

TMissionDetailsForm *TMissionDetailsForm::open(TGenMDIForm *main, int missionId) {
    // The window name comes from MakeWindowName for this form's family. The callback loads the
    // requested mission into the form that openChild gives.
    return main->openChild<TMissionDetailsForm>(main->MakeWindowName(QStringLiteral("MissionDetailsForm")), 8,
                                                [missionId](TMissionDetailsForm *f) { f->load(missionId); });
}

void TMissionDetailsForm::load(int missionId) {
    using namespace MissionList;
    const Details d = details(missionId);
    setWindowTitle(QStringLiteral("Свойства поручения: ") + d.title);
    ID->setText(QString::number(missionId));
    Created->setText(dateInWords(d.created));
    // A valid discard date takes precedence over the acceptance date. The row is relabelled and
    // shows the discard date instead, so only one of the two ever shows.
    if (d.discarded.isValid()) {
        AcceptLabel->setText(QStringLiteral("Отклонено:"));
        Accept->setText(dateInWords(d.discarded));
    } else {
        AcceptLabel->setText(QStringLiteral("Принято к исполнению:"));
        Accept->setText(dateInWords(d.accepted));
    }
    Finish->setText(dateInWords(d.finished));
    Shelve->setText(dateInWords(d.shelved));
}
