#pragma once
#include <QString>
#include <functional>

// A document's next version with its process started again from the first
// element: "Вернуть в работу" after a return for improvement, and "Запустить"
// after "Новая версия".
//
// The restart is one transaction: the editor's field values and new files,
// the new version number, a copy of the current process with fresh live rows
// and the participants it had last, the end of the superseded process, the
// advancement that starts the copy, and the log entry. The superseded process
// is ended (its running element finished, its live rows stopped) so that only
// the new one counts as current.
namespace VersionActions {

enum class Kind {
    ReturnToWork, // the document was sent back; its version was raised then
    NewVersion    // the author raised the version in the editor
};

enum class Outcome {
    Done,
    // The document moved on meanwhile (returned or restarted by another
    // window, cancelled, archived, a version made elsewhere); nothing written.
    Handled
};

struct Request {
    int documentId = 0;
    int userId = 0;
    int stateStep = 0; // the stage the editor showed: the log entry carries it
    Kind kind = Kind::ReturnToWork;
    // The newest version as the editor shows it: the stored one for a return,
    // the stored one plus one for a new version.
    int version = 1;
    // Stores what the editor holds (values, files of the shown version);
    // runs inside the transaction, so may run again if the attempt is retried.
    std::function<void()> saveFields;
};

struct Result {
    Outcome outcome = Outcome::Handled;
    int processId = 0; // the new process; 0 when the document had none
    int version = 0;
};

Result restart(const Request &r);

// Log texts of a restart, N being the new version.
QString logText(Kind kind, int version);

// The last process of the document (the current one); 0 when it has none.
int currentProcess(int documentId);

} // namespace VersionActions
