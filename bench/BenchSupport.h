#pragma once
#include "core/Db.h"
#include "tests/support/TestSupport.h"

#include <QStringList>

#include <functional>
#include <optional>

class TGenMDIForm;

// What the benchmarks share: their command line, the two modes they run in,
// and the slow link (bench/delayproxy) with its round-trip count.
namespace Bench {

// The benchmark's own arguments, without the program's name.
QStringList arguments(int argc, char *argv[]);
int portNumber(const QString &text);
// Closes every child window now, so the next step starts from an empty work area.
void closeAll(TGenMDIForm *w);

// The proxy's round-trip count so far, or -1 when there is no proxy to ask.
qint64 roundTrips();
// True when the timed connection passes the delay proxy.
bool overSlowLink();
// True when --growth was given: the list benchmarks grow other users' rows
// tenfold and measure again.
bool growth();

// What one step cost: statements issued, round trips over the link (-1 when
// not over one) and milliseconds taken. Pending events are handled first, so
// earlier work is not counted.
struct Cost {
    qint64 statements = 0;
    qint64 roundTrips = -1;
    qint64 ms = 0;
};
Cost timed(const std::function<void()> &step);
// The round trips as printed: "-" when not counted.
QString trips(qint64 roundTrips);
inline QString trips(const Cost &c) {
    return trips(c.roundTrips);
}

// While alive, Db calls of this thread go straight to the server's own port,
// past the slow link: seeding is not what is timed and would take many
// minutes through it. Without a slow link it changes nothing.
class Direct {
public:
    Direct();
    Direct(const Direct &) = delete;
    Direct &operator=(const Direct &) = delete;

private:
    std::optional<Db::Use> m_use;
};

// The usual command line, [--server-only] [--growth] [HOST PORT DATABASE
// [RTT_PORT]]: runs `run` on a fresh demo database embedded (unless
// --server-only), then on the server database when one is named. RTT_PORT
// (or ORVELIN_BENCH_RTT_PORT) is the proxy's control port, which tells its
// round-trip count; ORVELIN_BENCH_SEED_PORT is the server's own port, which
// Direct uses. With `patient`, one call may take 15 minutes: seeding
// hundreds of thousands of rows on a busy machine can take longer than a
// user's limit. `run` gets the mode's name and its environment, and returns
// false to stop. Returns the process's exit code.
int runModes(QStringList args, bool patient,
             const std::function<bool(const QString &mode, TestSupport::Env &env)> &run);

} // namespace Bench
