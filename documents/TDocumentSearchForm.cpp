/*
 * Collects document search conditions and sends them back as text to the window that opened it.
 * The first tab holds text boxes and switchable event conditions. Checking the card box shows a
 * second tab, where the chosen card's fields are built as empty sample widgets inside a scroll
 * area. criteria gathers the set conditions into DocumentSearch::Criteria, reading field
 * conditions only when a card is chosen. FindBtnClick checks the conditions, replies to the caller
 * and closes. The field widgets live in m_widgets, are laid out by layoutFields whenever the
 * viewport resizes, and are deleted whenever the card changes.
 */
#include "TDocumentSearchForm.h"

#include "DocumentData.h"
#include "cards/FieldSamples.h"
#include "cards/TAttachmentSample.h"
#include "core/CriteriaRows.h"
#include "core/Db.h"
#include "core/ListParts.h"
#include "core/Msg.h"
#include "core/TGenMDIForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
// Pixels moved per wheel notch in the fields area, whatever the size of the wheel's own step.
constexpr int kWheelStep = 50;
} // namespace

TDocumentSearchForm::TDocumentSearchForm(TGenMDIForm *main) : TChildForm(main) {
    setWindowTitle(QStringLiteral("Поиск документа"));
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("<b>Поиск документа</b>"), this);
    heading->setObjectName(QStringLiteral("Heading"));
    layout->addWidget(heading);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl, 1);

    // --- general criteria
    auto *general = new QWidget(PageControl);
    general->setObjectName(QStringLiteral("ConditionsTab"));
    auto *g = new QVBoxLayout(general);
    NameFilter = CriteriaRows::addTextBox(g, general, QStringLiteral("NameFilter"),
                                          QStringLiteral("Наименование, ключевая фраза:"));
    NumberFilter = CriteriaRows::addTextBox(g, general, QStringLiteral("NumberFilter"),
                                            QStringLiteral("Номер документа:"));
    UseCardNumberFilter = CriteriaRows::addTextBox(g, general, QStringLiteral("UseCardNumberFilter"),
                                                   QStringLiteral("Порядковый номер по карточке:"));
    // Allows up to nine digits, or nothing, so criteria can read the number whole.
    UseCardNumberFilter->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,9}")), UseCardNumberFilter));

    auto *events = new QGroupBox(QStringLiteral("Событийные условия"), general);
    CriteriaRows::Grid rows(events);
    // The card's box does more than switch: it shows the fields tab (below).
    DocCardFilter = rows.addList(UseDocCardFilter, "UseDocCardFilter", "DocCardFilter",
                                 QStringLiteral("Карточка документа:"), {}, false);
    // criteria passes the index of the chosen entry as the status, so the entries' order is the
    // order of the codes: the first gives 0, the third gives 2.
    StatusFilter = rows.addList(UseStatusFilter, "UseStatusFilter", "StatusFilter", QStringLiteral("Статус:"),
                                {QStringLiteral("Проект документа"), QStringLiteral("Действующий документ"),
                                 QStringLiteral("Отмененный")});
    // criteria adds one to the index, so the first entry gives state 1 and the seventh, the last,
    // gives 7.
    StateFilter =
        rows.addList(UseStateFilter, "UseStateFilter", "StateFilter", QStringLiteral("Состояние:"),
                     {QStringLiteral("Рассмотрение"), QStringLiteral("Согласование"),
                      QStringLiteral("Подписание"), QStringLiteral("Регистрация"),
                      QStringLiteral("Ознакомление"), QStringLiteral("Исполнение"), QStringLiteral("Архив")});
    CreateDateFilter = rows.addDate(UseCreateDateFilter, "UseCreateDateFilter", "CreateDateFilter",
                                    QStringLiteral("Дата создания:"));
    RegDateFilter = rows.addDate(UseRegDateFilter, "UseRegDateFilter", "RegDateFilter",
                                 QStringLiteral("Дата регистрации:"));
    DestroyDateFilter = rows.addDate(UseDestroyDateFilter, "UseDestroyDateFilter", "DestroyDateFilter",
                                     QStringLiteral("Дата отмены:"));
    ArchiveDateFilter = rows.addDate(UseArchiveDateFilter, "UseArchiveDateFilter", "ArchiveDateFilter",
                                     QStringLiteral("Дата отправления в архив:"));
    g->addWidget(events);
    g->addStretch();
    PageControl->addTab(general, QStringLiteral("Условия поиска"));

    // --- the chosen card's fields
    m_fieldsTab = new QWidget(PageControl);
    m_fieldsTab->setObjectName(QStringLiteral("FieldsTab"));
    auto *f = new QVBoxLayout(m_fieldsTab);
    ScrollBox = new QScrollArea(m_fieldsTab);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    // Not resizable: layoutFields sets the area's size itself, with the width taken from the
    // viewport and the height from the stacked fields.
    ScrollBox->setWidgetResizable(false);
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FieldArea = new QWidget;
    FieldArea->setObjectName(QStringLiteral("FieldArea"));
    ScrollBox->setWidget(FieldArea);
    f->addWidget(ScrollBox);
    PageControl->addTab(m_fieldsTab, QStringLiteral("Поля документа"));
    // Tab 1 is the fields tab; it shows only while the card box is checked.
    PageControl->setTabVisible(1, false);

    const QList<QPushButton *> buttons = addButtonRow(
        layout, this, {{"FindBtn", QStringLiteral("Найти")}, {"CancelBtn", QStringLiteral("Закрыть")}});
    FindBtn = buttons[0];
    CancelBtn = buttons[1];

    // Watched only once every control exists.
    for (QWidget *watched : {static_cast<QWidget *>(NameFilter), static_cast<QWidget *>(NumberFilter),
                             static_cast<QWidget *>(UseCardNumberFilter), ScrollBox->viewport()})
        watched->installEventFilter(this);
    connect(UseDocCardFilter, &QCheckBox::toggled, this, [this](bool on) {
        DocCardFilter->setEnabled(on);
        PageControl->setTabVisible(1, on);
        // Clearing the index fires currentIndexChanged, so DocCardFilterChange removes the built
        // fields.
        if (!on)
            DocCardFilter->setCurrentIndex(-1); // the fields go with the card
    });
    connect(DocCardFilter, &QComboBox::currentIndexChanged, this, &TDocumentSearchForm::DocCardFilterChange);
    connect(FindBtn, &QPushButton::clicked, this, &TDocumentSearchForm::FindBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { closeWindow(); });
    setWindowKeys([this] { FindBtnClick(); });
    resize(480, 560);
}

