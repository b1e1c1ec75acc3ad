/*
 * Shows one process's card: its scheme, its document and its element list. open reads the card
 * once through loadCard, and FormLoad puts it on screen and keeps it for the buttons. Open, a
 * double-click or the context menu takes the selected grid row to the element at the same index in
 * the stored card, and opens the window where that element is handled. Shelve interrupts the
 * process after a confirmation. It then asks the related list windows and the summaries to reload
 * before the window closes.
 */
#include "TProcessForm.h"

#include "PlanData.h"
#include "StageActions.h"
#include "TProcessViewerForm.h"
#include "core/HtmlGrid.h"
#include "core/ListTime.h"
#include "core/Msg.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ViewerData;

namespace {
// Wraps HTML in a centred paragraph so that an icon sits in the middle of its grid cell.
QString centred(const QString &html) {
    return QStringLiteral("<p align=\"center\">") + html + QStringLiteral("</p>");
}

// Lists that show what an interruption changed; one that fails to read
// again is left as it was.
void refreshLists(TGenMDIForm *main) {
    // Each named window is looked up and, if it is open, asked to run reloadList through the
    // meta-object system. A window without that method makes invokeMethod return false, and that
    // result is ignored.
    for (const char *name : {"ProcessViewer", "DocumentForm", "MissionForm"}) {
        TChildForm *w = main->findChildWindow(QString::fromLatin1(name));
        if (!w)
            continue;
        try {
            QMetaObject::invokeMethod(w, "reloadList");
        } catch (...) {
        }
    }
    // Summaries are refreshed even when none of the three lists is open.
    try {
        main->RefreshSummaries();
    } catch (...) {
    }
}
} // namespace

