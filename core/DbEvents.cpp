/*
 * Runs a listener thread with its own Firebird attachment that registers for named database events
 * and reports fired names, listening and unavailability to the DbEvents object through queued
 * calls on that object's thread. DbEvents talks to the Worker only through the wanted list and
 * flags guarded by its mutex, and wakes it with the condition variable. The engine's callbacks
 * push deliveries onto the same queue. The thread compares each delivered count with the last one
 * held, queues a fresh request and emits the names whose count moved. A failed attach or a lost
 * attachment drops everything and retries with a doubling delay, reporting unavailability once per
 * outage.
 */
#include "DbEvents.h"

#include "Db.h"
#include "DbAttach.h"
#include "Settings.h"

#include <firebird/Interface.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

using namespace Firebird;

namespace {

// The function-local static fetches the master interface once, with thread-safe initialisation.
IMaster *master() {
    static IMaster *m = fb_get_master_interface();
    return m;
}

// failed() looks only at the error bits, so warnings do not count as failure; text() formats the
// engine's message into a 2048-byte buffer.
struct Status : CheckStatusWrapper {
    Status() : CheckStatusWrapper(master()->getStatus()) {}
    ~Status() { dispose(); }
    bool failed() { return (getState() & IStatus::STATE_ERRORS) != 0; }
    QString text() {
        char buf[2048];
        master()->getUtilInterface()->formatStatus(buf, sizeof buf, this);
        return QString::fromUtf8(buf).trimmed();
    }
};

constexpr int kFirstRetrySeconds = 2;
// A server binds its fixed event port anew for each registration, and cannot
// while an earlier event connection lingers there (up to a minute): retries
// stay frequent enough to pick the channel up soon after.
constexpr int kLastRetrySeconds = 30;
// How long closing waits for a listener stuck in a connect before leaving it.
constexpr auto kStopWait = std::chrono::seconds(2);

// An event parameter block of one name: version, length, name, count.
std::vector<unsigned char> eventBlock(const QByteArray &name) {
    // For the name "ABC" this gives 1, 3, 'A', 'B', 'C', 0, 0, 0, 0: nine bytes with a count of
    // zero.
    std::vector<unsigned char> b;
    b.push_back(1); // EPB_version1
    b.push_back(static_cast<unsigned char>(name.size()));
    b.insert(b.end(), name.begin(), name.end());
    b.insert(b.end(), 4, 0);
    return b;
}

// The count is the four bytes after the name, little-endian. For the nine-byte "ABC" block, at = 2
// + 3 = 5 and bytes 5 to 8 hold it. A block too short gives 0.
quint32 countOf(const std::vector<unsigned char> &b) {
    if (b.size() < 6)
        return 0;
    const size_t at = 2 + b[1];
    if (b.size() < at + 4)
        return 0;
    return quint32(b[at]) | quint32(b[at + 1]) << 8 | quint32(b[at + 2]) << 16 | quint32(b[at + 3]) << 24;
}

} // namespace

struct DbEvents::Worker : std::enable_shared_from_this<DbEvents::Worker> {
    // A delivery names the request it answers: a request that was renewed
    // or cancelled may still be answered (with nothing) and is ignored then.
    struct Delivery {
        quint64 id;
        quint64 request;
        std::vector<unsigned char> data; // empty: the attachment went away
    };

    // Only hands the delivery over: the engine calls it on a thread of its own.
    class Callback final : public IEventCallbackImpl<Callback, CheckStatusWrapper> {
    public:
        // Holds the Worker strongly, so a callback the engine still owns keeps the mutex and queue
        // alive after stop has let the Worker go.
        Callback(std::shared_ptr<Worker> w, quint64 id, quint64 request)
            : m_worker(std::move(w)), m_id(id), m_request(request) {}
        // The count starts at 1, the Registration's own reference, which queue, cancel or drop
        // gives up.
        void addRef() override { ++m_refs; }
        int release() override {
            if (--m_refs == 0) {
                delete this;
                return 0;
            }
            return 1;
        }
        // Empty data is recorded when length is 0 or events is null, and run reads that as a lost
        // attachment.
        void eventCallbackFunction(unsigned length, const unsigned char *events) override {
            std::lock_guard lk(m_worker->mutex);
            m_worker->deliveries.push_back(
                {m_id, m_request, length && events ? std::vector<unsigned char>(events, events + length)
                                        : std::vector<unsigned char>{}});
            m_worker->cv.notify_all();
        }

    private:
        std::shared_ptr<Worker> m_worker;
        quint64 m_id;
        quint64 m_request;
        std::atomic<int> m_refs{1};
    };

    // block holds the counts last seen for the name; request numbers the current queEvents call so
    // run can tell stale answers apart.
    struct Registration {
        quint64 id = 0;
        QString name;
        std::vector<unsigned char> block;
        IEvents *events = nullptr;
        Callback *callback = nullptr;
        quint64 request = 0;
    };

