// The vehicle picker: its search line and filter, the three columns' lists and labels, and a skin dragged
// out of it.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/settings.h"
#include "launcher/skin_database.h"
#include "launcher/vehiclepicker_panel.h"
#include "tests/launcher/launcher_gui_support.h"

namespace {

} // namespace
