/*
 * Builds the field widgets that cards and documents show: a caption with an optional red star, a
 * value control below it, and a dotted frame the designer can show. TFieldSample holds the shared
 * state (kind, required flag, width percent, read-only and frame flags) and does the layout. Each
 * resize runs placeAll, which places the star and caption and then gives the rest of the area to
 * the subclass through placeValue. create maps a kind number to its subclass, and stack lays a
 * list of fields out one under another. The three chooser kinds hand picking to a shared selection
 * form each.
 */
#include "FieldSamples.h"

#include "CardData.h"
#include "TAttachmentSample.h"
#include "TSelectDepartmentSampleForm.h"
#include "TSelectPostSampleForm.h"
#include "TSelectUserSampleForm.h"

#include "core/DateBox.h"
#include "core/Msg.h"
#include "core/Session.h"
#include "core/Widgets.h"
#include "org/OrgCommon.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QToolButton>
#include <QWidgetAction>

#include "core/Collate.h"

namespace {
// The value area starts here, below the caption, which sits at y=4 and is 16 px high.
constexpr int kValueTop = 22;
// The date box and the calendar button share this width: with a 24 px button, the box gets 96 px.
constexpr int kDateWidth = 120;
constexpr int kOwnWidth = 260; // the date field's own width

// A palette rather than a style sheet: a style sheet of its own makes every
// label of a hundred-field card a widget styled apart, which shows in the
// time the card takes to open.
QPalette textColour(const QWidget *w, const QColor &colour) {
    // Copies the widget's own palette, so only the text colour changes and everything else is
    // inherited.
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    return p;
}

QFont captionFont() {
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    return f;
}
} // namespace

// --- the common part

TFieldSample::TFieldSample(int kind, QWidget *parent) : QWidget(parent), m_kind(kind) {
    // The star stays hidden until setRequired(true) shows it.
    Star = new QLabel(QStringLiteral("*"), this);
    Star->setObjectName(QStringLiteral("Star"));
    Star->setPalette(textColour(Star, Qt::red));
    Star->hide();
    Label = new QLabel(defaultCaption(kind), this);
    Label->setObjectName(QStringLiteral("Label"));
    Label->setFont(captionFont());
    Label->setPalette(textColour(Label, QColor(0x80, 0x80, 0x80)));
    // Height is fixed by kind. The width set here is only a starting value: the host sets the real
    // geometry through stack.
    setFixedHeight(heightFor(kind));
    resize(keepsOwnWidth() ? kOwnWidth : 300, heightFor(kind));
}

// Kinds 1 to 8 each map to one class and anything else gives nullptr. The new widget belongs to
// parent under Qt's parent ownership.
TFieldSample *TFieldSample::create(int kind, QWidget *parent) {
    switch (kind) {
    case CardData::EditKind:
        return new TEditSample(parent);
    case CardData::MemoKind:
        return new TMemoSample(parent);
    case CardData::ComboKind:
        return new TComboBoxSample(parent);
    case CardData::FilesKind:
        return new TAttachmentSample(parent);
    case CardData::DepartmentKind:
        return new TDepartmentSample(parent);
    case CardData::PostKind:
        return new TPostSample(parent);
    case CardData::UserKind:
        return new TUserSample(parent);
    case CardData::DateKind:
        return new TDateSample(parent);
    default:
        return nullptr;
    }
}

// Memo 120, files 94, and every other kind (including unknown ones) 55.
int TFieldSample::heightFor(int kind) {
    switch (kind) {
    case CardData::MemoKind:
        return 120;
    case CardData::FilesKind:
        return 94;
    default:
        return 55;
    }
}

// Example in a 400 px area with the default 95%: edit, memo and date give widths 380, 380 and 260
// at y = 0, 55 and 175, and the function returns 230.
int TFieldSample::stack(const QList<TFieldSample *> &fields, int width) {
    int y = 0;
    for (TFieldSample *w : fields) {
        const int h = heightFor(w->kind());
        w->setGeometry(0, y, w->widthIn(width), h);
        y += h;
    }
    return y;
}

