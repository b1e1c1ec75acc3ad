#pragma once

namespace Processes {

// Moves process P on by one element: finishes the running element of P whose
// live row is finishedElementId (0 when none has finished: launch, restart),
// starts the next waiting element by its type and sets the document's status
// (documentId 0 or -1: a process without a document). A registration the
// document no longer needs is passed over; a dispatch to the archive, or the
// end of the element list, ends the process.
//
// Runs inside the caller's Transaction when there is one, so a stage action
// and its advancement land together; in a transaction of its own otherwise.
//
// Nothing happens when P has already ended, or when finishedElementId names
// no running element of P (another client finished it first): starting the
// next element again would skip one.
void advanceProcess(int processId, int finishedElementId, int documentId);

} // namespace Processes
