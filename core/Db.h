#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>

struct DbConfig;
class QFile;

// A database error that escapes a handler; the application shows it in the
// standard error box and goes on.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &text, int code = 0)
        : std::runtime_error(text.toStdString()), m_text(text), m_code(code) {}
    QString text() const { return m_text; }
    // The engine's first error code (isc_*), 0 when the error is the program's own.
    int code() const { return m_code; }
    bool isUniqueViolation() const;
    // Another client changed or locked the same row first.
    bool isUpdateConflict() const;
    // The connection was lost or a call was given up; the action did not happen.
    bool isConnectionLost() const;

private:
    QString m_text;
    int m_code;
};

class Rows;

// One call of a stored procedure in a batch run by Db::callAll.
struct ProcedureCall {
    QString procedure; // the program's own name for it, never outside input
    QVariantList args;
    int results = 0; // how many of its outputs (integers, in order) come back
};

// One row of a result held in memory. A NULL column reads as 0 or empty text.
class Row {
public:
    Row(const Rows *rows, int index) : m_rows(rows), m_index(index) {}
    QVariant value(const QString &column) const;
    int toInt(const QString &column) const { return value(column).toInt(); }
    QString str(const QString &column) const;
    QDateTime dateTime(const QString &column) const { return value(column).toDateTime(); }
    QByteArray bytes(const QString &column) const { return value(column).toByteArray(); }
    bool isNull(const QString &column) const { return value(column).isNull(); }

private:
    const Rows *m_rows;
    int m_index;
};

// A whole result, read before the statement is released.
class Rows {
public:
    int size() const { return int(m_data.size()); }
    bool isEmpty() const { return m_data.isEmpty(); }
    Row at(int i) const { return Row(this, i); }
    Row first() const { return at(0); }
    int columnIndex(const QString &column) const; // -1 when the result has no such column

    class const_iterator {
    public:
        const_iterator(const Rows *r, int i) : m_r(r), m_i(i) {}
        Row operator*() const { return Row(m_r, m_i); }
        const_iterator &operator++() {
            ++m_i;
            return *this;
        }
        bool operator!=(const const_iterator &o) const { return m_i != o.m_i; }

    private:
        const Rows *m_r;
        int m_i;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    friend class DbConnection;
    friend class Db;
    friend class Row;
    QHash<QString, int> m_columns; // upper-case names
    QList<QVariantList> m_data;
};

// One attachment to a database on Firebird's own client library. Reads run in
// a kept read-only read-committed transaction, single writes in a kept
// read-write one that commits each statement, and a Transaction guard runs
// its statements in a read-write read-committed transaction of its own.
// Prepared statements are kept per SQL text, so a repeated statement costs
// one round trip. A lost connection is re-attached once and the failed call
// reported; a call that gets no answer within the configured time is given up.
class DbConnection {
public:
    DbConnection();
    ~DbConnection();
    DbConnection(const DbConnection &) = delete;
    DbConnection &operator=(const DbConnection &) = delete;

    // Throws DbError with the engine's text when the attachment fails.
    void open(const DbConfig &cfg);
    void close();
    bool isOpen() const;
    QString hostName() const;
    // What it was opened with (the account of a personal login; the event
    // listener attaches with the same).
    const DbConfig &config() const;
    // Called after a lost attachment was made anew (not on open), so what
    // lives beside the connection can follow it.
    void setReattachedHook(std::function<void()> hook);

    struct Impl;

private:
    friend class Db;
    friend class Transaction;
    std::unique_ptr<Impl> d;
};

// All SQL runs through here on the one connection of the data module. Values
// always travel as bound parameters (positional "?"); only integers built by
// the program itself are ever spliced into the text.
class Db {
public:
    static Rows select(const QString &sql, const QVariantList &params = {});
    static void exec(const QString &sql, const QVariantList &params = {});
    // As exec, and gives the number of rows changed (one more round trip).
    static int execAffected(const QString &sql, const QVariantList &params = {});
    // As select, for a select that writes (an execute block that gives rows):
    // it runs in the writing transaction, not the read-only one.
    static Rows selectWriting(const QString &sql, const QVariantList &params = {});
    // First column of the first row, or an invalid QVariant when there is no row.
    static QVariant scalar(const QString &sql, const QVariantList &params = {});
    // Runs "insert ... returning ID" and gives the new ID.
    static int insertReturningId(const QString &sql, const QVariantList &params = {});

    // A parameter that streams the file at path into a blob column.
    static QVariant fileParam(const QString &path);
    // Writes the blob in the first column of the first row into a file, in
    // segments; false when there is no row. A NULL blob writes an empty file.
    static bool blobToFile(const QString &sql, const QVariantList &params, const QString &path);
    // The same into a file the caller has opened for writing; the caller
    // decides what becomes of it when nothing or only part was written.
    static bool blobToFile(const QString &sql, const QVariantList &params, QFile &file);
    // Called between the segments of a file streamed in or out with the bytes
    // moved so far, so a long transfer can keep the screen painted; an empty
    // function removes it. Gives the one set before.
    static std::function<void(qint64)> setTransferHook(std::function<void(qint64)> hook);

    // Runs the calls in order as one request: an execute block that does
    // nothing but call them, every value bound (a text longer than the short
    // form goes as a blob). Gives the results the calls ask for, in order.
    // Calls too many for one block (the engine caps a statement's text and
    // its parameter message) go as the fewest blocks that hold them, in one
    // transaction, so the whole is still all or nothing.
    static QList<int> callAll(const QList<ProcedureCall> &calls);
    // The blocks callAll would send for these calls, in order (for tests).
    static int blocksFor(const QList<ProcedureCall> &calls);

    static qint64 statementCount();
    static void resetStatementCount();

    // Typed NULLs for binding (any NULL binds; these read clearer).
    static QVariant nullInt();
    static QVariant nullText();
    static QVariant nullTimestamp();

    // The connection Db calls go to: the data module's, or one made current by Use.
    static DbConnection &connection();
    static void setDefaultConnection(DbConnection *c);

    // While alive, Db calls of this thread go to another connection (a second
    // client in tests).
    class Use {
    public:
        explicit Use(DbConnection &c);
        ~Use();
        Use(const Use &) = delete;
        Use &operator=(const Use &) = delete;

    private:
        DbConnection *m_previous;
    };
};

// Runs a multi-statement operation as one transaction: commits when commit() is
// called, rolls back if the guard is left without it (an error thrown midway).
// Nested guards join the outermost one.
class Transaction {
public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    DbConnection *m_conn;
    bool m_owner = false;
    bool m_done = false;
    quint64 m_epoch = 0;
};

// Runs the work, which opens its own transaction, up to `attempts` times: a
// client that waited for another one's lock is refused by the engine once
// that one commits, and the next attempt reads what it wrote. Any other
// error, or the last conflict, goes to the caller.
template <class F> auto retryOnConflict(int attempts, F work) -> decltype(work()) {
    for (int attempt = 1;; ++attempt) {
        try {
            return work();
        } catch (const DbError &e) {
            if (attempt >= attempts || !e.isUpdateConflict())
                throw;
        }
    }
}
