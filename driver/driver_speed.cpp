// The driver's speed choice and its traction and brake actions.
#include "driver/auto_driver.h"

void TAutoDriver::ChooseSpeed(double) {}
void TAutoDriver::SetOrderDistances() {}
void TAutoDriver::CheckStopWait() {}
void TAutoDriver::AdjustForObstacle() {}
void TAutoDriver::LimitVelocity() {}
void TAutoDriver::AdjustForNextVelocity(double) {}
void TAutoDriver::LimitAcceleration() {}
void TAutoDriver::StepRunningBrakeTest() {}
float TAutoDriver::BrakingDistanceFactor(float) const { return 1.f; }
void TAutoDriver::StepControls() {}
void TAutoDriver::ChooseTractionAction() {}
void TAutoDriver::ChooseBrakeAction() {}
void TAutoDriver::ShiftGears() {}
void TAutoDriver::UpdateControls() {}
void TAutoDriver::SetSpeedControl(double) {}
void TAutoDriver::ReleaseIndependentBrake() {}
void TAutoDriver::DecreaseTractionFully(bool) {}
