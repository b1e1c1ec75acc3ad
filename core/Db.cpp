/*
 * A client for the Firebird engine. Every Db function resolves a connection (the thread's Db::Use
 * first, else the default) and goes through Impl::run to call(), which attaches on demand, arms a
 * watchdog and turns lost connections and timeouts into DbError. runOnce then prepares the
 * statement through a cache, picks a transaction (the outermost Transaction guard's, a kept
 * read-only one, or an autocommit one), builds the input message and decodes rows. Transaction
 * guards nest by a depth count; only the outermost starts and commits, and an epoch counter
 * detects an attachment that was dropped in between. callAll packs procedure calls into as few
 * execute blocks as the engine's size limits allow.
 */
#include "Db.h"
#include "DbAttach.h"

#include "Settings.h"
#include "ShortText.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMetaType>
#include <QRegularExpression>

#include <firebird/Interface.h>
#include <iberror.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

using namespace Firebird;

namespace {

// A path wrapped as a type of its own so a QVariant parameter can be told apart from text;
// writeBlob streams the file's contents into a blob.
struct FileParam {
    QString path;
};

// Counts the statements run by runOnce and blobToFile on any connection; atomic because a
// connection may run on another thread.
std::atomic<qint64> g_statements = 0;
// Used when the thread has no Db::Use in force; the connection it points to clears it on
// destruction.
DbConnection *g_default = nullptr;
// Set by Db::Use: a second client in tests, possibly on a thread of its own.
thread_local DbConnection *t_current = nullptr;

// The engine's character set numbers: 1 for raw bytes, 4 for UTF-8. decode and inputMessage choose
// between QByteArray and QString by them.
constexpr unsigned kCharsetOctets = 1;
constexpr unsigned kCharsetUtf8 = 4;
// The largest segment a put or get can carry: each one costs a round trip to
// a server, so files move in as few of them as the engine allows.
constexpr unsigned kSegment = 65535;
// Called with the running byte total after each blob segment moved by writeBlob or readBlob;
// Db::setTransferHook swaps it and returns the one before.
std::function<void(qint64)> g_transferHook;
// A longer text or byte value is written to its blob column in segments.
constexpr int kMaxInline = 32000;
// When the cache reaches this many statements, prepare frees all of them at once before adding the
// next.
constexpr int kStatementCacheLimit = 500;
// A write may take this much longer than the longest wait for a lock, so a
// wait behind another client is never taken for a server that stopped answering.
constexpr int kCallOverLockWait = 5;
// The length field of a text parameter holds no more.
constexpr qsizetype kMaxTextParam = 0xFFFF;

// The texts of the errors that call(), Transaction and raise() throw for connection loss, timeout
// and conflicting writes.
const QString kNoConnection = QStringLiteral("Нет соединения с базой данных.");
const QString kLostRestored = QStringLiteral("Связь с сервером базы данных была потеряна и восстановлена.\n"
                                             "Действие не выполнено, повторите его.");
const QString kLost = QStringLiteral("Связь с сервером базы данных потеряна, восстановить её не удалось.\n"
                                     "Действие не выполнено. Повторите его позже.");
const QString kTimeout = QStringLiteral("Сервер базы данных не ответил за %1 с.\n"
                                        "Действие прервано и не выполнено. Повторите его позже.");
const QString kConflict = QStringLiteral("Эти данные одновременно с вами изменил другой пользователь.\n"
                                         "Действие не выполнено, повторите его.");

// Fetched once and kept for the life of the process, as is the utility interface below.
IMaster *master() {
    static IMaster *m = fb_get_master_interface();
    return m;
}
IUtil *util() {
    static IUtil *u = master()->getUtilInterface();
    return u;
}

// A status vector that frees itself.
struct Status : CheckStatusWrapper {
    // Each Status takes a fresh status object and disposes of it at the end of its scope.
    Status() : CheckStatusWrapper(master()->getStatus()) {}
    ~Status() { dispose(); }
    bool failed() const { return (const_cast<Status *>(this)->getState() & IStatus::STATE_ERRORS) != 0; }
};

// The codes that make a DbError one of the connection: call() answers them by dropping the
// attachment and attaching again.
bool isNetworkCode(intptr_t c) {
    switch (c) {
    case isc_network_error:
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_net_connect_err:
    case isc_lost_db_connection:
    case isc_conn_lost:
    case isc_att_shutdown:
    case isc_shutdown:
        return true;
    default:
        return false;
    }
}

// The engine's text, and its first error code; a network error anywhere in
// the vector makes the whole error one of the connection.
[[noreturn]] void raise(Status &st) {
    // The engine's full message, cut to the buffer's 4096 bytes.
    char buf[4096];
    util()->formatStatus(buf, sizeof buf, &st);
    // The vector is a run of kind and value pairs ending in isc_arg_end; a counted string has a
    // third slot, which the ++p on isc_arg_cstring skips.
    const intptr_t *e = st.getErrors();
    int code = 0;
    // By default the code is the first engine code of the vector; a network code found further on
    // replaces it.
    if (e[0] == isc_arg_gds)
        code = int(e[1]);
    for (const intptr_t *p = e; *p != isc_arg_end;) {
        const intptr_t kind = *p++;
        const intptr_t value = *p++;
        if (kind == isc_arg_gds && isNetworkCode(value)) {
            code = int(value);
            break;
        }
        if (kind == isc_arg_cstring)
            ++p;
    }
    QString text = QString::fromUtf8(buf).trimmed();
    // Any code of the conflict family makes a conflict; the loop below then looks for a lock
    // timeout anywhere in the vector.
    if (code == isc_deadlock || code == isc_update_conflict || code == isc_lock_conflict ||
        code == isc_lock_timeout) {
        // A wait for another client's lock that ran out is reported as such,
        // so it is not taken for a lost race worth trying again.
        for (const intptr_t *p = e; *p != isc_arg_end;) {
            const intptr_t kind = *p++;
            const intptr_t value = *p++;
            // Example: a vector holding update_conflict and then lock_timeout ends with code
            // lock_timeout, so run() does not try the statement again.
            if (kind == isc_arg_gds && value == isc_lock_timeout)
                code = isc_lock_timeout;
            if (kind == isc_arg_cstring)
                ++p;
        }
        // The engine's own words add nothing the user can act on.
        text = kConflict;
    }
    // An empty engine text falls back to a general message; the code still travels with the error.
    throw DbError(text.isEmpty() ? QStringLiteral("Ошибка выполнения запроса к базе данных.") : text, code);
}

void check(Status &st) {
    if (st.failed())
        raise(st);
}

// The pointer is nulled after release, so releasing the same member twice does nothing the second
// time.
template <class T> void release(T *&p) {
    if (p) {
        p->release();
        p = nullptr;
    }
}

// An interface released when an error unwinds past it; closing calls
// (close, commit, free) release it themselves, after which it is let go.
template <class T> struct Held {
    T *p;
    explicit Held(T *x) : p(x) {}
    Held(const Held &) = delete;
    Held &operator=(const Held &) = delete;
    ~Held() {
        if (p)
            p->release();
    }
    T *operator->() const { return p; }
    // Closes it (which releases it) and reports a failure.
    void close(Status &st) {
        // On success close() has released the interface, so it is let go; on failure it stays held
        // and the destructor releases it before check() throws.
        p->close(&st);
        if (!st.failed())
            p = nullptr;
        check(st);
    }
};

// Values in a message buffer sit at offsets of any alignment.
template <class T> T load(const unsigned char *p) {
    // memcpy instead of a cast, so reading an unaligned offset stays well defined.
    T x;
    std::memcpy(&x, p, sizeof x);
    return x;
}
template <class T> void store(unsigned char *p, const T &x) {
    std::memcpy(p, &x, sizeof x);
}

// Gives up a call that gets no answer: aborts the attachment's current
// operation from a second thread, which frees the waiting one.
class Watchdog {
public:
    // Stops the thread under the mutex, wakes it and joins it; the thread exists only if arm() was
    // ever called.
    ~Watchdog() {
        {
            std::lock_guard lk(m_mutex);
            m_stop = true;
        }
        m_cv.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    void arm(IAttachment *att, int seconds) {
        // The thread starts at the first arm() and serves every later call of this connection.
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        std::lock_guard lk(m_mutex);
        m_att = att;
        m_seconds = seconds;
        m_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        m_armed = true;
        // Each arm() clears the fired flag, so disarm() reports only an abort of the current call.
        m_fired = false;
        m_cv.notify_all();
    }
    // The running call may take this long from now (it may wait for a lock).
    void allow(int seconds) {
        std::lock_guard lk(m_mutex);
        // Only a call that is armed and not yet aborted may be given more time; the new limit
        // counts from now.
        if (!m_armed || m_fired)
            return;
        m_seconds = seconds;
        m_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        m_cv.notify_all();
    }
    int seconds() {
        std::lock_guard lk(m_mutex);
        return m_seconds;
    }
    // An answer came: the limit counts again from now.
    void touch() {
        std::lock_guard lk(m_mutex);
        // Counts m_seconds again from now, so after allow(writeLimit()) each blob segment gives
        // the write its full longer limit.
        m_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(m_seconds);
    }
    // True when the call was aborted.
    bool disarm() {
        std::lock_guard lk(m_mutex);
        m_armed = false;
        return m_fired;
    }

private:
    // Runs under the mutex, which the waits release; every wake goes round the loop and reads the
    // state anew.
    void run() {
        std::unique_lock lk(m_mutex);
        while (!m_stop) {
            if (!m_armed) {
                m_cv.wait(lk);
                continue;
            }
            // The deadline is copied, and after a timeout checked again against m_deadline:
            // touch() or allow() may have moved it, in which case the loop waits for the new one.
            const auto deadline = m_deadline;
            if (m_cv.wait_until(lk, deadline) == std::cv_status::timeout && m_armed && !m_stop &&
                std::chrono::steady_clock::now() >= m_deadline) {
                // The abort makes the waiting engine call fail; m_fired lets call() report the
                // failure as a timeout, and clearing m_armed keeps it from firing twice.
                m_fired = true;
                m_armed = false;
                Status st;
                m_att->cancelOperation(&st, fb_cancel_abort);
            }
        }
    }

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    IAttachment *m_att = nullptr;
    std::chrono::steady_clock::time_point m_deadline;
    int m_seconds = 30;
    bool m_armed = false;
    bool m_fired = false;
    bool m_stop = false;
};

// An output column as prepare() reads it from the metadata: type with the nullable bit cleared,
// and the offsets of its value and null flag in the row buffer.
struct Column {
    unsigned type = 0, subType = 0, offset = 0, nullOffset = 0, length = 0, charset = 0;
    int scale = 0;
};

// A cached statement with its metadata, all released together by the destructor. names maps each
// upper-cased alias to the first column that has it.
struct Prepared {
    IStatement *stmt = nullptr;
    IMessageMetadata *in = nullptr;
    IMessageMetadata *out = nullptr;
    unsigned type = 0;
    unsigned inCount = 0;
    unsigned outLength = 0;
    std::vector<Column> outColumns;
    QHash<QString, int> names;
    // Filled by prepare() from ShortText column pairs and used by joinSplitTexts.
    std::vector<std::pair<int, int>> splitTexts; // string half, blob half of each split text column
    ~Prepared() {
        release(in);
        release(out);
        release(stmt);
    }
};

// The type of the QVariant a column gives; decode uses it for a typed null. A scaled integer
// becomes Double.
QMetaType::Type metaTypeOf(const Column &c) {
    switch (c.type) {
    case SQL_SHORT:
    case SQL_LONG:
        return c.scale ? QMetaType::Double : QMetaType::Int;
    case SQL_INT64:
        return c.scale ? QMetaType::Double : QMetaType::LongLong;
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return QMetaType::Double;
    case SQL_TIMESTAMP:
        return QMetaType::QDateTime;
    case SQL_TYPE_DATE:
        return QMetaType::QDate;
    case SQL_TYPE_TIME:
        return QMetaType::QTime;
    case SQL_BOOLEAN:
        return QMetaType::Bool;
    case SQL_BLOB:
        return c.subType == 1 ? QMetaType::QString : QMetaType::QByteArray;
    case SQL_TEXT:
    case SQL_VARYING:
        return c.charset == kCharsetOctets ? QMetaType::QByteArray : QMetaType::QString;
    default:
        return QMetaType::QString;
    }
}

// Divides by ten once per unit of negative scale: 12345 with scale -2 gives 123.45. A scale of
// zero or above returns the value unchanged.
double scaled(qint64 v, int scale) {
    double d = double(v);
    for (int i = 0; i < -scale; ++i)
        d /= 10;
    return d;
}

QTime decodeTime(ISC_TIME t) {
    unsigned h, m, s, f;
    util()->decodeTime(t, &h, &m, &s, &f);
    // The engine keeps fractions of a second in units of 1/10000, so dividing by 10 gives
    // milliseconds.
    return QTime(int(h), int(m), int(s), int(f / 10));
}
QDate decodeDate(ISC_DATE d) {
    unsigned y, m, day;
    util()->decodeDate(d, &y, &m, &day);
    return QDate(int(y), int(m), int(day));
}

} // namespace

// Needed for QVariant::fromValue and value<FileParam>, and for qMetaTypeId<FileParam> comparisons
// below.
Q_DECLARE_METATYPE(FileParam)

namespace {

// What one execute block may hold: the engine refuses a statement text, or a
// parameter message, of more than 64 KB.
constexpr int kMaxBlockText = 60000;
// Kept under 64 KB with room to spare; blocksOf compares its running totals against these two
// limits.
constexpr int kMaxBlockMessage = 60000;
// A null flag and alignment per parameter of a message.
constexpr int kParamOverhead = 4;

// A short text is declared at its length rounded up, so a save of the same
// shape finds its block prepared; a longer one travels as a blob.
int declaredLength(qsizetype n) {
    // Rounds up to a multiple of 32 within [32, ShortText::kLength]: 0 gives 32, 33 and 40 give
    // 64.
    return int(std::clamp<qsizetype>((n + 31) / 32 * 32, 32, ShortText::kLength));
}

// A block parameter: its declaration, and the bytes it takes in the larger of
// the block's own message and the one the client sends for it.
struct BlockParam {
    QString type;
    int bytes;
};

// Declared here because render() uses it before its definition.
BlockParam blockParam(const QVariant &v);

// One execute block: its SQL, its parameters in the order of its inputs, and how many integer
// results its one row returns.
struct Block {
    QString sql;
    QVariantList params;
    int results = 0;
};

// One call as a block says it: its parameter declarations, its result
// declarations and its statement, with names numbered on from those before it.
struct RenderedCall {
    QStringList inputs, outputs;
    QString statement;
    int bytes = 0;
    // The characters this call adds to the block text, used against kMaxBlockText.
    int size() const {
        const qsizetype n =
            inputs.join(QLatin1Char(',')).size() + outputs.join(QLatin1Char(',')).size() + statement.size();
        return int(n) + 2; // the separators that join it to the calls before
    }
};

// Names continue after those already in the block: a call of two arguments and one result after
// three parameters and no results gets A4 and A5, and R1, giving "execute procedure P(:A4,:A5)
// returning_values :R1;".
RenderedCall render(const ProcedureCall &c, qsizetype firstParam, int firstResult) {
    RenderedCall r;
    QStringList args, rets;
    for (qsizetype i = 0; i < c.args.size(); ++i) {
        const BlockParam bp = blockParam(c.args[i]);
        const QString name = QStringLiteral("A%1").arg(firstParam + i + 1);
        r.inputs << name + QLatin1Char(' ') + bp.type + QStringLiteral("=?");
        args << QLatin1Char(':') + name;
        // The message cost of each parameter includes its null flag and alignment.
        r.bytes += bp.bytes + kParamOverhead;
    }
    for (int i = 0; i < c.results; ++i) {
        const QString name = QStringLiteral("R%1").arg(firstResult + i + 1);
        r.outputs << name + QStringLiteral(" integer");
        rets << QLatin1Char(':') + name;
    }
    r.statement = QStringLiteral("execute procedure ") + c.procedure;
    if (!args.isEmpty())
        r.statement += QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')');
    if (!rets.isEmpty())
        r.statement += QStringLiteral(" returning_values ") + rets.join(QLatin1Char(','));
    r.statement += QStringLiteral(";\n");
    return r;
}

// The calls cut into the fewest blocks that stay within the engine's limits.
QList<Block> blocksOf(const QList<ProcedureCall> &calls) {
    // The procedure name is written into the SQL text, so only upper-case identifiers pass; any
    // other name throws before any block runs.
    static const QRegularExpression kName(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    QList<Block> blocks;
    QStringList inputs, outputs;
    QString body;
    Block current;
    int text = 0, message = 0;
    // Wraps the collected declarations and body into one execute block and starts the next empty;
    // nothing happens when no call is pending.
    auto flush = [&] {
        if (body.isEmpty())
            return;
        current.sql = QStringLiteral("execute block");
        if (!inputs.isEmpty())
            current.sql += QLatin1Char('(') + inputs.join(QLatin1Char(',')) + QLatin1Char(')');
        if (!outputs.isEmpty())
            current.sql += QStringLiteral("returns(") + outputs.join(QLatin1Char(',')) + QLatin1Char(')');
        // Results come back as the one row of a select.
        current.sql += QStringLiteral("as begin\n") + body +
                       (current.results ? QStringLiteral("suspend;\n") : QString()) + QStringLiteral("end");
        // The finished block keeps its params and result count; the statement text uses upper-case
        // A and R names declared in inputs and outputs.
        blocks << current;
        current = Block();
        inputs.clear();
        outputs.clear();
        body.clear();
        text = message = 0;
    };
    for (const ProcedureCall &c : calls) {
        if (!kName.match(c.procedure).hasMatch())
            throw DbError(QStringLiteral("Недопустимое имя процедуры: %1").arg(c.procedure));
        RenderedCall r = render(c, current.params.size(), current.results);
        // A call that would push the current block past either limit closes it and is rendered
        // again with names from A1 and R1. The first call of a block is always taken, so a call
        // over the limits alone still gets a block of its own.
        if (!body.isEmpty() && (text + r.size() > kMaxBlockText || message + r.bytes > kMaxBlockMessage)) {
            flush();
            r = render(c, 0, 0);
        }
        inputs << r.inputs;
        outputs << r.outputs;
        body += r.statement;
        text += r.size();
        message += r.bytes;
        // Parameters go in the order their A names were declared, which is the order of the
        // block's ? placeholders.
        current.params << c.args;
        current.results += c.results;
    }
    flush();
    return blocks;
}

BlockParam blockParam(const QVariant &v) {
    // A file is declared a binary blob; its message slot holds only the blob id.
    if (v.userType() == qMetaTypeId<FileParam>())
        return {QStringLiteral("blob sub_type binary"), int(sizeof(ISC_QUAD))};
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return {QStringLiteral("integer"), 8}; // the client sends integers as 64 bits
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
        return {QStringLiteral("bigint"), 8};
    case QMetaType::Double:
    case QMetaType::Float:
        return {QStringLiteral("double precision"), 8};
    case QMetaType::QDateTime:
        return {QStringLiteral("timestamp"), 8};
    case QMetaType::QDate:
        return {QStringLiteral("date"), 4};
    case QMetaType::QTime:
        return {QStringLiteral("time"), 4};
    case QMetaType::QByteArray: {
        const qsizetype n = v.toByteArray().size();
        // Bytes up to ShortText::kLength go as varchar of octets; the 2 extra bytes are its length
        // field.
        if (n <= ShortText::kLength) {
            const int length = declaredLength(n);
            return {QStringLiteral("varchar(%1) character set octets").arg(length), length + 2};
        }
        // Above kMaxInline the value is written as a separate blob and the message carries an
        // 8-byte id; otherwise the bytes travel inline with their length field.
        return {QStringLiteral("blob sub_type binary"), n > kMaxInline ? 8 : int(n) + 2};
    }
    default: {
        const QString t = v.toString();
        if (t.size() <= ShortText::kLength) {
            const int length = declaredLength(t.size());
            // A UTF-8 character takes up to 4 bytes, so a varchar(64) reserves 4 × 64 + 2 = 258
            // bytes.
            return {QStringLiteral("varchar(%1) character set utf8").arg(length), 4 * length + 2};
        }
        // The blob cost depends on the UTF-8 size, not the character count.
        const qsizetype n = t.toUtf8().size();
        return {QStringLiteral("blob sub_type text"), n > kMaxInline ? 8 : int(n) + 2};
    }
    }
}

} // namespace