    // Shared with the GUI thread and the engine's callbacks.
    std::mutex mutex;
    std::condition_variable cv;
    bool stopping = false;
    bool reconnectAsked = false;
    bool namesChanged = false;
    QStringList wanted;
    std::deque<Delivery> deliveries;
    // Atomic so isListening can read it without the mutex.
    std::atomic<bool> listening{false};
    std::atomic<DbEvents *> owner{nullptr}; // told through queued calls only
    DbConfig cfg;

    // The listener thread's own.
    IAttachment *att = nullptr;
    // Both counters only grow, so no id or request number is reused while the Worker lives.
    std::map<quint64, Registration> regs;
    quint64 nextId = 1;
    quint64 nextRequest = 1;

    void run() {
        bool wasListening = false;
        bool reported = false;
        bool firstAttempt = true;
        // The waits between failed attempts go 2, 4, 8, 16, 30, 30 seconds.
        int retry = kFirstRetrySeconds;
        for (;;) {
            if (!att) {
                {
                    std::unique_lock lk(mutex);
                    // The first attempt goes at once; later ones wait, but stop or reconnect wakes
                    // them early.
                    if (!firstAttempt)
                        cv.wait_for(lk, std::chrono::seconds(retry), [this] { return stopping || reconnectAsked; });
                    if (stopping)
                        break;
                    // Both flags are cleared because open follows the current wanted list anyway.
                    reconnectAsked = false;
                    namesChanged = false;
                }
                firstAttempt = false;
                QString why;
                if (!open(why)) {
                    if (!reported)
                        tell([why](DbEvents *o) { emit o->unavailable(why); });
                    reported = true;
                    retry = qMin(retry * 2, kLastRetrySeconds);
                    continue;
                }
                retry = kFirstRetrySeconds;
                reported = false;
                listening = true;
                // again is false on the first success and true on each later re-attach.
                const bool again = wasListening;
                wasListening = true;
                tell([again](DbEvents *o) { emit o->listening(again); });
            }

            std::deque<Delivery> got;
            bool changed = false, checkAlive = false;
            {
                std::unique_lock lk(mutex);
                // Woken by stop, setNames, reconnect or an engine callback.
                cv.wait(lk, [this] { return stopping || namesChanged || reconnectAsked || !deliveries.empty(); });
                if (stopping)
                    break;
                // Swapping takes the whole queue under the lock, so callbacks can keep adding
                // while it is handled.
                got.swap(deliveries);
                changed = std::exchange(namesChanged, false);
                checkAlive = std::exchange(reconnectAsked, false);
            }
            bool lost = false;
            QString why;
            if (checkAlive) {
                // The data module lost its attachment; this one may be gone too.
                Status st;
                att->ping(&st);
                if (st.failed()) {
                    lost = true;
                    why = st.text();
                }
            }
            // Names are re-followed only on a live attachment; a failure there counts as a loss.
            if (!lost && changed && !follow(why))
                lost = true;
            QStringList fired;
            for (Delivery &d : got) {
                if (lost)
                    break;
                auto it = regs.find(d.id);
                // A delivery whose registration was cancelled or renewed since is ignored.
                if (it == regs.end() || it->second.request != d.request)
                    continue; // cancelled or renewed meanwhile
                if (d.data.empty()) {
                    lost = true;
                    break;
                }
                Registration &r = it->second;
                // A name is reported when the delivered count differs from its last block, and
                // only once per pass.
                if (countOf(d.data) != countOf(r.block) && !fired.contains(r.name))
                    fired << r.name;
                // The delivered block becomes the baseline, so the next request is answered only
                // when the count moves past it.
                r.block = std::move(d.data);
                if (!queue(r, why))
                    lost = true;
            }
            // Names fired before a loss in the same pass are still reported.
            if (!fired.isEmpty())
                tell([fired](DbEvents *o) { emit o->delivered(fired); });
            if (lost) {
                // att becomes null, so the next turn of the loop goes back to attaching with
                // retries.
                drop();
                if (!reported)
                    tell([why](DbEvents *o) {
                        emit o->unavailable(why.isEmpty() ? QStringLiteral("соединение потеряно") : why);
                    });
                reported = true;
            }
        }
        close();
    }

    // owner is read once; when null the message is dropped, otherwise f runs queued on the owner's
    // thread.
    template <class F> void tell(F f) {
        DbEvents *o = owner;
        if (!o)
            return;
        QMetaObject::invokeMethod(o, [o, f] { f(o); }, Qt::QueuedConnection);
    }

    // On a failed registration, drop releases what was registered and the new attachment.
    bool open(QString &why) {
        try {
            att = attachSeparately(cfg);
        } catch (const DbError &e) {
            why = e.text();
            return false;
        }
        if (!follow(why)) {
            drop();
            return false;
        }
        return true;
    }

