#pragma once
#include <QList>
#include <QListWidget>
#include <QStringList>

class QMenu;
class QAction;

// A list of file rows. Each row is either a stored file (its identifier and
// bare name, shown with the icon of its type and as a link) or a new file
// (a full local path). The kind lives in the row's data, never in its text.
class FileList : public QListWidget {
    Q_OBJECT
public:
    explicit FileList(QWidget *parent = nullptr);

    void addStored(int id, const QString &name);
    void addNew(const QString &path);
    void clearFiles();
    QList<int> storedIds() const;
    QStringList newPaths() const;
    bool isStored(int row) const;
    int storedId(int row) const; // 0 for a new-file row
    // The stored name, or the new file's path.
    QString fileName(int row) const;
    // Turns the new-file rows into stored ones once they are saved: the
    // n-th new row gets the n-th (id, name).
    void markSaved(const QList<QPair<int, QString>> &stored);

    // The right-click menu: "Открыть файл" (default), "Сохранить файл как...",
    // a separator and "Удалить файл"; its object name is given by the owner.
    QMenu *enableMenu(const QString &menuName);
    QMenu *menu() const { return m_menu; }
    QAction *openAction() const { return m_open; }
    QAction *saveAsAction() const { return m_saveAs; }
    QAction *deleteAction() const { return m_delete; }
    // The row last right-clicked (-1 before any).
    int contextRow() const { return m_contextRow; }
    // Removes a row the way "Удалить файл" does and tells filesChanged.
    void removeFileRow(int row);

signals:
    void openRequested(int id, const QString &name);
    void saveAsRequested(int id, const QString &name);
    // A row was added or removed by the user.
    void filesChanged();

protected:
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    QListWidgetItem *storedItem(int id, const QString &name) const;
    QMenu *m_menu = nullptr;
    QAction *m_open = nullptr;
    QAction *m_saveAs = nullptr;
    QAction *m_delete = nullptr;
    int m_contextRow = -1;
};
