#include "Db.h"

#include "TDM.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
qint64 g_statements = 0;
int g_transactionDepth = 0;

QString errorText(const QSqlError &e, const QString &sql) {
    QString t = e.databaseText().trimmed();
    const QString d = e.driverText().trimmed();
    if (!d.isEmpty() && !t.contains(d))
        t = t.isEmpty() ? d : d + QLatin1Char('\n') + t;
    Q_UNUSED(sql);
    return t.isEmpty() ? QStringLiteral("Ошибка выполнения запроса к базе данных.") : t;
}

QSqlQuery run(const QString &sql, const QVariantList &params) {
    QSqlDatabase db = Db::connection();
    if (!db.isOpen())
        throw DbError(QStringLiteral("Нет соединения с базой данных."));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    ++g_statements;
    if (!q.prepare(sql))
        throw DbError(errorText(q.lastError(), sql));
    for (const QVariant &v : params)
        q.addBindValue(v);
    if (!q.exec())
        throw DbError(errorText(q.lastError(), sql));
    return q;
}
} // namespace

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
    // Text blobs may arrive as bytes.
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

int Rows::columnIndex(const QString &column) const {
    return m_columns.value(column.toUpper(), -1);
}

Rows Db::select(const QString &sql, const QVariantList &params) {
    QSqlQuery q = run(sql, params);
    Rows r;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) {
        const QString name = rec.fieldName(i).toUpper();
        if (!r.m_columns.contains(name))
            r.m_columns.insert(name, i);
    }
    while (q.next()) {
        QVariantList row;
        row.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            row << q.value(i);
        r.m_data << row;
    }
    // Releasing the statement ends its read transaction at once.
    q.finish();
    return r;
}

int Db::exec(const QString &sql, const QVariantList &params) {
    QSqlQuery q = run(sql, params);
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

QVariant Db::scalar(const QString &sql, const QVariantList &params) {
    const Rows r = select(sql, params);
    if (r.isEmpty() || r.m_data.first().isEmpty())
        return {};
    return r.m_data.first().first();
}

int Db::insertReturningId(const QString &sql, const QVariantList &params) {
    QSqlQuery q = run(sql, params);
    int id = 0;
    if (q.next())
        id = q.value(0).toInt();
    q.finish();
    return id;
}

qint64 Db::statementCount() {
    return g_statements;
}
void Db::resetStatementCount() {
    g_statements = 0;
}

QVariant Db::nullInt() {
    return QVariant(QMetaType(QMetaType::Int));
}
QVariant Db::nullText() {
    return QVariant(QMetaType(QMetaType::QString));
}
QVariant Db::nullTimestamp() {
    return QVariant(QMetaType(QMetaType::QDateTime));
}

QString Db::idList(const QList<int> &ids, const QString &column) {
    QStringList parts;
    for (int id : ids)
        parts << column + QLatin1Char('=') + QString::number(id);
    return parts.join(QLatin1String(" or "));
}

QSqlDatabase Db::connection() {
    return TDM::connection();
}

Transaction::Transaction() {
    if (g_transactionDepth++ == 0) {
        QSqlDatabase db = Db::connection();
        if (!db.transaction()) {
            --g_transactionDepth;
            throw DbError(errorText(db.lastError(), {}));
        }
        m_owner = true;
    }
}

Transaction::~Transaction() {
    --g_transactionDepth;
    if (m_owner && !m_done)
        Db::connection().rollback();
}

void Transaction::commit() {
    if (!m_owner || m_done)
        return;
    QSqlDatabase db = Db::connection();
    if (!db.commit()) {
        const QString t = errorText(db.lastError(), {});
        db.rollback();
        m_done = true;
        throw DbError(t);
    }
    m_done = true;
}
