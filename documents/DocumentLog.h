#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "DocumentData.h"

// A document's action log and its remarks or resolutions: counting, pages,
// the texts of their cells, and posting a comment with its files.
namespace DocumentLog {

enum class Table { Actions, Remarks };

inline constexpr int kPageSizes[] = {10, 20, 30, 50, 100};
inline constexpr int kDefaultPageSize = 10;
// A page size read from the settings, or the default when it is not one of the five.
int validPageSize(int size);

struct Entry {
    int id = 0;
    QDateTime when;
    QString text;
    int stateStep = 0;
    bool attached = false;
    int userId = 0;
    QString userName;
    QList<DocumentData::StoredFile> files; // log entries only
};

int count(Table table, int documentId);
// Pages for a count: rounded up, 0 for none.
int pageCount(int count, int pageSize);
// One page (from 1), newest first; entries written in the same instant keep
// the order they were written in. The files of the page's entries come in
// one more statement.
QList<Entry> page(Table table, int documentId, int page, int pageSize);

// "Сегодня  hh:mm", "В ч е р а  hh:mm" or "dd.mm.yy  hh:mm".
QString dateText(const QDateTime &when, const QDate &today);
// Stage image index and hint of a log entry; -1 and empty for none.
int stageImage(int stateStep);
QString stageHint(int stateStep);
// The author as a link "U<id>", one word of the name per line.
QString authorHtml(int userId, const QString &name);
// Each file with its type's icon and its name as a link to its ID, one per line.
QString filesHtml(const QList<DocumentData::StoredFile> &files);
// The user ID of an author link ("U12"), 0 when the target is not one.
int userOfLink(const QString &href);

// A grey system entry.
QString systemText(const QString &text);
void writeSystemEntry(int documentId, int userId, const QString &text, int stateStep);
// Posts a comment with its files in one transaction; files that no longer
// exist are skipped, the entry still says files were attached. The new ID.
int post(int documentId, int userId, const QString &html, int stateStep, const QStringList &paths);

// A file of a log entry, written into "Attachments" and opened.
bool openFile(int attachmentId);
bool saveFileAs(int attachmentId, const QString &path);

} // namespace DocumentLog
