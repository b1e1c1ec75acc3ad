#pragma once
#include "core/TChildForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

// Enters or corrects a document's prefix number by hand. OK stores it and
// hands it to the calling document editor in the reply slot of the kind; at
// registration it only hands it over, and the registration stores it.
class TDocNumberForm : public TChildForm {
    Q_OBJECT
public:
    enum class Reply {
        Correction = 44,   // "Править номер"
        Registration = 45, // entered at registration
        AfterCreation = 49 // entered right after the document was created
    };
    static constexpr int kMaxLength = 100;

    TDocNumberForm(TGenMDIForm *main, int documentId, const QString &number, int callerNumber, Reply reply,
                   const QString &cardName);

    // cardName: the first status-bar text of the calling editor.
    static TDocNumberForm *open(TGenMDIForm *main, int documentId, const QString &number, int callerNumber,
                                Reply reply, const QString &cardName);

    int documentId() const { return m_documentId; }
    Reply reply() const { return m_reply; }

    void OKBtnClick();

    QLabel *Caption;
    QLabel *Title;
    QLineEdit *Value;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

private:
    int m_documentId;
    Reply m_reply;
};
