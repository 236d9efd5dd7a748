// The multiple event: reading its two branches, binding the children and the condition, launching a branch, writing it back.
#include "events/multi_event.h"

#include <ostream>

#include "core/logs.h"
#include "core/parser.h"
#include "core/settings.h"
#include "core/word_text.h"
#include "events/event_registry.h"
#include "core/external_report_hooks.h"
#include "simulation/registries.h"
#include "vehicle/dynamic_object.h"

namespace {
// Condition bits that compare memory cells: text, value 1, value 2.
constexpr std::uint32_t cell_comparison_bits = 1u | 2u | 4u;
// A shorter self link would queue the event again and again without a pause.
constexpr double minimum_self_delay = 5.0;
} // namespace

std::string multi_event::type() const { return "multiple"; }

std::vector<std::string> multi_event::child_names() const
{
    std::vector<std::string> names;
    names.reserve(children.size());
    for (auto const &entry : children) {
        names.push_back(entry.name);
    }
    return names;
}

// "else" flips the branch the following names go to; "condition" ends the list.
void multi_event::deserialize_type(cParser &input, scene::scratch_data &)
{
    has_else = false;
    for (;;) {
        input.fetch_tokens(1);
        auto const token = input.peek();
        if (token.empty() || is_tail_keyword(token)) {
            return;
        }
        if (token == "condition") {
            condition.deserialize(input);
            return;
        }
        if (token == "else") {
            has_else = !has_else;
        }
        else if (token.starts_with("none_")) {
            write_log_str("Multi-event \"" + name + "\" ignored link to event \"" + token + "\"", log_types::generic);
        }
        else {
            children.push_back({!has_else, nullptr, token});
        }
    }
}

bool multi_event::compares_cells() const { return (condition.flags & cell_comparison_bits) != 0; }

void multi_event::init()
{
    // Missing cells only drop the comparison: a multiple event is never disabled by its targets.
    auto const was_ignored = ignored;
    bind_targets_in(simulation::memcell_registry, "memory cell", compares_cells());
    auto missing_cell = false;
    for (auto const &target : targets) {
        missing_cell = missing_cell || target.object == nullptr;
    }
    if (missing_cell) {
        condition.flags &= ~cell_comparison_bits;
        ignored = was_ignored;
    }
    condition.cells = &targets;
    condition.bind_tracks();

    auto const &events = simulation::event_registry.all_events();
    for (auto &entry : children) {
        auto const index = simulation::event_registry.find_index(entry.name);
        if (index < 0 || static_cast<std::size_t>(index) >= events.size()) {
            entry.event = nullptr;
            report_missing_child(entry.name);
            continue;
        }
        entry.event = events[static_cast<std::size_t>(index)].get();
    }
}

void multi_event::report_missing_child(std::string const &child_name) const
{
    report_error("Bad event: \"" + name + "\" (type: " + type() + ") can't find event \"" + child_name + "\"",
                 log_types::generic);
}

void multi_event::run_type()
{
    auto const passed = condition.test();
    if (!passed && !has_else) {
        return;
    }
    write_log("Type: Multi-event", log_types::generic);
    // A child may run at once and start another launch of this event; the vehicle stays this one's.
    auto *const launcher = activator;
    for (auto const &entry : children) {
        if (entry.event == nullptr || entry.main_branch != passed) {
            continue;
        }
        if (entry.event == this && delay < minimum_self_delay) {
            continue;
        }
        simulation::event_registry.add_to_queue(entry.event, launcher, 0.0);
    }
    if (global_settings().multiplayer != 0 && !has_else) {
        external_report_event(name, launcher != nullptr ? launcher->Name : std::string());
    }
}

// The children in read order, with "else" wherever the branch changes, so the text reads back
// into the same lists and the same final branch.
void multi_event::export_type(std::ostream &stream) const
{
    auto in_else = false;
    for (auto const &entry : children) {
        if (entry.main_branch == in_else) {
            stream << "else ";
            in_else = !in_else;
        }
        write_word(stream, entry.event != nullptr ? entry.event->name : entry.name);
        stream << ' ';
    }
    if (in_else != has_else) {
        stream << "else ";
    }
    condition.export_as_text(stream);
}
