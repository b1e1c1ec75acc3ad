#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <stdexcept>

// A database error that escapes a handler; the application shows it in the
// standard error box and goes on.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

class Rows;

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
    friend class Db;
    friend class Row;
    QHash<QString, int> m_columns; // upper-case names
    QList<QVariantList> m_data;
};

// All SQL runs through here on the one connection of the data module. Values
// always travel as bound parameters (positional "?"); only integers built by
// the program itself are ever spliced into the text.
class Db {
public:
    static Rows select(const QString &sql, const QVariantList &params = {});
    static int exec(const QString &sql, const QVariantList &params = {}); // rows affected
    // First column of the first row, or an invalid QVariant when there is no row.
    static QVariant scalar(const QString &sql, const QVariantList &params = {});
    // Runs "insert ... returning ID" and gives the new ID.
    static int insertReturningId(const QString &sql, const QVariantList &params = {});

    static qint64 statementCount();
    static void resetStatementCount();

    // Typed NULLs for binding.
    static QVariant nullInt();
    static QVariant nullText();
    static QVariant nullTimestamp();

    // "ID=12 or ID=7": integers only.
    static QString idList(const QList<int> &ids, const QString &column = QStringLiteral("ID"));

    static QSqlDatabase connection();
};

// Runs a multi-statement operation as one transaction: commits when commit() is
// called, rolls back if the guard is left without it (an error thrown midway).
class Transaction {
public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    bool m_owner = false;
    bool m_done = false;
};
