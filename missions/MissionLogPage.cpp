#include "MissionLogPage.h"

#include "core/Attachments.h"
#include "core/Db.h"
#include "core/FileList.h"
#include "core/HtmlGrid.h"
#include "core/Ini.h"
#include "core/ListTime.h"
#include "core/Msg.h"
#include "core/Pager.h"
#include "core/RichEditor.h"
#include "core/Session.h"
#include "core/ShortText.h"
#include "core/TGenMDIForm.h"
#include "core/Widgets.h"

#include <QActionGroup>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kEditorHeight = 210;
constexpr int kRowHeight = 20;
enum Column { DateColumn, AuthorColumn, MessageColumn, FilesColumn, IdColumn };

void setHint(QWidget *w, const QString &title, const QString &text) {
    w->setToolTip(QStringLiteral("<b>") + title.toHtmlEscaped() + QStringLiteral("</b><br>") +
                  text.toHtmlEscaped());
    w->setAccessibleDescription(title);
}

QLabel *redStar(QWidget *parent) {
    auto *star = new QLabel(QStringLiteral("*"), parent);
    star->setStyleSheet(QStringLiteral("color: red;"));
    return star;
}
} // namespace

// --- data

const QList<int> &MissionLog::pageSizes() {
    static const QList<int> sizes = {10, 20, 30, 50, 100};
    return sizes;
}

MissionLog::Page MissionLog::loadPage(int missionId, int page, int pageSize) {
    Page p;
    pageSize = qMax(1, pageSize);
    p.total =
        Db::scalar(QStringLiteral("select count(*) from MISSION_ACTIONS where MISSION_ID=?"), {missionId})
            .toInt();
    p.pageCount = (p.total + pageSize - 1) / pageSize;
    p.page = qBound(1, page, qMax(1, p.pageCount));
    if (p.total == 0)
        return p;
    // Newest first; entries of one moment keep the order they were written in.
    const Rows rows = Db::select(
        QStringLiteral("select first ? skip ? A.ID, A.MESSAGE_DATETIME, A.ATTACH_FLAG, ") +
            ShortText::column(QStringLiteral("A.MESSAGE_TEXT")) +
            QStringLiteral(", U.ID as U_ID, U.NAME from MISSION_ACTIONS A join USERS U on U.ID=A.USER_ID "
                           "where A.MISSION_ID=? order by A.MESSAGE_DATETIME desc, A.ID desc"),
        {pageSize, pageSize * (p.page - 1), missionId});
    QStringList withFiles;
    QHash<int, int> byId;
    for (const Row r : rows) {
        Entry e;
        e.id = r.toInt(QStringLiteral("ID"));
        e.when = r.dateTime(QStringLiteral("MESSAGE_DATETIME"));
        e.text = r.str(QStringLiteral("MESSAGE_TEXT"));
        e.hasFiles = r.toInt(QStringLiteral("ATTACH_FLAG")) == 1;
        e.userId = r.toInt(QStringLiteral("U_ID"));
        e.userName = r.str(QStringLiteral("NAME"));
        if (e.hasFiles)
            withFiles << QString::number(e.id);
        byId.insert(e.id, int(p.entries.size()));
        p.entries.append(e);
    }
    if (!withFiles.isEmpty()) {
        // The files of the whole page in one statement; the IDs are the program's own integers.
        const Rows files =
            Db::select(QStringLiteral("select ID, ACTION_ID, FILENAME from MISSION_ACTION_ATTACHMENT "
                                      "where ACTION_ID in (%1) order by ID")
                           .arg(withFiles.join(QLatin1Char(','))));
        for (const Row f : files) {
            const auto at = byId.constFind(f.toInt(QStringLiteral("ACTION_ID")));
            if (at != byId.constEnd())
                p.entries[*at].files.append(
                    {f.toInt(QStringLiteral("ID")), f.str(QStringLiteral("FILENAME"))});
        }
    }
    return p;
}

