#include "CardsModule.h"

#include "core/TGenMDIForm.h"

namespace Cards {
void install(TGenMDIForm *main) { (void)main; }
} // namespace Cards