// ---------------------------------------------------------------------------

struct DbConnection::Impl {
    // configured turns true only after a successful open(); call() attaches again on its own only
    // while it is set.
    DbConfig cfg;
    bool configured = false;
    IProvider *provider = nullptr;
    IAttachment *att = nullptr;
    ITransaction *readTra = nullptr;  // read-only, read committed, kept open
    ITransaction *autoTra = nullptr;  // read-write, commits each statement
    ITransaction *guardTra = nullptr; // the outermost Transaction guard's
    int guardDepth = 0;
    // Set by drop() while a guard was open; every call is then refused until the outermost
    // Transaction ends or close() runs.
    bool guardLost = false;
    // Transaction compares it with the value it started under to learn that its guard went with
    // the old attachment.
    quint64 epoch = 1; // advances when the attachment is dropped
    // Called after call() re-attaches, so callers can restore state that lived on the old
    // attachment.
    std::function<void()> reattached;
    // Keyed by SQL text; emptied when the attachment is dropped or detached, since its statements
    // belong to it.
    QHash<QString, Prepared *> cache;
    Watchdog dog;

    ~Impl() {
        detach();
        release(provider);
    }

    // An empty host name means a local database reached by path alone.
    bool remote() const { return !cfg.hostName.isEmpty(); }

