// The memory-cell value events: update, copy, get and put cell values, ask a train about itself, log cells.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include <glm/vec3.hpp>

#include "events/basic_event.h"
#include "events/event_condition.h"
#include "events/event_types.h"

class TMemCell;
class TAutoDriver;

// The data record a value event carries; automatic drivers read it from passive command events.
class input_event : public basic_event {
public:
    // Update mask for TMemCell::UpdateValues: 1 text, 2 value 1, 4 value 2, 8 add instead of set.
    // The whois event keeps its whole mode number here.
    std::uint32_t flags = 0;
    std::string text; // case kept
    double value1 = 0.0;
    double value2 = 0.0;
    TMemCell *data_cell = nullptr; // source cell, not owning
    std::string data_cell_name;
    glm::dvec3 location{0.0}; // scenery position of the command
    command_kind command = cm_unknown;

protected:
    // Binds every target as a memory cell, reporting the missing ones.
    void bind_memcell_targets();
    // The bound cell of a target; null when it is missing.
    static TMemCell *target_cell(event_target const &target);
    // Logs the changed cell and passes its command to the drivers on its track.
    static void hand_over(TMemCell &cell);
    // UpdateValues of the record with the flags on every bound target cell, each handed over.
    void update_target_cells() const;
    // "[text] [v1] [v2]" with "X" for every part the mask leaves out.
    std::string masked_values_text() const;
};

// "updatevalues" and "addvalues" (the factory sets the add bit 8 for the latter).
class updatevalues_event : public input_event {
public:
    void init() override;
    bool is_instant() const override;
    std::string type() const override;

    event_condition condition;

protected:
    void deserialize_type(cParser &input, scene::scratch_data &scratch) override;
    void run_type() override;
    void export_type(std::ostream &stream) const override;
};

// "copyvalues": the source cell's text and values into the targets.
class copyvalues_event : public input_event {
public:
    copyvalues_event() { flags = 7; }
    void init() override;
    std::string type() const override { return "copyvalues"; }

protected:
    void deserialize_type(cParser &input, scene::scratch_data &scratch) override;
    void run_type() override;
    void export_type(std::ostream &stream) const override;
};

// "getvalues": hands the command of its first target cell to the activating vehicle's driver.
class getvalues_event : public input_event {
public:
    void init() override;
    std::string type() const override { return "getvalues"; }

    void send_to_driver(TAutoDriver *driver) override;
    bool is_command_pending() const override;
    std::string input_text() const override;
    command_kind input_command() const override;
    double input_value(int index) const override;
    glm::dvec3 input_location() const override;

protected:
    void deserialize_type(cParser &input, scene::scratch_data &scratch) override;
    void run_type() override;
    void export_type(std::ostream &stream) const override;
};

// "putvalues": its own command, values and location handed to the activating vehicle.
class putvalues_event : public input_event {
public:
    void init() override {}
    std::string type() const override { return "putvalues"; }

    std::string input_text() const override { return text; }
    command_kind input_command() const override { return command; }
    double input_value(int index) const override;
    glm::dvec3 input_location() const override { return location; }

protected:
    void deserialize_type(cParser &input, scene::scratch_data &scratch) override;
    void run_type() override;
    void export_type(std::ostream &stream) const override;
};

// "whois": facts about the activating vehicle or its train written into the target cells.
class whois_event : public input_event {
public:
    whois_event() { flags = 7; }
    void init() override;
    std::string type() const override { return "whois"; }

protected:
    void deserialize_type(cParser &input, scene::scratch_data &scratch) override;
    void run_type() override;
    void export_type(std::ostream &stream) const override;
};

// "logvalues": the target cells, or every cell, to the program log.
class logvalues_event : public basic_event {
public:
    void init() override;
    std::string type() const override { return "logvalues"; }

protected:
    void deserialize_type(cParser &input, scene::scratch_data &scratch) override;
    void run_type() override;
    void export_type(std::ostream &stream) const override {}
};
