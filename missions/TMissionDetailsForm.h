/*
 * Declares the read-only mission details window. The constructor builds the fields, open is the
 * entry point from the main form, and load fills the fields for one mission ID.
 */
#pragma once
#include "core/TChildForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The life-cycle dates of one mission, read only.
class TMissionDetailsForm : public TChildForm {
    Q_OBJECT
public:
    explicit TMissionDetailsForm(TGenMDIForm *main);
    static TMissionDetailsForm *open(TGenMDIForm *main, int missionId);
    void load(int missionId);

    QLabel *Heading;
    QLineEdit *ID;
    QLineEdit *Created;
    QLabel *AcceptLabel;
    QLineEdit *Accept;
    QLineEdit *Finish;
    QLineEdit *Shelve;
    QPushButton *CloseBtn;
};
