// Least bodies of the cab functions the definition reader calls whose own files have not landed on this
// branch yet; each goes when its owner's file is merged.
#include "cab/driver_cab.h"

bool TDriverCab::ReadControl(cParser &, std::string const &, int) { return false; }
bool TDriverCab::ReadIndicator(cParser &, std::string const &, int) { return false; }
void TDriverCab::ResetControls() {}
void TDriverCab::InitialiseControlPositions(int) {}
