/*
 * Declares the read-only document properties window, whose boxes fill writes and whose open
 * returns nullptr for a missing document.
 */
#pragma once
#include "ProjectData.h"
#include "core/TChildForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

// A document's identifiers, dates and state, read-only.
class TDocumentPropertiesForm : public TChildForm {
    Q_OBJECT
public:
    explicit TDocumentPropertiesForm(TGenMDIForm *main);
    // nullptr when the document does not exist.
    static TDocumentPropertiesForm *open(TGenMDIForm *main, int documentId);

    // Fills every box from p; the ID box shows documentId as passed in.
    void fill(int documentId, const ProjectData::Properties &p);

    QLabel *CaptionBar;
    QLineEdit *PrefixNumber;
    QLineEdit *DocumentId;
    QLineEdit *UseCardNumber;
    QLineEdit *CreateDateTime;
    QLineEdit *RegisterDateTime;
    // The label of ArchiveDateTime, kept because fill changes its text by status.
    QLabel *ArchiveLabel;
    QLineEdit *ArchiveDateTime;
    QLineEdit *ActualBefore;
    QLineEdit *DocumentStatus;
    QLineEdit *DocumentState;
    QPushButton *CloseBtn;
};