// Indexed by kind-1. QStringList::value gives an empty string out of range, so kind 0 or 9 has no
// caption.
QString TFieldSample::defaultCaption(int kind) {
    static const QStringList captions{QStringLiteral("Поле"),
                                      QStringLiteral("Текстовое поле"),
                                      QStringLiteral("Поле со списком"),
                                      QStringLiteral("Прикрепленные файлы"),
                                      QStringLiteral("Подразделение"),
                                      QStringLiteral("Должность"),
                                      QStringLiteral("Пользователь"),
                                      QStringLiteral("Дата")};
    return captions.value(kind - 1);
}

QString TFieldSample::caption() const {
    return Label->text();
}

// The value control is found through the label's buddy so its accessible name follows the caption,
// and placeAll lays the caption out again.
void TFieldSample::setCaption(const QString &caption) {
    Label->setText(caption);
    if (QWidget *value = Label->buddy())
        value->setAccessibleName(caption);
    placeAll();
}

// Gives tieLabel the caption label, the value control and the current caption text.
void TFieldSample::tieValue(QWidget *value) {
    tieLabel(Label, value, Label->text());
}

// The star moves the caption from x=8 to x=16, so the layout must run again.
void TFieldSample::setRequired(bool on) {
    m_required = on;
    Star->setVisible(on);
    placeAll();
}

// Clamped: 20 becomes 30 and 150 becomes 100.
void TFieldSample::setWidthPercent(int percent) {
    m_percent = qBound(30, percent, 100);
}

// Integer arithmetic: in a 500 px area at 95%, 500*95/100 = 475. The date field always gets 260.
int TFieldSample::widthIn(int areaWidth) const {
    return keepsOwnWidth() ? kOwnWidth : areaWidth * m_percent / 100;
}

// The flag is stored here; each subclass decides what read-only means for its controls.
void TFieldSample::setReadOnly(bool on) {
    m_readOnly = on;
    applyReadOnly(on);
}

// update() schedules a repaint, and paintEvent draws or leaves out the frame.
void TFieldSample::setFrameShown(bool on) {
    m_frame = on;
    update();
}

void TFieldSample::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    placeAll();
}

// Example for a 300x55 field that is not required: caption at (8,4,284,16) and value area
// (8,22,284,25), since 55-22-8 = 25. A memo at height 120 gets a 90 px value area.
void TFieldSample::placeAll() {
    // The caption moves right to make room for the star.
    const int left = m_required ? 16 : 8;
    Star->setGeometry(6, 3, 10, 16);
    Label->setGeometry(left, 4, qMax(0, width() - left - 8), 16);
    placeValue(QRect(8, kValueTop, qMax(0, width() - 16), height() - kValueTop - 8));
}

