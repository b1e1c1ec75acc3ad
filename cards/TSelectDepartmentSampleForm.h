#pragma once
#include "SamplePicker.h"

class DepartmentTree;

// Chooses a department of the document scope for a department field.
class TSelectDepartmentSampleForm : public SamplePicker {
    Q_OBJECT
public:
    // The one instance of the main window, made on first use.
    static TSelectDepartmentSampleForm *shared();
    explicit TSelectDepartmentSampleForm(QWidget *parent = nullptr);
    void load(const QString &scope) override;

    // Qualified: the member shares the class's name.
    ::DepartmentTree *DepartmentTree;

protected:
    bool resolve(int &id, QString &name) override;
};
