// The field area of the document editor: widgets built from the card or the
// document, their values read back, files by version, create and save.
#include "TDocumentEdit.h"

#include "DocumentData.h"
#include "DocumentWindows.h"
#include "cards/FieldSamples.h"
#include "cards/TAttachmentSample.h"
#include "cards/TDocNumberForm.h"
#include "core/Msg.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>

using DocumentData::Field;

void TDocumentEdit::buildFields(const QList<Field> &fields) {
    for (const Field &f : fields) {
        TFieldSample *w = TFieldSample::create(f.kind, FieldArea);
        if (!w)
            continue;
        w->setObjectName(QStringLiteral("Object%1").arg(m_widgets.size() + 1));
        w->setCaption(f.caption);
        w->setRequired(f.star);
        w->setWidthPercent(f.width);
        switch (f.kind) {
        case DocumentData::EditKind:
            static_cast<TEditSample *>(w)->setText(f.text);
            break;
        case DocumentData::MemoKind:
            static_cast<TMemoSample *>(w)->setText(f.text);
            break;
        case DocumentData::ComboKind: {
            auto *c = static_cast<TComboBoxSample *>(w);
            c->setEntries(f.entries);
            c->setItemIndex(f.itemIndex);
            // Sorting comes after the choice, which it keeps.
            c->setSorted(f.sortData);
            c->setEditable(f.addData);
            break;
        }
        case DocumentData::FilesKind: {
            auto *a = static_cast<TAttachmentSample *>(w);
            a->setFilesAllowed(true);
            a->bind(f.id, m_shownVersion);
            connect(a, &TAttachmentSample::openAttachment, this,
                    [](int id) { DocumentData::openAttachment(id); });
            connect(a, &TAttachmentSample::saveAttachment, this,
                    [](int id, const QString &path) { DocumentData::saveAttachmentAs(id, path); });
            break;
        }
        case DocumentData::DepartmentKind:
        case DocumentData::PostKind:
        case DocumentData::UserKind: {
            auto *c = static_cast<TChooserSample *>(w);
            c->setValue(f.refId, f.refName);
            c->setChoosingAllowed(true);
            break;
        }
        case DocumentData::DateKind:
            static_cast<TDateSample *>(w)->setText(f.text);
            break;
        default:
            break;
        }
        w->show();
        m_widgets << w;
        Field shape = f;
        m_fields << shape;
    }
    layoutFields();
}

void TDocumentEdit::layoutFields() {
    const int width = ScrollBox->viewport()->width();
    FieldArea->resize(width, TFieldSample::stack(m_widgets, width));
}

QList<Field> TDocumentEdit::collectFields() const {
    QList<Field> out;
    for (int i = 0; i < m_widgets.size(); ++i) {
        Field f = m_fields[i];
        TFieldSample *w = m_widgets[i];
        switch (f.kind) {
        case DocumentData::EditKind:
            f.text = static_cast<TEditSample *>(w)->text();
            break;
        case DocumentData::MemoKind:
            f.text = static_cast<TMemoSample *>(w)->text();
            break;
        case DocumentData::ComboKind: {
            auto *c = static_cast<TComboBoxSample *>(w);
            f.entries = c->entries();
            f.itemIndex = c->itemIndex();
            f.typedText = c->currentText();
            f.sortData = c->isSorted();
            f.addData = c->isEditable();
            break;
        }
        case DocumentData::FilesKind: {
            auto *a = static_cast<TAttachmentSample *>(w);
            f.storedFiles.clear();
            for (int id : a->storedIds())
                f.storedFiles.append(DocumentData::StoredFile{id, QString()});
            f.newFiles = a->newPaths();
            f.removedFiles = a->removedIds();
            break;
        }
        case DocumentData::DepartmentKind:
        case DocumentData::PostKind:
        case DocumentData::UserKind: {
            auto *c = static_cast<TChooserSample *>(w);
            f.refId = c->value();
            f.refName = c->name();
            break;
        }
        case DocumentData::DateKind:
            f.text = static_cast<TDateSample *>(w)->text();
            break;
        default:
            break;
        }
        out << f;
    }
    return out;
}

void TDocumentEdit::fillFiles(int version) {
    const QHash<int, QList<DocumentData::StoredFile>> files = DocumentData::filesOf(m_documentId, version);
    for (TFieldSample *w : std::as_const(m_widgets)) {
        auto *a = qobject_cast<TAttachmentSample *>(w);
        if (!a)
            continue;
        a->clearFiles();
        a->clearRemoved();
        a->bind(a->documentObjectId(), version);
        for (const DocumentData::StoredFile &f : files.value(a->documentObjectId()))
            a->addStored(f.id, f.name);
    }
    m_shownVersion = version;
}

void TDocumentEdit::MakeReadOnly() {
    for (TFieldSample *w : std::as_const(m_widgets))
        w->setReadOnly(true);
}

void TDocumentEdit::EnableFileEditing(bool on) {
    for (TFieldSample *w : std::as_const(m_widgets))
        if (auto *a = qobject_cast<TAttachmentSample *>(w))
            a->setEditingEnabled(on);
}

