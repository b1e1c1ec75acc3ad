#pragma once
#include <QMap>
#include <QString>

#include "core/TChildForm.h"

namespace TestSupport {

// A caller window for tests: on activation it takes every reply slot that
// holds something and keeps what it found, slot by slot.
class ProbeForm : public TChildForm {
    Q_OBJECT
public:
    explicit ProbeForm(TGenMDIForm *main);
    // Opens a probe under a name and shows it.
    static ProbeForm *open(TGenMDIForm *main, const QString &name = QStringLiteral("ProbeForm"));
    QMap<int, QString> received;

protected:
    void ReadReplies() override;
};

// Stands for a list window that other windows reload by name
// (invokeMethod "reloadList"); counts the reloads.
class ListProbe : public TChildForm {
    Q_OBJECT
public:
    using TChildForm::TChildForm;
    Q_INVOKABLE void reloadList() { ++reloads; }
    int reloads = 0;
};

} // namespace TestSupport
