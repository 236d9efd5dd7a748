// Reading, export, current delivery and trip logic of the traction power sources.
#include "scene/traction_power_source.h"

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include "core/logs.h"
#include "core/number_text.h"
#include "core/parser.h"

namespace {

// Always six decimals, so 60 becomes "60.000000" in the overload message.
std::string fixed_seconds(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

} // namespace

TTractionPowerSource::TTractionPowerSource(scene::node_header const &header) : scene::basic_node(header) {}

TTractionPowerSource::~TTractionPowerSource() = default;

void TTractionPowerSource::Load(cParser &parser)
{
    location = read_dvec3(parser);
    RatedVoltage = parser.take_double();
    AuxValue = parser.take_double();
    InternalResistance = parser.take_double();
    CurrentLimit = parser.take_double();
    FastTripTime = parser.take_double();
    FastTripLimit = parser.take_int();
    SlowTripTime = parser.take_double();
    // Only the first flag word counts; the rest is skipped up to "end".
    auto word = parser.take_string();
    if (word == "recuperation") {
        Regenerative = true;
    }
    else if (word == "section") {
        IsSection = true;
    }
    // If the first word was already "end", nothing more is read. An empty word stops the loop too.
    while (!word.empty() && word != "end") {
        word = parser.take_string();
    }
    // Values below 0.1, zero and negative ones included, become 0.2, while 0.1 itself stays. The
    // export then writes the replaced value.
    if (InternalResistance < 0.1) {
        InternalResistance = 0.2;
    }
}

void TTractionPowerSource::export_body(std::ostream &stream) const
{
    auto item = [&stream](double value) {
        write_shortest(stream, value);
        stream << ' ';
    };
    stream << "tractionpowersource ";
    item(location.x);
    item(location.y);
    item(location.z);
    item(RatedVoltage);
    item(AuxValue);
    item(InternalResistance);
    item(CurrentLimit);
    item(FastTripTime);
    stream << FastTripLimit << ' ';
    item(SlowTripTime);
    if (Regenerative) {
        stream << "recuperation ";
    }
    if (IsSection) {
        stream << "section ";
    }
    stream << "end\n";
}

// The remaining fields keep their defaults: 0.2 ohms inside, 1 s for a fast trip, a fast trip
// limit of 3 and 60 s for a slow trip.
void TTractionPowerSource::SetRatings(double voltage, double current)
{
    RatedVoltage = voltage;
    CurrentLimit = current;
    AuxValue = 0.0;
}

double TTractionPowerSource::LoadCurrent(double resistance)
{
    if (tripped()) {
        // a load that still short-circuits the line holds the breaker open
        if (resistance < 100.0) {
            TripTimer = 0.0;
        }
        return 0.0;
    }
    // a NaN admittance would poison the source for the rest of the run
    if (resistance == 0.0 || !std::isfinite(resistance)) {
        return 0.0;
    }
    // Collects this step's loads, while the current below comes from the previous step's total.
    // The result therefore doesn't depend on the order in which vehicles ask.
    Admittance += 1.0 / resistance;
    auto const voltage =
        static_cast<double>(static_cast<float>(PreviousAdmittance < 0.0 ? RatedVoltage * 1.083 : RatedVoltage));
    if (PreviousAdmittance == 0.0) {
        DrawnCurrent = 0.0;
        return 0.0;
    }
    auto const total_resistance = 1.0 / PreviousAdmittance + InternalResistance;
    // DrawnCurrent is the whole output, and the return value is this load's share. At 3000 V, 0.2
    // inside and a previous admittance of 0.2, the total is 5.2 ohms and about 577 A; a 10 ohm
    // load gets half, about 288 A.
    DrawnCurrent = total_resistance != 0.0 ? voltage / total_resistance : 0.0;
    return DrawnCurrent / (PreviousAdmittance * resistance);
}

void TTractionPowerSource::Update(double dt)
{
    // Clears the current left from before the trip, so the same overload isn't counted again
    // below.
    if (tripped()) {
        DrawnCurrent = 0.0;
    }
    if (DrawnCurrent > CurrentLimit) {
        FastTripped = true;
        ++TripCount;
        double trip_time = FastTripTime;
        // With a limit of 3, the fourth trip is the slow one. The count returns to 0 only when a
        // slow trip has run out.
        if (TripCount > FastTripLimit) {
            SlowTripped = true;
            trip_time = SlowTripTime;
        }
        report_error("Power overload: \"" + name + "\" disabled for " + fixed_seconds(trip_time) + "s",
                     log_types::generic);
        TripTimer = 0.0;
    }
    if (tripped()) {
        Admittance = 0.0;
        TripTimer += dt;
        if (SlowTripped) {
            if (TripTimer > SlowTripTime) {
                // FastTripped is still set here, so the source stays off until a later Update
                // clears it in the branch below.
                SlowTripped = false;
                TripCount = 0;
            }
        }
        else if (TripTimer > FastTripTime) {
            FastTripped = false;
        }
    }
    // Hands this step's demand to the next step's LoadCurrent calls and starts a new sum. The tiny
    // value in place of 0 keeps 1 / PreviousAdmittance finite.
    PreviousAdmittance = Admittance != 0.0 ? Admittance : 1e-10;
    Admittance = 1e-10;
}

namespace simulation {

void power_source_table::update(double dt)
{
    for (auto const &source : *this) {
        if (source) {
            source->Update(dt);
        }
    }
}

} // namespace simulation
