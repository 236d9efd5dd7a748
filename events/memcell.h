// TMemCell: a named scenery cell holding one text and two numbers, read as variables and as driver commands.
#pragma once

#include <iosfwd>
#include <string>

#include <glm/vec3.hpp>

#include "events/event_types.h"
#include "scene/scene_node.h"

class cParser;
class TTrack;
class TAutoDriver;
class basic_event;

class TMemCell : public scene::basic_node {
public:
    explicit TMemCell(scene::node_header const &header);
    ~TMemCell() override;
    // Copies every field by value (the simulation's own cells are filled this way).
    TMemCell &operator=(TMemCell const &other);

    // The node body after the node header, the position included, up to "endmemcell".
    void Load(cParser &input);
    // Sets command and command_pending from the text.
    command_kind ClassifyCommand();
    bool IsVelocityCommand() const;
    // Mask bits: 1 text, 2 value 1, 4 value 2; with 8 they add instead of set.
    void UpdateValues(std::string const &new_text, double new_value1, double new_value2, int mask);
    // Mask bits as UpdateValues; modes 0 all, 1 any, 2 none.
    bool Compare(std::string const &other_text, double other_value1, double other_value2, int mask,
                 comparison_kind text_comparison = cmp_equal, comparison_kind value1_comparison = cmp_equal,
                 comparison_kind value2_comparison = cmp_equal, int mode = 0) const;
    // Hands the cell's command to the driver (reason 8); nothing for a null driver.
    void SendCommand(TAutoDriver *driver, glm::dvec3 const *command_location) const;
    // A vehicle took the command: a pending one is cleared and the ":sent" event queued once.
    void MarkCommandSent();
    // "[text] [v1] [v2]", numbers with two decimals.
    std::string ValuesText() const;
    void LogValues() const;
    void export_body(std::ostream &stream) const override;

    std::string track_name;
    TTrack *track = nullptr;
    bool exportable = true; // false for cells the system made itself
    std::string text;
    double value1 = 0.0;
    double value2 = 0.0;
    command_kind command = cm_unknown;
    bool command_pending = false;
    basic_event *sent_event = nullptr; // name + ":sent"
};

bool compare_values(double left, double right, comparison_kind kind);
bool compare_texts(std::string const &left, std::string const &right, comparison_kind kind);

#include "scene/named_registry.h"

namespace simulation {

// The memory cells by name, in reading order.
class memcell_table : public named_registry<TMemCell> {
public:
    // First-init, after the events and launchers: the ":sent" events and the tracks.
    void bind_tracks();
    // LogValues of every cell in order.
    void log_all() const;
};

} // namespace simulation
