#pragma once
#include "tests/support/TestSupport.h"

#include <QStringList>

#include <functional>

class TGenMDIForm;

// What the benchmarks share: their command line and the two modes they run in.
namespace Bench {

// The benchmark's own arguments, without the program's name.
QStringList arguments(int argc, char *argv[]);
int portNumber(const QString &text);
// Closes every child window now, so the next step starts from an empty work area.
void closeAll(TGenMDIForm *w);

// What one step cost: statements issued and milliseconds taken. Pending
// events are handled first, so earlier work is not counted.
struct Cost {
    qint64 statements = 0;
    qint64 ms = 0;
};
Cost timed(const std::function<void()> &step);

// The usual command line, [--server-only] [HOST PORT DATABASE]: runs `run` on
// a fresh demo database embedded (unless --server-only), then on the server
// database when one is named. With `patient`, one call may take 15 minutes:
// seeding hundreds of thousands of rows on a busy machine can take longer
// than a user's limit. `run` gets the mode's name and its environment, and
// returns false to stop. Returns the process's exit code.
int runModes(QStringList args, bool patient,
             const std::function<bool(const QString &mode, TestSupport::Env &env)> &run);

} // namespace Bench
