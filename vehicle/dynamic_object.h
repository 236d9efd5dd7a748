// TDynamicObject: one vehicle of the scene. Least form so far: a name and its owned physics.
#pragma once

#include <memory>
#include <string>

class TVehiclePhysics;

// Stand-in until the vehicle layer is built: no model, no track cursors, no placement.
class TDynamicObject {
public:
    TDynamicObject();
    ~TDynamicObject();
    TDynamicObject(TDynamicObject const &) = delete;
    TDynamicObject &operator=(TDynamicObject const &) = delete;

    std::string name;
    std::unique_ptr<TVehiclePhysics> Physics;
};