int MissionLog::post(int missionId, int userId, const QString &messageHtml, const QStringList &paths) {
    Transaction t;
    const int id = Db::insertReturningId(
        QStringLiteral("insert into MISSION_ACTIONS (MISSION_ID, USER_ID, MESSAGE_TEXT, ATTACH_FLAG) "
                       "values (?, ?, ?, ?) returning ID"),
        {missionId, userId, messageHtml, paths.isEmpty() ? 0 : 1});
    for (const QString &path : paths) {
        const QFileInfo fi(path);
        if (!fi.isFile()) // gone since it was chosen
            continue;
        Attachments::TransferProgress progress(fi.fileName(), fi.size());
        Db::exec(QStringLiteral("insert into MISSION_ACTION_ATTACHMENT (ACTION_ID, ATTACHMENT, FILENAME) "
                                "values (?, ?, ?)"),
                 {id, Db::fileParam(path), fi.fileName()});
    }
    t.commit();
    return id;
}

QList<MissionLog::EntryFile> MissionLog::entryFiles(int actionId) {
    QList<EntryFile> files;
    const Rows rows = Db::select(
        QStringLiteral("select ID, FILENAME from MISSION_ACTION_ATTACHMENT where ACTION_ID=? order by ID"),
        {actionId});
    for (const Row r : rows)
        files.append({r.toInt(QStringLiteral("ID")), r.str(QStringLiteral("FILENAME"))});
    return files;
}

bool MissionLog::openFile(int fileId) {
    const QVariant name =
        Db::scalar(QStringLiteral("select FILENAME from MISSION_ACTION_ATTACHMENT where ID=?"), {fileId});
    if (!name.isValid())
        return false;
    return Attachments::openBlob(
        QStringLiteral("select ATTACHMENT from MISSION_ACTION_ATTACHMENT where ID=?"), {fileId},
        name.toString());
}

int MissionLog::saveFilesToFolder(int actionId, const QString &folder) {
    int written = 0;
    for (const EntryFile &f : entryFiles(actionId)) {
        const QString bare = Attachments::bareName(f.name);
        if (bare.isEmpty()) {
            Msg::warning(
                QStringLiteral("Недопустимое имя файла «%1»: файл не может быть записан.").arg(f.name));
            continue;
        }
        if (Attachments::saveBlob(
                QStringLiteral("select ATTACHMENT from MISSION_ACTION_ATTACHMENT where ID=?"), {f.id},
                QDir(folder).filePath(bare)))
            ++written;
    }
    return written;
}

QString MissionLog::dateText(const QDateTime &when, const QDate &today) {
    const QString time = when.time().toString(QStringLiteral("hh:mm"));
    if (when.date() == today)
        return QStringLiteral("Сегодня  ") + time;
    if (when.date() == today.addDays(-1))
        return QStringLiteral("В ч е р а  ") + time;
    return listTime(when);
}

QStringList MissionLog::dateSamples() {
    const QDate today = QDate::currentDate();
    const QTime late(23, 58);
    return {dateText(QDateTime(today, late), today), dateText(QDateTime(today.addDays(-1), late), today),
            dateText(QDateTime(QDate(2000, 12, 28), late), today)};
}

QString MissionLog::authorHtml(int userId, const QString &name) {
    QString text = name.toHtmlEscaped();
    text.replace(QLatin1Char(' '), QLatin1String("<BR>"));
    return QStringLiteral("<A href=\"U%1\">").arg(userId) + text + QStringLiteral("</A>");
}

QString MissionLog::filesHtml(const QList<EntryFile> &files) {
    QStringList parts;
    for (const EntryFile &f : files) {
        const QString name = f.name.toHtmlEscaped();
        parts << QStringLiteral("<IMG src=\"ssys:%1\"> <A href=\"%2\">%1</A>").arg(name).arg(f.id);
    }
    return parts.join(QLatin1String("<BR>"));
}

// --- the page

