#include "DocumentsModule.h"

#include "core/TGenMDIForm.h"

namespace Documents {
void install(TGenMDIForm *main) { (void)main; }
} // namespace Documents
