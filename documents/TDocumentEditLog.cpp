// The "Комментарии" tab of the document editor: the new-message panel and
// the paged action log.
#include "TDocumentEdit.h"

#include "DocumentLog.h"
#include "DocumentLogPage.h"
#include "core/Attachments.h"
#include "core/FileList.h"
#include "core/Msg.h"
#include "core/RichEditor.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"
#include "core/Widgets.h"
#include "org/OrgCommon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

void TDocumentEdit::buildCommentsTab() {
    CommentsTab = new QWidget(PageControl);
    CommentsTab->setObjectName(QStringLiteral("CommentsTab"));
    auto *layout = new QVBoxLayout(CommentsTab);

    EditorPanel = new QWidget(CommentsTab);
    EditorPanel->setObjectName(QStringLiteral("EditorPanel"));
    EditorPanel->setFixedHeight(kEditorPanelHeight);
    auto *editor = new QHBoxLayout(EditorPanel);
    editor->setContentsMargins(0, 0, 0, 0);
    auto *left = new QVBoxLayout;
    auto *messageLabel =
        new QLabel(QStringLiteral("Новое сообщение: <font color=\"#FF0000\">*</font>"), EditorPanel);
    RichEditor = new TRichEditorFrame(EditorPanel);
    RichEditor->setObjectName(QStringLiteral("RichEditor"));
    messageLabel->setBuddy(RichEditor->editor());
    left->addWidget(messageLabel);
    left->addWidget(RichEditor, 1);
    editor->addLayout(left, 3);

    auto *right = new QVBoxLayout;
    auto *filesLabel = new QLabel(QStringLiteral("Прикрепленные файлы:"), EditorPanel);
    ActionAttachment = new FileList(EditorPanel);
    ActionAttachment->setObjectName(QStringLiteral("ActionAttachment"));
    tieLabel(filesLabel, ActionAttachment, QStringLiteral("Прикрепленные файлы"));
    auto *fileButtons = new QHBoxLayout;
    AddActionAttachmentBtn = new QToolButton(EditorPanel);
    AddActionAttachmentBtn->setObjectName(QStringLiteral("AddActionAttachmentBtn"));
    AddActionAttachmentBtn->setText(QStringLiteral("Добавить файл"));
    Org::setHint(AddActionAttachmentBtn, QStringLiteral("Добавить файл"),
                 QStringLiteral("К сообщению могут быть прикреплены файлы любых типов. Для прикрепления "
                                "достаточно нажать данную кнопку и указать файл или несколько файлов."));
    DelActionAttachmentBtn = new QToolButton(EditorPanel);
    DelActionAttachmentBtn->setObjectName(QStringLiteral("DelActionAttachmentBtn"));
    DelActionAttachmentBtn->setText(QStringLiteral("Удалить файл"));
    Org::setHint(DelActionAttachmentBtn, QStringLiteral("Удалить файл"),
                 QStringLiteral("Отменить прикрепление выделенного файла."));
    SaveActionBtn = new QPushButton(QStringLiteral("Сохранить"), EditorPanel);
    SaveActionBtn->setObjectName(QStringLiteral("SaveActionBtn"));
    Org::setHint(SaveActionBtn, QStringLiteral("Сохранить сообщение"),
                 QStringLiteral("Опубликовать сообщение как действие по поручению."));
    SaveActionBtn->setEnabled(false);
    fileButtons->addWidget(AddActionAttachmentBtn);
    fileButtons->addWidget(DelActionAttachmentBtn);
    fileButtons->addStretch();
    fileButtons->addWidget(SaveActionBtn);
    right->addWidget(filesLabel);
    right->addWidget(ActionAttachment, 1);
    right->addLayout(fileButtons);
    editor->addLayout(right, 2);
    layout->addWidget(EditorPanel);

    ActionPanel = new QWidget(CommentsTab);
    ActionPanel->setObjectName(QStringLiteral("ActionPanel"));
    auto *log = new QVBoxLayout(ActionPanel);
    log->setContentsMargins(0, 0, 0, 0);
    log->addWidget(new QLabel(QStringLiteral("Комментарии по документу:"), ActionPanel));
    const QString what = QStringLiteral(" странице комментариев по документу.");
    DocumentLogPage::Names n{QStringLiteral("Grid"),
                             QStringLiteral("Page"),
                             QStringLiteral("GoFirstPageBtn"),
                             QStringLiteral("GoPrevPageBtn"),
                             QStringLiteral("GoNextPageBtn"),
                             QStringLiteral("GoLastPageBtn"),
                             QStringLiteral("ActionsPopupMenu"),
                             QStringLiteral("AttachPopupMenu"),
                             {QStringLiteral("Начало"), QStringLiteral("Перейти к первой") + what},
                             {QStringLiteral("Назад"), QStringLiteral("Перейти к предыдущей") + what},
                             {QStringLiteral("Далее"), QStringLiteral("Перейти к следующей") + what},
                             {QStringLiteral("Конец"), QStringLiteral("Перейти к последней") + what}};
    ActionLog = new DocumentLogPage(DocumentLog::Table::Actions, n, ActionPanel);
    ActionLog->setObjectName(QStringLiteral("ActionLog"));
    log->addWidget(ActionLog, 1);
    layout->addWidget(ActionPanel, 1);
    CommentsTab->hide();

    connect(RichEditor, &TRichEditorFrame::changed, this,
            [this] { SaveActionBtn->setEnabled(!RichEditor->isEmpty()); });
    connect(SaveActionBtn, &QPushButton::clicked, this, &TDocumentEdit::SaveActionBtnClick);
    connect(AddActionAttachmentBtn, &QToolButton::clicked, this, &TDocumentEdit::AddActionAttachmentBtnClick);
    connect(DelActionAttachmentBtn, &QToolButton::clicked, this, &TDocumentEdit::DelActionAttachmentBtnClick);
    connect(ActionLog, &DocumentLogPage::userRequested, this,
            [this](int id) { mainForm()->ShowUserInfo(id); });
    connect(ActionLog, &DocumentLogPage::fileRequested, this, [](int id) { DocumentLog::openFile(id); });
    connect(ActionLog, &DocumentLogPage::saveFileRequested, this, [this](int id) {
        QString name;
        for (const DocumentLog::Entry &e : ActionLog->entries())
            for (const DocumentData::StoredFile &f : e.files)
                if (f.id == id)
                    name = f.name;
        const QString path = FileDialogs::saveFile(this, QStringLiteral("Сохранить файл как..."), name);
        if (!path.isEmpty())
            DocumentLog::saveFileAs(id, path);
    });
}

void TDocumentEdit::LoadActionPage() {
    ActionLog->load();
}

void TDocumentEdit::LoadRemarkPage() {
    RemarkLog->load();
}

void TDocumentEdit::SaveActionBtnClick() {
    const auto html = RichEditor->messageToPost();
    if (!html)
        return;
    // Stays disabled after a failed post until the text changes again.
    SaveActionBtn->setEnabled(false);
    DocumentLog::post(m_documentId, session().UserId, *html, m_stage, ActionAttachment->newPaths());
    RichEditor->clear();
    ActionAttachment->clearFiles();
    ActionLog->resetToFirstPage();
    m_messagePosted = true;
}

void TDocumentEdit::AddActionAttachmentBtnClick() {
    const QStringList paths =
        FileDialogs::openFiles(this, QStringLiteral("Прикрепить файл..."),
                               QStringLiteral("MS Office (*.doc *.xls *.ppt);;Все файлы (*.*)"));
    for (const QString &p : paths)
        ActionAttachment->addNew(p);
}

void TDocumentEdit::DelActionAttachmentBtnClick() {
    const int row = ActionAttachment->currentRow();
    if (row >= 0)
        ActionAttachment->removeFileRow(row);
}
