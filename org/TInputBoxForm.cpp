/*
 * A window that creates a post in a department, or renames one and sets its count. The mode is
 * fixed at construction; openCreate and openRename pass it along with the department ID and the
 * subject shown in the title. OKBtnClick writes through PostData and stops on Duplicate. Otherwise
 * it relists an open post manager, sends the name to that manager's requester if it has one, and
 * closes.
 */
#include "TInputBoxForm.h"

#include "OrgCommon.h"
#include "PostData.h"
#include "TPostManagerForm.h"

#include "core/Msg.h"
#include "core/TGenMDIForm.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Plain digits only, at most four of them; the range does the rest. A bare
// QSpinBox would also take a sign or a group separator.
class CountSpinBox : public QSpinBox {
public:
    explicit CountSpinBox(QWidget *parent) : QSpinBox(parent) {
        // The range 1 to 1000 fits in four digits, matching the length limit.
        setRange(1, 1000);
        lineEdit()->setMaxLength(4);
    }

    // Any non-digit, including a sign or a group separator, is rejected before the base check, so
    // "-5" or "1 000" cannot be typed. Digit strings then go to the range check.
    QValidator::State validate(QString &text, int &pos) const override {
        if (text.size() > 4)
            return QValidator::Invalid;
        for (const QChar c : text)
            if (c.unicode() < u'0' || c.unicode() > u'9')
                return QValidator::Invalid;
        return QSpinBox::validate(text, pos);
    }
};

QString familyName(TGenMDIForm *main) {
    return main->MakeWindowName(QStringLiteral("InputBoxForm"));
}

} // namespace

TInputBoxForm::TInputBoxForm(TGenMDIForm *main, Mode mode, int departmentId, const QString &subject)
    : TChildForm(main), m_mode(mode), m_departmentId(departmentId) {
    const bool create = mode == Mode::Create;
    const QString title =
        create ? QStringLiteral("Новая должность") : QStringLiteral("Редактирование должности");
    setWindowTitle(title + QStringLiteral(": ") + subject);

    auto *layout = new QVBoxLayout(this);
    CaptionBar = Org::addCaptionBar(layout, this, title);

    auto *form = new QFormLayout;
    ValueLabel = new QLabel(create ? QStringLiteral("Название:") : QStringLiteral("Новое название:"), this);
    Value = new QLineEdit(this);
    Value->setObjectName(QStringLiteral("Value"));
    Value->setMaxLength(100);
    ValueLabel->setBuddy(Value);
    form->addRow(ValueLabel, Value);

    auto *countLabel = new QLabel(QStringLiteral("Количество должностей:"), this);
    PostCount = new CountSpinBox(this);
    PostCount->setObjectName(QStringLiteral("PostCount"));
    countLabel->setBuddy(PostCount);
    form->addRow(countLabel, PostCount);
    layout->addLayout(form);
    layout->addStretch();

    layout->addLayout(Org::actionRow(
        this, OKBtn, "OKBtn", create ? QStringLiteral("Создать") : QStringLiteral("Сохранить"), CancelBtn));

    connect(OKBtn, &QPushButton::clicked, this, &TInputBoxForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TInputBoxForm::CancelBtnClick);
    connect(Value, &QLineEdit::returnPressed, this, &TInputBoxForm::OKBtnClick);

    resize(420, 170);
}

// A new post starts with a count of 1.
TInputBoxForm *TInputBoxForm::openCreate(TGenMDIForm *main, int departmentId, const QString &department) {
    return main->openChild<TInputBoxForm>(
        familyName(main), 1, [](TInputBoxForm *f) { f->PostCount->setValue(1); }, Mode::Create, departmentId,
        department);
}

TInputBoxForm *TInputBoxForm::openRename(TGenMDIForm *main, int departmentId, const QString &post,
                                         int count) {
    return main->openChild<TInputBoxForm>(
        familyName(main), 1,
        [&](TInputBoxForm *f) {
            // The old name is what rename looks for, even after the text field has been edited.
            f->m_oldName = post;
            f->Value->setText(post); // the cursor ends up behind the name
            f->PostCount->setValue(count);
        },
        Mode::Rename, departmentId, post);
}

void TInputBoxForm::showEvent(QShowEvent *e) {
    TChildForm::showEvent(e);
    // Focus is set only on the first show, so a later re-show leaves focus where the user left it.
    if (!m_shown) {
        m_shown = true;
        Value->setFocus();
    }
}

void TInputBoxForm::OKBtnClick() {
    // The name is not trimmed. An empty name returns without a message.
    const QString name = Value->text();
    if (name.isEmpty())
        return;
    // Without this call, a number typed but not yet confirmed would be lost and the previous value
    // saved.
    PostCount->interpretText(); // a number typed but not yet confirmed counts
    const int count = PostCount->value();
    if (m_mode == Mode::Create) {
        // Only Duplicate keeps the window open. Any other outcome continues to the relist and then
        // closes.
        if (PostData::create(m_departmentId, name, count) == PostData::Outcome::Duplicate) {
            Msg::warning(QStringLiteral("Должность с данным названием уже существует в подразделении!"));
            return;
        }
    } else if (PostData::rename(m_departmentId, m_oldName, name, count) == PostData::Outcome::Duplicate) {
        Msg::warning(QStringLiteral("Должность с данным названием в подразделении уже существует!"));
        return;
    }
    if (TPostManagerForm *manager = TPostManagerForm::find(mainForm())) {
        manager->relistPosts();
        // A requester of 0 means nobody is waiting, so the name is replied only to a real
        // requester, in slot 2.
        if (const int requester = manager->requester())
            mainForm()->setReply(requester, 2, name);
    }
    closeWindow();
}

void TInputBoxForm::CancelBtnClick() {
    closeWindow();
}
