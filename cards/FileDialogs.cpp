/*
 * Opens file-open and file-save dialogs with QFileDialog unless a Recorder is alive. While one is,
 * each call records its title and takes the next queued answer instead of showing a dialog. The
 * most recently constructed Recorder is the one used.
 */
#include "FileDialogs.h"

#include <QFileDialog>

namespace FileDialogs {

namespace {
Recorder *g_recorder = nullptr;

QStringList recorded(const QString &title) {
    g_recorder->titles << title;
    // An empty queue answers with an empty list, which callers read as cancelled.
    return g_recorder->answers.isEmpty() ? QStringList() : g_recorder->answers.takeFirst();
}
} // namespace

Recorder::Recorder() {
    g_recorder = this;
}

Recorder::~Recorder() {
    // Clears the pointer only if no later Recorder has taken over.
    if (g_recorder == this)
        g_recorder = nullptr;
}

QStringList openFiles(QWidget *parent, const QString &title, const QString &filter) {
    if (g_recorder)
        return recorded(title);
    return QFileDialog::getOpenFileNames(parent, title, QString(), filter);
}

QString saveFile(QWidget *parent, const QString &title, const QString &proposedName) {
    if (g_recorder) {
        g_recorder->proposed << proposedName;
        // The save dialog returns only the first path of the queued answer, and an empty answer
        // gives an empty string.
        return recorded(title).value(0);
    }
    return QFileDialog::getSaveFileName(parent, title, proposedName);
}

} // namespace FileDialogs
