#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class QWidget;

// Files taken out of the database: written into the folder "Attachments"
// (beside the program, or the user's cache when installed: Paths.h) under their bare stored name (never
// anywhere else), or to a place the user chose, and handed to the desktop to open. Large files stream between
// the database and the disk segment by segment; while one travels a modal progress window stays painted (the
// window is not frozen and no other command can start meanwhile).
namespace Attachments {

// The folder; created when missing.
QString folder();

// The name a stored file may be written under: the part after the last "/"
// or "\" (and after a drive "X:"), trimmed. Empty when nothing usable is
// left ("", ".", "..", a bare drive or folder).
QString bareName(const QString &storedName);

// Where a stored file goes in the folder; empty (after telling the user)
// when the name is refused.
QString targetPath(const QString &storedName);

// Writes bytes under the stored name in the folder; the written path, or
// empty when the name is refused. An existing file of that name is replaced.
QString writeAttachment(const QByteArray &data, const QString &storedName);

// Streams the blob selected by sql (blob first column, first row) into the
// folder under the stored name; the written path, or empty when the name is
// refused or there is no row.
QString writeBlob(const QString &sql, const QVariantList &params, const QString &storedName);

// Streams the blob selected by sql into a path the user chose; false when
// there is no row.
bool saveBlob(const QString &sql, const QVariantList &params, const QString &path);

// Hands a written file to the desktop's default application.
void openAttachment(const QString &path);

// Writes the blob into the folder and opens it; false when nothing was written.
bool openBlob(const QString &sql, const QVariantList &params, const QString &storedName);

// While alive: long file transfers on the database connection show a modal
// progress window naming the file and keep the screen painted. Nests.
class TransferProgress {
public:
    TransferProgress(const QString &fileName, qint64 totalBytes = -1);
    ~TransferProgress();
    TransferProgress(const TransferProgress &) = delete;
    TransferProgress &operator=(const TransferProgress &) = delete;

private:
    bool m_owner = false;
};

} // namespace Attachments

// The standard file dialogs. Tests answer them in advance instead of showing them.
namespace FileDialogs {
// Several files at once; empty when cancelled.
QStringList openFiles(QWidget *parent, const QString &title, const QString &filter);
// Asks before overwriting; empty when cancelled.
QString saveFile(QWidget *parent, const QString &title, const QString &proposedName,
                 const QString &filter = {});
// Empty when cancelled.
QString folder(QWidget *parent, const QString &prompt);

// Records the dialogs asked for and answers them from its queues while alive.
class Recorder {
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;
    QList<QStringList> openAnswers; // next answers of openFiles
    QStringList saveAnswers;        // next answers of saveFile
    QStringList folderAnswers;      // next answers of folder
    QStringList asked;              // titles and prompts, in order
    QStringList proposed;           // names proposed by save dialogs
};
Recorder *recorder();
} // namespace FileDialogs
