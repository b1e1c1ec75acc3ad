#pragma once
#include "core/TChildForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

// Adds a value to a reference list or changes one; the text written is
// handed to the calling window in its reply slot 13.
class TDataSourceStringForm : public TChildForm {
    Q_OBJECT
public:
    enum class Mode { Create, Rename };
    static constexpr int kReplySlot = 13;

    TDataSourceStringForm(TGenMDIForm *main, int sourceId, int callerNumber, Mode mode,
                          const QString &oldValue);

    static TDataSourceStringForm *openCreate(TGenMDIForm *main, int sourceId, int callerNumber);
    static TDataSourceStringForm *openRename(TGenMDIForm *main, int sourceId, int callerNumber,
                                             const QString &value);

    Mode mode() const { return m_mode; }
    int sourceId() const { return m_sourceId; }

    void OKBtnClick();

    QLabel *Caption;
    QLabel *Title;
    QLineEdit *Value;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

private:
    int m_sourceId;
    Mode m_mode;
    QString m_oldValue;
};
