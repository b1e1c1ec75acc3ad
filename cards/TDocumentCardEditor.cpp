/*
 * An editor for the layout of one document card. A scroll area on the left stacks live field
 * samples one under another, and a panel on the right shows the properties of the selected sample.
 * m_slots holds the samples in display order; each slot pairs a TFieldSample widget with its
 * database row id and, for list fields, the linked reference list. loadCard fills the slots from
 * CardData. The add, move and delete actions change m_slots, then restack lays out the widgets and
 * rebuildSelector refills the object combo, whose change handler sets m_selected and the property
 * page. OKBtnClick collects every slot and the ids in m_deleted into a single CardData::saveCard
 * call.
 */
#include "TDocumentCardEditor.h"

#include "CardData.h"
#include "FieldSamples.h"
#include "TAttachmentSample.h"
#include "TDocumentCardParamForm.h"

#include "core/ListParts.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"
#include "org/OrgCommon.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
const QString kFamily = QStringLiteral("DocumentCardEditor");
constexpr int kWheelStep = 50;
} // namespace

// Up to three digits only, so signs and spaces are rejected outright. An in-range number is
// Acceptable; one out of range, such as "5" or "150" against 30..100, is Intermediate so typing
// can continue.
QValidator::State WidthSpinBox::validate(QString &input, int &) const {
    if (input.isEmpty())
        return QValidator::Intermediate;
    if (input.size() > 3)
        return QValidator::Invalid;
    for (const QChar c : input)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QValidator::Invalid;
    const int v = input.toInt();
    return v >= minimum() && v <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

// A parsable number is clamped into range, so "150" becomes "100" and "5" becomes "30". Unparsable
// input, such as empty text, falls back to the current value.
void WidthSpinBox::fixup(QString &input) const {
    bool ok = false;
    const int v = input.toInt(&ok);
    input = QString::number(ok ? qBound(minimum(), v, maximum()) : value());
}

TDocumentCardEditor::TDocumentCardEditor(TGenMDIForm *main) : TChildForm(main) {
    auto *layout = new QVBoxLayout(this);
    CaptionBar = Org::addCaptionBar(layout, this, QStringLiteral("Редактор карточки документа"));

    auto *panes = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *areaLabel = new QLabel(QStringLiteral("Карточка документа:"), this);
    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The area is not resized by the scroll area; restack sets its size from the viewport width
    // and the summed sample heights.
    ScrollBox->setWidgetResizable(false);
    ScrollBox->setBackgroundRole(QPalette::Base);
    m_area = new QWidget;
    m_area->setObjectName(QStringLiteral("CardArea"));
    m_area->setBackgroundRole(QPalette::Base);
    m_area->setAutoFillBackground(true);
    ScrollBox->setWidget(m_area);
    // The viewport filter turns the wheel into fixed steps and relays out the samples when the
    // viewport is resized.
    ScrollBox->viewport()->installEventFilter(this);
    areaLabel->setBuddy(ScrollBox);
    left->addWidget(areaLabel);
    left->addWidget(ScrollBox, 1);
    panes->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    auto *propsLabel = new QLabel(QStringLiteral("Свойства объекта:"), this);
    ObjectsCombo = new QComboBox(this);
    ObjectsCombo->setObjectName(QStringLiteral("ObjectsCombo"));
    propsLabel->setBuddy(ObjectsCombo);
    Properties = new QStackedWidget(this);
    Properties->setObjectName(QStringLiteral("Properties"));
    // One page per kind 1..8, so the page index is kind - 1; ObjectsComboChange relies on this
    // mapping.
    for (int kind = 1; kind <= 8; ++kind)
        Properties->addWidget(buildPage(kind));
    right->addWidget(propsLabel);
    right->addWidget(ObjectsCombo);
    right->addWidget(Properties);
    right->addStretch();
    auto *rightBox = new QWidget(this);
    rightBox->setLayout(right);
    rightBox->setFixedWidth(280);
    panes->addWidget(rightBox);
    layout->addLayout(panes, 1);

    auto *buttons = new QHBoxLayout;
    AddObjectBtn = new QToolButton(this);
    AddObjectBtn->setObjectName(QStringLiteral("AddObjectBtn"));
    AddObjectBtn->setText(QStringLiteral("Добавить объект"));
    AddObjectBtn->setPopupMode(QToolButton::InstantPopup);
    AddObjectBtn->setMinimumWidth(AddObjectBtn->sizeHint().width() + 16); // room for the menu arrow
    AddObjectMenu = new QMenu(AddObjectBtn);
    AddObjectMenu->setObjectName(QStringLiteral("AddObjectMenu"));
    for (int kind = 1; kind <= 8; ++kind) {
        // A separator goes in before the department and date entries, splitting the menu into
        // three groups.
        if (kind == CardData::DepartmentKind || kind == CardData::DateKind)
            AddObjectMenu->addSeparator();
        QAction *a = AddObjectMenu->addAction(TFieldSample::defaultCaption(kind), this,
                                              [this, kind] { addObject(kind); });
        a->setObjectName(QStringLiteral("AddObject%1").arg(kind));
    }
    AddObjectBtn->setMenu(AddObjectMenu);
    auto button = [this, buttons](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    buttons->addWidget(AddObjectBtn);
    MoveUpBtn = button("MoveUpBtn", QStringLiteral("Переместить вверх"));
    MoveDownBtn = button("MoveDownBtn", QStringLiteral("Переместить вниз"));
    DelObjectBtn = button("DelObjectBtn", QStringLiteral("Удалить объект"));
    ParamsBtn = button("ParamsBtn", QStringLiteral("Параметры"));
    buttons->addStretch();
    OKBtn = button("OKBtn", QStringLiteral("Сохранить"));
    CancelBtn = button("CancelBtn", QStringLiteral("Отмена"));
    layout->addLayout(buttons);
    StatusBar = addStatusBar(layout, this);

    Org::setHint(MoveUpBtn, QStringLiteral("Переместить вверх"),
                 QStringLiteral("Передвинуть выделенный объект вверх по карточке документа."));
    Org::setHint(MoveDownBtn, QStringLiteral("Переместить вниз"),
                 QStringLiteral("Передвинуть выделенный объект вниз по карточке документа."));
    Org::setHint(DelObjectBtn, QStringLiteral("Удалить объект"),
                 QStringLiteral("Удалить выделенный объект из карточки документа."));
    Org::setHint(ParamsBtn, QStringLiteral("Параметры карточки"),
                 QStringLiteral("Правила идентификации и срок хранения документов по данной карточке."));

    connect(ObjectsCombo, &QComboBox::currentIndexChanged, this, [this] { ObjectsComboChange(); });
    connect(MoveUpBtn, &QPushButton::clicked, this, &TDocumentCardEditor::MoveUpBtnClick);
    connect(MoveDownBtn, &QPushButton::clicked, this, &TDocumentCardEditor::MoveDownBtnClick);
    connect(DelObjectBtn, &QPushButton::clicked, this, &TDocumentCardEditor::DelObjectBtnClick);
    connect(ParamsBtn, &QPushButton::clicked, this, &TDocumentCardEditor::ParamsBtnClick);
    connect(OKBtn, &QPushButton::clicked, this, &TDocumentCardEditor::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TChildForm::closeWindow);
    resize(860, 560);
}

QWidget *TDocumentCardEditor::buildPage(int kind) {
    auto *page = new QWidget(this);
    page->setObjectName(QString::number(kind));
    auto *form = new QFormLayout(page);
    form->setContentsMargins(0, 4, 0, 0);
    CaptionEdit[kind] = new QLineEdit(page);
    CaptionEdit[kind]->setObjectName(QStringLiteral("CaptionEdit%1").arg(kind));
    CaptionEdit[kind]->setMaxLength(255);
    form->addRow(QStringLiteral("Наименование:"), CaptionEdit[kind]);
    connect(CaptionEdit[kind], &QLineEdit::textChanged, this, [this, kind] { CaptionEditChange(kind); });
    // The date page gets no width editor, so WidthEdit for that kind is never set here; later code
    // checks it before use.
    if (kind != CardData::DateKind) {
        WidthEdit[kind] = new WidthSpinBox(page);
        WidthEdit[kind]->setObjectName(QStringLiteral("WidthEdit%1").arg(kind));
        WidthEdit[kind]->setRange(30, 100);
        // A new width editor starts at 95 percent within the 30..100 range.
        WidthEdit[kind]->setValue(95);
        form->addRow(QStringLiteral("Ширина в %:"), WidthEdit[kind]);
        connect(WidthEdit[kind], &QSpinBox::valueChanged, this, [this, kind] { WidthEditChange(kind); });
    }
    // Only the list page gets the list selector and the two list checkboxes; there is one of each,
    // shared by all list objects.
    if (kind == CardData::ComboKind) {
        ComboDataSource = new QComboBox(page);
        ComboDataSource->setObjectName(QStringLiteral("ComboDataSource"));
        // A list is otherwise read out by its current entry, not by its caption.
        ComboDataSource->setAccessibleName(QStringLiteral("Справочник"));
        form->addRow(QStringLiteral("Справочник:"), ComboDataSource);
        // activated fires only on a user's choice, so setting the current index while filling the
        // page does not relink the sample.
        connect(ComboDataSource, &QComboBox::activated, this, &TDocumentCardEditor::ComboDataSourceChange);
    }
    StarCheck[kind] = new QCheckBox(QStringLiteral("Обязательное поле"), page);
    StarCheck[kind]->setObjectName(QStringLiteral("StarCheck%1").arg(kind));
    form->addRow(StarCheck[kind]);
    // clicked, unlike toggled, is not emitted by setChecked, so filling the page does not write
    // back into the sample.
    connect(StarCheck[kind], &QCheckBox::clicked, this, [this, kind] { StarCheckClick(kind); });
    if (kind == CardData::ComboKind) {
        AddData = new QCheckBox(QStringLiteral("Пополнение справочника"), page);
        AddData->setObjectName(QStringLiteral("AddData"));
        SortData = new QCheckBox(QStringLiteral("Сортировать по алфавиту"), page);
        SortData->setObjectName(QStringLiteral("SortData"));
        form->addRow(AddData);
        form->addRow(SortData);
        connect(AddData, &QCheckBox::clicked, this, &TDocumentCardEditor::AddDataClick);
        connect(SortData, &QCheckBox::clicked, this, &TDocumentCardEditor::SortDataClick);
    }
    return page;
}

TDocumentCardEditor *TDocumentCardEditor::open(TGenMDIForm *main, int cardId, const QString &name) {
    // The initializer loads the given card into the new editor.
    return main->openChild<TDocumentCardEditor>(main->MakeWindowName(kFamily), 14,
                                                [&](TDocumentCardEditor *f) { f->loadCard(cardId, name); });
}

QStringList TDocumentCardEditor::dependentFamilies() const {
    return {QStringLiteral("DocumentCardParamForm")};
}

int TDocumentCardEditor::areaWidth() const {
    // The horizontal scroll bar is off, so samples are laid out to the viewport's width.
    return ScrollBox->viewport()->width();
}

// Object numbers are 1-based; any number outside 1..m_slots.size() yields null here and 0 in the
// two getters below.
TFieldSample *TDocumentCardEditor::object(int n) const {
    return n >= 1 && n <= m_slots.size() ? m_slots[n - 1].widget : nullptr;
}

int TDocumentCardEditor::objectRowId(int n) const {
    return n >= 1 && n <= m_slots.size() ? m_slots[n - 1].rowId : 0;
}

int TDocumentCardEditor::objectDataLink(int n) const {
    return n >= 1 && n <= m_slots.size() ? m_slots[n - 1].dataLink : 0;
}

TFieldSample *TDocumentCardEditor::makeSample(int kind) {
    // create returns null for a kind it does not make; loadCard then skips that row.
    TFieldSample *w = TFieldSample::create(kind, m_area);
    if (!w)
        return nullptr;
    // Live samples: defaults are typed or chosen in them; files, people and
    // dates cannot be given a default.
    if (kind == CardData::DateKind)
        w->setReadOnly(true);
    w->show();
    return w;
}

void TDocumentCardEditor::loadCard(int cardId, const QString &name) {
    m_cardId = cardId;
    m_name = name;
    setWindowTitle(QStringLiteral("Карточка документа: ") + name);
    StatusBar->setText(QStringLiteral("<b>") + name.toHtmlEscaped() + QStringLiteral("</b>"));
    // The old sample widgets are deleted so that reloading leaves none behind in the area.
    for (const Slot &s : m_slots)
        delete s.widget;
    m_slots.clear();
    m_deleted.clear();
    m_selected = 0;
    // The selector is refilled in sources() order, and each slot's dataPos is a row index into it.
    ComboDataSource->clear();
    // Three statements whatever the card holds: the lists, the objects and
    // the entries of every list the objects name.
    QHash<int, QString> sourceName;
    for (const CardData::Source &src : CardData::sources()) {
        ComboDataSource->addItem(src.name);
        sourceName.insert(src.id, src.name);
    }
    const QList<CardData::CardObject> objs = CardData::objects(cardId);
    QList<int> links;
    // Entries are fetched in one call, and only for list objects whose list still exists.
    for (const CardData::CardObject &o : objs)
        if (o.kind == CardData::ComboKind && sourceName.contains(o.dataLink))
            links << o.dataLink;
    const QHash<int, QStringList> entries = CardData::sourceStringsOf(links);

    for (const CardData::CardObject &o : objs) {
        // Rows beyond kMaxObjects are not shown; they are kept neither in m_slots nor in
        // m_deleted.
        if (m_slots.size() >= CardData::kMaxObjects)
            break;
        TFieldSample *w = makeSample(o.kind);
        if (!w)
            continue;
        Slot s;
        s.widget = w;
        s.rowId = o.id;
        w->setCaption(o.caption);
        w->setRequired(o.star);
        w->setWidthPercent(o.width);
        if (auto *e = qobject_cast<TEditSample *>(w))
            e->setText(o.textDefault);
        else if (auto *m = qobject_cast<TMemoSample *>(w))
            m->setText(o.textDefault);
        else if (auto *c = qobject_cast<TComboBoxSample *>(w)) {
            s.dataLink = o.dataLink;
            s.addData = o.addData;
            c->setSorted(o.sortData);
            if (o.dataLink != 0) {
                // A list deleted meanwhile shows no list and an empty sample.
                const QString source = sourceName.value(o.dataLink);
                if (!source.isEmpty()) {
                    // The selector row is found by the list's name, and the sample gets that
                    // list's entries and its saved default index.
                    s.dataPos = ComboDataSource->findText(source, Qt::MatchExactly);
                    c->setEntries(entries.value(o.dataLink));
                    c->setItemIndex(o.comboDefault);
                }
            }
        }
        m_slots << s;
        // Object names follow the 1-based position, and the move and delete handlers renumber them
        // to keep that true.
        w->setObjectName(QStringLiteral("Object%1").arg(m_slots.size()));
    }
    restack();
    // The first object is selected, or none on an empty card.
    rebuildSelector(m_slots.isEmpty() ? 0 : 1);
}

void TDocumentCardEditor::restack() {
    // Each sample is placed under the previous one at the width it computes for the current area
    // width. For example, heights 40, 60 and 40 give y = 0, 40 and 100, and an area height of 140.
    const int width = areaWidth();
    int y = 0;
    for (const Slot &s : m_slots) {
        TFieldSample *w = s.widget;
        w->setGeometry(0, y, w->widthIn(width), w->height());
        y += w->height();
    }
    m_area->resize(width, y);
}

QString TDocumentCardEditor::entryText(const TFieldSample *w, int n) {
    // The number suffix is what ObjectsComboChange parses back to find the slot. Because captions
    // are free text, that parse searches from the end.
    return w->caption() + QStringLiteral(" (Object%1)").arg(n);
}

void TDocumentCardEditor::rebuildSelector(int selected) {
    {
        // Signals are blocked while refilling so ObjectsComboChange runs once afterwards rather
        // than once per item. A selection of 0 becomes index -1, which means no current item.
        const QSignalBlocker block(ObjectsCombo);
        ObjectsCombo->clear();
        for (int n = 1; n <= m_slots.size(); ++n)
            ObjectsCombo->addItem(entryText(m_slots[n - 1].widget, n));
        ObjectsCombo->setCurrentIndex(selected - 1);
    }
    ObjectsComboChange();
}

void TDocumentCardEditor::selectObject(int n) {
    // Setting the index emits currentIndexChanged, which runs ObjectsComboChange.
    ObjectsCombo->setCurrentIndex(n - 1);
}

TDocumentCardEditor::Slot *TDocumentCardEditor::selectedSlot() {
    return m_selected >= 1 && m_selected <= m_slots.size() ? &m_slots[m_selected - 1] : nullptr;
}

void TDocumentCardEditor::ObjectsComboChange() {
    const QString text = ObjectsCombo->currentText();
    const int open = text.lastIndexOf(QStringLiteral("(Object"));
    // The number starts seven characters after "(Object" and excludes the closing parenthesis. For
    // "A (Object3)" (size 11), open is 2 and mid(9, 1) gives "3".
    const int n = open < 0 ? 0 : text.mid(open + 7, text.size() - open - 8).toInt();
    const bool any = !text.isEmpty() && n >= 1 && n <= m_slots.size();
    // With no valid object, the selector and the property page are hidden and the move and delete
    // buttons are disabled.
    ObjectsCombo->setVisible(any);
    Properties->setVisible(any);
    MoveUpBtn->setEnabled(any);
    MoveDownBtn->setEnabled(any);
    DelObjectBtn->setEnabled(any);
    m_selected = any ? n : 0;
    // Only the selected sample shows its frame.
    for (int i = 0; i < m_slots.size(); ++i)
        m_slots[i].widget->setFrameShown(i + 1 == m_selected);
    if (!any)
        return;
    ObjectsCombo->setToolTip(text);
    const Slot &s = m_slots[n - 1];
    const int kind = s.widget->kind();
    // setText and setValue below emit change signals; m_filling makes those handlers return so the
    // sample is not rewritten with its own values.
    m_filling = true;
    Properties->setCurrentIndex(kind - 1);
    CaptionEdit[kind]->setText(s.widget->caption());
    StarCheck[kind]->setChecked(s.widget->isRequired());
    if (WidthEdit[kind])
        WidthEdit[kind]->setValue(s.widget->widthPercent());
    if (kind == CardData::ComboKind) {
        ComboDataSource->setCurrentIndex(s.dataPos);
        AddData->setChecked(s.addData);
        SortData->setChecked(static_cast<TComboBoxSample *>(s.widget)->isSorted());
    }
    m_filling = false;
    ObjectsCombo->setFocus();
    // Scrolls the area so the selected sample is in view.
    ScrollBox->ensureWidgetVisible(s.widget, 0, 0);
}

void TDocumentCardEditor::addObject(int kind) {
    // Adding does nothing once kMaxObjects is reached or for a kind CardData does not know.
    if (m_slots.size() >= CardData::kMaxObjects || !CardData::isKnownKind(kind))
        return;
    TFieldSample *w = makeSample(kind);
    Slot s;
    s.widget = w;
    m_slots << s;
    w->setObjectName(QStringLiteral("Object%1").arg(m_slots.size()));
    restack();
    // The new object goes last and becomes the selection.
    rebuildSelector(int(m_slots.size()));
}

void TDocumentCardEditor::CaptionEditChange(int kind) {
    Slot *s = selectedSlot();
    // The kind check ties the edit to the page of the selected sample, so an edit from a page that
    // does not match is ignored.
    if (m_filling || !s || s->widget->kind() != kind)
        return;
    s->widget->setCaption(CaptionEdit[kind]->text());
    // The combo emits nothing while its entry text is replaced, so no selection handler runs
    // mid-typing.
    const QSignalBlocker block(ObjectsCombo);
    ObjectsCombo->setItemText(m_selected - 1, entryText(s->widget, m_selected));
    ObjectsCombo->setToolTip(ObjectsCombo->currentText());
}

void TDocumentCardEditor::StarCheckClick(int kind) {
    Slot *s = selectedSlot();
    if (m_filling || !s || s->widget->kind() != kind)
        return;
    s->widget->setRequired(StarCheck[kind]->isChecked());
}

void TDocumentCardEditor::WidthEditChange(int kind) {
    Slot *s = selectedSlot();
    if (m_filling || !s || s->widget->kind() != kind || !WidthEdit[kind])
        return;
    s->widget->setWidthPercent(WidthEdit[kind]->value());
    // A width change relays out every sample, since each one's geometry depends on the area width.
    restack();
}

void TDocumentCardEditor::ComboDataSourceChange(int index) {
    Slot *s = selectedSlot();
    if (m_filling || !s || s->widget->kind() != CardData::ComboKind || index < 0)
        return;
    auto *c = static_cast<TComboBoxSample *>(s->widget);
    const int id = CardData::sourceIdByName(ComboDataSource->itemText(index));
    // An id of 0 means the chosen name no longer names a list.
    if (id == 0) {
        // Deleted or renamed meanwhile: offer the lists as they are now.
        const QSignalBlocker block(ComboDataSource);
        ComboDataSource->clear();
        ComboDataSource->addItems(CardData::sourceNames());
        ComboDataSource->setCurrentIndex(s->dataPos);
        return;
    }
    // The sample gets the new list's entries, and the link and selector position are recorded only
    // when the id was found.
    c->setEntries(CardData::sourceStrings(id));
    s->dataLink = id;
    s->dataPos = index;
}

void TDocumentCardEditor::AddDataClick() {
    Slot *s = selectedSlot();
    if (s && s->widget->kind() == CardData::ComboKind)
        s->addData = AddData->isChecked();
}

void TDocumentCardEditor::SortDataClick() {
    Slot *s = selectedSlot();
    if (!s || s->widget->kind() != CardData::ComboKind)
        return;
    auto *c = static_cast<TComboBoxSample *>(s->widget);
    // The chosen entry is remembered by text, because sorting changes its index; an index below 0
    // means nothing was chosen.
    const QString chosen = c->itemIndex() >= 0 ? c->currentText() : QString();
    c->setSorted(SortData->isChecked());
    // A linked list is re-read so sorting applies to its current entries; without a link the
    // sample's own entries are reused.
    c->setEntries(s->dataLink != 0 ? CardData::sourceStrings(s->dataLink) : c->entries());
    if (!chosen.isEmpty())
        c->setItemIndex(c->entries().indexOf(chosen));
}

void TDocumentCardEditor::MoveUpBtnClick() {
    const int n = m_selected;
    if (n <= 1 || n > m_slots.size())
        return;
    // Swaps with the previous slot and renumbers both objects; moving object 3 swaps slots 2 and 3
    // and then selects 2.
    m_slots.swapItemsAt(n - 1, n - 2);
    m_slots[n - 2].widget->setObjectName(QStringLiteral("Object%1").arg(n - 1));
    m_slots[n - 1].widget->setObjectName(QStringLiteral("Object%1").arg(n));
    restack();
    rebuildSelector(n - 1);
}

void TDocumentCardEditor::MoveDownBtnClick() {
    const int n = m_selected;
    if (n < 1 || n >= m_slots.size())
        return;
    // The mirror of MoveUp: object n trades places with n + 1 and the selection follows it.
    m_slots.swapItemsAt(n - 1, n);
    m_slots[n - 1].widget->setObjectName(QStringLiteral("Object%1").arg(n));
    m_slots[n].widget->setObjectName(QStringLiteral("Object%1").arg(n + 1));
    restack();
    rebuildSelector(n + 1);
}

void TDocumentCardEditor::DelObjectBtnClick() {
    const int n = m_selected;
    if (n < 1 || n > m_slots.size())
        return;
    DelObjectBtn->setEnabled(false);
    const Slot gone = m_slots.takeAt(n - 1);
    // A row id of 0 marks an object that was never saved, so only saved rows are queued for
    // deletion on save.
    if (gone.rowId != 0)
        m_deleted << gone.rowId;
    delete gone.widget;
    // Only the objects after the removed position need renumbering.
    for (int i = n - 1; i < m_slots.size(); ++i)
        m_slots[i].widget->setObjectName(QStringLiteral("Object%1").arg(i + 1));
    restack();
    // The selection moves to the previous object, or to the first when the first was deleted.
    // Deleting 1 of 3 selects the former object 2, now object 1.
    rebuildSelector(m_slots.isEmpty() ? 0 : qMax(1, n - 1));
}

void TDocumentCardEditor::ParamsBtnClick() {
    TDocumentCardParamForm::open(mainForm(), m_cardId, m_name);
}

void TDocumentCardEditor::OKBtnClick() {
    QList<CardData::CardObject> objs;
    for (const Slot &s : m_slots) {
        CardData::CardObject o;
        TFieldSample *w = s.widget;
        o.id = s.rowId;
        o.kind = w->kind();
        o.caption = w->caption();
        o.star = w->isRequired();
        o.width = w->widthPercent();
        // Only the text defaults of edit and memo samples and the settings of list samples are
        // collected; other kinds save the common fields only.
        if (auto *e = qobject_cast<TEditSample *>(w))
            o.textDefault = e->text();
        else if (auto *m = qobject_cast<TMemoSample *>(w))
            o.textDefault = m->text();
        else if (auto *c = qobject_cast<TComboBoxSample *>(w)) {
            o.dataLink = s.dataLink;
            o.comboDefault = c->itemIndex();
            o.addData = s.addData;
            o.sortData = c->isSorted();
        }
        objs << o;
    }
    // One call receives the deleted row ids and the objects in display order; objects with id 0
    // are the new ones.
    CardData::saveCard(m_cardId, m_deleted, objs, session().StatusId);
    closeWindow();
}

bool TDocumentCardEditor::eventFilter(QObject *watched, QEvent *event) {
    if (watched == ScrollBox->viewport()) {
        if (event->type() == QEvent::Wheel) {
            // A fixed step per wheel message, whatever its size.
            const int dy = static_cast<QWheelEvent *>(event)->angleDelta().y();
            QScrollBar *bar = ScrollBox->verticalScrollBar();
            // Only the sign of the wheel delta counts, so each wheel message scrolls exactly
            // kWheelStep pixels.
            if (dy > 0)
                bar->setValue(bar->value() - kWheelStep);
            else if (dy < 0)
                bar->setValue(bar->value() + kWheelStep);
            // The wheel event is consumed so the scroll area does not scroll a second time by its
            // own amount.
            return true;
        }
        // A resize relays out the samples to the new width and is passed on, not consumed.
        if (event->type() == QEvent::Resize)
            restack();
    }
    return TChildForm::eventFilter(watched, event);
}
