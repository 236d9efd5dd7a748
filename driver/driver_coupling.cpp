// The driver's order steps: coupling, uncoupling, direction changes and the reverser.
#include "driver/auto_driver.h"

void TAutoDriver::StepOrder() {}
void TAutoDriver::StepCoupling() {}
void TAutoDriver::StepUncoupling() {}
bool TAutoDriver::SyncReverser() { return false; }
