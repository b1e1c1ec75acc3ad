#pragma once
#include <QDialog>

class CaptionBar;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The text a participant sends with "На доработку" or "Замечания". The
// caller sets the caption and the label; OK refuses an empty text.
class TRemarkForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 1000;
    explicit TRemarkForm(QWidget *parent);

    void setCaption(const QString &caption);
    QString text() const;
    void OKBtnClick();

    CaptionBar *Caption;
    QLabel *RemarkLabel;
    QPlainTextEdit *Remark;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

protected:
    void showEvent(QShowEvent *e) override;
    void done(int result) override;
};

// The resolution of "В работу", typed or taken from the "Резолюции" list.
class TConsiderRemarkForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 1000;
    explicit TConsiderRemarkForm(QWidget *parent);

    // Empties the memo and fills the list afresh, as before each use.
    void prepare();
    QString text() const;
    void OKBtnClick();
    void RemarkComboChange(int index);

    CaptionBar *Caption;
    QPlainTextEdit *ConsiderRemark;
    QComboBox *RemarkCombo;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

protected:
    void showEvent(QShowEvent *e) override;
    void done(int result) override;
};
