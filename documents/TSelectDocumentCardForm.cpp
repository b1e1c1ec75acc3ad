/*
 * Lets the user pick the card a new document is made from. load fetches the usable cards into
 * m_base once. SearchDocCardChange rebuilds the visible list from m_base on each keystroke or case
 * toggle, and stores each card's ID under Qt::UserRole. OKBtnClick reads that ID back, checks that
 * the card is still visible, and hands it to the main form before closing.
 */
#include "TSelectDocumentCardForm.h"

#include "core/ListParts.h"
#include "core/TGenMDIForm.h"
#include "org/OrgCommon.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kIcon = 16; // document projects and the card choice
}

TSelectDocumentCardForm::TSelectDocumentCardForm(TGenMDIForm *main, bool fromProjectList)
    : TChildForm(main), m_fromProjectList(fromProjectList) {
    setWindowTitle(QStringLiteral("Создание документа: Выбор карточки"));
    auto *layout = new QVBoxLayout(this);
    CaptionBar = Org::addCaptionBar(layout, this, QStringLiteral("Выбор карточки"));

    auto *searchLabel = new QLabel(QStringLiteral("Поиск карточки:"), this);
    SearchDocCard = new QLineEdit(this);
    SearchDocCard->setObjectName(QStringLiteral("SearchDocCard"));
    searchLabel->setBuddy(SearchDocCard);
    RegNeedCheck = new QCheckBox(QStringLiteral("С учетом регистра"), this);
    RegNeedCheck->setObjectName(QStringLiteral("RegNeedCheck"));
    auto *search = new QHBoxLayout;
    search->addWidget(searchLabel);
    search->addWidget(SearchDocCard, 1);
    search->addWidget(RegNeedCheck);
    layout->addLayout(search);

    DocumentCardList = new QListWidget(this);
    DocumentCardList->setObjectName(QStringLiteral("DocumentCardList"));
    DocumentCardList->setSelectionMode(QAbstractItemView::SingleSelection);
    DocumentCardList->setAccessibleName(QStringLiteral("Карточки документов"));
    layout->addWidget(DocumentCardList, 1);
    NoCardPanel = new QLabel(QStringLiteral("Нет доступных карточек"), this);
    NoCardPanel->setObjectName(QStringLiteral("NoCardPanel"));
    NoCardPanel->setAlignment(Qt::AlignCenter);
    NoCardPanel->hide();
    layout->addWidget(NoCardPanel);

    // The confirm caption depends on who opened the window, but both captions lead to the same
    // OKBtnClick; m_fromProjectList is what travels on to OpenNewDocument.
    layout->addLayout(Org::actionRow(this, OKBtn, "OKBtn",
                                     fromProjectList ? QStringLiteral("Создать") : QStringLiteral("Выбрать"),
                                     CancelBtn));
    OKBtn->setDefault(true);
    StatusBar = addStatusBar(layout, this);

    connect(SearchDocCard, &QLineEdit::textChanged, this, &TSelectDocumentCardForm::SearchDocCardChange);
    connect(RegNeedCheck, &QCheckBox::toggled, this, &TSelectDocumentCardForm::SearchDocCardChange);
    connect(DocumentCardList, &QListWidget::itemDoubleClicked, this, &TSelectDocumentCardForm::OKBtnClick);
    connect(OKBtn, &QPushButton::clicked, this, &TSelectDocumentCardForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TChildForm::closeWindow);
    resize(420, 420);
}

TSelectDocumentCardForm *TSelectDocumentCardForm::open(TGenMDIForm *main, bool fromProjectList) {
    // The project list's chooser is a family of its own, closed with that list.
    const QString family = fromProjectList ? QStringLiteral("SelectDocumentCardForm")
                                           : QStringLiteral("SelectCardForNewDocForm");
    // load is passed as the initialiser, so the list is filled through the same path a stale-card
    // reload uses.
    return main->openChild<TSelectDocumentCardForm>(
        main->MakeWindowName(family), kIcon, [](TSelectDocumentCardForm *f) { f->load(); }, fromProjectList);
}

void TSelectDocumentCardForm::load() {
    StatusBar->setText(QStringLiteral("Загрузка списка карточек документов..."));
    m_base = ProjectData::usableCards();
    // With no usable cards the placeholder label shows and the list is disabled, while the search
    // box stays enabled.
    const bool none = m_base.isEmpty();
    NoCardPanel->setVisible(none);
    DocumentCardList->setEnabled(!none);
    // The list is refilled through the current filter, so a reload keeps whatever the user has
    // already typed.
    SearchDocCardChange();
    StatusBar->clear();
    SearchDocCard->setFocus();
}

void TSelectDocumentCardForm::SearchDocCardChange() {
    const bool exact = RegNeedCheck->isChecked();
    // Without case matching, both the search text and each name are lowercased, so "act" finds
    // "Act". An empty search text matches every card, because QString::contains of an empty string
    // is true.
    const QString text = exact ? SearchDocCard->text() : SearchDocCard->text().toLower();
    DocumentCardList->clear();
    for (const ProjectData::Card &c : m_base) {
        if (!(exact ? c.name : c.name.toLower()).contains(text))
            continue;
        // The leading space only pads the shown text. Matching uses c.name and the ID lives in
        // UserRole, so nothing parses this text back.
        auto *item = new QListWidgetItem(QLatin1Char(' ') + c.name, DocumentCardList);
        item->setData(Qt::UserRole, c.id);
    }
}

void TSelectDocumentCardForm::OKBtnClick() {
    QListWidgetItem *item = DocumentCardList->currentItem();
    // A current item can outlive its selection, so both are required; a double click selects the
    // item before it arrives here.
    if (!item || !item->isSelected())
        return;
    // The ID comes from UserRole, set in SearchDocCardChange, not from the shown name.
    const int cardId = item->data(Qt::UserRole).toInt();
    if (!ProjectData::cardVisible(cardId)) {
        // Hidden meanwhile by the card designer: the list shows what is left.
        load();
        return;
    }
    // The editor first: should it fail, the choice is still on the screen.
    mainForm()->OpenNewDocument(cardId, m_fromProjectList);
    closeWindow();
}