TDocumentSearchForm *TDocumentSearchForm::open(TGenMDIForm *main, int caller) {
    // Each call opens a window named by MakeWindowName within the DocumentSearchForm family. The
    // caller is stored with setCaller for the reply, and the cards are loaded once the window
    // exists.
    return main->openChild<TDocumentSearchForm>(main->MakeWindowName(QStringLiteral("DocumentSearchForm")), 7,
                                                [caller](TDocumentSearchForm *f) {
                                                    f->setCaller(caller);
                                                    f->loadCards();
                                                });
}

void TDocumentSearchForm::loadCards() {
    // Only visible cards are read, in ID order; each item's data is the card ID that criteria and
    // DocCardFilterChange read.
    const Rows rows =
        Db::select(QStringLiteral("select ID, NAME from DOCUMENT_CARD where VISIBLE=1 order by ID"));
    // Keeps clear, addItem and the index reset from running DocCardFilterChange once per change.
    const QSignalBlocker quiet(DocCardFilter);
    DocCardFilter->clear();
    for (const Row r : rows)
        DocCardFilter->addItem(r.str(QStringLiteral("NAME")), r.toInt(QStringLiteral("ID")));
    // Loading leaves no card chosen. The blocker kept DocCardFilterChange from running, so the old
    // fields are cleared here by hand.
    DocCardFilter->setCurrentIndex(-1);
    clearFields();
}

bool TDocumentSearchForm::eventFilter(QObject *watched, QEvent *event) {
    // Coming back to a text box selects its text whole, so new text replaces
    // the old as it is typed, and nothing typed is lost on the way.
    if (event->type() == QEvent::FocusIn) {
        for (QLineEdit *e : {NameFilter, NumberFilter, UseCardNumberFilter})
            if (watched == e)
                QTimer::singleShot(0, e, &QLineEdit::selectAll);
    }
    // The fields follow the width of the area, however it changes.
    if (watched == ScrollBox->viewport() && event->type() == QEvent::Resize)
        layoutFields();
    // The wheel event is consumed and moves a fixed step: a notch up (delta 120) lowers the value
    // by 50, and a notch down (delta -120) raises it by 50.
    if (watched == ScrollBox->viewport() && event->type() == QEvent::Wheel) {
        const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
        QScrollBar *bar = ScrollBox->verticalScrollBar();
        bar->setValue(bar->value() + (delta > 0 ? -kWheelStep : kWheelStep));
        return true;
    }
    return TChildForm::eventFilter(watched, event);
}

void TDocumentSearchForm::DocCardFilterChange() {
    // Index -1 means no card; cardId is then 0 and only the clearing happens.
    const int cardId = DocCardFilter->currentIndex() >= 0 ? DocCardFilter->currentData().toInt() : 0;
    clearFields();
    if (cardId > 0)
        buildFields(cardId);
}

void TDocumentSearchForm::clearFields() {
    // Deleting a child widget also takes it out of FieldArea, and layoutFields then shrinks the
    // area to what is left.
    qDeleteAll(m_widgets);
    m_widgets.clear();
    layoutFields();
}