MissionLogPage::MissionLogPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MissionLogPage"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);

    EditorPanel = new QWidget(this);
    EditorPanel->setObjectName(QStringLiteral("EditorPanel"));
    EditorPanel->setFixedHeight(kEditorHeight);
    auto *eh = new QHBoxLayout(EditorPanel);
    eh->setContentsMargins(0, 0, 0, 0);
    auto *left = new QVBoxLayout;
    auto *caption = new QHBoxLayout;
    auto *newLabel = new QLabel(QStringLiteral("Новое сообщение:"), EditorPanel);
    caption->addWidget(newLabel);
    caption->addWidget(redStar(EditorPanel));
    caption->addStretch();
    left->addLayout(caption);
    RichEditor = new TRichEditorFrame(EditorPanel);
    newLabel->setBuddy(RichEditor->Editor);
    left->addWidget(RichEditor, 1);
    eh->addLayout(left, 3);

    auto *right = new QVBoxLayout;
    auto *filesLabel = new QLabel(QStringLiteral("Прикрепленные файлы:"), EditorPanel);
    right->addWidget(filesLabel);
    ActionAttachment = new FileList(EditorPanel);
    ActionAttachment->setObjectName(QStringLiteral("ActionAttachment"));
    tieLabel(filesLabel, ActionAttachment, QStringLiteral("Прикрепленные файлы"));
    right->addWidget(ActionAttachment, 1);
    auto *fileButtons = new QHBoxLayout;
    AddActionAttachmentBtn = new QToolButton(EditorPanel);
    AddActionAttachmentBtn->setObjectName(QStringLiteral("AddActionAttachmentBtn"));
    AddActionAttachmentBtn->setText(QStringLiteral("Добавить файл"));
    setHint(
        AddActionAttachmentBtn, QStringLiteral("Добавить файл"),
        QStringLiteral("К сообщению могут быть прикреплены файлы любых типов. Для прикрепления достаточно "
                       "нажать данную кнопку и указать файл или несколько файлов."));
    DelActionAttachmentBtn = new QToolButton(EditorPanel);
    DelActionAttachmentBtn->setObjectName(QStringLiteral("DelActionAttachmentBtn"));
    DelActionAttachmentBtn->setText(QStringLiteral("Удалить файл"));
    setHint(DelActionAttachmentBtn, QStringLiteral("Удалить файл"),
            QStringLiteral("Отменить прикрепление выделенного файла."));
    fileButtons->addWidget(AddActionAttachmentBtn);
    fileButtons->addWidget(DelActionAttachmentBtn);
    fileButtons->addStretch();
    right->addLayout(fileButtons);
    SaveActionBtn = new QPushButton(QStringLiteral("Сохранить"), EditorPanel);
    SaveActionBtn->setObjectName(QStringLiteral("SaveActionBtn"));
    setHint(SaveActionBtn, QStringLiteral("Сохранить сообщение"),
            QStringLiteral("Опубликовать сообщение как действие по поручению."));
    SaveActionBtn->setEnabled(false);
    right->addWidget(SaveActionBtn, 0, Qt::AlignRight);
    eh->addLayout(right, 2);
    v->addWidget(EditorPanel);

    auto *logLabel = new QLabel(QStringLiteral("Действия по поручению:"), this);
    v->addWidget(logLabel);
    Grid = new HtmlGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    logLabel->setBuddy(Grid);
    Grid->setColumnCount(5);
    Grid->setHeaderTexts({QStringLiteral("Дата/время"), QStringLiteral("Автор"), QStringLiteral("Сообщение"),
                          QStringLiteral("Файлы"), QString()});
    Grid->setColumnHidden(IdColumn, true);
    Grid->fitColumnToTexts(DateColumn, MissionLog::dateSamples());
    Grid->setColumnWidth(AuthorColumn, 110);
    Grid->setColumnWidth(FilesColumn, 160);
    Grid->horizontalHeader()->setSectionResizeMode(MessageColumn, QHeaderView::Stretch);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    v->addWidget(Grid, 1);

    PagerBar = new Pager(this);
    PagerBar->setObjectName(QStringLiteral("PagerBar"));
    v->addWidget(PagerBar);

    ActionsPopupMenu = new QMenu(this);
    ActionsPopupMenu->setObjectName(QStringLiteral("ActionsPopupMenu"));
    m_sizes = new QActionGroup(this);
    m_sizes->setExclusive(true);
    for (int size : MissionLog::pageSizes()) {
        QAction *a = ActionsPopupMenu->addAction(QStringLiteral("%1 действий на странице").arg(size));
        a->setObjectName(QStringLiteral("ActionsCount%1").arg(size));
        a->setCheckable(true);
        a->setData(size);
        a->setChecked(size == m_pageSize);
        m_sizes->addAction(a);
        connect(a, &QAction::triggered, this, [this, size] { setPageSize(size); });
    }
    AttachPopupMenu = new QMenu(this);
    AttachPopupMenu->setObjectName(QStringLiteral("AttachPopupMenu"));
    QAction *open = AttachPopupMenu->addAction(QStringLiteral("Открыть файл..."));
    open->setObjectName(QStringLiteral("OpenFileItem"));
    AttachPopupMenu->setDefaultAction(open);
    QAction *save = AttachPopupMenu->addAction(QStringLiteral("Сохранить в папку..."));
    save->setObjectName(QStringLiteral("SaveToFolderItem"));

    connect(RichEditor, &TRichEditorFrame::changed, this, &MissionLogPage::updateSaveButton);
    connect(SaveActionBtn, &QPushButton::clicked, this, &MissionLogPage::SaveActionBtnClick);
    connect(AddActionAttachmentBtn, &QToolButton::clicked, this,
            &MissionLogPage::AddActionAttachmentBtnClick);
    connect(DelActionAttachmentBtn, &QToolButton::clicked, this,
            &MissionLogPage::DelActionAttachmentBtnClick);
    connect(Grid, &HtmlGrid::linkActivated, this, &MissionLogPage::GridLinkClick);
    connect(Grid, &QWidget::customContextMenuRequested, this, &MissionLogPage::GridContextMenu);
    connect(PagerBar, &Pager::pageRequested, this, &MissionLogPage::goToPage);
    connect(open, &QAction::triggered, this, &MissionLogPage::OpenFileItemClick);
    connect(save, &QAction::triggered, this, &MissionLogPage::SaveToFolderItemClick);

    fillGrid({});
}

