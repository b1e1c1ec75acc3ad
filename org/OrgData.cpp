#include "OrgData.h"

namespace OrgData {

namespace {
std::function<void()> g_beforeWrite;
} // namespace

bool isDuplicate(const DbError &e) {
    const QString t = e.text();
    return t.contains(QLatin1String("duplicate value"), Qt::CaseInsensitive) ||
           t.contains(QLatin1String("UNIQUE KEY"), Qt::CaseInsensitive);
}

bool isConflict(const DbError &e) {
    const QString t = e.text();
    return t.contains(QLatin1String("update conflicts"), Qt::CaseInsensitive) ||
           t.contains(QLatin1String("deadlock"), Qt::CaseInsensitive) ||
           t.contains(QLatin1String("lock time-out"), Qt::CaseInsensitive) ||
           t.contains(QLatin1String("lock conflict"), Qt::CaseInsensitive);
}

bool violates(const DbError &e, const char *indexName) {
    return isDuplicate(e) && e.text().contains(QLatin1String(indexName), Qt::CaseInsensitive);
}

bool lockRow(const char *table, int id, bool visibleOnly) {
    const QString sql = QStringLiteral("select ID from %1 where ID=%2%3 with lock")
                            .arg(QLatin1String(table))
                            .arg(id)
                            .arg(visibleOnly ? QStringLiteral(" and VISIBLE=1") : QString());
    return !Db::select(sql).isEmpty();
}

void setBeforeWrite(std::function<void()> hook) {
    g_beforeWrite = std::move(hook);
}

void beforeWrite() {
    // Once: the second client's own operation passes here too, and so does a
    // transaction that runs again.
    if (!g_beforeWrite)
        return;
    const std::function<void()> hook = std::move(g_beforeWrite);
    g_beforeWrite = nullptr;
    hook();
}

} // namespace OrgData