// The card's fields with nothing in them: no star, no default, no choice.
void TDocumentSearchForm::buildFields(int cardId) {
    const QList<DocumentData::Field> fields = DocumentData::cardFields(cardId);
    for (const DocumentData::Field &f : fields) {
        // create gives nullptr for kinds it has no sample for. Those fields are skipped and take
        // no number, so the Object numbers and the places in criteria count only built widgets.
        TFieldSample *w = TFieldSample::create(f.kind, FieldArea);
        if (!w)
            continue;
        // Object1, Object2 and so on follow the position in m_widgets, which is the f.place that
        // criteria gives.
        w->setObjectName(QStringLiteral("Object%1").arg(m_widgets.size() + 1));
        w->setCaption(f.caption);
        w->setWidthPercent(f.width);
        switch (f.kind) {
        case DocumentData::ComboKind: {
            auto *c = static_cast<TComboBoxSample *>(w);
            c->setEntries(f.entries);
            // Entries typed into documents are found by typing them here.
            c->setEditable(f.addData);
            // No entry is chosen, so an untouched list adds no condition.
            c->setItemIndex(-1);
            break;
        }
        case DocumentData::FilesKind: {
            auto *a = static_cast<TAttachmentSample *>(w);
            a->FileList->clear();
            a->FileList->addItem(QStringLiteral("(Поле недоступно для поиска)"));
            // Disabled, and criteria's default case skips this kind, so file fields never give a
            // condition.
            a->setEnabled(false);
            break;
        }
        case DocumentData::DepartmentKind:
        case DocumentData::PostKind:
        case DocumentData::UserKind:
            static_cast<TChooserSample *>(w)->setChoosingAllowed(true);
            break;
        default:
            break;
        }
        // Widgets added to a parent that is already shown stay hidden until shown.
        w->show();
        m_widgets << w;
    }
    layoutFields();
}

void TDocumentSearchForm::layoutFields() {
    const int width = ScrollBox->viewport()->width();
    FieldArea->resize(width, TFieldSample::stack(m_widgets, width));
}

DocumentSearch::Criteria TDocumentSearchForm::criteria() const {
    DocumentSearch::Criteria c;
    c.name = NameFilter->text();
    c.number = NumberFilter->text();
    bool ok = false;
    const qint64 n = UseCardNumberFilter->text().toLongLong(&ok);
    // Empty or non-numeric text gives -1; "0042" gives 42.
    c.cardNumber = ok ? n : -1;
    // A checked box with no card leaves cardId 0; FindBtnClick refuses that case before criteria
    // runs.
    if (UseDocCardFilter->isChecked() && DocCardFilter->currentIndex() >= 0)
        c.cardId = DocCardFilter->currentData().toInt();
    if (UseStatusFilter->isChecked())
        c.status = StatusFilter->currentIndex();
    if (UseStateFilter->isChecked() && StateFilter->currentIndex() >= 0)
        c.state = StateFilter->currentIndex() + 1;
    c.created = CriteriaRows::chosenDate(UseCreateDateFilter, CreateDateFilter);
    c.registered = CriteriaRows::chosenDate(UseRegDateFilter, RegDateFilter);
    c.cancelled = CriteriaRows::chosenDate(UseDestroyDateFilter, DestroyDateFilter);
    c.archived = CriteriaRows::chosenDate(UseArchiveDateFilter, ArchiveDateFilter);
    // Without a card, the built fields are not read at all.
    if (c.cardId == 0)
        return c;
    for (int i = 0; i < m_widgets.size(); ++i) {
        TFieldSample *w = m_widgets[i];
        DocumentSearch::FieldCriterion f;
        // The 1-based position among the built fields.
        f.place = i + 1;
        f.kind = w->kind();
        switch (f.kind) {
        case DocumentData::EditKind:
            f.text = static_cast<TEditSample *>(w)->text();
            break;
        case DocumentData::MemoKind:
            f.text = static_cast<TMemoSample *>(w)->text();
            break;
        case DocumentData::ComboKind:
            f.text = static_cast<TComboBoxSample *>(w)->currentText();
            break;
        case DocumentData::DepartmentKind:
        case DocumentData::PostKind:
        case DocumentData::UserKind:
            f.refId = static_cast<TChooserSample *>(w)->value();
            break;
        case DocumentData::DateKind:
            f.text = static_cast<TDateSample *>(w)->text();
            // A date text starting with a blank is treated as not filled in.
            if (f.text.startsWith(QLatin1Char(' ')))
                f.text.clear();
            break;
        default:
            // Kinds with no readable value, such as the file list, add nothing.
            continue;
        }
        // Only fields given text or a chosen reference become conditions.
        if (!f.text.isEmpty() || f.refId > 0)
            c.fields << f;
    }
    return c;
}

void TDocumentSearchForm::FindBtnClick() {
    // This check comes first because criteria would otherwise drop the card silently and search
    // without it.
    if (UseDocCardFilter->isChecked() && DocCardFilter->currentIndex() < 0) {
        Msg::warning(QStringLiteral("Не указана карточка документа."));
        return;
    }
    const DocumentSearch::Criteria c = criteria();
    if (c.isEmpty()) {
        Msg::warning(QStringLiteral("Условия поиска не заданы."));
        return;
    }
    // The criteria go as text to the caller through kReplySlot, and then the window closes;
    // nothing is sent when either check above fails.
    replyToCaller(kReplySlot, c.toText());
    closeWindow();
}
