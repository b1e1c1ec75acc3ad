#pragma once
#include <QTextEdit>
#include <QWidget>
#include <optional>

class QFontComboBox;
class QComboBox;
class QToolButton;
class QTextCharFormat;

// The editing area: what is pasted or dropped in goes through the message
// sanitiser first, so links, pictures and scripts never enter a message.
class RichTextArea : public QTextEdit {
    Q_OBJECT
public:
    using QTextEdit::QTextEdit;

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
};

// A rich-text message box with its formatting tool bar: font, size, bold,
// italic, underline, colour, bulleted and numbered lists, cut, copy, paste,
// undo and redo.
class TRichEditorFrame : public QWidget {
    Q_OBJECT
public:
    explicit TRichEditorFrame(QWidget *parent = nullptr);

    // True when the message holds no visible text.
    bool isEmpty() const;
    // The message as an HTML fragment: the body's content without <div>
    // wrappers, already sanitised, ready to store.
    QString messageHtml() const;
    // The message to store, or nothing after telling the user why not: it is
    // empty, or its HTML is longer than kMaxMessageLength characters.
    std::optional<QString> messageToPost() const;
    static constexpr int kMaxMessageLength = 100000;
    // Empties the message and its undo history.
    void clear();
    RichTextArea *editor() const { return Editor; }

    RichTextArea *Editor;
    QFontComboBox *FontBox;
    QComboBox *SizeBox;
    QToolButton *BoldBtn;
    QToolButton *ItalicBtn;
    QToolButton *UnderlineBtn;
    QToolButton *ColorBtn;
    QToolButton *BulletBtn;
    QToolButton *NumberBtn;

signals:
    // Any change of the message text.
    void changed();

private:
    void mergeFormat(const QTextCharFormat &format);
    void showCurrentFormat();
    void toggleList(int style);
};
