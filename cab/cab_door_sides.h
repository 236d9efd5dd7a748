// Which of a vehicle's two door records lies on the left or the right of the driver in a cab.
#pragma once

namespace cab_doors {

// A side as the driver sees it.
enum class side { left, right };

// The door records belong to the vehicle's body: record 1 lies on the left of a driver in cab 1 and
// on the right of one in cab 2, which the mover's occupied cab calls -1. Without an occupied end the
// sides are those of cab 1. A vehicle turned round in its consist turns its cabs with it, so only
// the cab counts.
constexpr int record(int cab, side seen) {
    bool const rear = cab == 2 || cab < 0;
    return (seen == side::left) != rear ? 1 : 0;
}

} // namespace cab_doors