void MissionLogPage::setMission(int missionId) {
    m_missionId = missionId;
    m_page = 1;
}

void MissionLogPage::load() {
    if (m_missionId <= 0) {
        fillGrid({});
        return;
    }
    fillGrid(MissionLog::loadPage(m_missionId, m_page, m_pageSize));
}

void MissionLogPage::loadFirstPage() {
    m_page = 1;
    load();
}

void MissionLogPage::goToPage(int page) {
    m_page = page;
    load();
}

void MissionLogPage::setPageSize(int size) {
    if (!MissionLog::pageSizes().contains(size))
        size = MissionLog::kDefaultPageSize;
    m_pageSize = size;
    for (QAction *a : m_sizes->actions())
        a->setChecked(a->data().toInt() == size);
    loadFirstPage();
}

void MissionLogPage::readPageSize() {
    int size = IniFile(QStringLiteral("settings.ini"))
                   .readInt(QStringLiteral("TMissionEditForm"), QStringLiteral("ActionsCount"),
                            MissionLog::kDefaultPageSize);
    if (!MissionLog::pageSizes().contains(size))
        size = MissionLog::kDefaultPageSize;
    m_pageSize = size;
    for (QAction *a : m_sizes->actions())
        a->setChecked(a->data().toInt() == size);
}

void MissionLogPage::writePageSize() const {
    IniFile(QStringLiteral("settings.ini"))
        .writeInt(QStringLiteral("TMissionEditForm"), QStringLiteral("ActionsCount"), m_pageSize);
}

void MissionLogPage::setPostingEnabled(bool on) {
    m_posting = on;
    EditorPanel->setFixedHeight(on ? kEditorHeight : 0);
    EditorPanel->setVisible(on);
}

