// Least bodies of the keyword functions the definition reader calls, until their own file lands on this
// branch: no keyword is taken, so the reader skips every control and lamp entry.
#include "cab/driver_cab.h"

bool TDriverCab::ReadControl(cParser &, std::string const &, int) { return false; }
bool TDriverCab::ReadIndicator(cParser &, std::string const &, int) { return false; }
void TDriverCab::ResetControls() {}
void TDriverCab::InitialiseControlPositions(int) {}
