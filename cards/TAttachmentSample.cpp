/*
 * A field widget for a document field's files: a list, an add button and a right-click menu. Each
 * row's kind, attachment ID and local path live in custom item roles. takeSlot and clearFiles keep
 * at least one row in the list. Chosen files become new rows holding cleaned paths, and deleting a
 * stored row records its ID in the removed list for the host. Opening and saving stored files are
 * only signalled to the host.
 */
#include "TAttachmentSample.h"

#include "CardData.h"
#include "core/Attachments.h"

#include "core/Msg.h"
#include "org/OrgCommon.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeDatabase>
#include <QStyle>
#include <QToolButton>

namespace {
// The roles sit above Qt::UserRole, so they never clash with it. An item with no kind data reads
// as 0, which is EmptyRow.
constexpr int KindRole = Qt::UserRole + 1;
constexpr int IdRole = Qt::UserRole + 2;
constexpr int PathRole = Qt::UserRole + 3;

// The desktop theme's icon for the type of the file name, by its name only.
QIcon typeIcon(const QString &fileName, const QStyle *style) {
    // The MIME database is built once and reused. MatchExtension judges by the name alone and
    // never opens the file.
    static QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    // The lookup falls back from the specific theme icon to the generic one, then to the style's
    // plain file icon, so a stored row always gets an icon.
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull())
        icon = style->standardIcon(QStyle::SP_FileIcon);
    return icon;
}
} // namespace

TAttachmentSample::TAttachmentSample(QWidget *parent) : TFieldSample(CardData::FilesKind, parent) {
    AddBtn = new QToolButton(this);
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    AddBtn->setText(QStringLiteral("+"));
    AddBtn->setAccessibleName(QStringLiteral("Прикрепить файл"));
    Org::setHint(AddBtn, QStringLiteral("Прикрепить файл"),
                 QStringLiteral("К данному полю могут быть прикреплены файлы любых типов. Для прикрепления "
                                "достаточно нажать данную кнопку и указать файл или несколько файлов."));

    FileList = new QListWidget(this);
    FileList->setObjectName(QStringLiteral("FileList"));
    FileList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FileList->setUniformItemSizes(true);
    FileList->setIconSize(QSize(16, 16));
    // Context-menu events for items arrive at the viewport. The list's own menu policy is off, so
    // only eventFilter shows FileMenu.
    FileList->viewport()->installEventFilter(this);
    FileList->setContextMenuPolicy(Qt::NoContextMenu);
    tieValue(FileList);
    // The widget starts with the single empty row the list must always keep.
    clearFiles();

    FileMenu = new QMenu(this);
    FileMenu->setObjectName(QStringLiteral("FileMenu"));
    OpenFileItem =
        FileMenu->addAction(QStringLiteral("Открыть файл"), this, &TAttachmentSample::OpenFileClick);
    OpenFileItem->setObjectName(QStringLiteral("OpenFileItem"));
    QFont bold = OpenFileItem->font();
    bold.setBold(true);
    OpenFileItem->setFont(bold);
    // The default action is drawn bold in the menu.
    FileMenu->setDefaultAction(OpenFileItem);
    SaveFileItem =
        FileMenu->addAction(QStringLiteral("Сохранить файл как..."), this, &TAttachmentSample::SaveFileClick);
    SaveFileItem->setObjectName(QStringLiteral("SaveFileItem"));
    DeleteFileItem =
        FileMenu->addAction(QStringLiteral("Удалить файл"), this, &TAttachmentSample::DeleteFileClick);
    DeleteFileItem->setObjectName(QStringLiteral("DeleteFileItem"));

    connect(AddBtn, &QToolButton::clicked, this, &TAttachmentSample::AddBtnClick);
    connect(FileList, &QListWidget::itemClicked, this, &TAttachmentSample::itemClicked);
}

void TAttachmentSample::bind(int documentObjectId, int version) {
    m_objectId = documentObjectId;
    m_version = version;
}

