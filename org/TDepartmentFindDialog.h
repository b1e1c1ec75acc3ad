#pragma once
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The find dialog of the structure window: text, direction, case and
// whole-word options; every "Найти далее" is one search request.
class TDepartmentFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit TDepartmentFindDialog(QWidget *parent);
    QLineEdit *FindText;
    QRadioButton *UpBtn;
    QRadioButton *DownBtn;
    QCheckBox *MatchCase;
    QCheckBox *WholeWord;
    QPushButton *FindNextBtn;
    QPushButton *CancelBtn;
signals:
    void findRequested(const QString &text, bool down, bool matchCase, bool wholeWord);
};
