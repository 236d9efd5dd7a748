// The cab's ten pressure channels as the engine view reads them.
#pragma once

class TDriverCab;

// No part of the cab writes the channels yet: each reads 0.
inline double cab_pressure_channel(TDriverCab const & /*cab*/, int /*channel*/) { return 0.0; }
