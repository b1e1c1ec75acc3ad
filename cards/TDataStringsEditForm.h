#pragma once
#include "core/TChildForm.h"

class QLabel;
class QListWidget;
class QPushButton;

// The values of one reference list: create, rename and delete a value.
// The value dialog answers in reply slot 13; the list is then read again.
class TDataStringsEditForm : public TChildForm {
    Q_OBJECT
public:
    static constexpr int kValueSlot = 13;

    TDataStringsEditForm(TGenMDIForm *main, int sourceId, const QString &sourceName);

    static TDataStringsEditForm *open(TGenMDIForm *main, int sourceId, const QString &sourceName);

    int sourceId() const { return m_sourceId; }
    QString sourceName() const { return m_sourceName; }
    void reloadValues();
    QString selectedValue() const;
    bool selectValue(const QString &text);

    void NewBtnClick();
    void RenameBtnClick();
    void DeleteBtnClick();

    QListWidget *DataStrings;
    QPushButton *NewBtn;
    QPushButton *RenameBtn;
    QPushButton *DeleteBtn;
    QPushButton *CancelBtn;
    QLabel *StatusBar;   // the list's name
    QLabel *StatusCount; // the number of values

protected:
    QStringList dependentFamilies() const override;
    void ReadReplies() override;

private:
    void showCount();

    int m_sourceId;
    QString m_sourceName;
};
