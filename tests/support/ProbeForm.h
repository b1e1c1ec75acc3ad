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

} // namespace TestSupport
