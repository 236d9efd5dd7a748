// Isolated track circuits: the circuit list, binding after loading, occupancy counting and reports.
#include "scene/isolated.h"

#include <cmath>

#include "core/settings.h"
#include "core/utilities.h"
#include "driver/auto_driver.h"
#include "events/event_registry.h"
#include "events/memcell.h"
#include "core/external_report_hooks.h"
#include "simulation/registries.h"
#include "vehicle/dynamic_object.h"

// Counts entries to and exits from each circuit and turns the change between zero and non-zero
// into events, external reports and memory cell bits. The circuits form a linked list that
// isolated_list owns and deletes. BindAll looks up the events and cells by circuit name; Modify
// then carries each change along the Area chain, and modify_level applies it to one circuit at a
// time.
isolated_circuit_list isolated_list;

namespace {

constexpr int report_circuit_free = 10;
constexpr int report_circuit_busy = 11;

void queue_event(basic_event *event, TDynamicObject *vehicle)
{
    if (event != nullptr) {
        simulation::event_registry.add_to_queue(event, vehicle, 0.0);
    }
}

} // namespace

isolated_circuit_list::~isolated_circuit_list() { clear(); }

TIsolated *isolated_circuit_list::find(std::string const &circuit_name) const
{
    for (auto *circuit = head; circuit != nullptr; circuit = circuit->NextCircuit) {
        if (circuit->name == circuit_name) {
            return circuit;
        }
    }
    return nullptr;
}

// Doesn't look for an existing circuit of that name; FindOrCreate does that first. New circuits go
// to the front, so walks over the list meet the newest first.
TIsolated *isolated_circuit_list::create(std::string const &circuit_name)
{
    auto *circuit = new TIsolated(circuit_name);
    circuit->NextCircuit = head;
    head = circuit;
    return circuit;
}

void isolated_circuit_list::clear()
{
    while (head != nullptr) {
        // The link is read before the delete, as it lives inside the circuit being deleted.
        // Pointers to circuits kept elsewhere dangle after clear().
        auto *next = head->NextCircuit;
        delete head;
        head = next;
    }
}

TIsolated::TIsolated(std::string circuit_name) : name(std::move(circuit_name)) {}

TIsolated *TIsolated::FindOrCreate(std::string const &circuit_name)
{
    if (auto *circuit = isolated_list.find(circuit_name)) {
        return circuit;
    }
    return isolated_list.create(circuit_name);
}

// A name without a circuit is reported as free.
void TIsolated::ReportState(std::string const &circuit_name)
{
    auto const *circuit = isolated_list.find(circuit_name);
    bool const busy = circuit != nullptr && circuit->Counter > 0;
    external_report_name(circuit_name, busy ? report_circuit_busy : report_circuit_free);
}

void TIsolated::ReportAll()
{
    for (auto const *circuit = isolated_list.first(); circuit != nullptr; circuit = circuit->NextCircuit) {
        external_report_name(circuit->name, circuit->Counter > 0 ? report_circuit_busy : report_circuit_free);
    }
    external_report_name("none", report_circuit_free);
}

void TIsolated::BindAll()
{
    for (auto *circuit = isolated_list.first(); circuit != nullptr; circuit = circuit->NextCircuit) {
        // Events are bound before the cell lookup, because the continue below skips the rest for
        // circuits whose cell already exists.
        circuit->BindEvents();
        circuit->MemCell = simulation::memcell_registry.find(circuit->name);
        if (circuit->MemCell != nullptr) {
            continue;
        }
        scene::node_header header;
        header.range_min = 0.0;
        header.name = circuit->name;
        header.type = "memcell";
        auto cell = std::make_unique<TMemCell>(header);
        cell->exportable = false; // made here, so the scenery export leaves it out
        // The raw pointer must be taken before the move below, which leaves cell null. The
        // registry then owns the cell and the circuit only refers to it.
        circuit->MemCell = cell.get();
        simulation::memcell_registry.insert(std::move(cell), circuit->name);
    }
}

// The event names are the circuit name plus a suffix, such as "c1:busy" for circuit "c1". An event
// that isn't found may stay null, as queue_event skips null.
void TIsolated::BindEvents()
{
    auto &events = simulation::event_registry;
    BusyEvent = events.find_event(name + ":busy");
    FreeEvent = events.find_event(name + ":free");
    IncEvent = events.find_event(name + ":inc");
    DecEvent = events.find_event(name + ":dec");
}

// Applies the change to this circuit and then to each one reached through Area. The early return
// ends the whole walk, so the areas further up stay untouched too.
void TIsolated::Modify(int delta, TDynamicObject *vehicle)
{
    for (auto *circuit = this; circuit != nullptr; circuit = circuit->Area) {
        // A point leaving a circuit that counts none was never counted in there, nor in its areas.
        if (circuit->Counter == 0 && delta < 0) {
            return;
        }
        circuit->modify_level(delta, vehicle);
    }
}

// The state event is queued before the inc or dec event. From 0, a delta of 1 queues BusyEvent
// then IncEvent; going from 1 to 2 queues IncEvent alone; from 2, a delta of -2 queues FreeEvent
// then DecEvent.
void TIsolated::modify_level(int delta, TDynamicObject *vehicle)
{
    int const count = Counter;
    if (count != 0) {
        Counter = count + delta;
        if (count == -delta) {
            become_free(vehicle);
        }
    } else {
        Counter = delta;
        if (delta != 0) {
            become_busy(vehicle);
        }
    }
    if (delta > 0) {
        queue_event(IncEvent, vehicle);
    } else if (delta < 0) {
        queue_event(DecEvent, vehicle);
    }
}

void TIsolated::become_free(TDynamicObject *vehicle)
{
    queue_event(FreeEvent, vehicle);
    if (global_settings().multiplayer != 0) {
        external_report_name(name, report_circuit_free);
    }
    set_cell_bits(false);
}

// The event goes out in every mode, the report only in multiplayer. The plain name is used for the
// free report, while this one may carry a train name.
void TIsolated::become_busy(TDynamicObject *vehicle)
{
    queue_event(BusyEvent, vehicle);
    if (global_settings().multiplayer != 0) {
        external_report_name(busy_report_name(vehicle), report_circuit_busy);
    }
    set_cell_bits(true);
}

std::string TIsolated::busy_report_name(TDynamicObject const *vehicle) const
{
    if (vehicle == nullptr || !global_settings().isolatedtrainnumber) {
        return name;
    }
    // The vehicle's own driver is used only if it is Primary; otherwise the controlling driver
    // stands in, and with neither the circuit name goes out alone.
    TAutoDriver const *driver = vehicle->Driver.get();
    if (driver == nullptr || !driver->Primary()) {
        driver = vehicle->ControllingDriver;
    }
    if (driver == nullptr) {
        return name;
    }
    auto const &train = driver->Timetable().TrainName;
    if (train == "none") {
        return name;
    }
    // Circuit "c1" and train "1234" give "c1:1234".
    return name + ":" + to_ascii_printable(train);
}

void TIsolated::set_cell_bits(bool busy)
{
    if (MemCell == nullptr) {
        return;
    }
    int const value = saturated_int(MemCell->value2);
    // Busy sets only the lowest bit, while free clears the whole low byte; higher bits survive
    // both. A cell holding 256 goes to 257 and back to 256, and one holding 263 also drops to 256
    // when freed.
    int const updated = busy ? (value | 1) : (value & ~255);
    MemCell->UpdateValues("", 0.0, static_cast<double>(updated), 4);
}