QListWidgetItem *TAttachmentSample::takeSlot() {
    // The placeholder is reused only when it is the sole row. For example, a list holding just the
    // empty row gives that row to the first file and the count stays 1. Otherwise a new row is
    // appended.
    if (FileList->count() == 1 && rowKind(0) == EmptyRow)
        return FileList->item(0);
    auto *item = new QListWidgetItem(FileList);
    return item;
}

void TAttachmentSample::addStored(int attachmentId, const QString &fileName) {
    QListWidgetItem *item = takeSlot();
    item->setData(KindRole, StoredRow);
    item->setData(IdRole, attachmentId);
    item->setData(PathRole, QString());
    item->setText(fileName);
    item->setIcon(typeIcon(fileName, style()));
    // Drawn as a link: a click opens the file.
    QFont f = item->font();
    f.setUnderline(true);
    item->setFont(f);
    item->setForeground(QColor(0, 0, 255));
    item->setToolTip(fileName);
    // A width of 0 leaves the width to the list, and every row gets the same height of kRowHeight.
    item->setSizeHint(QSize(0, kRowHeight));
}

void TAttachmentSample::addNew(const QString &path) {
    QListWidgetItem *item = takeSlot();
    item->setData(KindRole, NewRow);
    item->setData(IdRole, 0);
    item->setData(PathRole, path);
    item->setText(QDir::toNativeSeparators(path));
    // New rows are plain text: no icon, the list's font and text colour, and the full native path
    // as both text and tooltip.
    item->setIcon(QIcon());
    item->setFont(FileList->font());
    item->setForeground(FileList->palette().text());
    item->setToolTip(QDir::toNativeSeparators(path));
    item->setSizeHint(QSize(0, kRowHeight));
}

void TAttachmentSample::clearFiles() {
    // clear deletes every item. m_removed is not touched, so stored files deleted earlier are
    // still reported at save.
    FileList->clear();
    auto *empty = new QListWidgetItem(FileList);
    empty->setData(KindRole, EmptyRow);
    empty->setSizeHint(QSize(0, kRowHeight));
}

void TAttachmentSample::setEditingEnabled(bool on) {
    m_editing = on;
    AddBtn->setEnabled(on && !isReadOnly());
}

int TAttachmentSample::rowCount() const {
    return FileList->count();
}

TAttachmentSample::RowKind TAttachmentSample::rowKind(int row) const {
    const QListWidgetItem *item = FileList->item(row);
    // An out-of-range row reads as EmptyRow, so callers such as isEmptyValue on row 0 need no
    // bounds check.
    return item ? RowKind(item->data(KindRole).toInt()) : EmptyRow;
}

int TAttachmentSample::rowAttachmentId(int row) const {
    // Only stored rows yield an ID. New, empty and out-of-range rows give 0, which the menu
    // handlers treat as "nothing stored".
    return rowKind(row) == StoredRow ? FileList->item(row)->data(IdRole).toInt() : 0;
}

QString TAttachmentSample::rowText(int row) const {
    const QListWidgetItem *item = FileList->item(row);
    return item ? item->text() : QString();
}

QList<int> TAttachmentSample::storedIds() const {
    QList<int> out;
    for (int i = 0; i < FileList->count(); ++i)
        if (rowKind(i) == StoredRow)
            out << rowAttachmentId(i);
    return out;
}

QStringList TAttachmentSample::newPaths() const {
    QStringList out;
    for (int i = 0; i < FileList->count(); ++i)
        if (rowKind(i) == NewRow)
            out << FileList->item(i)->data(PathRole).toString();
    return out;
}

void TAttachmentSample::AddBtnClick() {
    // Files-not-allowed is checked first and answered with a warning. Editing being off or
    // read-only is ignored silently.
    if (!m_filesAllowed) {
        Msg::warning(QStringLiteral("В режиме редактирования карточки прикрепление файлов невозможно."),
                     QStringLiteral("Недопустимая операция"));
        return;
    }
    if (!m_editing || isReadOnly())
        return;
    const QStringList paths =
        FileDialogs::openFiles(this, QStringLiteral("Прикрепить файл..."),
                               QStringLiteral("MS Office (*.doc *.xls *.ppt);;Все файлы (*)"));
    for (const QString &p : paths)
        addNew(QDir::cleanPath(p));
}

