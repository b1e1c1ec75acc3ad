#include "Attachments.h"

#include "Db.h"
#include "Msg.h"
#include "Paths.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>
#include <QUrl>

#include <memory>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString refusedName(const QString &storedName) {
    return QStringLiteral("Недопустимое имя файла «%1»: файл не может быть записан.").arg(storedName);
}

DbError writeError(const QString &path, const QString &why) {
    return DbError(QStringLiteral("Не удалось записать файл «%1»: %2").arg(QFileInfo(path).fileName(), why));
}

// Opens a new file at path, readable by the user only. The old name is
// unlinked first: a hard link there would carry the bytes into the file it
// shares. The open neither follows a link nor takes a name that reappeared
// meanwhile, so nothing is ever written outside the folder.
void createPrivate(QFile &f, const QString &path) {
    const QByteArray native = QFile::encodeName(path);
    if (::unlink(native.constData()) != 0 && errno != ENOENT)
        throw writeError(path, QString::fromLocal8Bit(std::strerror(errno)));
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw writeError(path, QString::fromLocal8Bit(std::strerror(errno)));
    if (!f.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw writeError(path, f.errorString());
    }
}

// A link in place of the folder would send every file written "inside" it
// somewhere else.
bool isLink(const QString &path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(QDir::cleanPath(path)).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace

QString Attachments::folder() {
    const QString dir = Paths::current().attachments;
    if (!dir.isEmpty() && !QFileInfo::exists(dir) && !QFileInfo(dir).isSymLink() && QDir().mkpath(dir))
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return dir;
}

QString Attachments::bareName(const QString &storedName) {
    QString name = storedName;
    const int cut = int(qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))));
    if (cut >= 0)
        name = name.mid(cut + 1);
    if (name.size() >= 2 && name[1] == QLatin1Char(':') && name[0].isLetter())
        name = name.mid(2); // "C:x.doc" names a file on drive C
    name.remove(QChar(0));
    name = name.trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name;
}

QString Attachments::targetPath(const QString &storedName) {
    const QString name = bareName(storedName);
    if (name.isEmpty()) {
        Msg::warning(refusedName(storedName));
        return {};
    }
    const QString dir = folder();
    if (dir.isEmpty()) {
        // Without a home folder there is no place of the user's own to write to.
        Msg::warning(
            QStringLiteral("Не найдена домашняя папка пользователя: файл «%1» некуда записать.").arg(name));
        return {};
    }
    if (isLink(dir)) {
        Msg::warning(QStringLiteral("Папка «%1» — ссылка на другое место, а не папка: файл «%2» не записан.")
                         .arg(QDir::toNativeSeparators(dir), name));
        return {};
    }
    return QDir(dir).filePath(name);
}

QString Attachments::writeAttachment(const QByteArray &data, const QString &storedName) {
    const QString path = targetPath(storedName);
    if (path.isEmpty())
        return {};
    QFile f;
    createPrivate(f, path);
    if (f.write(data) != data.size() || !f.flush()) {
        const QString why = f.errorString();
        f.close();
        QFile::remove(path);
        throw writeError(path, why);
    }
    return path;
}

QString Attachments::writeBlob(const QString &sql, const QVariantList &params, const QString &storedName) {
    const QString path = targetPath(storedName);
    if (path.isEmpty())
        return {};
    QFile f;
    createPrivate(f, path);
    bool found = false;
    try {
        TransferProgress progress(bareName(storedName));
        found = Db::blobToFile(sql, params, f);
    } catch (...) {
        f.close();
        QFile::remove(path); // never a half-written file
        throw;
    }
    f.close();
    if (!found)
        QFile::remove(path);
    return found ? path : QString();
}

bool Attachments::saveBlob(const QString &sql, const QVariantList &params, const QString &path) {
    TransferProgress progress(QFileInfo(path).fileName());
    return Db::blobToFile(sql, params, path);
}

void Attachments::openAttachment(const QString &path) {
    Desktop::open(QUrl::fromLocalFile(path));
}