void MissionLogPage::fillGrid(const MissionLog::Page &page) {
    m_entries = page.entries;
    m_total = page.total;
    m_pageCount = page.pageCount;
    m_page = page.page;
    m_menuRow = -1;
    Grid->clearContents();
    Grid->clearSpans();
    Grid->setRowCount(int(page.entries.size()));
    const QDate today = QDate::currentDate();
    for (int r = 0; r < page.entries.size(); ++r) {
        const MissionLog::Entry &e = page.entries[r];
        Grid->setText(r, DateColumn, MissionLog::dateText(e.when, today));
        Grid->setHtml(r, AuthorColumn, MissionLog::authorHtml(e.userId, e.userName));
        // Stored messages go through the sanitiser again: rows written before
        // it existed, or by another program, must not carry live links either.
        Grid->setUserHtml(r, MessageColumn, e.text);
        Grid->setCellBackground(r, MessageColumn, Qt::white);
        Grid->setHtml(r, FilesColumn, e.hasFiles ? MissionLog::filesHtml(e.files) : QString());
        Grid->setText(r, IdColumn, QString::number(e.id));
    }
    Grid->horizontalHeader()->setVisible(!page.entries.isEmpty());
    Grid->fitRowHeights(kRowHeight);
    PagerBar->setPages(m_page, m_pageCount);
}

void MissionLogPage::updateSaveButton() {
    SaveActionBtn->setEnabled(!RichEditor->isEmpty());
}

void MissionLogPage::SaveActionBtnClick() {
    const auto html = RichEditor->messageToPost();
    if (!html)
        return;
    SaveActionBtn->setEnabled(false);
    const int id = MissionLog::post(m_missionId, session().UserId, *html, ActionAttachment->newPaths());
    RichEditor->clear();
    ActionAttachment->clearFiles();
    loadFirstPage();
    emit messagePosted(id);
}

void MissionLogPage::AddActionAttachmentBtnClick() {
    const QStringList paths =
        FileDialogs::openFiles(this, QStringLiteral("Прикрепить файл..."), QStringLiteral("Все файлы (*)"));
    for (const QString &p : paths)
        ActionAttachment->addNew(p);
}

void MissionLogPage::DelActionAttachmentBtnClick() {
    const int row = ActionAttachment->currentRow();
    if (row >= 0 && ActionAttachment->currentItem() && ActionAttachment->currentItem()->isSelected())
        ActionAttachment->removeFileRow(row);
}

void MissionLogPage::GridLinkClick(int row, int column, const QString &href) {
    if (row < 0 || row >= m_entries.size())
        return;
    if (column == AuthorColumn && href.startsWith(QLatin1Char('U'))) {
        bool ok = false;
        const int userId = href.mid(1, 10).toInt(&ok);
        if (ok && userId == m_entries[row].userId)
            if (auto *main = TGenMDIForm::instance())
                main->ShowUserInfo(userId);
        return;
    }
    if (column == FilesColumn) {
        bool ok = false;
        const int fileId = href.toInt(&ok);
        // Only the files this row lists can be opened from it.
        for (const MissionLog::EntryFile &f : m_entries[row].files)
            if (ok && f.id == fileId) {
                MissionLog::openFile(fileId);
                return;
            }
    }
}

void MissionLogPage::GridContextMenu(const QPoint &pos) {
    const QModelIndex index = Grid->indexAt(pos);
    const QPoint global = Grid->viewport()->mapToGlobal(pos);
    if (index.isValid() && index.column() == FilesColumn && index.row() < m_entries.size() &&
        !m_entries[index.row()].files.isEmpty()) {
        m_menuRow = index.row();
        Grid->selectRow(m_menuRow);
        AttachPopupMenu->popup(global);
        return;
    }
    ActionsPopupMenu->popup(global);
}

void MissionLogPage::OpenFileItemClick() {
    if (m_menuRow < 0 || m_menuRow >= m_entries.size() || m_entries[m_menuRow].files.isEmpty())
        return;
    MissionLog::openFile(m_entries[m_menuRow].files.first().id);
}

void MissionLogPage::SaveToFolderItemClick() {
    if (m_menuRow < 0 || m_menuRow >= m_entries.size())
        return;
    const int actionId = m_entries[m_menuRow].id;
    const QString folder = FileDialogs::folder(this, QStringLiteral("Укажите папку для сохранения:"));
    if (folder.isEmpty())
        return;
    MissionLog::saveFilesToFolder(actionId, folder);
}
