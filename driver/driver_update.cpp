// The driver's update loop: clocks, the decision step, the consist sample and the engine release.
#include "driver/auto_driver.h"

void TAutoDriver::SampleConsist() {}
void TAutoDriver::SetReactionParameters() {}
bool TAutoDriver::ReleaseEngine() { return false; }
void TAutoDriver::HoldStandingTrain() {}
void TAutoDriver::UpdatePantographs() {}
void TAutoDriver::UpdateLights() {}
double TAutoDriver::CheckLateness() { return 0.0; }
void TAutoDriver::PlayAnnouncement(int kind) { last_announcement = kind; }
int TAutoDriver::ConsistBrakeKind() const { return 0; }
