// TDriverCab: the "internaldata:" cab sounds, their placement in the cab and their per-frame update.
#include "cab/driver_cab.h"

bool TDriverCab::LoadInternalData(std::string const &) { return true; }
void TDriverCab::ResetSoundOffsets() {}
void TDriverCab::PlaceSounds(glm::vec3 const &) {}
void TDriverCab::UpdateCabSounds(double) { UpdateRadioMessages(); }
void TDriverCab::UpdateRunningNoise(sound_source &) {}
bool TDriverCab::CabSoundsMuted() const { return false; }