    // Seconds a call may go unanswered; a write may first wait for another
    // client's lock, so its limit is always past that wait.
    int callLimit() const { return qMax(1, cfg.callTimeout); }
    // Example: callTimeout 30 and lockTimeout 60 give max(30, 65) = 65 seconds; lockTimeout 10
    // gives max(30, 15) = 30.
    int writeLimit() const { return qMax(callLimit(), qMax(1, cfg.lockTimeout) + kCallOverLockWait); }

    QByteArray connectString() const {
        if (!remote())
            return cfg.database.toUtf8();
        // A server database is addressed as host/port:database.
        return (cfg.hostName + QLatin1Char('/') + QString::number(cfg.port) + QLatin1Char(':') + cfg.database)
            .toUtf8();
    }

    // The attach parameters: user, password, role when set, UTF-8 for texts and file name; a
    // server also gets a connect timeout of 1 to 30 seconds.
    std::vector<unsigned char> dpb() const {
        Status st;
        IXpbBuilder *b = util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        b->insertString(&st, isc_dpb_user_name, cfg.user.toUtf8().constData());
        b->insertString(&st, isc_dpb_password, cfg.password.toUtf8().constData());
        b->insertString(&st, isc_dpb_lc_ctype, "UTF8");
        b->insertTag(&st, isc_dpb_utf8_filename);
        if (!cfg.role.isEmpty())
            b->insertString(&st, isc_dpb_sql_role_name, cfg.role.toUtf8().constData());
        if (remote()) {
            b->insertInt(&st, isc_dpb_connect_timeout, qBound(1, cfg.callTimeout, 30));
            // Never in clear: a server that does not encrypt the wire is refused.
            b->insertString(&st, isc_dpb_config, "WireCrypt = Required");
        }
        const unsigned char *p = b->getBuffer(&st);
        std::vector<unsigned char> v(p, p + b->getBufferLength(&st));
        b->dispose();
        return v;
    }

