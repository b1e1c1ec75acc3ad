/*
 * A window that lists the values of one reference list, identified by sourceId, with buttons to
 * create, rename and delete a value. Create and Rename open TDataSourceStringForm with this
 * window's number as its caller. That dialog answers in kValueSlot, and ReadReplies then re-reads
 * the list from DataSourceData and selects the written text. Delete works here directly after a
 * confirmation: it hides the value in the data layer and removes the row from the widget without
 * re-reading. The status bar shows the list's name and a value count, which showCount refreshes
 * after every reload or delete.
 */
#include "TDataStringsEditForm.h"

#include "DataSourceData.h"
#include "NameList.h"
#include "TDataSourceStringForm.h"

#include "core/ListParts.h"
#include "core/Msg.h"
#include "core/TGenMDIForm.h"
#include "org/OrgCommon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kFamily = QStringLiteral("DataStringsEditForm");
constexpr int kIcon = 12;
} // namespace

TDataStringsEditForm::TDataStringsEditForm(TGenMDIForm *main, int sourceId, const QString &sourceName)
    : TChildForm(main), m_sourceId(sourceId), m_sourceName(sourceName) {
    const QString caption = QStringLiteral("Формирование справочника");
    setWindowTitle(caption + QStringLiteral(": ") + sourceName);

    auto *layout = new QVBoxLayout(this);
    Org::addCaptionBar(layout, this, caption);
    auto *label = new QLabel(QStringLiteral("Список значений справочника:"), this);
    layout->addWidget(label);

    auto *body = new QHBoxLayout;
    DataStrings = new QListWidget(this);
    DataStrings->setObjectName(QStringLiteral("DataStrings"));
    // Single selection means selectedValue yields at most one text, and Rename and Delete act on
    // that text.
    DataStrings->setSelectionMode(QAbstractItemView::SingleSelection);
    label->setBuddy(DataStrings);
    body->addWidget(DataStrings, 1);

    auto *buttons = new QVBoxLayout;
    auto button = [this, buttons](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    NewBtn = button("NewBtn", QStringLiteral("Создать"));
    RenameBtn = button("RenameBtn", QStringLiteral("Переименовать"));
    DeleteBtn = button("DeleteBtn", QStringLiteral("Удалить"));
    buttons->addStretch();
    CancelBtn = button("CancelBtn", QStringLiteral("Закрыть"));
    body->addLayout(buttons);
    layout->addLayout(body, 1);

    auto *bar = new QHBoxLayout;
    StatusBar = addStatusBar(bar, this);
    StatusCount = addStatusBar(bar, this);
    StatusCount->setObjectName(QStringLiteral("StatusCount"));
    // Stretch on index 0 gives the spare width to the name label, so the count label keeps its own
    // size.
    bar->setStretch(0, 1);
    layout->addLayout(bar);
    // The name is HTML-escaped because the label renders the bold tags as rich text.
    StatusBar->setText(QStringLiteral("<b>") + sourceName.toHtmlEscaped() + QStringLiteral("</b>"));

    Org::setHint(
        NewBtn, QStringLiteral("Создание значения"),
        QStringLiteral("Новое вариационное текстовое значение будет привязано к данному справочнику."));
    Org::setHint(RenameBtn, QStringLiteral("Переименование значения"),
                 QStringLiteral("Правка текстового значения справочника."));
    Org::setHint(DeleteBtn, QStringLiteral("Удаление значения"),
                 QStringLiteral("Удаленное значение будет исключено из данного справочника."));

    connect(NewBtn, &QPushButton::clicked, this, &TDataStringsEditForm::NewBtnClick);
    connect(RenameBtn, &QPushButton::clicked, this, &TDataStringsEditForm::RenameBtnClick);
    connect(DeleteBtn, &QPushButton::clicked, this, &TDataStringsEditForm::DeleteBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TChildForm::closeWindow);
    // A double-click is a shortcut for Rename; the lambda drops the clicked item, since
    // RenameBtnClick reads the selection itself.
    connect(DataStrings, &QListWidget::itemDoubleClicked, this, [this] { RenameBtnClick(); });

    resize(520, 380);
}

TDataStringsEditForm *TDataStringsEditForm::open(TGenMDIForm *main, int sourceId, const QString &sourceName) {
    // The initializer fills the list right away, so the window opens with the current values and
    // count.
    return main->openChild<TDataStringsEditForm>(
        main->MakeWindowName(kFamily), kIcon, [](TDataStringsEditForm *f) { f->reloadValues(); }, sourceId,
        sourceName);
}

QStringList TDataStringsEditForm::dependentFamilies() const {
    // Names the family of the value dialog that this window opens for create and rename.
    return {QStringLiteral("DataSourceStringForm")};
}

void TDataStringsEditForm::ReadReplies() {
    const QString changed = takeReply(kValueSlot);
    // An empty reply means the dialog sent nothing for this slot, so the list is left as it is.
    if (changed.isEmpty())
        return;
    // The list is reloaded first so the new or renamed text is present before selectValue looks
    // for it.
    reloadValues();
    selectValue(changed);
}

void TDataStringsEditForm::reloadValues() {
    // The selected text is kept across the refill and selected again by text. Nothing is
    // reselected when no row was selected.
    const QString keep = selectedValue();
    NameList::fill(DataStrings, DataSourceData::values(m_sourceId));
    if (!keep.isEmpty())
        selectValue(keep);
    showCount();
}

void TDataStringsEditForm::showCount() {
    StatusCount->setText(Org::countText(QStringLiteral("Всего значений"), DataStrings->count()));
}

QString TDataStringsEditForm::selectedValue() const {
    return NameList::selected(DataStrings);
}

bool TDataStringsEditForm::selectValue(const QString &text) {
    return NameList::select(DataStrings, text);
}

void TDataStringsEditForm::NewBtnClick() {
    TDataSourceStringForm::openCreate(mainForm(), m_sourceId, windowNumber());
}

void TDataStringsEditForm::RenameBtnClick() {
    const QString text = selectedValue();
    // Without a selection no dialog opens.
    if (!text.isEmpty())
        TDataSourceStringForm::openRename(mainForm(), m_sourceId, windowNumber(), text);
}

void TDataStringsEditForm::DeleteBtnClick() {
    const QString text = selectedValue();
    if (text.isEmpty())
        return;
    if (!Msg::confirmDelete(
            QStringLiteral("Внимание! Вы действительно хотите удалить значение справочника?")))
        return;
    // The value is hidden in the data layer, then only the selected row is removed locally,
    // without re-reading the list; the count is taken from the widget afterwards.
    DataSourceData::hideValue(m_sourceId, text);
    NameList::removeSelected(DataStrings);
    showCount();
}
