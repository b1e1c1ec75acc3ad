#include "TChildForm.h"

#include "Ini.h"
#include "TGenMDIForm.h"

#include <QCloseEvent>
#include <QMdiSubWindow>

TChildForm::TChildForm(TGenMDIForm *main) : QWidget(nullptr), m_main(main) {}

TChildForm::~TChildForm() {
    if (m_main)
        m_main->releaseChild(this);
}

QMdiSubWindow *TChildForm::subWindow() const { return qobject_cast<QMdiSubWindow *>(parentWidget()); }

QString TChildForm::className() const { return QString::fromLatin1(metaObject()->className()); }

void TChildForm::activated() {
    if (m_main)
        m_main->pressWindowButton(m_number);
    ReadReplies();
}

QString TChildForm::takeReply(int slot) { return m_main ? m_main->takeReply(m_number, slot) : QString(); }

void TChildForm::closeEvent(QCloseEvent *e) {
    if (m_main)
        for (const QString &family : dependentFamilies())
            m_main->CloseWindowFamily(family);
    if (QMdiSubWindow *sub = subWindow(); sub && !sub->isMaximized() && !sub->isMinimized()) {
        const QRect g = sub->geometry();
        SaveWindowPlacement(className(), g.left(), g.width(), g.height(), g.top());
    }
    e->accept();
    // Number, name, button and slots are free from now on, not only once the
    // window object is finally deleted.
    if (m_main)
        m_main->releaseChild(this);
}
