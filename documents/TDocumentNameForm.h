/*
 * Declares the rename dialog: its controls, the document ID it edits, and the OK handler that
 * saves the new name.
 */
#pragma once
#include "core/TChildForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

// Renames a document project.
class TDocumentNameForm : public TChildForm {
    Q_OBJECT
public:
    TDocumentNameForm(TGenMDIForm *main, int documentId, const QString &name);
    static TDocumentNameForm *openRename(TGenMDIForm *main, int documentId, const QString &name);

    int documentId() const { return m_documentId; }
    void OKBtnClick();

    QLabel *CaptionBar;
    QLabel *Title;
    QLineEdit *Value;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

private:
    // Fixed at construction; it is the ID passed to ProjectData::rename on OK.
    int m_documentId;
};
