/*
 * A base modal picker. It builds the shared frame and leaves the body layout for subclasses to
 * fill. Each run clears the previous answer and calls the subclass's load before showing the
 * dialog. On "Выбрать" it asks the subclass's resolve, and only a successful resolve stores the
 * answer and accepts. Geometry is restored on show and saved on every close, keyed by the concrete
 * class name.
 */
#include "SamplePicker.h"

#include "core/Ini.h"
#include "core/ListParts.h"
#include "org/OrgCommon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SamplePicker::SamplePicker(QWidget *parent, const QString &caption) : QDialog(parent) {
    setWindowTitle(caption);
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    CaptionBar = Org::addCaptionBar(layout, this, caption);
    m_body = new QVBoxLayout;
    layout->addLayout(m_body, 1);
    layout->addLayout(Org::actionRow(this, OKBtn, "OKBtn", QStringLiteral("Выбрать"), CancelBtn));
    // Enter triggers "Выбрать". Because Cancel is not auto-default, giving it focus does not make
    // it take over Enter.
    OKBtn->setDefault(true);
    OKBtn->setAutoDefault(true);
    CancelBtn->setAutoDefault(false);
    StatusBar = addStatusBar(layout, this);
    connect(OKBtn, &QPushButton::clicked, this, &SamplePicker::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

bool SamplePicker::execute(const QString &scope) {
    // The answer is reset before loading, so a cancelled run reports ID 0 and an empty name rather
    // than the previous choice.
    m_id = 0;
    m_name.clear();
    load(scope);
    return exec() == QDialog::Accepted;
}

void SamplePicker::OKBtnClick() {
    // Resolving into locals means a refused resolve leaves the stored answer untouched and keeps
    // the dialog open.
    int id = 0;
    QString name;
    if (!resolve(id, name))
        return;
    m_id = id;
    m_name = name;
    accept();
}

void SamplePicker::showEvent(QShowEvent *e) {
    // The placement key is the runtime class name, so each subclass remembers its own. A zero
    // width or height keeps the default geometry.
    const WindowPlacement p = LoadWindowPlacement(QString::fromLatin1(metaObject()->className()));
    if (p.width > 0 && p.height > 0)
        setGeometry(p.left, p.top, p.width, p.height);
    QDialog::showEvent(e);
}

void SamplePicker::done(int r) {
    const QRect g = geometry();
    // Saving in done records the geometry for every way of closing: choose, cancel or Escape.
    SaveWindowPlacement(QString::fromLatin1(metaObject()->className()), g.left(), g.width(), g.height(),
                        g.top());
    QDialog::done(r);
}
