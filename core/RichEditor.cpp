/*
 * A rich-text message editor: a toolbar of font, size, style, colour, list and clipboard tools
 * laid out in a wrapping row above a RichTextArea. Every style tool builds a character format and
 * hands it to mergeFormat, which applies it to the selection or the word under the cursor and to
 * the typing format. In the other direction, each cursor move or format change runs
 * showCurrentFormat, which sets the tools from the text with the combo boxes' signals blocked so
 * that showing a format does not apply it again. Pasted markup and the finished message both pass
 * through sanitizeMessageHtml; messageToPost rejects empty or overlong messages with a warning
 * box.
 */
#include "RichEditor.h"

#include "HtmlSanitizer.h"
#include "Msg.h"
#include "Widgets.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QLabel>
#include <QMimeData>
#include <QTextCursor>
#include <QTextList>
#include <QToolButton>
#include <QVBoxLayout>

bool RichTextArea::canInsertFromMimeData(const QMimeData *source) const {
    // Sources holding neither markup nor plain text, such as a bare image, cannot be dropped or
    // pasted.
    return source->hasHtml() || source->hasText();
}

void RichTextArea::insertFromMimeData(const QMimeData *source) {
    // Pasted markup keeps its formatting only: links, pictures, scripts and
    // styles that load anything are dropped on the way in.
    if (source->hasHtml())
        textCursor().insertHtml(sanitizeMessageHtml(source->html()));
    else if (source->hasText())
        textCursor().insertText(source->text());
}

namespace {
QToolButton *toolButton(QWidget *parent, const QString &name, const QString &text, const QString &hint,
                        bool checkable = false) {
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    b->setCheckable(checkable);
    b->setAutoRaise(true);
    // Tab focus only, so clicking a tool does not pull keyboard focus or the selection out of the
    // editor.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}
} // namespace

TRichEditorFrame::TRichEditorFrame(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("RichEditor"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    // The tools wrap onto a second row in a narrow window.
    auto *bar = new FlowLayout(nullptr, 1);
    bar->setContentsMargins(0, 0, 0, 0);
    v->addLayout(bar);

    FontBox = new QFontComboBox(this);
    FontBox->setObjectName(QStringLiteral("FontBox"));
    FontBox->setToolTip(QStringLiteral("Шрифт"));
    FontBox->setAccessibleName(QStringLiteral("Шрифт"));
    FontBox->setMaximumWidth(170);
    SizeBox = new QComboBox(this);
    SizeBox->setObjectName(QStringLiteral("SizeBox"));
    SizeBox->setToolTip(QStringLiteral("Размер шрифта"));
    SizeBox->setAccessibleName(QStringLiteral("Размер шрифта"));
    // Editable so sizes outside the list can be typed; they are checked when activated.
    SizeBox->setEditable(true);
    for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 28, 36})
        SizeBox->addItem(QString::number(s));
    BoldBtn =
        toolButton(this, QStringLiteral("BoldBtn"), QStringLiteral("Ж"), QStringLiteral("Полужирный"), true);
    // Each style button shows its letter in the style it applies.
    QFont bf = BoldBtn->font();
    bf.setBold(true);
    BoldBtn->setFont(bf);
    ItalicBtn =
        toolButton(this, QStringLiteral("ItalicBtn"), QStringLiteral("К"), QStringLiteral("Курсив"), true);
    QFont itf = ItalicBtn->font();
    itf.setItalic(true);
    ItalicBtn->setFont(itf);
    UnderlineBtn = toolButton(this, QStringLiteral("UnderlineBtn"), QStringLiteral("Ч"),
                              QStringLiteral("Подчеркнутый"), true);
    QFont uf = UnderlineBtn->font();
    uf.setUnderline(true);
    UnderlineBtn->setFont(uf);
    ColorBtn =
        toolButton(this, QStringLiteral("ColorBtn"), QStringLiteral("Цвет"), QStringLiteral("Цвет шрифта"));
    BulletBtn = toolButton(this, QStringLiteral("BulletBtn"), QStringLiteral("•"),
                           QStringLiteral("Маркированный список"), true);
    NumberBtn = toolButton(this, QStringLiteral("NumberBtn"), QStringLiteral("1."),
                           QStringLiteral("Нумерованный список"), true);
    auto *cut =
        toolButton(this, QStringLiteral("CutBtn"), QStringLiteral("Вырезать"), QStringLiteral("Вырезать"));
    auto *copy = toolButton(this, QStringLiteral("CopyBtn"), QStringLiteral("Копировать"),
                            QStringLiteral("Копировать"));
    auto *paste =
        toolButton(this, QStringLiteral("PasteBtn"), QStringLiteral("Вставить"), QStringLiteral("Вставить"));
    auto *undo = toolButton(this, QStringLiteral("UndoBtn"), QStringLiteral("↶"), QStringLiteral("Отменить"));
    auto *redo = toolButton(this, QStringLiteral("RedoBtn"), QStringLiteral("↷"), QStringLiteral("Вернуть"));
    for (QWidget *w :
         std::initializer_list<QWidget *>{FontBox, SizeBox, BoldBtn, ItalicBtn, UnderlineBtn, ColorBtn,
                                          BulletBtn, NumberBtn, cut, copy, paste, undo, redo})
        bar->addWidget(w);

