#pragma once
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QVBoxLayout;

// What the three modal pickers of the field widgets share: the caption bar,
// "Выбрать" and "Отмена", the status line, the remembered placement and the
// answer (chosen with an ID and a name, or cancelled). Each is made once for
// the main window and reused; every use loads its tree again.
class SamplePicker : public QDialog {
    Q_OBJECT
public:
    // Loads for the document scope (empty: every visible department) and
    // asks; true when something was chosen.
    bool execute(const QString &scope);
    // Fills the dialog without showing it.
    virtual void load(const QString &scope) = 0;
    int chosenId() const { return m_id; }
    QString chosenName() const { return m_name; }

    QLabel *CaptionBar;
    QLabel *StatusBar;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

    void OKBtnClick();

protected:
    SamplePicker(QWidget *parent, const QString &caption);
    // The body goes between the caption bar and the buttons.
    QVBoxLayout *body() const { return m_body; }
    // Resolves the selection; false leaves the dialog open.
    virtual bool resolve(int &id, QString &name) = 0;
    void done(int r) override;
    void showEvent(QShowEvent *e) override;

private:
    QVBoxLayout *m_body;
    int m_id = 0;
    QString m_name;
};