void TDocumentEdit::SaveFieldValues() {
    QList<Field> values = collectFields();
    DocumentData::saveFieldValues(m_documentId, values, m_shownVersion, &m_fields);
    // What is stored now is what the next save compares with.
    m_fields = values;
    for (TFieldSample *w : std::as_const(m_widgets))
        if (auto *a = qobject_cast<TAttachmentSample *>(w))
            a->clearRemoved();
}

void TDocumentEdit::DocVersionChange(int value) {
    ShowVersionFiles(value);
}

void TDocumentEdit::ShowVersionFiles(int version) {
    if (m_createMode || m_documentId == 0)
        return;
    version = qBound(1, version, m_header.version);
    if (m_pendingVersion != 0 && m_shownVersion == m_pendingVersion) {
        // The version "Новая версия" made is stored only by "Запустить": its
        // new files wait in memory meanwhile.
        m_pendingFiles.clear();
        for (TFieldSample *w : std::as_const(m_widgets))
            if (auto *a = qobject_cast<TAttachmentSample *>(w))
                m_pendingFiles.insert(a->documentObjectId(), a->newPaths());
    } else if (m_editable) {
        // Pending file changes belong to the version that was shown.
        SaveFieldValues();
    }
    fillFiles(version);
    const bool pending = m_pendingVersion != 0 && version == m_pendingVersion;
    if (pending)
        for (TFieldSample *w : std::as_const(m_widgets))
            if (auto *a = qobject_cast<TAttachmentSample *>(w))
                for (const QString &path : m_pendingFiles.value(a->documentObjectId()))
                    a->addNew(path);
    // A new version takes its files whatever the card says about editing them.
    EnableFileEditing(version == m_header.version && m_editable && (m_header.filesEdit || pending));
    ReloadProcessTab();
}

void TDocumentEdit::ShowNewestVersion() {
    if (DocVersion->value() != m_header.version)
        DocVersion->setValue(m_header.version);
}

QString TDocumentEdit::firstFieldWithoutFiles() const {
    for (TFieldSample *w : std::as_const(m_widgets)) {
        auto *a = qobject_cast<TAttachmentSample *>(w);
        if (!a || !a->isEmptyValue())
            continue;
        QString caption = a->caption();
        while (!caption.isEmpty() && (caption.back().isSpace() || caption.back() == QLatin1Char(':')))
            caption.chop(1);
        return caption;
    }
    return {};
}

void TDocumentEdit::NewVersionBtnClick() {
    if (Msg::show(
            QMessageBox::Warning, QStringLiteral("Предупреждение"),
            QStringLiteral("Внимание!\nТекущее прохождение документа будет остановлено и возобновлено с "
                           "самого начала по маршрутной схеме.\n\nВы действительно намерены\nзапустить "
                           "новую версию документа?"),
            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    m_pendingVersion = m_header.version + 1;
    m_pendingFiles.clear();
    m_header.version = m_pendingVersion;
    InfoPanel->setEnabled(true);
    DocVersion->setRange(1, m_pendingVersion);
    if (DocVersion->value() == m_pendingVersion)
        ShowVersionFiles(m_pendingVersion);
    else
        DocVersion->setValue(m_pendingVersion);
    RunNewVersionBtn->move(NewVersionBtn->pos());
    RunNewVersionBtn->show();
    NewVersionBtn->hide();
    OKBtn->hide();
    Msg::show(QMessageBox::Information, QStringLiteral("Новая версия документа"),
              QStringLiteral("Создана и открыта форма новой версии документа.\n\nДалее:\n1.  Прикрепите "
                             "файл(ы) новой версии документа.\n2.  Нажмите кнопку «Запустить»."));
}

void TDocumentEdit::OKBtnClick() {
    const QList<Field> values = collectFields();
    const int missing = DocumentData::firstMissing(values);
    if (missing >= 0) {
        Msg::warning(DocumentData::missingMessage(values[missing].caption));
        return;
    }
    if (m_createMode) {
        createDocument(values);
    } else {
        saveDocument(values);
        rememberShown();
    }
}

void TDocumentEdit::createDocument(QList<Field> values) {
    const Session &s = session();
    const DocumentData::Created c =
        DocumentData::create(m_cardId, m_card, values, s.UserId, s.DepartmentId.toInt());
    m_documentId = c.id;
    if (m_fromProjectList)
        DocumentWindows::reloadList(mainForm(), QStringLiteral("DocumentProjectManagerForm"));
    if (!c.prefixIssued) {
        closeWindow();
        return;
    }
    m_number = c.prefixNumber;
    showNumber(m_number);
    if (m_card.prefixEdit || m_number.isEmpty()) {
        // The number is typed (or corrected) while the editor stays open; it
        // shows the stored document from now on, as opening it would, so
        // that what is typed there can be saved.
        loadDocument(c.id);
        TDocNumberForm::open(mainForm(), c.id, m_number, windowNumber(), TDocNumberForm::Reply::AfterCreation,
                             StatusPanel0->text());
        return;
    }
    Msg::warning(QStringLiteral("Документу автоматически присвоен следующий префиксальный номер:  \n\n") +
                     m_number,
                 QStringLiteral("Документ зарегистрирован"));
    closeWindow();
}

void TDocumentEdit::saveDocument(QList<Field> values) {
    DocumentData::save(m_documentId, values, m_shownVersion, session().UserId, m_stage, &m_fields);
    closeWindow();
}
