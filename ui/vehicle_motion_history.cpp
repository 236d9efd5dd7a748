// The two sample rings of the inspected vehicle.
#include "ui/vehicle_motion_history.h"


void vehicle_motion_history::record(double speed, double time) {
    double const elapsed = time - previous_time_;
    // NaN before the first sample; two updates in one simulation step (or paused) have no rate
    if (elapsed > 0.0) {
        latest_acceleration_ = static_cast<float>((speed - previous_speed_) / elapsed);
        accelerations_[acceleration_position_] = latest_acceleration_;
        acceleration_position_ = (acceleration_position_ + 1) % size;
        latest_speed_ = static_cast<float>(speed);
        speeds_[speed_position_] = latest_speed_;
        speed_position_ = (speed_position_ + 1) % size;
    }
    previous_speed_ = speed;
    previous_time_ = time;
}
