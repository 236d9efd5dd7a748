// Test programs, benchmarks and fuzz targets above the core register the subsystems' hooks at start, as main does.
#include "application/subsystem_hooks.h"

namespace {

// Only plain function pointers are stored, so this is safe from a static initialiser.
[[maybe_unused]] bool const registered = (register_subsystem_hooks(), true);

} // namespace
