#pragma once
#include <QString>
#include <QStringList>

class QWidget;

// The open and save dialogs of the card widgets go through here, so tests can
// answer them in advance instead of a dialog appearing.
namespace FileDialogs {

// Chosen files (several allowed); empty when cancelled.
QStringList openFiles(QWidget *parent, const QString &title, const QString &filter);
// The chosen path, the proposed name filled in; empty when cancelled. The
// dialog asks before replacing an existing file.
QString saveFile(QWidget *parent, const QString &title, const QString &proposedName);

// While alive, no dialog is shown: each call takes the next answer (none:
// cancelled) and its title is recorded.
class Recorder {
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;
    void answerNext(const QStringList &paths) { answers << paths; }
    QList<QStringList> answers;
    QStringList titles;
    QStringList proposed; // names proposed by save dialogs
};

} // namespace FileDialogs