    // Every transaction reads committed record versions; a write waits up to lockTimeout seconds
    // for another client's lock, while a read never waits.
    std::vector<unsigned char> tpb(bool write, bool autocommit) const {
        Status st;
        IXpbBuilder *b = util()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0);
        b->insertTag(&st, write ? isc_tpb_write : isc_tpb_read);
        b->insertTag(&st, isc_tpb_read_committed);
        b->insertTag(&st, isc_tpb_rec_version);
        if (write) {
            b->insertTag(&st, isc_tpb_wait);
            b->insertInt(&st, isc_tpb_lock_timeout, qMax(1, cfg.lockTimeout));
        } else {
            b->insertTag(&st, isc_tpb_nowait);
        }
        if (autocommit)
            b->insertTag(&st, isc_tpb_autocommit);
        const unsigned char *p = b->getBuffer(&st);
        std::vector<unsigned char> v(p, p + b->getBufferLength(&st));
        b->dispose();
        return v;
    }

    ITransaction *startTransaction(bool write, bool autocommit) {
        const auto t = tpb(write, autocommit);
        Status st;
        ITransaction *tra = att->startTransaction(&st, unsigned(t.size()), t.data());
        check(st);
        return tra;
    }

    // On a server the attach runs in a thread of its own, so a server that
    // accepts the connection and then never answers cannot hold the window.
    void attach() {
        // The dispatcher is kept across attaches and released only with Impl.
        if (!provider)
            provider = master()->getDispatcher();
        const QByteArray target = connectString();
        const auto params = dpb();
        if (!remote()) {
            Status st;
            att = provider->attachDatabase(&st, target.constData(), unsigned(params.size()), params.data());
            check(st);
        } else {
            struct Job {
                std::mutex m;
                std::condition_variable cv;
                bool done = false, abandoned = false;
                IAttachment *att = nullptr;
                QString error;
                int code = 0;
            };
            // The job is shared, so whichever of the two threads finishes last frees it; the
            // provider gets an extra reference the attaching thread releases when done.
            auto job = std::make_shared<Job>();
            IProvider *prov = provider;
            prov->addRef();
            std::thread([job, prov, target, params] {
                Status st;
                IAttachment *a =
                    prov->attachDatabase(&st, target.constData(), unsigned(params.size()), params.data());
                QString error;
                int code = 0;
                if (st.failed()) {
                    // raise() turns the status into text and code on this thread, where the
                    // exception is caught again.
                    try {
                        raise(st);
                    } catch (const DbError &e) {
                        error = e.text();
                        code = e.code();
                    }
                }
                std::lock_guard lk(job->m);
                // When the waiter has given up, a late attachment has no owner, so this thread
                // detaches and releases it.
                if (job->abandoned && a) {
                    Status s2;
                    a->detach(&s2);
                    a->release();
                    a = nullptr;
                }
                job->att = a;
                job->error = error;
                job->code = code;
                job->done = true;
                job->cv.notify_all();
                prov->release();
            }).detach();
            std::unique_lock lk(job->m);
            // Waits at most callLimit() seconds; on timeout the job is marked abandoned under its
            // lock before the error is thrown, so the thread knows to discard its result.
            if (!job->cv.wait_for(lk, std::chrono::seconds(callLimit()), [&] { return job->done; })) {
                job->abandoned = true;
                throw DbError(kTimeout.arg(callLimit()), isc_network_error);
            }
            if (!job->att)
                throw DbError(job->error, job->code);
            att = job->att;
        }
        // Both kept transactions start at once; if either fails the attachment is dropped, so it
        // is never left half set up.
        try {
            readTra = startTransaction(false, false);
            autoTra = startTransaction(true, true);
        } catch (...) {
            drop();
            throw;
        }
    }

    // Frees the kept statements on the server and forgets them.
    void freeStatements() {
        // free() releases a statement on success; on failure the status is reset and delete
        // releases it through ~Prepared.
        Status st;
        for (Prepared *p : std::as_const(cache)) {
            if (p->stmt) {
                p->stmt->free(&st);
                if (!st.failed())
                    p->stmt = nullptr; // free() released it
                st.init();
            }
            delete p;
        }
        cache.clear();
    }

    // Forgets the attachment without asking the server anything more.
    void drop() {
        // Deleting each Prepared releases its interfaces without freeing them on the server, so
        // nothing is sent over a connection that may be gone.
        for (Prepared *p : std::as_const(cache))
            delete p;
        cache.clear();
        // An open guard is marked lost before its transaction is released, so the rest of its
        // operation is refused.
        if (guardTra)
            guardLost = true;
        release(guardTra);
        release(readTra);
        release(autoTra);
        release(att);
        // Every drop and detach advances the epoch, so a Transaction can tell its attachment was
        // replaced.
        ++epoch;
    }

    // Unlike drop(), this asks the server: statements are freed, each open transaction committed
    // and the attachment detached.
    void detach() {
        if (!att)
            return;
        freeStatements();
        Status st;
        // A transaction whose commit fails is released instead; either way its member is nulled.
        for (ITransaction **t : {&guardTra, &readTra, &autoTra}) {
            if (*t) {
                (*t)->commit(&st);
                if (st.failed()) {
                    st.init();
                    (*t)->release();
                }
                *t = nullptr;
            }
        }
        // A failed detach leaves the interface held, so it is released here.
        att->detach(&st);
        if (st.failed())
            att->release();
        att = nullptr;
        ++epoch;
    }

    // Runs one call against the server under the watchdog; a lost connection
    // is re-attached once and the call reported as not done.
    template <class F> auto call(F &&f) -> decltype(f()) {
        // The guard's transaction went with a lost connection: nothing more
        // of it may run as if it were still one operation.
        if (guardLost)
            throw DbError(kLostRestored, isc_network_error);
        // After a drop the next call attaches again, but only for an open connection; an attach
        // failure drops what was made and reports the loss with the engine's text.
        if (!att) {
            if (!configured)
                throw DbError(kNoConnection);
            try {
                attach();
            } catch (const DbError &e) {
                drop();
                throw DbError(kLost + QStringLiteral("\n\n") + e.text(), isc_network_error);
            }
            notifyReattached();
        }
        // Each call starts under callLimit(); runOnce raises it to writeLimit() for a write.
        dog.arm(att, callLimit());
        try {
            if constexpr (std::is_void_v<decltype(f())>) {
                f();
                // A call that returned after the watchdog aborted it is still reported as a
                // timeout, since the attachment was aborted.
                if (dog.disarm())
                    timedOut();
            } else {
                auto r = f();
                if (dog.disarm())
                    timedOut();
                return r;
            }
        } catch (const DbError &e) {
            // The watchdog is disarmed first; if it fired, any engine error is reported as the
            // timeout it caused.
            if (dog.disarm())
                timedOut();
            // Errors other than a lost connection pass on unchanged.
            if (!e.isConnectionLost())
                throw;
            // One re-attach is tried; the failed call is not repeated, and the caller gets
            // kLostRestored and must repeat the action.
            drop();
            try {
                attach();
            } catch (const DbError &e2) {
                drop();
                throw DbError(kLost + QStringLiteral("\n\n") + e2.text(), isc_network_error);
            }
            notifyReattached();
            throw DbError(kLostRestored, isc_network_error);
        } catch (...) {
            // Any other exception disarms the watchdog and passes on.
            dog.disarm();
            throw;
        }
    }

    void notifyReattached() {
        if (reattached)
            reattached();
    }

    // timedOut is only called after disarm() reported an abort.
    [[noreturn]] void timedOut() {
        // The aborted attachment is of no more use; the next call attaches anew.
        const int seconds = dog.seconds();
        drop();
        throw DbError(kTimeout.arg(seconds), isc_network_error);
    }

    // A hit returns the cached statement. The statement is prepared within the guard's transaction
    // when one is open, else the kept read-only one.
    Prepared *prepare(const QString &sql) {
        if (Prepared *p = cache.value(sql))
            return p;
        // Example: with 500 statements cached, the 501st distinct text frees all 500 first and
        // then becomes the only entry.
        if (cache.size() >= kStatementCacheLimit)
            freeStatements();
        // Held by unique_ptr until fully read, so a failing check() deletes it and nothing partial
        // enters the cache.
        auto p = std::make_unique<Prepared>();
        Status st;
        const QByteArray text = sql.toUtf8();
        p->stmt = att->prepare(&st, guardTra ? guardTra : readTra, unsigned(text.size()), text.constData(),
                               SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
        check(st);
        p->type = p->stmt->getType(&st);
        p->in = p->stmt->getInputMetadata(&st);
        p->out = p->stmt->getOutputMetadata(&st);
        check(st);
        p->inCount = p->in->getCount(&st);
        const unsigned n = p->out->getCount(&st);
        p->outLength = p->out->getMessageLength(&st);
        p->outColumns.resize(n);
        for (unsigned i = 0; i < n; ++i) {
            Column &c = p->outColumns[i];
            // The lowest bit of the type marks a nullable column; clearing it lets a switch match
            // the plain type.
            c.type = p->out->getType(&st, i) & ~1u;
            c.subType = unsigned(p->out->getSubType(&st, i));
            c.offset = p->out->getOffset(&st, i);
            c.nullOffset = p->out->getNullOffset(&st, i);
            c.length = p->out->getLength(&st, i);
            c.charset = p->out->getCharSet(&st, i);
            c.scale = p->out->getScale(&st, i);
            const QString name = QString::fromUtf8(p->out->getAlias(&st, i)).toUpper();
            // With duplicate aliases, a name refers to the first column that has it.
            if (!p->names.contains(name))
                p->names.insert(name, int(i));
        }
        check(st);
        // A column whose longName() partner is also selected forms a pair, as ShortText::column
        // produces; the pair is merged into one value per row.
        for (auto it = p->names.cbegin(); it != p->names.cend(); ++it) {
            const int whole = p->names.value(ShortText::longName(it.key()), -1);
            if (whole >= 0)
                p->splitTexts.emplace_back(it.value(), whole);
        }
        // From here the cache owns the statement.
        Prepared *raw = p.release();
        cache.insert(sql, raw);
        return raw;
    }

    bool isSelect(const Prepared *p) const {
        return p->type == isc_info_sql_stmt_select || p->type == isc_info_sql_stmt_select_for_upd;
    }

    // An open guard takes every statement. Without one, a plain select reads in the kept read-only
    // transaction; a select for update and everything else go to the autocommit one.
    ITransaction *transactionFor(const Prepared *p) {
        if (guardTra)
            return guardTra;
        return isSelect(p) && p->type != isc_info_sql_stmt_select_for_upd ? readTra : autoTra;
    }

    // Streams bytes (or a file) into a new blob and gives its id.
    ISC_QUAD writeBlob(ITransaction *tra, const QVariant &v) {
        ISC_QUAD id{};
        Status st;
        IBlob *blob = att->createBlob(&st, tra, &id, 0, nullptr);
        check(st);
        // Cancels the unfinished blob; a cancel that fails leaves the interface held, so it is
        // released here.
        auto fail = [&] {
            Status s2;
            blob->cancel(&s2);
            if (s2.failed())
                blob->release();
        };
        if (v.userType() == qMetaTypeId<FileParam>()) {
            QFile f(v.value<FileParam>().path);
            if (!f.open(QIODevice::ReadOnly)) {
                fail();
                throw DbError(QStringLiteral("Не удалось прочитать файл «%1»: %2")
                                  .arg(QFileInfo(f).fileName(), f.errorString()));
            }
            // The file moves in 65535-byte segments, each touching the watchdog so a long transfer
            // counts as answering.
            std::vector<char> buf(kSegment);
            qint64 moved = 0;
            for (;;) {
                const qint64 n = f.read(buf.data(), qint64(buf.size()));
                if (n < 0) {
                    fail();
                    throw DbError(QStringLiteral("Не удалось прочитать файл «%1»: %2")
                                      .arg(QFileInfo(f).fileName(), f.errorString()));
                }
                if (n == 0)
                    break;
                blob->putSegment(&st, unsigned(n), buf.data());
                if (st.failed()) {
                    fail();
                    raise(st);
                }
                dog.touch();
                moved += n;
                if (g_transferHook)
                    g_transferHook(moved);
            }
        } else {
            const QByteArray bytes =
                v.typeId() == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray();
            // Example: 150000 bytes go as segments of 65535, 65535 and 18930.
            for (qsizetype pos = 0; pos < bytes.size(); pos += kSegment) {
                const unsigned n = unsigned(qMin<qsizetype>(kSegment, bytes.size() - pos));
                blob->putSegment(&st, n, bytes.constData() + pos);
                if (st.failed()) {
                    fail();
                    raise(st);
                }
            }
        }
        // Closing finishes the blob; the id then refers to it within tra.
        blob->close(&st);
        if (st.failed()) {
            fail();
            raise(st);
        }
        return id;
    }

    // The input message: each value travels in its own type and the server
    // converts it to the parameter's.
    IMessageMetadata *inputMessage(Prepared *p, ITransaction *tra, const QVariantList &params,
                                   std::vector<unsigned char> &buffer) {
        // One value per placeholder: a mismatch throws before anything is sent or written.
        if (unsigned(params.size()) != p->inCount)
            throw DbError(QStringLiteral("Число значений (%1) не совпадает с числом параметров запроса (%2).")
                              .arg(params.size())
                              .arg(p->inCount));
        if (p->inCount == 0)
            return nullptr;
        Status st;
        for (unsigned i = 0; i < p->inCount; ++i) {
            // A text past the length field would arrive cut to a few characters.
            const QVariant &v = params[int(i)];
            qsizetype size = 0;
            // A UTF-16 unit gives at most 3 UTF-8 bytes, so strings of up to 21845 characters skip
            // the conversion.
            if (v.typeId() == QMetaType::QByteArray)
                size = v.toByteArray().size();
            else if (v.typeId() == QMetaType::QString && v.toString().size() * 3 > kMaxTextParam)
                size = v.toString().toUtf8().size(); // shorter ones cannot reach the limit
            // Blob parameters are exempt: a long value for them travels as a separate blob below.
            if (size > kMaxTextParam && (p->in->getType(&st, i) & ~1u) != SQL_BLOB)
                throw DbError(QStringLiteral("Значение слишком длинное для базы данных: %1 байт "
                                             "(допускается не более %2).")
                                  .arg(size)
                                  .arg(kMaxTextParam));
        }
        check(st);
        IMetadataBuilder *b = p->in->getBuilder(&st);
        check(st);
        // Both vectors are indexed by parameter: blob ids for the blob path, UTF-8 or raw bytes
        // for the varchar path.
        std::vector<ISC_QUAD> blobs(params.size());
        std::vector<QByteArray> texts(params.size());
        for (unsigned i = 0; i < p->inCount; ++i) {
            const QVariant &v = params[int(i)];
            const unsigned target = p->in->getType(&st, i) & ~1u;
            // A null takes the branch below that sets its flag and adds no value; a FileParam is
            // never treated as null.
            if (v.isNull() && v.userType() != qMetaTypeId<FileParam>())
                continue; // keeps the parameter's own type, sent as NULL
            // A file always goes as a blob; a text or bytes value goes as one only when its
            // parameter is a blob and it is longer than kMaxInline. Shorter ones travel as varchar
            // and the server converts.
            if (v.userType() == qMetaTypeId<FileParam>() ||
                (target == SQL_BLOB &&
                 (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) &&
                 (v.typeId() == QMetaType::QString ? v.toString().toUtf8().size() : v.toByteArray().size()) >
                     kMaxInline)) {
                blobs[i] = writeBlob(tra, v);
                b->setType(&st, i, SQL_BLOB);
                b->setSubType(&st, i, p->in->getSubType(&st, i));
                b->setLength(&st, i, sizeof(ISC_QUAD));
                b->setScale(&st, i, 0);
                texts[i] = QByteArray(); // marks a blob written above
                continue;
            }
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Long:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Bool:
                // Every integer kind is sent as 64 bits, whatever the parameter's own type.
                b->setType(&st, i, SQL_INT64);
                b->setLength(&st, i, sizeof(ISC_INT64));
                b->setScale(&st, i, 0);
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                b->setType(&st, i, SQL_DOUBLE);
                b->setLength(&st, i, sizeof(double));
                b->setScale(&st, i, 0);
                break;
            case QMetaType::QDateTime:
                b->setType(&st, i, SQL_TIMESTAMP);
                b->setLength(&st, i, sizeof(ISC_TIMESTAMP));
                break;
            case QMetaType::QDate:
                b->setType(&st, i, SQL_TYPE_DATE);
                b->setLength(&st, i, sizeof(ISC_DATE));
                break;
            case QMetaType::QTime:
                b->setType(&st, i, SQL_TYPE_TIME);
                b->setLength(&st, i, sizeof(ISC_TIME));
                break;
            case QMetaType::QByteArray:
                texts[i] = v.toByteArray();
                b->setType(&st, i, SQL_VARYING);
                // The declared length is at least 1, even for an empty value.
                b->setLength(&st, i, unsigned(qMax<qsizetype>(1, texts[i].size())));
                b->setCharSet(&st, i, kCharsetOctets);
                b->setScale(&st, i, 0);
                break;
            default:
                texts[i] = v.toString().toUtf8();
                b->setType(&st, i, SQL_VARYING);
                b->setLength(&st, i, unsigned(qMax<qsizetype>(1, texts[i].size())));
                b->setCharSet(&st, i, kCharsetUtf8);
                b->setScale(&st, i, 0);
                break;
            }
        }
        check(st);
        IMessageMetadata *m = b->getMetadata(&st);
        b->release();
        check(st);
        // The buffer follows the rebuilt metadata, not the statement's own, and starts zeroed.
        buffer.assign(m->getMessageLength(&st), 0);
        unsigned char *buf = buffer.data();
        for (unsigned i = 0; i < p->inCount; ++i) {
            const QVariant &v = params[int(i)];
            const unsigned off = m->getOffset(&st, i);
            // The null flag is a short: -1 for null, 0 for a value.
            auto *null = reinterpret_cast<short *>(buf + m->getNullOffset(&st, i));
            const unsigned type = m->getType(&st, i) & ~1u;
            if (v.isNull() && v.userType() != qMetaTypeId<FileParam>()) {
                *null = -1;
                continue;
            }
            *null = 0;
            switch (type) {
            case SQL_BLOB:
                store(buf + off, blobs[i]);
                break;
            case SQL_INT64: {
                const ISC_INT64 x = v.toLongLong();
                store(buf + off, x);
                break;
            }
            case SQL_DOUBLE: {
                const double x = v.toDouble();
                store(buf + off, x);
                break;
            }
            case SQL_TIMESTAMP: {
                // A timestamp is encoded in local time, matching decode, which builds a QDateTime
                // from the stored date and time.
                const QDateTime dt = v.toDateTime().toLocalTime();
                ISC_TIMESTAMP ts;
                ts.timestamp_date = util()->encodeDate(
                    unsigned(dt.date().year()), unsigned(dt.date().month()), unsigned(dt.date().day()));
                ts.timestamp_time =
                    util()->encodeTime(unsigned(dt.time().hour()), unsigned(dt.time().minute()),
                                       unsigned(dt.time().second()), unsigned(dt.time().msec() * 10));
                store(buf + off, ts);
                break;
            }
            case SQL_TYPE_DATE: {
                const QDate d = v.toDate();
                const ISC_DATE x =
                    util()->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
                store(buf + off, x);
                break;
            }
            case SQL_TYPE_TIME: {
                const QTime t = v.toTime();
                const ISC_TIME x = util()->encodeTime(unsigned(t.hour()), unsigned(t.minute()),
                                                      unsigned(t.second()), unsigned(t.msec() * 10));
                store(buf + off, x);
                break;
            }
            case SQL_VARYING: {
                // The checks above keep a text sent this way within 65535 bytes, so its length
                // fits the 16-bit length field.
                const unsigned short n = static_cast<unsigned short>(texts[i].size());
                store(buf + off, n);
                std::memcpy(buf + off + sizeof n, texts[i].constData(), n);
                break;
            }
            default:
                break;
            }
        }
        check(st);
        return m;
    }

    // Hands a blob to sink(data, size) segment by segment.
    template <class Sink> void readBlob(ITransaction *tra, ISC_QUAD id, Sink sink) {
        Status st;
        // Held releases the blob if a segment read or the sink throws.
        Held<IBlob> blob{att->openBlob(&st, tra, &id, 0, nullptr)};
        check(st);
        std::vector<char> buf(kSegment);
        qint64 moved = 0;
        for (;;) {
            unsigned n = 0;
            const int r = blob->getSegment(&st, unsigned(buf.size()), buf.data(), &n);
            // RESULT_SEGMENT means the buffer held only part of a segment; the loop reads on until
            // RESULT_NO_DATA.
            if (r == IStatus::RESULT_NO_DATA)
                break;
            if (r != IStatus::RESULT_OK && r != IStatus::RESULT_SEGMENT)
                raise(st);
            sink(buf.data(), n);
            dog.touch();
            moved += n;
            if (g_transferHook)
                g_transferHook(moved);
        }
        // Closing releases the blob; a failed close throws.
        blob.close(st);
    }

    // A long text came whole as a blob; a short one as its string alone.
    static void joinSplitTexts(const Prepared *p, QVariantList &row) {
        // Example: a 5000-character text arrives cut to ShortText::kLength characters in its short
        // column and whole in its partner, which then replaces the short value; a short text
        // leaves the partner null and stays as it is.
        for (const auto &[shortPart, whole] : p->splitTexts)
            if (!row.at(whole).isNull())
                row[shortPart] = row.at(whole);
    }

    QVariant decode(const Column &c, const unsigned char *buf, ITransaction *tra) {
        // A null keeps the column's type, so callers can still tell a missing number from a
        // missing text.
        if (*reinterpret_cast<const short *>(buf + c.nullOffset))
            return QVariant(QMetaType(metaTypeOf(c)));
        const unsigned char *p = buf + c.offset;
        switch (c.type) {
        case SQL_SHORT: {
            const auto x = load<short>(p);
            return c.scale ? QVariant(scaled(x, c.scale)) : QVariant(int(x));
        }
        case SQL_LONG: {
            const auto x = load<ISC_LONG>(p);
            return c.scale ? QVariant(scaled(x, c.scale)) : QVariant(int(x));
        }
        case SQL_INT64: {
            const auto x = load<ISC_INT64>(p);
            return c.scale ? QVariant(scaled(x, c.scale)) : QVariant(qlonglong(x));
        }
        case SQL_FLOAT: {
            const auto x = load<float>(p);
            return double(x);
        }
        case SQL_DOUBLE: {
            const auto x = load<double>(p);
            return x;
        }
        case SQL_BOOLEAN:
            // A boolean is one byte; any non-zero value is true.
            return bool(*p);
        case SQL_TIMESTAMP: {
            const auto ts = load<ISC_TIMESTAMP>(p);
            return QDateTime(decodeDate(ts.timestamp_date), decodeTime(ts.timestamp_time));
        }
        case SQL_TYPE_DATE: {
            const auto x = load<ISC_DATE>(p);
            return decodeDate(x);
        }
        case SQL_TYPE_TIME: {
            const auto x = load<ISC_TIME>(p);
            return decodeTime(x);
        }
        case SQL_TEXT: {
            // Fixed text fills the column's whole length.
            QByteArray b(reinterpret_cast<const char *>(p), c.length);
            if (c.charset == kCharsetOctets)
                return b;
            // Fixed-width text comes padded with blanks.
            while (b.endsWith(' '))
                b.chop(1);
            return QString::fromUtf8(b);
        }
        case SQL_VARYING: {
            // A varying value is a 16-bit length followed by that many bytes.
            const auto n = load<unsigned short>(p);
            const QByteArray b(reinterpret_cast<const char *>(p + sizeof n), n);
            if (c.charset == kCharsetOctets)
                return b;
            return QString::fromUtf8(b);
        }
        case SQL_BLOB: {
            QByteArray b;
            // The blob is read whole into memory within the same transaction as the row.
            readBlob(tra, load<ISC_QUAD>(p), [&b](const char *data, unsigned n) { b.append(data, n); });
            if (c.subType == 1)
                return QString::fromUtf8(b);
            return b;
        }
        default:
            return {};
        }
    }

    // WriteRows: a select that writes (an execute block that gives results),
    // so it runs where writes go rather than in the read-only transaction.
    enum class Mode { Rows, Exec, Affected, WriteRows };

    // Runs one statement: a select is read whole into rows; anything else is
    // executed, with its RETURNING values as a one-row result.
    Rows run(const QString &sql, const QVariantList &params, Mode mode, int *affected = nullptr) {
        // runOnce sets single when the statement ran alone in the autocommit transaction; only
        // then is a second try safe.
        bool single = false;
        try {
            return runOnce(sql, params, mode, affected, single);
        } catch (const DbError &e) {
            // A statement of its own that lost a race to another client's
            // commit sees that commit when run again; a lock wait that ran
            // out is not tried again (the other client still holds the row).
            if (!single || !e.isUpdateConflict() || e.code() == isc_lock_timeout)
                throw;
        }
        // One more try at most; a second conflict passes to the caller.
        return runOnce(sql, params, mode, affected, single);
    }

    Rows runOnce(const QString &sql, const QVariantList &params, Mode mode, int *affected, bool &single) {
        return call([&] {
            ++g_statements;
            Prepared *p = prepare(sql);
            // WriteRows goes to the guard's transaction or the autocommit one even though the
            // engine reports the block as a select.
            ITransaction *tra = mode == Mode::WriteRows ? (guardTra ? guardTra : autoTra) : transactionFor(p);
            single = tra == autoTra;
            // A statement outside the read-only transaction may wait for locks, so it gets the
            // longer limit.
            if (tra != readTra)
                dog.allow(writeLimit());
            std::vector<unsigned char> inBuf;
            IMessageMetadata *inMeta = inputMessage(p, tra, params, inBuf);
            // inMeta is null when there are no parameters; Held then releases nothing.
            const Held<IMessageMetadata> heldIn{inMeta};
            Rows rows;
            // The rows take a copy of the name map, so they stay usable after the cache drops the
            // statement.
            rows.m_columns = p->names;
            std::vector<unsigned char> outBuf(p->outLength);
            Status st;
            if (isSelect(p)) {
                Held<IResultSet> rs{p->stmt->openCursor(&st, tra, inMeta, inBuf.data(), p->out, 0)};
                check(st);
                // Each fetched row is decoded, its blob columns read within tra, and split texts
                // merged before it is kept.
                while (rs->fetchNext(&st, outBuf.data()) == IStatus::RESULT_OK) {
                    QVariantList row;
                    row.reserve(int(p->outColumns.size()));
                    for (const Column &c : p->outColumns)
                        row << decode(c, outBuf.data(), tra);
                    joinSplitTexts(p, row);
                    rows.m_data << row;
                }
                check(st);
                rs.close(st);
            } else {
                const bool hasOut = !p->outColumns.empty();
                p->stmt->execute(&st, tra, inMeta, inBuf.data(), hasOut ? p->out : nullptr,
                                 hasOut ? outBuf.data() : nullptr);
                check(st);
                if (hasOut) {
                    QVariantList row;
                    for (const Column &c : p->outColumns)
                        row << decode(c, outBuf.data(), tra);
                    joinSplitTexts(p, row);
                    rows.m_data << row;
                }
                if (mode == Mode::Affected && affected) {
                    *affected = int(p->stmt->getAffectedRecords(&st));
                    check(st);
                }
            }
            return rows;
        });
    }

    // Into f, opened here at its path (and removed again on failure) unless
    // the caller opened it.
    bool blobToFile(const QString &sql, const QVariantList &params, QFile &f) {
        // A file the caller opened is written from its current position and never removed here.
        const bool openHere = !f.isOpen();
        const QString path = f.fileName();
        return call([&] {
            ++g_statements;
            Prepared *p = prepare(sql);
            // The first output column must be a blob; any other query throws before anything is
            // written.
            if (!isSelect(p) || p->outColumns.empty() || p->outColumns[0].type != SQL_BLOB)
                throw DbError(QStringLiteral("Запрос не выбирает двоичные данные."));
            ITransaction *tra = transactionFor(p);
            std::vector<unsigned char> inBuf;
            const Held<IMessageMetadata> inMeta{inputMessage(p, tra, params, inBuf)};
            std::vector<unsigned char> outBuf(p->outLength);
            Status st;
            Held<IResultSet> rs{p->stmt->openCursor(&st, tra, inMeta.p, inBuf.data(), p->out, 0)};
            check(st);
            // Only the first row is read; more rows are ignored.
            const bool found = rs->fetchNext(&st, outBuf.data()) == IStatus::RESULT_OK;
            check(st);
            if (found) {
                auto writeError = [&] {
                    return DbError(QStringLiteral("Не удалось записать файл «%1»: %2")
                                       .arg(QFileInfo(path).fileName(), f.errorString()));
                };
                // A file is opened and truncated only when a row was found, so with no row the
                // file is left as it was and false is returned.
                if (openHere && !f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    throw writeError();
                try {
                    const Column &c = p->outColumns[0];
                    // A null blob writes nothing, leaving an empty file when it was opened here.
                    if (!load<short>(outBuf.data() + c.nullOffset))
                        readBlob(tra, load<ISC_QUAD>(outBuf.data() + c.offset),
                                 [&](const char *data, unsigned n) {
                                     if (f.write(data, n) != qint64(n))
                                         throw writeError();
                                 });
                    if (!f.flush())
                        throw writeError();
                } catch (...) {
                    // Both write failures and engine errors remove a file opened here before the
                    // error passes on.
                    if (openHere)
                        f.remove(); // never a half-written file
                    throw;
                }
            }
            rs.close(st);
            return found;
        });
    }

    void beginGuard() {
        // Through call(), so starting a guard attaches again if needed and is refused while a lost
        // guard is still open.
        call([&] { guardTra = startTransaction(true, false); });
    }

    void commitGuard() {
        call([&] {
            Status st;
            // A successful commit releases the transaction.
            guardTra->commit(&st);
            if (st.failed()) {
                // The transaction stays open after a failed commit; end it.
                Status s2;
                guardTra->rollback(&s2);
                if (s2.failed())
                    guardTra->release();
                guardTra = nullptr;
                raise(st);
            }
            guardTra = nullptr;
        });
    }

    // Not run through call(): no watchdog and no re-attach, and no exception, since the
    // Transaction destructor calls it.
    void rollbackGuard() {
        if (!guardTra)
            return;
        Status st;
        guardTra->rollback(&st);
        if (st.failed())
            guardTra->release();
        guardTra = nullptr;
    }
};