TProcessForm::TProcessForm(TGenMDIForm *main) : TChildForm(main) {
    setWindowTitle(QStringLiteral("Обзор процесса"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // Makes a read-only value label that starts as a dash. An empty caption gives a row spanning
    // the whole form, as for the version line; otherwise the caption becomes the label's buddy.
    auto label = [this, form](const QString &caption, const char *name) {
        auto *l = new QLabel(QStringLiteral("—"), this);
        l->setObjectName(QString::fromLatin1(name));
        l->setTextFormat(Qt::PlainText); // names are the users' own text, never markup
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        if (caption.isEmpty()) {
            form->addRow(l);
        } else {
            auto *c = new QLabel(caption, this);
            c->setBuddy(l);
            form->addRow(c, l);
        }
        return l;
    };
    PlanTitle = label(QStringLiteral("Схема:"), "PlanTitle");
    DocName = label(QStringLiteral("Документ:"), "DocName");
    DocType = label(QStringLiteral("Тип:"), "DocType");
    DocVersion = label(QString(), "DocVersion");
    layout->addLayout(form);

    auto *elements = new QLabel(QStringLiteral("Элементы процесса:"), this);
    layout->addWidget(elements);
    ProcessElementGrid = new HtmlGrid(this);
    ProcessElementGrid->setObjectName(QStringLiteral("ProcessElementGrid"));
    // Stage icons come from the viewer's image list, which FormLoad indexes from zero by element
    // type minus one.
    ProcessElementGrid->setImageList(TProcessViewerForm::stageImages());
    ProcessElementGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ProcessElementGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ProcessElementGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    ProcessElementGrid->verticalHeader()->hide();
    ProcessElementGrid->verticalHeader()->setDefaultSectionSize(22);
    ProcessElementGrid->setWordWrap(false);
    ProcessElementGrid->setColumnCount(7);
    ProcessElementGrid->setHeaderTexts({QString(), QStringLiteral("№ п/п"), QStringLiteral("Наименование"),
                                        QStringLiteral("Тип"), QString(), QStringLiteral("Начато"),
                                        QStringLiteral("Завершено")});
    // The hidden columns keep each element's row ID and numeric type code out of sight.
    ProcessElementGrid->setColumnHidden(RowColumn, true);
    ProcessElementGrid->setColumnHidden(TypeCodeColumn, true);
    QHeaderView *header = ProcessElementGrid->horizontalHeader();
    header->setSectionResizeMode(TitleColumn, QHeaderView::Stretch);
    header->resizeSection(NumberColumn, 50);
    header->resizeSection(TypeColumn, 50);
    header->resizeSection(StartedColumn, 120);
    header->resizeSection(FinishedColumn, 120);
    ProcessElementGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    elements->setBuddy(ProcessElementGrid);
    layout->addWidget(ProcessElementGrid, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    OpenBtn = new QPushButton(QStringLiteral("Открыть"), this);
    OpenBtn->setObjectName(QStringLiteral("OpenBtn"));
    OpenBtn->setToolTip(
        QStringLiteral("Открытие элемента процесса для просмотра, редактирования или совершения действий."));
    ShelveBtn = new QPushButton(QStringLiteral("Отменить"), this);
    ShelveBtn->setObjectName(QStringLiteral("ShelveBtn"));
    CloseBtn = new QPushButton(QStringLiteral("Закрыть"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    buttons->addWidget(OpenBtn);
    buttons->addWidget(ShelveBtn);
    buttons->addWidget(CloseBtn);
    layout->addLayout(buttons);

    StatusBar = new QLabel(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setTextFormat(Qt::RichText);
    StatusBar->setFrameShape(QFrame::StyledPanel);
    StatusBar->setContentsMargins(4, 1, 4, 1);
    layout->addWidget(StatusBar);

    ElementMenu = new QMenu(this);
    ElementMenu->setObjectName(QStringLiteral("ElementMenu"));
    OpenItem = ElementMenu->addAction(QStringLiteral("Открыть"), this, &TProcessForm::OpenBtnClick);
    OpenItem->setObjectName(QStringLiteral("OpenItem"));

    connect(OpenBtn, &QPushButton::clicked, this, &TProcessForm::OpenBtnClick);
    connect(ShelveBtn, &QPushButton::clicked, this, &TProcessForm::ShelveBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, [this] { closeWindow(); });
    connect(ProcessElementGrid, &QTableWidget::cellDoubleClicked, this, [this] { OpenBtnClick(); });
    // A right-click on a row first selects it, because OpenBtnClick acts only on a row that is
    // both current and selected. A click below the last row shows no menu.
    connect(ProcessElementGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const int row = ProcessElementGrid->rowAt(pos.y());
        if (row < 0)
            return;
        ProcessElementGrid->selectRow(row);
        ElementMenu->popup(ProcessElementGrid->viewport()->mapToGlobal(pos));
    });
    setWindowKeys();
    resize(720, 440);
}

TProcessForm *TProcessForm::open(TGenMDIForm *main, int processId, const QString &family,
                                 const QString &title) {
    // Read before a window is made: a process that is gone opens nothing.
    const Card card = loadCard(processId);
    if (!card.found)
        return nullptr;
    // The window name is built from family. FormLoad runs in the callback with the card read
    // above, so the process is read only once.
    return main->openChild<TProcessForm>(main->MakeWindowName(family), 27,
                                         [&](TProcessForm *f) { f->FormLoad(processId, card, title); });
}

// Stores the ID and the card so the buttons can act on them later, then fills the labels and the
// grid; missing names show as a dash. Example: an empty title and a card titled X give the caption
// "Обзор процесса: X".
void TProcessForm::FormLoad(int processId, const Card &card, const QString &title) {
    m_processId = processId;
    m_card = card;
    setWindowTitle(QStringLiteral("Обзор процесса: ") + (title.isEmpty() ? m_card.title : title));
    PlanTitle->setText(m_card.planTitle.isEmpty() ? QStringLiteral("—") : m_card.planTitle);
    DocName->setText(m_card.hasDocument ? m_card.documentName : QStringLiteral("—"));
    DocType->setText(m_card.hasDocument ? m_card.cardName : QStringLiteral("—"));
    // The version is shown in every case, even when the card has no document.
    DocVersion->setText(QStringLiteral("Версия ") + QString::number(m_card.version));
    // A finished process has nothing left to interrupt.
    ShelveBtn->setEnabled(!m_card.finished);

    HtmlGrid *g = ProcessElementGrid;
    // Grid row r always shows m_card.elements[r], and OpenBtnClick relies on this to map the
    // current row back to its element.
    g->setRowCount(int(m_card.elements.size()));
    for (int r = 0; r < m_card.elements.size(); ++r) {
        const Element &e = m_card.elements.at(r);
        g->setText(r, RowColumn, QString::number(e.row));
        g->setCentredText(r, NumberColumn, QString::number(r + 1));
        g->setText(r, TitleColumn, e.title);
        // Only types 1 to 8 get an icon and a hint, with the image index equal to the type minus
        // one, so type 3 shows idx:2. Any other type leaves the cell empty.
        if (e.type >= 1 && e.type <= 8) {
            g->setHtml(r, TypeColumn, centred(QStringLiteral("<IMG src=\"idx:%1\">").arg(e.type - 1)));
            g->setHint(r, TypeColumn, PlanData::typeName(e.type));
        }
        g->setText(r, TypeCodeColumn, QString::number(e.type));
        g->setCentredText(r, StartedColumn, listTime(e.started, kNoTime));
        g->setCentredText(r, FinishedColumn, listTime(e.finished, kNoTime));
    }
    // An empty card leaves no current cell, so Open then does nothing.
    if (!m_card.elements.isEmpty())
        g->setCurrentCell(0, TitleColumn);
    // The count sits inside bold markup, which shows because StatusBar was set to rich text.
    StatusBar->setText(QStringLiteral("Количество элементов:  <b>") +
                       QString::number(m_card.elements.size()) + QStringLiteral("</b>"));
}

// Acts only when the current row is in range and also selected, since a current cell can remain
// after the selection is cleared.
void TProcessForm::OpenBtnClick() {
    const int r = ProcessElementGrid->currentRow();
    if (r < 0 || r >= m_card.elements.size() ||
        !ProcessElementGrid->selectionModel()->isRowSelected(r, QModelIndex()))
        return;
    const Element &e = m_card.elements.at(r);
    // An element with no start time has nothing to open yet.
    if (!e.started.isValid()) {
        Msg::info(QStringLiteral("Данный элемент процесса еще не запущен."));
        return;
    }
    switch (e.type) {
    case PlanData::Archive:
        Msg::show(QMessageBox::Warning, QStringLiteral("Сообщение"),
                  QStringLiteral("«Отправка документа в архив» не содержит информации для просмотра."));
        return;
    case PlanData::Mission:
        // A mission opens by the element's row ID with 0 as the second argument. An execution
        // passes the document that elementDocument finds instead.
        mainForm()->OpenMission(e.row, 0);
        return;
    case PlanData::Execution:
        mainForm()->OpenMission(e.row, elementDocument(e.type, e.row));
        return;
    default:
        // Types from Consider to Examination open their document only when elementDocument returns
        // a non-zero ID. Any other type falls through, and nothing happens.
        if (e.type >= PlanData::Consider && e.type <= PlanData::Examination) {
            if (const int doc = elementDocument(e.type, e.row))
                mainForm()->OpenDocument(doc, false);
        }
        return;
    }
}

void TProcessForm::ShelveBtnClick() {
    // The confirmation defaults to No, so pressing Enter alone does not interrupt the process.
    if (Msg::show(QMessageBox::Question, QStringLiteral("Отправка в архив"),
                  QStringLiteral("Вы действительно хотите отправить документ в архив?"),
                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    // The documentStatus read at load time goes with the request. An AlreadyFinished result is
    // reported with the shared StageActions message. Whatever interrupt returns, the lists are
    // reloaded and the window closes.
    if (interrupt(m_processId, session().UserId, m_card.documentStatus) == Interruption::AlreadyFinished)
        Msg::info(StageActions::kHandledMessage);
    refreshLists(mainForm());
    closeWindow();
}
