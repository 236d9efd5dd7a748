// The train the timetable and scenario panels show: the vehicle in view and the driver that speaks for it.
#pragma once

class TAutoDriver;
class TDynamicObject;

namespace ui {

// In free fly the vehicle the camera rides with, else the nearest one within 20 m of the camera;
// otherwise the player's vehicle. Null when there is none.
TDynamicObject *train_in_view();
// The vehicle's own driver once it has checked its consist, else the consist's owner; may be null.
TAutoDriver *train_driver(TDynamicObject const *vehicle);

} // namespace ui
