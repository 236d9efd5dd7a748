// TTractionPowerSource: a substation feeding the overhead wires, or a section marker; and the table of them.
#pragma once

#include <iosfwd>

#include "scene/named_registry.h"
#include "scene/scene_node.h"

class cParser;

class TTractionPowerSource : public scene::basic_node {
public:
    explicit TTractionPowerSource(scene::node_header const &header);
    ~TTractionPowerSource() override;

    // The node body after its header, up to and including "end".
    void Load(cParser &parser);
    void export_body(std::ostream &stream) const override;
    // For the sources made on the fly for spans naming a missing one.
    void SetRatings(double voltage, double current);
    // Amperes delivered into one load of R ohms, from the previous step's total admittance.
    double LoadCurrent(double resistance);
    // The per-step trip logic.
    void Update(double dt);

    bool tripped() const { return FastTripped || SlowTripped; }

    bool IsSection = false;
    double RatedVoltage = 0.0;
    double AuxValue = 0.0;
    double InternalResistance = 0.2;
    double CurrentLimit = 0.0;
    double FastTripTime = 1.0;
    int FastTripLimit = 3;
    double SlowTripTime = 60.0;
    bool Regenerative = false;
    double DrawnCurrent = 0.0;
    double Admittance = 1e-10;
    double PreviousAdmittance = 1e-10;
    bool FastTripped = false;
    bool SlowTripped = false;
    double TripTimer = 0.0;
    int TripCount = 0;
};

namespace simulation {

class power_source_table : public named_registry<TTractionPowerSource> {
public:
    // Steps every source in table order; called once per simulation step with the whole step.
    void update(double dt);
};

} // namespace simulation