// ---------------------------------------------------------------------------

bool DbError::isUniqueViolation() const {
    // Both the unique key code and the duplicate key code count as a unique violation.
    return m_code == isc_unique_key_violation || m_code == isc_no_dup;
}

// The same codes raise() treats as conflicts.
bool DbError::isUpdateConflict() const {
    return m_code == isc_deadlock || m_code == isc_update_conflict || m_code == isc_lock_conflict ||
           m_code == isc_lock_timeout;
}

bool DbError::isConnectionLost() const {
    return isNetworkCode(m_code);
}

// An unknown column gives an invalid QVariant instead of throwing.
QVariant Row::value(const QString &column) const {
    const int c = m_rows->columnIndex(column);
    if (c < 0)
        return {};
    return m_rows->m_data.at(m_index).at(c);
}

QString Row::str(const QString &column) const {
    const QVariant v = value(column);
    if (v.isNull())
        return {};
    // Bytes are read as UTF-8, so an octets column can be read as text.
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

// The name is looked up as given first, and upper-cased only on a miss.
int Rows::columnIndex(const QString &column) const {
    // Callers name columns in upper case almost always: no copy for them.
    const auto it = m_columns.constFind(column);
    if (it != m_columns.constEnd())
        return *it;
    return m_columns.value(column.toUpper(), -1);
}

DbConnection::DbConnection() : d(std::make_unique<Impl>()) {}

// A throwaway Impl only builds the connect string and parameters. The attachment belongs to the
// caller and has no cache, watchdog, re-attach or attach thread.
IAttachment *attachSeparately(const DbConfig &cfg) {
    DbConnection::Impl settings;
    settings.cfg = cfg;
    const QByteArray target = settings.connectString();
    const auto params = settings.dpb();
    IProvider *provider = master()->getDispatcher();
    Status st;
    IAttachment *att = provider->attachDatabase(&st, target.constData(), unsigned(params.size()), params.data());
    provider->release();
    check(st);
    return att;
}

DbConnection::~DbConnection() {
    if (g_default == this)
        g_default = nullptr;
}

// configured stays false while attaching, so a failed open leaves the connection closed and call()
// will not attach on its own.
void DbConnection::open(const DbConfig &cfg) {
    close();
    d->cfg = cfg;
    d->configured = false;
    d->attach();
    d->configured = true;
}

// Closing also clears a lost guard, so a reopened connection starts clean.
void DbConnection::close() {
    d->detach();
    d->configured = false;
    d->guardLost = false;
}

bool DbConnection::isOpen() const {
    return d->configured;
}

QString DbConnection::hostName() const {
    return d->cfg.hostName;
}

const DbConfig &DbConnection::config() const {
    return d->cfg;
}

void DbConnection::setReattachedHook(std::function<void()> hook) {
    d->reattached = std::move(hook);
}

// The thread's Db::Use wins over the default; with neither, kNoConnection is thrown.
DbConnection &Db::connection() {
    DbConnection *c = t_current ? t_current : g_default;
    if (!c)
        throw DbError(kNoConnection);
    return *c;
}

void Db::setDefaultConnection(DbConnection *c) {
    g_default = c;
}

// Each Use saves the previous connection and puts it back on destruction, so uses nest on one
// thread.
Db::Use::Use(DbConnection &c) : m_previous(t_current) {
    t_current = &c;
}

Db::Use::~Use() {
    t_current = m_previous;
}

Rows Db::select(const QString &sql, const QVariantList &params) {
    return connection().d->run(sql, params, DbConnection::Impl::Mode::Rows);
}

Rows Db::selectWriting(const QString &sql, const QVariantList &params) {
    return connection().d->run(sql, params, DbConnection::Impl::Mode::WriteRows);
}

void Db::exec(const QString &sql, const QVariantList &params) {
    connection().d->run(sql, params, DbConnection::Impl::Mode::Exec);
}

int Db::execAffected(const QString &sql, const QVariantList &params) {
    int n = 0;
    connection().d->run(sql, params, DbConnection::Impl::Mode::Affected, &n);
    return n;
}

// The first column of the first row, or a null QVariant when the query returns nothing.
QVariant Db::scalar(const QString &sql, const QVariantList &params) {
    const Rows r = select(sql, params);
    if (r.isEmpty() || r.m_data.first().isEmpty())
        return {};
    return r.m_data.first().first();
}

// The statement's RETURNING value, the one-row result of run(), as an int; 0 when it returns none.
int Db::insertReturningId(const QString &sql, const QVariantList &params) {
    const Rows r = connection().d->run(sql, params, DbConnection::Impl::Mode::Exec);
    if (r.isEmpty() || r.m_data.first().isEmpty())
        return 0;
    return r.m_data.first().first().toInt();
}

QVariant Db::fileParam(const QString &path) {
    return QVariant::fromValue(FileParam{path});
}

bool Db::blobToFile(const QString &sql, const QVariantList &params, const QString &path) {
    QFile f(path);
    return connection().d->blobToFile(sql, params, f);
}

bool Db::blobToFile(const QString &sql, const QVariantList &params, QFile &file) {
    return connection().d->blobToFile(sql, params, file);
}

std::function<void(qint64)> Db::setTransferHook(std::function<void(qint64)> hook) {
    return std::exchange(g_transferHook, std::move(hook));
}

// Results come in call order, as many per call as its results field. A single block runs alone;
// several run within one guard so they stand or fall together.
QList<int> Db::callAll(const QList<ProcedureCall> &calls) {
    const QList<Block> blocks = blocksOf(calls);
    QList<int> results;
    auto run = [&](const Block &b) {
        const Rows rows = connection().d->run(b.sql, b.params,
                                              b.results ? DbConnection::Impl::Mode::WriteRows
                                                        : DbConnection::Impl::Mode::Exec);
        for (int i = 0; i < b.results; ++i)
            results << (rows.isEmpty() ? 0 : rows.m_data.first().value(i).toInt());
    };
    if (blocks.size() == 1) {
        run(blocks.first()); // one statement is all or nothing by itself
    } else if (!blocks.isEmpty()) {
        // If a block throws, the guard's destructor rolls the earlier blocks back.
        Transaction t;
        for (const Block &b : blocks)
            run(b);
        t.commit();
    }
    return results;
}

// The same splitting callAll uses, counted without touching the database.
int Db::blocksFor(const QList<ProcedureCall> &calls) {
    return int(blocksOf(calls).size());
}

qint64 Db::statementCount() {
    return g_statements;
}
void Db::resetStatementCount() {
    g_statements = 0;
}

// Typed nulls: inputMessage sends them as NULL in the parameter's own type.
QVariant Db::nullInt() {
    return QVariant(QMetaType(QMetaType::Int));
}
QVariant Db::nullText() {
    return QVariant(QMetaType(QMetaType::QString));
}
QVariant Db::nullTimestamp() {
    return QVariant(QMetaType(QMetaType::QDateTime));
}

// Only the outermost guard starts the transaction, owns it and notes the epoch; nested guards only
// raise the depth and share it.
Transaction::Transaction() : m_conn(&Db::connection()) {
    DbConnection::Impl &d = *m_conn->d;
    if (!d.guardTra) {
        d.beginGuard(); // refused while a lost guard is still open
        m_owner = true;
        m_epoch = d.epoch;
    }
    ++d.guardDepth;
}

Transaction::~Transaction() {
    DbConnection::Impl &d = *m_conn->d;
    --d.guardDepth;
    // An owner rolls back only a guard of the same attachment; after a drop its transaction was
    // already released.
    if (m_owner && !m_done && d.epoch == m_epoch)
        d.rollbackGuard();
    // When the outermost guard ends, a lost guard no longer blocks calls.
    if (d.guardDepth == 0)
        d.guardLost = false;
}

// Committing an inner guard does nothing; the outermost commit decides.
void Transaction::commit() {
    if (!m_owner || m_done)
        return;
    DbConnection::Impl &d = *m_conn->d;
    m_done = true;
    // m_done is already set, so after this error the destructor does not roll back a transaction
    // that is gone.
    if (d.epoch != m_epoch)
        throw DbError(kLostRestored, isc_network_error);
    d.commitGuard();
}

// For "t.NAME" with no alias the name is NAME: the text cut to kLength characters as NAME, and the
// whole text under longName(NAME) only when longer. prepare pairs the two and joinSplitTexts
// merges them back into NAME.
QString ShortText::column(const QString &column, const QString &alias) {
    const QString name = alias.isEmpty() ? column.section(QLatin1Char('.'), -1) : alias;
    const QString n = QString::number(kLength);
    // The blob is sent only where the string would cut it; a null stays null in both.
    return QStringLiteral("cast(substring(%1 from 1 for %2) as varchar(%2) character set utf8) as %3, "
                          "iif(char_length(%1) > %2, %1, null) as %4")
        .arg(column, n, name, ShortText::longName(name));
}
