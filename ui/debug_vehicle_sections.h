// The debug panel's four sections about the inspected vehicle: its body and couplers, its engine,
// its automatic driver and the driver's scan table.
#pragma once

#include <vector>

#include "application/ui_panel.h"
#include "ui/vehicle_motion_history.h"

class TDriverCab;
class TDynamicObject;
class TVehiclePhysics;

// What the debug panel inspects this update; any of them may be missing.
struct debug_inspection {
    TDriverCab *cab = nullptr; // the player's cab
    TDynamicObject *vehicle = nullptr;
    TVehiclePhysics *physics = nullptr; // the inspected vehicle's
};

struct debug_vehicle_lines {
    std::vector<text_line> vehicle;
    std::vector<text_line> engine;
    std::vector<text_line> ai;
    std::vector<text_line> scan_table;
};

// Keeps the vehicle section's history between updates.
class debug_vehicle_sections {
public:
    debug_vehicle_sections();
    ~debug_vehicle_sections();
    debug_vehicle_sections(debug_vehicle_sections const &) = delete;
    debug_vehicle_sections &operator=(debug_vehicle_sections const &) = delete;

    // Clears and refills the four lists; all stay empty when no vehicle is inspected.
    void update(debug_inspection const &inspected, debug_vehicle_lines &lines);

    vehicle_motion_history const &history() const { return history_; }

private:
    void add_vehicle_lines(debug_inspection const &inspected, std::vector<text_line> &lines);

    vehicle_motion_history history_;
};