void TFieldSample::paintEvent(QPaintEvent *e) {
    QWidget::paintEvent(e);
    if (!m_frame)
        return;
    QPainter p(this);
    p.setPen(QPen(Qt::red, 1, Qt::DotLine));
    // Shrinking the rectangle by one pixel keeps the right and bottom edges inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// --- kind 1

TEditSample::TEditSample(QWidget *parent) : TFieldSample(CardData::EditKind, parent) {
    Edit = new QLineEdit(this);
    Edit->setObjectName(QStringLiteral("Edit"));
    // Kind 1 holds at most 255 characters.
    Edit->setMaxLength(255);
    tieValue(Edit);
}

QString TEditSample::text() const {
    return Edit->text();
}

void TEditSample::setText(const QString &text) {
    Edit->setText(text);
}

void TEditSample::placeValue(const QRect &area) {
    // The line edit is at most 24 px high, even in the 25 px area of a 55 px field.
    Edit->setGeometry(area.x(), area.y(), area.width(), qMin(area.height(), 24));
}

void TEditSample::applyReadOnly(bool on) {
    Edit->setReadOnly(on);
    showReadOnly(Edit, on);
}

// --- kind 2

TMemoSample::TMemoSample(QWidget *parent) : TFieldSample(CardData::MemoKind, parent) {
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves to the next field instead of inserting a tab character.
    Memo->setTabChangesFocus(true);
    tieValue(Memo);
    // Every edit, typed or pasted, is checked against kMaxLength.
    connect(Memo, &QPlainTextEdit::textChanged, this, &TMemoSample::limitLength);
}

QString TMemoSample::text() const {
    // The editor stores line breaks as '\n'; the value stores them as CR LF.
    return Memo->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

void TMemoSample::setText(const QString &text) {
    QString t = text;
    // Turns CR LF back into '\n' so that setText(text()) gives back the same text.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Memo->setPlainText(t.left(kMaxLength));
}

// Example: pasting into 990 characters gives 1010, and the first 1000 are kept.
void TMemoSample::limitLength() {
    const QString t = Memo->toPlainText();
    if (t.size() <= kMaxLength)
        return;
    // Typing or pasting past the limit keeps the first characters only.
    const QSignalBlocker block(Memo);
    Memo->setPlainText(t.left(kMaxLength));
    // setPlainText resets the cursor, so it is moved to the end where typing was going on.
    QTextCursor c = Memo->textCursor();
    c.movePosition(QTextCursor::End);
    Memo->setTextCursor(c);
}

void TMemoSample::placeValue(const QRect &area) {
    Memo->setGeometry(area);
}

void TMemoSample::applyReadOnly(bool on) {
    Memo->setReadOnly(on);
    showReadOnly(Memo, on);
}

// --- kind 3

TComboBoxSample::TComboBoxSample(QWidget *parent) : TFieldSample(CardData::ComboKind, parent) {
    Combo = new QComboBox(this);
    Combo->setObjectName(QStringLiteral("Combo"));
    // When the box is editable, typed text is not added to the entries.
    Combo->setInsertPolicy(QComboBox::NoInsert);
    // A list may hold ten thousand entries: a model of plain strings takes
    // them in one go, and the box is sized by its place, not by measuring
    // every entry's text.
    m_model = new QStringListModel(Combo);
    Combo->setModel(m_model);
    Combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    tieValue(Combo);
}

void TComboBoxSample::setEntries(const QStringList &entries) {
    // Sorting uses Collate::sorted. The current index is reset to -1, so nothing is chosen after
    // new entries arrive.
    m_model->setStringList(m_sorted ? Collate::sorted(entries) : entries);
    Combo->setCurrentIndex(-1);
}

QStringList TComboBoxSample::entries() const {
    return m_model->stringList();
}

int TComboBoxSample::itemIndex() const {
    return Combo->currentIndex();
}

void TComboBoxSample::setItemIndex(int index) {
    // Out-of-range indexes clear the choice: with 5 entries, setItemIndex(5) gives -1.
    Combo->setCurrentIndex(index >= 0 && index < Combo->count() ? index : -1);
}

QString TComboBoxSample::currentText() const {
    return Combo->currentText();
}

// Turning sorting off leaves the current order as it is. Turning it on re-sorts the current
// entries, which clears the choice, so the chosen text or typed text is saved first and put back
// afterwards.
void TComboBoxSample::setSorted(bool on) {
    m_sorted = on;
    if (!on)
        return;
    const int index = Combo->currentIndex();
    const QString chosen = index >= 0 ? Combo->itemText(index) : QString();
    const QString typed = Combo->isEditable() ? Combo->currentText() : QString();
    setEntries(entries());
    if (index >= 0)
        Combo->setCurrentIndex(Combo->findText(chosen, Qt::MatchExactly));
    else if (Combo->isEditable())
        Combo->setEditText(typed);
}

bool TComboBoxSample::isEditable() const {
    return Combo->isEditable();
}

// Switching editability keeps the chosen position by saving and restoring it around the call.
void TComboBoxSample::setEditable(bool on) {
    const int index = Combo->currentIndex();
    Combo->setEditable(on);
    Combo->setCurrentIndex(index);
    // The line edit exists only while the box is editable, so the 255 limit is set only then.
    if (on)
        Combo->lineEdit()->setMaxLength(255);
}

void TComboBoxSample::placeValue(const QRect &area) {
    Combo->setGeometry(area.x(), area.y(), area.width(), qMin(area.height(), 24));
}

void TComboBoxSample::applyReadOnly(bool on) {
    // The caption is greyed together with the box.
    Combo->setEnabled(!on);
    Label->setEnabled(!on);
}

// --- kind 8

TDateSample::TDateSample(QWidget *parent) : TFieldSample(CardData::DateKind, parent) {
    DateEdit = new QLineEdit(this);
    DateEdit->setObjectName(QStringLiteral("DateEdit"));
    // In the mask each '9' is an optional digit and blanks show as spaces, so an empty box reads
    // as blankText().
    DateEdit->setInputMask(QStringLiteral("99.99.9999; "));
    tieValue(DateEdit);
    CalendarBtn = new QToolButton(this);
    CalendarBtn->setObjectName(QStringLiteral("CalendarBtn"));
    CalendarBtn->setText(QStringLiteral("▾"));
    CalendarBtn->setToolTip(QStringLiteral("Календарь"));
    CalendarBtn->setAccessibleName(QStringLiteral("Календарь"));
    connect(CalendarBtn, &QToolButton::clicked, this, &TDateSample::showCalendar);
    setFixedWidth(kOwnWidth);
}

QString TDateSample::text() const {
    // Returns the text as shown, blanks included, so a half-typed date reads as "12.03.    ".
    return DateEdit->displayText();
}

void TDateSample::setText(const QString &text) {
    // "05.11.2023" is shown. Empty text or text with a blank, such as blankText(), clears the box.
    // "31.02.2023" does not parse to a valid date, so it clears the box too.
    const QDate d = text.isEmpty() || text.contains(QLatin1Char(' '))
                        ? QDate()
                        : QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    setDate(d);
}

QDate TDateSample::date() const {
    return QDate::fromString(text(), QStringLiteral("dd.MM.yyyy"));
}

void TDateSample::setDate(const QDate &date) {
    if (date.isValid())
        DateEdit->setText(date.toString(QStringLiteral("dd.MM.yyyy")));
    else
        DateEdit->clear();
}

bool TDateSample::isEmptyValue() const {
    // A half-typed date does not parse, so it counts as empty.
    return !date().isValid();
}

void TDateSample::showCalendar() {
    // The menu lives on the stack and exec() blocks until it closes. The calendar and action are
    // its children and go with it, which is why the lambda may capture popup by reference.
    QMenu popup(this);
    auto *calendar = new QCalendarWidget(&popup);
    calendar->setObjectName(QStringLiteral("Calendar"));
    russianCalendar(calendar);
    if (date().isValid())
        calendar->setSelectedDate(date());
    auto *action = new QWidgetAction(&popup);
    action->setDefaultWidget(calendar);
    popup.addAction(action);
    connect(calendar, &QCalendarWidget::clicked, this, [this, &popup](const QDate &d) {
        setDate(d);
        popup.close();
    });
    // The popup opens at the lower left corner of the date box.
    popup.exec(DateEdit->mapToGlobal(QPoint(0, DateEdit->height())));
}

void TDateSample::placeValue(const QRect &area) {
    const int h = qMin(area.height(), 24);
    // With h=24 the box is 96 px wide and the button sits at x+96.
    DateEdit->setGeometry(area.x(), area.y(), kDateWidth - h, h);
    CalendarBtn->setGeometry(area.x() + kDateWidth - h, area.y(), h, h);
}

void TDateSample::applyReadOnly(bool on) {
    DateEdit->setEnabled(!on);
    CalendarBtn->setEnabled(!on);
}

// --- kinds 5, 6, 7

TChooserSample::TChooserSample(int kind, QWidget *parent) : TFieldSample(kind, parent) {
    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    // The name can only change through the picker or setValue.
    NameEdit->setReadOnly(true);
    tieValue(NameEdit);
    ChooseBtn = new QToolButton(this);
    ChooseBtn->setObjectName(QStringLiteral("ChooseBtn"));
    ChooseBtn->setText(QStringLiteral("..."));
    connect(ChooseBtn, &QToolButton::clicked, this, &TChooserSample::ChooseBtnClick);
}

QString TChooserSample::name() const {
    return NameEdit->text();
}

void TChooserSample::setValue(int id, const QString &name) {
    m_id = id;
    // Id 0 always empties the box, whatever name is passed. Cursor position 0 shows the start of a
    // long name.
    NameEdit->setText(id == 0 ? QString() : name);
    NameEdit->setCursorPosition(0);
}

void TChooserSample::ChooseBtnClick() {
    // In the designer choosing is off, so the button only warns.
    if (!m_allowed) {
        Msg::warning(refusal(), QStringLiteral("Недопустимая операция"));
        return;
    }
    // Rights are reloaded before each pick, and the picker then gets the session's DocumentScope.
    session().LoadRights();
    const Choice c = pick(session().DocumentScope);
    // A cancelled pick leaves the current value unchanged.
    if (c.chosen)
        setValue(c.id, c.name);
}

void TChooserSample::placeValue(const QRect &area) {
    const int h = qMin(area.height(), 24);
    NameEdit->setGeometry(area.x(), area.y(), qMax(0, area.width() - h - 2), h);
    // Example area (8,22,284,25) with h=24: the name box is 258 wide, ending at 265, and the
    // button starts at 291-24+1 = 268, leaving a 2 px gap.
    ChooseBtn->setGeometry(area.right() - h + 1, area.y(), h, h);
}

void TChooserSample::applyReadOnly(bool on) {
    // Only the button needs disabling, since the name box is always read-only.
    ChooseBtn->setEnabled(!on);
}

TDepartmentSample::TDepartmentSample(QWidget *parent) : TChooserSample(CardData::DepartmentKind, parent) {
    Org::setHint(ChooseBtn, QStringLiteral("Выбрать подразделение"),
                 QStringLiteral("Открыть структурное дерево подразделений."));
    ChooseBtn->setAccessibleName(QStringLiteral("Выбрать подразделение"));
}

TChooserSample::Choice TDepartmentSample::pick(const QString &scope) {
    TSelectDepartmentSampleForm *f = TSelectDepartmentSampleForm::shared();
    // A false execute() returns the default Choice with chosen false.
    if (!f->execute(scope))
        return {};
    return {true, f->chosenId(), f->chosenName()};
}

QString TDepartmentSample::refusal() const {
    return QStringLiteral("В режиме редактирования карточки выбор подразделения невозможен.");
}

TPostSample::TPostSample(QWidget *parent) : TChooserSample(CardData::PostKind, parent) {
    Org::setHint(ChooseBtn, QStringLiteral("Выбрать должность"),
                 QStringLiteral("Открыть штатное расписание."));
    ChooseBtn->setAccessibleName(QStringLiteral("Выбрать должность"));
}

TChooserSample::Choice TPostSample::pick(const QString &scope) {
    TSelectPostSampleForm *f = TSelectPostSampleForm::shared();
    if (!f->execute(scope))
        return {};
    return {true, f->chosenId(), f->chosenName()};
}

QString TPostSample::refusal() const {
    return QStringLiteral("В режиме редактирования карточки выбор должности невозможен.");
}

TUserSample::TUserSample(QWidget *parent) : TChooserSample(CardData::UserKind, parent) {
    Org::setHint(ChooseBtn, QStringLiteral("Выбрать пользователя"),
                 QStringLiteral("Открыть структуру сотрудников."));
    ChooseBtn->setAccessibleName(QStringLiteral("Выбрать пользователя"));
}

TChooserSample::Choice TUserSample::pick(const QString &scope) {
    TSelectUserSampleForm *f = TSelectUserSampleForm::shared();
    if (!f->execute(scope))
        return {};
    return {true, f->chosenId(), f->chosenName()};
}

QString TUserSample::refusal() const {
    return QStringLiteral("В режиме редактирования карточки выбор пользователя невозможен.");
}