    Editor = new RichTextArea(this);
    Editor->setObjectName(QStringLiteral("Editor"));
    Editor->setAccessibleName(QStringLiteral("Новое сообщение"));
    // Tab moves on to the next widget instead of inserting a tab character.
    Editor->setTabChangesFocus(true);
    v->addWidget(Editor, 1);

    connect(FontBox, &QFontComboBox::currentFontChanged, this, [this](const QFont &f) {
        QTextCharFormat fmt;
        fmt.setFontFamilies({f.family()});
        mergeFormat(fmt);
    });
    connect(SizeBox, &QComboBox::textActivated, this, [this](const QString &text) {
        // Text that is no number reads as 0 and is ignored, as is anything above 96; "13" applies
        // 13 points, "abc" and "100" do nothing.
        const double size = text.toDouble();
        if (size > 0 && size <= 96) {
            QTextCharFormat fmt;
            fmt.setFontPointSize(size);
            mergeFormat(fmt);
        }
    });
    // clicked passes the checkable button's new state, so the format follows the button.
    connect(BoldBtn, &QToolButton::clicked, this, [this](bool on) {
        QTextCharFormat fmt;
        fmt.setFontWeight(on ? QFont::Bold : QFont::Normal);
        mergeFormat(fmt);
    });
    connect(ItalicBtn, &QToolButton::clicked, this, [this](bool on) {
        QTextCharFormat fmt;
        fmt.setFontItalic(on);
        mergeFormat(fmt);
    });
    connect(UnderlineBtn, &QToolButton::clicked, this, [this](bool on) {
        QTextCharFormat fmt;
        fmt.setFontUnderline(on);
        mergeFormat(fmt);
    });
    connect(ColorBtn, &QToolButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(Editor->textColor(), this, QStringLiteral("Цвет шрифта"));
        // A cancelled colour dialog returns an invalid colour, and nothing changes.
        if (!c.isValid())
            return;
        QTextCharFormat fmt;
        fmt.setForeground(c);
        mergeFormat(fmt);
    });
    connect(BulletBtn, &QToolButton::clicked, this, [this] { toggleList(QTextListFormat::ListDisc); });
    connect(NumberBtn, &QToolButton::clicked, this, [this] { toggleList(QTextListFormat::ListDecimal); });
    connect(cut, &QToolButton::clicked, Editor, &QTextEdit::cut);
    connect(copy, &QToolButton::clicked, Editor, &QTextEdit::copy);
    connect(paste, &QToolButton::clicked, Editor, &QTextEdit::paste);
    connect(undo, &QToolButton::clicked, Editor, &QTextEdit::undo);
    connect(redo, &QToolButton::clicked, Editor, &QTextEdit::redo);
    // Both signals are needed: the list buttons depend on the paragraph rather than the character
    // format, which a cursor move can change without a format change.
    connect(Editor, &QTextEdit::currentCharFormatChanged, this, &TRichEditorFrame::showCurrentFormat);
    connect(Editor, &QTextEdit::cursorPositionChanged, this, &TRichEditorFrame::showCurrentFormat);
    connect(Editor, &QTextEdit::textChanged, this, &TRichEditorFrame::changed);
}

bool TRichEditorFrame::isEmpty() const {
    // A list bullet or a blank alone is no message.
    return Editor->toPlainText().trimmed().isEmpty();
}

