#pragma once
#include "SamplePicker.h"

class DepartmentTree;
class QListWidget;

// Chooses a post of a department of the document scope for a post field.
class TSelectPostSampleForm : public SamplePicker {
    Q_OBJECT
public:
    static TSelectPostSampleForm *shared();
    explicit TSelectPostSampleForm(QWidget *parent = nullptr);
    void load(const QString &scope) override;
    // Lists the posts of the department of that name.
    void listPosts(const QString &department);

    ::DepartmentTree *DepartmentTree;
    QListWidget *PostListBox;

protected:
    bool resolve(int &id, QString &name) override;

private:
    QString m_department;
};
