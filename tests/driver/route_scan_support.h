// The route-scan test world: the fixture graph of tests/driver/data/trace.scn and a consist on it.
#pragma once

#include <string>
#include <vector>

#include "driver/auto_driver.h"
#include "driver_fixture.h"

namespace driver_test {

class trace_fixture : public driver_fixture {
protected:
    trace_fixture();

    // A consist standing with its front at the offset on the track; its driver drives forward.
    TAutoDriver &place(std::vector<consist_entry> const &entries, std::string const &track_name, double offset);
    // Fresh trace over the distance (no upkeep pass first).
    void trace(double distance);
    // Indices of the active records whose track is the named one.
    std::vector<std::size_t> records_of(std::string const &track_name) const;
    TSpeedRecord const *event_record(std::string const &event_name) const;

    TAutoDriver *driver = nullptr;
};

} // namespace driver_test
