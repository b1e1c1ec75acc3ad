/*
 * Two modal dialogs collect a free text before a stage action: a remark form with one memo, and a
 * resolution form whose memo can also be filled from a list of ready resolutions. Both cap their
 * memo at kMaxLength characters through limitLength. Both keep OK from closing while the text is
 * blank after trimming. Both restore their geometry when shown and save it in done, keyed by class
 * name. The caller sets the caption (remark form) or calls prepare (resolution form), runs exec,
 * and reads text() only after Accepted.
 */
#include "StageDialogs.h"

#include "StageActions.h"
#include "core/Ini.h"
#include "core/Msg.h"
#include "core/Widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

// A memo has no length limit of its own: text beyond it is cut as it is typed or pasted.
void limitLength(QPlainTextEdit *memo, int max) {
    // The memo is the connection's context object, so the handler goes away with the memo. For
    // example, with max 1000, pasting into a memo that holds 995 characters to make 1005 leaves
    // the first 1000.
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, max] {
        const QString t = memo->toPlainText();
        if (t.size() <= max)
            return;
        // setPlainText emits textChanged again. The blocker keeps this handler, and any other
        // listener, from seeing that intermediate change.
        const QSignalBlocker block(memo);
        memo->setPlainText(t.left(max));
        // Replacing the text moves the cursor. Putting it at the end lets typing carry on after
        // the kept text.
        memo->moveCursor(QTextCursor::End);
    });
}

// ok and cancel are references to the caller's member pointers, so the dialog's OKBtn and
// CancelBtn are set here. The stretch pushes both buttons to the right edge.
QHBoxLayout *buttonRow(QDialog *d, QPushButton *&ok, const QString &okText, QPushButton *&cancel) {
    auto *row = new QHBoxLayout;
    row->addStretch();
    ok = new QPushButton(okText, d);
    ok->setObjectName(QStringLiteral("OKBtn"));
    cancel = new QPushButton(QStringLiteral("Отмена"), d);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

// Dialogs keep their place between uses, as the child windows do.
void restorePlacement(QDialog *d) {
    // The key is the dialog's class name, so every instance of one dialog class shares a single
    // stored placement.
    const WindowPlacement p = LoadWindowPlacement(QString::fromLatin1(d->metaObject()->className()));
    // A zero or negative size means nothing usable was stored, so the size given by the
    // constructor's resize stays.
    if (p.width > 0 && p.height > 0)
        d->setGeometry(p.left, p.top, p.width, p.height);
}
void savePlacement(QDialog *d) {
    const QRect g = d->geometry();
    SaveWindowPlacement(QString::fromLatin1(d->metaObject()->className()), g.left(), g.width(), g.height(),
                        g.top());
}

} // namespace

TRemarkForm::TRemarkForm(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TRemarkForm"));
    setModal(true);
    // The title is left empty because setCaption fills both the window title and Caption later.
    QVBoxLayout *body = makeBorderless(this, QString(), &Caption);
    RemarkLabel = new QLabel(QStringLiteral("Замечания:"), this);
    RemarkLabel->setObjectName(QStringLiteral("RemarkLabel"));
    Remark = new QPlainTextEdit(this);
    Remark->setObjectName(QStringLiteral("Remark"));
    RemarkLabel->setBuddy(Remark);
    // With kMaxLength 1000, a remark never exceeds 1000 characters, whether typed or pasted.
    limitLength(Remark, kMaxLength);
    body->addWidget(RemarkLabel);
    // Stretch factor 1 gives the memo all the extra height when the dialog grows.
    body->addWidget(Remark, 1);
    body->addLayout(buttonRow(this, OKBtn, QStringLiteral("Отправить"), CancelBtn));
    // OK goes through OKBtnClick's check instead of accepting directly; Cancel rejects at once.
    connect(OKBtn, &QPushButton::clicked, this, &TRemarkForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 260);
}

void TRemarkForm::setCaption(const QString &caption) {
    setWindowTitle(caption);
    Caption->setTitle(caption);
}

QString TRemarkForm::text() const {
    return Remark->toPlainText();
}

void TRemarkForm::OKBtnClick() {
    // Text made only of spaces or line breaks counts as empty; the dialog stays open after the
    // warning.
    if (text().trimmed().isEmpty()) {
        Msg::warning(QStringLiteral("Необходимо ввести текст."));
        return;
    }
    accept();
}

void TRemarkForm::showEvent(QShowEvent *e) {
    // This runs on every show, so a dialog that is shown again comes back where it was last
    // closed.
    restorePlacement(this);
    QDialog::showEvent(e);
    // Focus is set after the base handler so the user can type at once.
    Remark->setFocus();
}

void TRemarkForm::done(int result) {
    // Accept, reject and closing the window all end in done, so the placement is saved however the
    // dialog closes.
    savePlacement(this);
    QDialog::done(result);
}

TConsiderRemarkForm::TConsiderRemarkForm(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TConsiderRemarkForm"));
    setModal(true);
    QVBoxLayout *body = makeBorderless(this, QStringLiteral("Документ в работу"), &Caption);
    auto *memoLabel = new QLabel(QStringLiteral("Резолюция запуска документа в работу:"), this);
    ConsiderRemark = new QPlainTextEdit(this);
    ConsiderRemark->setObjectName(QStringLiteral("ConsiderRemark"));
    memoLabel->setBuddy(ConsiderRemark);
    limitLength(ConsiderRemark, kMaxLength);
    auto *comboLabel = new QLabel(QStringLiteral("Варианты резолюций:"), this);
    RemarkCombo = new QComboBox(this);
    RemarkCombo->setObjectName(QStringLiteral("RemarkCombo"));
    comboLabel->setBuddy(RemarkCombo);
    body->addWidget(memoLabel);
    body->addWidget(ConsiderRemark, 1);
    body->addWidget(comboLabel);
    body->addWidget(RemarkCombo);
    body->addLayout(buttonRow(this, OKBtn, QStringLiteral("Запустить"), CancelBtn));
    connect(OKBtn, &QPushButton::clicked, this, &TConsiderRemarkForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // activated fires only on a user's choice, not on the programmatic changes in prepare, so
    // clearing the list never touches the memo.
    connect(RemarkCombo, &QComboBox::activated, this, &TConsiderRemarkForm::RemarkComboChange);
    resize(420, 300);
}

// To be called before each exec: it drops the previous text and reloads the choices from
// StageActions::resolutionChoices.
void TConsiderRemarkForm::prepare() {
    ConsiderRemark->clear();
    RemarkCombo->clear();
    RemarkCombo->addItems(StageActions::resolutionChoices());
    // Index -1 leaves nothing selected, so the first choice is not shown as if it had been picked.
    RemarkCombo->setCurrentIndex(-1);
}

QString TConsiderRemarkForm::text() const {
    return ConsiderRemark->toPlainText();
}

void TConsiderRemarkForm::RemarkComboChange(int index) {
    // Picking a choice replaces the whole memo, including anything typed before; a negative index
    // changes nothing.
    if (index >= 0)
        ConsiderRemark->setPlainText(RemarkCombo->itemText(index));
}

void TConsiderRemarkForm::OKBtnClick() {
    if (text().trimmed().isEmpty()) {
        Msg::warning(QStringLiteral("Необходимо указать резолюцию."));
        return;
    }
    accept();
}

void TConsiderRemarkForm::showEvent(QShowEvent *e) {
    restorePlacement(this);
    QDialog::showEvent(e);
    ConsiderRemark->setFocus();
}

void TConsiderRemarkForm::done(int result) {
    savePlacement(this);
    QDialog::done(result);
}
