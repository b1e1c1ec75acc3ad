#include "Advance.h"

#include "core/Db.h"

namespace Processes {

// The rules live in the database: one request however many elements move.
void advanceProcess(int processId, int finishedElementId, int documentId) {
    Transaction tr;
    Db::exec(QStringLiteral("execute procedure ADVANCE_PROCESS(?, ?, ?)"),
             {processId, finishedElementId, documentId});
    tr.commit();
}

} // namespace Processes