bool TAttachmentSample::prepareMenu(int row) {
    // Out-of-range and empty rows are refused, and m_menuRow is set only for a real row.
    if (row < 0 || row >= FileList->count() || rowKind(row) == EmptyRow)
        return false;
    m_menuRow = row;
    const bool stored = rowKind(row) == StoredRow;
    // Open and Save need a stored attachment. Delete shows whenever editing is allowed. Returning
    // false when neither Open nor Delete is visible (for example a new row in read-only mode)
    // stops an empty menu from popping up.
    OpenFileItem->setVisible(stored);
    SaveFileItem->setVisible(stored);
    DeleteFileItem->setVisible(m_editing && !isReadOnly());
    return OpenFileItem->isVisible() || DeleteFileItem->isVisible();
}

bool TAttachmentSample::eventFilter(QObject *watched, QEvent *event) {
    if (watched == FileList->viewport() && event->type() == QEvent::ContextMenu) {
        auto *e = static_cast<QContextMenuEvent *>(event);
        QListWidgetItem *item = FileList->itemAt(e->pos());
        if (item && prepareMenu(FileList->row(item)))
            FileMenu->exec(e->globalPos());
        // The event is consumed even when no menu is shown, so it never reaches the list.
        return true;
    }
    return TFieldSample::eventFilter(watched, event);
}

void TAttachmentSample::itemClicked(QListWidgetItem *item) {
    // A single click on a stored row opens it like a link. New and empty rows have nothing stored
    // to open.
    if (item && item->data(KindRole).toInt() == StoredRow)
        emit openAttachment(item->data(IdRole).toInt());
}

void TAttachmentSample::OpenFileClick() {
    // An m_menuRow of -1 or a non-stored row gives ID 0, and nothing is emitted.
    if (const int id = rowAttachmentId(m_menuRow))
        emit openAttachment(id);
}

void TAttachmentSample::SaveFileClick() {
    const int id = rowAttachmentId(m_menuRow);
    if (id == 0)
        return;
    const QString path =
        FileDialogs::saveFile(this, QStringLiteral("Сохранить файл как..."), rowText(m_menuRow));
    if (!path.isEmpty())
        emit saveAttachment(id, path);
}

void TAttachmentSample::DeleteFileClick() {
    // Editing and the row are checked again because m_menuRow was fixed when the menu opened.
    if (!m_editing || isReadOnly() || m_menuRow < 0 || m_menuRow >= FileList->count() ||
        rowKind(m_menuRow) == EmptyRow)
        return;
    // Only stored rows go to the removed list. A new row simply disappears, since nothing of it
    // was stored.
    if (const int id = rowAttachmentId(m_menuRow))
        m_removed << id;
    // Taking the last row would empty the list, so the empty row replaces it instead.
    if (FileList->count() == 1)
        clearFiles();
    else
        delete FileList->takeItem(m_menuRow);
    // The reset makes a later menu action without prepareMenu act on nothing.
    m_menuRow = -1;
}

void TAttachmentSample::placeValue(const QRect &area) {
    // b is the add button's side length. For example, with an area at x 10 and 200 wide, the list
    // gets 176 pixels. The button sits at right() 209 − 22 + 1 = 188, leaving a 2-pixel gap.
    const int b = 22;
    FileList->setGeometry(area.x(), area.y(), qMax(0, area.width() - b - 2), area.height());
    AddBtn->setGeometry(area.right() - b + 1, area.y(), b, b);
}

void TAttachmentSample::applyReadOnly(bool on) {
    // This uses the same condition as setEditingEnabled: the button is enabled only when editing
    // is on and the field is not read-only.
    AddBtn->setEnabled(!on && m_editing);
}
