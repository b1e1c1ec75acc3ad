#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStringListModel;
class QToolButton;

// A field of a card or a document: the caption with its required star, the
// value part below it, and the designer's selection frame. The host stacks
// the fields top to bottom and gives each its width; the height is the kind's.
class TFieldSample : public QWidget {
    Q_OBJECT
public:
    // A widget of the kind (1..8), or nullptr for an unknown kind.
    static TFieldSample *create(int kind, QWidget *parent);
    static int heightFor(int kind);
    // Lays the fields out top to bottom in an area of the given width;
    // returns the height they take.
    static int stack(const QList<TFieldSample *> &fields, int width);
    // The caption the designer gives a new field of the kind.
    static QString defaultCaption(int kind);

    int kind() const { return m_kind; }
    QString caption() const;
    void setCaption(const QString &caption);
    bool isRequired() const { return m_required; }
    void setRequired(bool on);
    // 30..100, held for the host.
    int widthPercent() const { return m_percent; }
    void setWidthPercent(int percent);
    // The date field keeps its own width whatever the percent.
    virtual bool keepsOwnWidth() const { return false; }
    // The width the host gives it in an area of that width.
    int widthIn(int areaWidth) const;

    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool on);
    bool isFrameShown() const { return m_frame; }
    void setFrameShown(bool on);
    // Whether a required field would count as not filled in.
    virtual bool isEmptyValue() const = 0;

    QLabel *Star;
    QLabel *Label;

protected:
    TFieldSample(int kind, QWidget *parent);
    // Places the value part in the area below the caption.
    virtual void placeValue(const QRect &area) = 0;
    virtual void applyReadOnly(bool on) = 0;
    // The control that holds the value, named by the caption.
    void tieValue(QWidget *value);
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void placeAll();
    int m_kind;
    bool m_required = false;
    int m_percent = 95;
    bool m_readOnly = false;
    bool m_frame = false;
};

// Kind 1: one line of text, up to 255 characters.
class TEditSample : public TFieldSample {
    Q_OBJECT
public:
    explicit TEditSample(QWidget *parent = nullptr);
    QString text() const;
    void setText(const QString &text);
    bool isEmptyValue() const override { return text().isEmpty(); }
    QLineEdit *Edit;

protected:
    void placeValue(const QRect &area) override;
    void applyReadOnly(bool on) override;
};

// Kind 2: several lines, up to 1000 characters; the value joins them with CR LF.
class TMemoSample : public TFieldSample {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 1000;
    explicit TMemoSample(QWidget *parent = nullptr);
    QString text() const;
    void setText(const QString &text);
    bool isEmptyValue() const override { return text().isEmpty(); }
    QPlainTextEdit *Memo;

protected:
    void placeValue(const QRect &area) override;
    void applyReadOnly(bool on) override;

private:
    void limitLength();
};

// Kind 3: a drop-down list; the value is its entries and the chosen position.
class TComboBoxSample : public TFieldSample {
    Q_OBJECT
public:
    explicit TComboBoxSample(QWidget *parent = nullptr);
    // Puts the entries in (sorted when sorting is on); nothing is chosen.
    void setEntries(const QStringList &entries);
    QStringList entries() const;
    // -1 for none.
    int itemIndex() const;
    void setItemIndex(int index);
    QString currentText() const;
    // Sorting keeps the chosen entry chosen.
    bool isSorted() const { return m_sorted; }
    void setSorted(bool on);
    // Additions allowed: the box takes typed text besides the entries.
    bool isEditable() const;
    void setEditable(bool on);
    bool isEmptyValue() const override { return currentText().isEmpty(); }
    QComboBox *Combo;

protected:
    void placeValue(const QRect &area) override;
    void applyReadOnly(bool on) override;

private:
    bool m_sorted = false;
    QStringListModel *m_model;
};

// Kind 8: a date as dd.mm.yyyy with a calendar; an empty date reads as the
// blank mask "  .  .    ".
class TDateSample : public TFieldSample {
    Q_OBJECT
public:
    static QString blankText() { return QStringLiteral("  .  .    "); }
    explicit TDateSample(QWidget *parent = nullptr);
    QString text() const;
    // A text with no blank that reads as a date is shown; anything else empties the box.
    void setText(const QString &text);
    QDate date() const; // invalid while the date is not complete
    void setDate(const QDate &date);
    bool keepsOwnWidth() const override { return true; }
    bool isEmptyValue() const override;
    QLineEdit *DateEdit;
    QToolButton *CalendarBtn;

protected:
    void placeValue(const QRect &area) override;
    void applyReadOnly(bool on) override;

private:
    void showCalendar();
};

// Kinds 5, 6, 7: a read-only name box and a button that opens the picker.
class TChooserSample : public TFieldSample {
    Q_OBJECT
public:
    // 0 for none.
    int value() const { return m_id; }
    QString name() const;
    void setValue(int id, const QString &name);
    // Off in the designer, on in the document editor.
    bool isChoosingAllowed() const { return m_allowed; }
    void setChoosingAllowed(bool on) { m_allowed = on; }
    bool isEmptyValue() const override { return name().isEmpty(); }
    void ChooseBtnClick();
    QLineEdit *NameEdit;
    QToolButton *ChooseBtn;

protected:
    TChooserSample(int kind, QWidget *parent);
    struct Choice {
        bool chosen = false;
        int id = 0;
        QString name;
    };
    virtual Choice pick(const QString &scope) = 0;
    virtual QString refusal() const = 0;
    void placeValue(const QRect &area) override;
    void applyReadOnly(bool on) override;

private:
    int m_id = 0;
    bool m_allowed = false;
};

class TDepartmentSample : public TChooserSample {
    Q_OBJECT
public:
    explicit TDepartmentSample(QWidget *parent = nullptr);

protected:
    Choice pick(const QString &scope) override;
    QString refusal() const override;
};

class TPostSample : public TChooserSample {
    Q_OBJECT
public:
    explicit TPostSample(QWidget *parent = nullptr);

protected:
    Choice pick(const QString &scope) override;
    QString refusal() const override;
};

class TUserSample : public TChooserSample {
    Q_OBJECT
public:
    explicit TUserSample(QWidget *parent = nullptr);

protected:
    Choice pick(const QString &scope) override;
    QString refusal() const override;
};
