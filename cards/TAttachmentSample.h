#pragma once
#include <QList>

#include "FieldSamples.h"

class QAction;
class QListWidget;
class QListWidgetItem;
class QMenu;

// Kind 4: the files of a document field. A row is a stored file (attachment
// ID and bare name, drawn with the desktop's icon for its type and as a link)
// or a new file (a full local path, not stored yet). What a row is lives in
// the row's own data, never in its text. The list always keeps one row: the
// empty row is reused by the first file added and left behind by the last one
// removed.
class TAttachmentSample : public TFieldSample {
    Q_OBJECT
public:
    enum RowKind { EmptyRow = 0, StoredRow = 1, NewRow = 2 };
    static constexpr int kRowHeight = 19;

    explicit TAttachmentSample(QWidget *parent = nullptr);

    // The document field and the version whose files the list shows.
    void bind(int documentObjectId, int version);
    int documentObjectId() const { return m_objectId; }
    int version() const { return m_version; }

    void addStored(int attachmentId, const QString &fileName);
    void addNew(const QString &path);
    // Leaves one empty row; the removed list is kept.
    void clearFiles();

    // Off in the designer, on in the document editor.
    bool isFilesAllowed() const { return m_filesAllowed; }
    void setFilesAllowed(bool on) { m_filesAllowed = on; }
    // Adding and removing files.
    bool isEditingEnabled() const { return m_editing; }
    void setEditingEnabled(bool on);

    int rowCount() const;
    RowKind rowKind(int row) const;
    int rowAttachmentId(int row) const; // 0 for a row that is not stored
    QString rowText(int row) const;
    QList<int> storedIds() const;
    QStringList newPaths() const;
    // Stored files removed since the last save.
    QList<int> removedIds() const { return m_removed; }
    void clearRemoved() { m_removed.clear(); }
    bool isEmptyValue() const override { return rowKind(0) == EmptyRow; }

    // The row the menu acts on; shows the items that fit it. False for an empty row.
    bool prepareMenu(int row);
    int menuRow() const { return m_menuRow; }

    void AddBtnClick();
    void OpenFileClick();
    void SaveFileClick();
    void DeleteFileClick();

    QToolButton *AddBtn;
    QListWidget *FileList;
    QMenu *FileMenu;
    QAction *OpenFileItem;
    QAction *SaveFileItem;
    QAction *DeleteFileItem;

signals:
    // The host opens the stored file with the desktop.
    void openAttachment(int attachmentId);
    // The host writes the stored file to the path.
    void saveAttachment(int attachmentId, const QString &path);

protected:
    void placeValue(const QRect &area) override;
    void applyReadOnly(bool on) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QListWidgetItem *takeSlot();
    void itemClicked(QListWidgetItem *item);
    int m_objectId = 0;
    int m_version = 0;
    bool m_filesAllowed = false;
    bool m_editing = true;
    int m_menuRow = -1;
    QList<int> m_removed;
};