    // Registers the names wanted now and cancels the others.
    bool follow(QString &why) {
        // wanted is copied under the lock so the engine calls below run without it.
        QStringList names;
        {
            std::lock_guard lk(mutex);
            names = wanted;
        }
        // Registrations of still-wanted names stay; removeAll leaves in names only the ones still
        // to register.
        for (auto it = regs.begin(); it != regs.end();) {
            if (!names.contains(it->second.name)) {
                cancel(it->second);
                it = regs.erase(it);
            } else {
                names.removeAll(it->second.name);
                ++it;
            }
        }
        for (const QString &name : std::as_const(names)) {
            const quint64 id = nextId++;
            Registration &r = regs[id];
            r.id = id;
            r.name = name;
            // A new name starts from a zero count.
            r.block = eventBlock(name.toLatin1());
            // The first failure stops registering; run then treats the attachment as lost.
            if (!queue(r, why))
                return false;
        }
        return true;
    }

    // A new request for the name, answered by a callback of its own. The
    // delivered request is let go first: letting it go later would cancel
    // the new one, which the client library gives the same place.
    bool queue(Registration &r, QString &why) {
        if (IEvents *done = std::exchange(r.events, nullptr))
            done->release();
        Callback *old = std::exchange(r.callback, nullptr);
        // A new request number makes any late answer to the old request stale in run.
        r.request = nextRequest++;
        r.callback = new Callback(shared_from_this(), r.id, r.request);
        Status st;
        r.events = att->queEvents(&st, r.callback, unsigned(r.block.size()), r.block.data());
        // On failure the callback stays in r, to be released by cancel or drop.
        if (st.failed()) {
            why = st.text();
            r.events = nullptr;
        }
        // The old callback's reference is given up only after the new request was made.
        if (old)
            old->release();
        return r.events != nullptr;
    }

    // When cancelling fails, the events object is released instead; the callback reference is
    // always given up.
    void cancel(Registration &r) {
        if (r.events) {
            Status st;
            r.events->cancel(&st);
            if (st.failed())
                r.events->release();
            r.events = nullptr;
        }
        if (r.callback)
            r.callback->release();
        r.callback = nullptr;
    }

    // Forgets a lost attachment.
    void drop() {
        // The attachment is gone, so everything is released without cancelling.
        for (auto &[id, r] : regs) {
            if (r.events)
                r.events->release();
            r.events = nullptr;
            if (r.callback)
                r.callback->release();
            r.callback = nullptr;
        }
        regs.clear();
        if (att)
            att->release();
        att = nullptr;
        listening = false;
        // Deliveries still queued belong to registrations just forgotten; the lock is taken only
        // after the engine calls.
        std::lock_guard lk(mutex);
        deliveries.clear();
    }

    // The orderly end: cancels each registration and detaches, releasing the attachment if detach
    // fails.
    void close() {
        for (auto &[id, r] : regs)
            cancel(r);
        regs.clear();
        if (att) {
            Status st;
            att->detach(&st);
            if (st.failed())
                att->release();
            att = nullptr;
        }
        listening = false;
    }
};

DbEvents::DbEvents(QObject *parent) : QObject(parent) {}

DbEvents::~DbEvents() {
    stop();
}

// A second start replaces the running listener. The Worker is fully set up before its thread
// starts.
void DbEvents::start(const DbConfig &cfg, const QStringList &names) {
    stop();
    m_worker = std::make_shared<Worker>();
    m_worker->owner = this;
    m_worker->cfg = cfg;
    m_worker->wanted = names;
    std::shared_ptr<Worker> w = m_worker;
    auto done = std::make_shared<std::promise<void>>();
    m_stopped = done->get_future();
    // The detached thread owns a reference to the Worker and fulfils the promise when run returns,
    // which stop waits on.
    std::thread([w, done] {
        w->run();
        done->set_value();
    }).detach();
}

void DbEvents::stop() {
    if (!m_worker)
        return;
    {
        std::lock_guard lk(m_worker->mutex);
        m_worker->stopping = true;
    }
    m_worker->cv.notify_all();
    // A listener held in a connect the network does not answer is left to
    // finish by itself; it tells nobody once stopping is set.
    if (m_stopped.valid() && m_stopped.wait_for(kStopWait) != std::future_status::ready)
        m_worker->owner = nullptr;
    // Only the GUI's reference goes; the thread and pending callbacks keep the Worker until they
    // end.
    m_worker.reset();
}

void DbEvents::setNames(const QStringList &names) {
    if (!m_worker)
        return;
    {
        std::lock_guard lk(m_worker->mutex);
        // An unchanged list does not wake the thread.
        if (m_worker->wanted == names)
            return;
        m_worker->wanted = names;
        m_worker->namesChanged = true;
    }
    m_worker->cv.notify_all();
}

void DbEvents::reconnect() {
    if (!m_worker)
        return;
    {
        std::lock_guard lk(m_worker->mutex);
        // An attached thread pings its attachment; one waiting to retry attaches at once.
        m_worker->reconnectAsked = true;
    }
    m_worker->cv.notify_all();
}

bool DbEvents::isListening() const {
    // True from a successful open until drop or close.
    return m_worker && m_worker->listening;
}