QString TRichEditorFrame::messageHtml() const {
    const QString doc = Editor->toHtml();
    // Example: "<html><head>…</head><body style=…><p>Hi</p></body></html>" yields "<p>Hi</p>"; the
    // search for ">" skips the body tag's attributes.
    int start = int(doc.indexOf(QLatin1String("<body"), 0, Qt::CaseInsensitive));
    start = start < 0 ? 0 : int(doc.indexOf(QLatin1Char('>'), start)) + 1;
    int end = int(doc.lastIndexOf(QLatin1String("</body>"), -1, Qt::CaseInsensitive));
    // Without a closing body tag after the start, everything to the end of the document is kept.
    if (end < start)
        end = int(doc.size());
    QString body = doc.mid(start, end - start);
    // Only bare div tags are removed; a div carrying attributes stays for the sanitizer to deal
    // with.
    body.remove(QLatin1String("<div>"), Qt::CaseInsensitive);
    body.remove(QLatin1String("</div>"), Qt::CaseInsensitive);
    return sanitizeMessageHtml(body).trimmed();
}

// Returns the sanitized markup to store, or nothing after a warning box when the text is blank or
// too long.
std::optional<QString> TRichEditorFrame::messageToPost() const {
    if (isEmpty()) {
        Msg::warning(QStringLiteral("Нельзя сохранить пустое сообщение."));
        return std::nullopt;
    }
    // Every reader of the log lays the message out again; a book pasted in
    // would hold each of them up.
    const QString html = messageHtml();
    // The limit counts the sanitized markup, tags included, not just the visible characters.
    if (html.size() > kMaxMessageLength) {
        Msg::warning(QStringLiteral("Сообщение слишком длинное: %1 знаков с оформлением при допустимых %2.\n"
                                    "Сократите его или приложите текст файлом.")
                         .arg(html.size())
                         .arg(kMaxMessageLength));
        return std::nullopt;
    }
    return html;
}

void TRichEditorFrame::clear() {
    Editor->clear();
    // Emptying the undo history keeps Undo from bringing back the text just cleared.
    Editor->document()->clearUndoRedoStacks();
    // Resets the typing format, so the next message does not start in the last one's style.
    Editor->setCurrentCharFormat(QTextCharFormat());
}

void TRichEditorFrame::mergeFormat(const QTextCharFormat &format) {
    QTextCursor cursor = Editor->textCursor();
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    cursor.mergeCharFormat(format);
    Editor->mergeCurrentCharFormat(format);
    // Returns focus to the text after a combo box or dialog took it.
    Editor->setFocus();
}

void TRichEditorFrame::showCurrentFormat() {
    const QTextCharFormat f = Editor->currentCharFormat();
    // Without the blockers, setting FontBox's font here would emit currentFontChanged and merge
    // that font back into the text.
    const QSignalBlocker b1(FontBox), b2(SizeBox);
    // Any weight from bold upwards checks the button.
    BoldBtn->setChecked(f.fontWeight() >= QFont::Bold);
    ItalicBtn->setChecked(f.fontItalic());
    UnderlineBtn->setChecked(f.fontUnderline());
    // A format naming no font family leaves the font box as it was.
    if (!f.fontFamilies().toStringList().isEmpty())
        FontBox->setCurrentFont(QFont(f.fontFamilies().toStringList().first()));
    if (f.fontPointSize() > 0)
        SizeBox->setEditText(QString::number(f.fontPointSize()));
    const QTextList *list = Editor->textCursor().currentList();
    BulletBtn->setChecked(list && list->format().style() == QTextListFormat::ListDisc);
    NumberBtn->setChecked(list && list->format().style() == QTextListFormat::ListDecimal);
}

void TRichEditorFrame::toggleList(int style) {
    QTextCursor cursor = Editor->textCursor();
    // One edit block makes the list change a single undo step.
    cursor.beginEditBlock();
    if (QTextList *list = cursor.currentList(); list && list->format().style() == style) {
        // Pressing the same list button again turns the paragraph back into plain text.
        QTextBlockFormat bf = cursor.blockFormat();
        // Removing the block from the list keeps the paragraph's text; the indent is reset so it
        // does not stay shifted.
        list->remove(cursor.block());
        bf.setIndent(0);
        cursor.setBlockFormat(bf);
    } else {
        QTextListFormat lf;
        lf.setStyle(QTextListFormat::Style(style));
        // With no list, or a list of the other style, a new list of the requested style is made
        // from the paragraph.
        cursor.createList(lf);
    }
    cursor.endEditBlock();
    // A list change need not change the character format, so the buttons are refreshed directly.
    showCurrentFormat();
    Editor->setFocus();
}