bool Attachments::openBlob(const QString &sql, const QVariantList &params, const QString &storedName) {
    const QString path = writeBlob(sql, params, storedName);
    if (path.isEmpty())
        return false;
    openAttachment(path);
    return true;
}

// --- progress while a file travels

namespace {
struct ProgressState {
    QString name;
    qint64 total = -1;
    QElapsedTimer started;
    QElapsedTimer lastPaint;
    std::unique_ptr<QProgressDialog> dialog;
};
} // namespace

static ProgressState *g_progress = nullptr;

Attachments::TransferProgress::TransferProgress(const QString &fileName, qint64 totalBytes) {
    if (g_progress || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return; // an outer one already shows, or there is no screen to paint
    auto *s = new ProgressState;
    s->name = fileName;
    s->total = totalBytes;
    s->started.start();
    s->lastPaint.start();
    g_progress = s;
    m_owner = true;
    Db::setTransferHook([s](qint64 moved) {
        // Short transfers show nothing; a long one gets a window after a moment
        // and the screen is repainted a few times a second. User input waits,
        // so no other command can run in the middle of the transfer.
        if (s->lastPaint.elapsed() < 40)
            return;
        s->lastPaint.restart();
        if (!s->dialog && s->started.elapsed() > 300) {
            s->dialog = std::make_unique<QProgressDialog>(QApplication::activeWindow());
            s->dialog->setWindowTitle(QStringLiteral("Передача файла"));
            s->dialog->setCancelButton(nullptr);
            s->dialog->setWindowModality(Qt::ApplicationModal);
            s->dialog->setMinimumDuration(0);
            s->dialog->setAutoClose(false);
            s->dialog->setAutoReset(false);
            s->dialog->setRange(0, s->total > 0 ? 1000 : 0);
            s->dialog->show();
        }
        if (s->dialog) {
            s->dialog->setLabelText(
                QStringLiteral("«%1»: %2 МБ").arg(s->name).arg(double(moved) / (1 << 20), 0, 'f', 1));
            if (s->total > 0)
                s->dialog->setValue(int(qMin<qint64>(1000, moved * 1000 / s->total)));
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
}

Attachments::TransferProgress::~TransferProgress() {
    if (!m_owner)
        return;
    Db::setTransferHook({});
    delete g_progress;
    g_progress = nullptr;
}

// --- dialogs

namespace {
FileDialogs::Recorder *g_dialogs = nullptr;
}

FileDialogs::Recorder::Recorder() {
    g_dialogs = this;
}
FileDialogs::Recorder::~Recorder() {
    if (g_dialogs == this)
        g_dialogs = nullptr;
}
FileDialogs::Recorder *FileDialogs::recorder() {
    return g_dialogs;
}

QStringList FileDialogs::openFiles(QWidget *parent, const QString &title, const QString &filter) {
    if (g_dialogs) {
        g_dialogs->asked << title;
        return g_dialogs->openAnswers.isEmpty() ? QStringList() : g_dialogs->openAnswers.takeFirst();
    }
    return QFileDialog::getOpenFileNames(parent, title, QString(), filter);
}

QString FileDialogs::saveFile(QWidget *parent, const QString &title, const QString &proposedName,
                              const QString &filter) {
    if (g_dialogs) {
        g_dialogs->asked << title;
        g_dialogs->proposed << proposedName;
        return g_dialogs->saveAnswers.isEmpty() ? QString() : g_dialogs->saveAnswers.takeFirst();
    }
    // QFileDialog asks before overwriting an existing file.
    return QFileDialog::getSaveFileName(parent, title, proposedName, filter);
}

QString FileDialogs::folder(QWidget *parent, const QString &prompt) {
    if (g_dialogs) {
        g_dialogs->asked << prompt;
        return g_dialogs->folderAnswers.isEmpty() ? QString() : g_dialogs->folderAnswers.takeFirst();
    }
    return QFileDialog::getExistingDirectory(parent, prompt);
}
