#include "OrgData.h"

namespace OrgData {

namespace {
// Per thread: a second client in a test runs on a thread of its own.
thread_local std::function<void()> g_beforeWrite;
} // namespace

bool isDuplicate(const DbError &e) {
    return e.isUniqueViolation();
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
