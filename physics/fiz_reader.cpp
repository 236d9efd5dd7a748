// The vehicle physics file reader: the line loop, the header dispatch and the table states.
#include "physics/fiz_reader.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "core/file_resolver.h"
#include "core/logs.h"
#include "core/parser.h"
#include "physics/fiz_sections.h"
#include "physics/fiz_tables.h"
#include "physics/fiz_values.h"
#include "physics/vehicle_physics.h"

namespace {

using section_reader = void (*)(TVehiclePhysics &, std::string const &);

// One row of the table that ties an end marker to what it closes. Two table fields are needed
// because "END-MPT" ends both motor parameter tables.
struct end_marker {
    std::string_view text;
    fiz_table first;
    fiz_table second; // the same as first when the marker closes one table
};

// Tested in this order; none of the texts is a prefix of another.
constexpr end_marker end_markers[] = {
    {"END-MPT", fiz_table::motor_params, fiz_table::motor_params0},
    {"END-RL", fiz_table::rlist, fiz_table::rlist},
    {"END-UCL", fiz_table::uclist, fiz_table::uclist},
    {"END-DL", fiz_table::dlist, fiz_table::dlist},
    {"END-DML", fiz_table::dmlist, fiz_table::dmlist},
    {"END-V2NL", fiz_table::v2nlist, fiz_table::v2nlist},
    {"END-HTCL", fiz_table::htclist, fiz_table::htclist},
    {"END-PML", fiz_table::pmaxlist, fiz_table::pmaxlist},
    {"endff", fiz_table::fflist, fiz_table::fflist},
    {"END-WWL", fiz_table::wwlist, fiz_table::wwlist},
    {"endL", fiz_table::lightslist, fiz_table::lightslist},
    {"endCL", fiz_table::compressorlist, fiz_table::compressorlist},
};

// One row of the header dispatch: the text that starts the line, the function that reads its keys,
// and what happens to the table state before that function runs.
struct header {
    std::string_view text;
    section_reader read; // null: a header without keys
    int opens;           // the fiz_table it opens, -1 for none
    // True also for some headers that open no table, such as "Blending:", so the row count can
    // restart without a table being opened.
    bool resets_row;
};

// The member of struct header is an int so that -1 can stand for no table; this turns a table into
// that form.
constexpr int opens(fiz_table table) { return static_cast<int>(table); }

void read_turbo_pos(TVehiclePhysics &vehicle, std::string const &line) {
    fiz_read_int(vehicle.TurboPos, "TurboPos", line, "");
}
// The dispatch calls its readers with a vehicle and a line only, so the coupler index is fixed by
// three small wrappers.
void read_coupler0(TVehiclePhysics &vehicle, std::string const &line) { read_fiz_coupler(vehicle, line, 0); }
void read_coupler1(TVehiclePhysics &vehicle, std::string const &line) { read_fiz_coupler(vehicle, line, 1); }
void read_coupler2(TVehiclePhysics &vehicle, std::string const &line) { read_fiz_coupler(vehicle, line, 2); }
void read_security_line(TVehiclePhysics &vehicle, std::string const &line) {
    // Vmax is passed as it stands when the "Security:" line is reached, so a line that sets it has
    // to come earlier in the file.
    read_fiz_security(vehicle.SafetySystem, line, vehicle.Vmax);
    fiz_read_int(vehicle.SafetySystem.EmergencyBrakeWarningSignal, "EmergencyBrakeWarningSignal", line, "");
}

// Tested in this order, after the end markers.
constexpr header headers[] = {
    {"Param.", read_fiz_param, -1, false},
    {"Load:", read_fiz_load, -1, false},
    {"Dimensions:", read_fiz_dimensions, -1, false},
    {"Wheels:", read_fiz_wheels, -1, false},
    {"Brake:", read_fiz_brake, -1, false},
    {"Doors:", read_fiz_doors, -1, false},
    {"BuffCoupl.", read_coupler0, -1, false},
    {"BuffCoupl1.", read_coupler1, -1, false},
    {"BuffCoupl2.", read_coupler2, -1, false},
    {"TurboPos:", read_turbo_pos, -1, false},
    {"Cntrl.", read_fiz_control, opens(fiz_table::brake_pressure), true},
    {"Blending:", read_fiz_blending, -1, true},
    {"DCEMUED:", read_fiz_dcemued, -1, true},
    {"SpringBrake:", read_fiz_spring_brake, -1, true},
    {"Light:", read_fiz_light, -1, false},
    {"Security:", read_security_line, -1, false},
    {"Clima:", read_fiz_clima, -1, false},
    {"Power:", read_fiz_power, -1, false},
    {"SpeedControl:", read_fiz_speed_control, -1, false},
    {"Engine:", read_fiz_engine, -1, false},
    {"Switches:", read_fiz_switches, -1, false},
    {"MotorParamTable:", read_motor_params_header, opens(fiz_table::motor_params), true},
    {"MotorParamTable0:", nullptr, opens(fiz_table::motor_params0), true},
    {"Circuit:", read_fiz_circuit, -1, false},
    {"AI:", read_fiz_ai, -1, false},
    {"RList:", read_rlist_header, opens(fiz_table::rlist), true},
    {"UCList:", read_uclist_header, opens(fiz_table::uclist), true},
    {"DList:", read_dlist_header, opens(fiz_table::dlist), true},
    {"DMList:", nullptr, opens(fiz_table::dmlist), true},
    {"HTCList:", nullptr, opens(fiz_table::htclist), true},
    {"PmaxList:", nullptr, opens(fiz_table::pmaxlist), true},
    {"V2NList:", nullptr, opens(fiz_table::v2nlist), true},
    {"ffList:", read_fflist_header, opens(fiz_table::fflist), true},
    {"WWList:", nullptr, opens(fiz_table::wwlist), true},
    {"LightsList:", read_lightslist_header, opens(fiz_table::lightslist), true},
    {"CompressorList:", read_compressorlist_header, opens(fiz_table::compressorlist), true},
};

// The header texts of the tables with an end marker, for the message about a missing one.
constexpr std::string_view table_headers[fiz_table_count] = {
    "Cntrl.", "MotorParamTable:", "MotorParamTable0:", "RList:", "UCList:", "DList:", "DMList:",
    "V2NList:", "HTCList:", "PmaxList:", "ffList:", "WWList:", "LightsList:", "CompressorList:",
};

// Every line is tested against up to 48 texts: the first byte settles nearly all of them.
bool starts_with(std::string const &line, std::string_view text) {
    // The size test comes first: it keeps front() from being called on an empty line, given that
    // the texts in the two tables are never empty.
    return line.size() >= text.size() && line.front() == text.front() && line.compare(0, text.size(), text) == 0;
}

// The brake pressure table has no end marker of its own. A blank line, another table's end marker
// or a header closes it, and each of these paths comes through here.
void close_brake_pressure_table() { fiz_state().set_open(fiz_table::brake_pressure, false); }

bool end_marker_line(std::string const &line) {
    for (auto const &marker : end_markers) {
        if (starts_with(line, marker.text)) {
            close_brake_pressure_table();
            // The tables are closed without asking whether they were open, so a stray marker does
            // nothing. For a marker of one table the second call repeats the first.
            fiz_state().set_open(marker.first, false);
            fiz_state().set_open(marker.second, false);
            return true;
        }
    }
    return false;
}

// A table header closes every other table still open: its rows would otherwise land in the
// earlier table, which comes first in the row order.
void close_tables_left_open(fiz_table opened, std::string_view header_text) {
    // If "RList:" is still open when "DList:" arrives, it is closed and reported as having no end
    // marker before "DList:". table_headers is indexed by the fiz_table value, so its order must
    // follow that enumeration.
    auto &state = fiz_state();
    for (std::size_t i = 0; i < fiz_table_count; ++i) {
        auto const table = static_cast<fiz_table>(i);
        // The brake pressure table is skipped because it may end without a marker, and the table
        // being opened because a repeated header simply keeps it open.
        if (table == fiz_table::brake_pressure || table == opened || !state.is_open(table)) {
            continue;
        }
        state.set_open(table, false);
        report_bad_vehicle("table \"" + std::string(table_headers[i]) + "\" has no end marker before \"" +
                           std::string(header_text) + "\"");
    }
}

void report_bad_numbers(std::vector<fiz_bad_number> const &bad) {
    for (auto const &entry : bad) {
        report_not_a_number(entry.key, entry.value);
    }
}

// Finds the header that starts the line, sets the table state, then runs its reader. The state
// comes first, so a reader already finds its table open and the row count at 0. Returns false when
// no header matches, which lets the line be tried as a row.
bool header_line(TVehiclePhysics &vehicle, std::string const &line) {
    for (auto const &h : headers) {
        if (!starts_with(line, h.text)) {
            continue;
        }
        auto &state = fiz_state();
        // This has to happen before the opening below, because "Cntrl." opens this very table.
        close_brake_pressure_table();
        // A header that opens no table leaves the other tables as they are; only the brake
        // pressure table has been closed.
        if (h.opens >= 0) {
            auto const table = static_cast<fiz_table>(h.opens);
            if (table != fiz_table::brake_pressure) {
                close_tables_left_open(table, h.text);
            }
            state.set_open(table, true);
        }
        if (h.resets_row) {
            state.fiz_table_row = 0;
        }
        if (h.read != nullptr) {
            std::vector<fiz_bad_number> bad;
            // Numbers that cannot be read are gathered while the reader works and reported after
            // it. The collector holds the address of a local vector, so it must be detached on
            // each way out of this block.
            fiz_collect_bad_numbers(&bad);
            try {
                h.read(vehicle, line);
            } catch (...) {
                fiz_collect_bad_numbers(nullptr);
                report_bad_numbers(bad);
                throw;
            }
            fiz_collect_bad_numbers(nullptr);
            report_bad_numbers(bad);
        }
        return true;
    }
    return false;
}

// The row goes to the first open table in the order of fiz_table, and to that one only. With no
// table open the line is dropped without a message.
void row_line(TVehiclePhysics &vehicle, std::string const &line) {
    auto const &state = fiz_state();
    for (std::size_t i = 0; i < fiz_table_count; ++i) {
        auto const table = static_cast<fiz_table>(i);
        if (state.is_open(table)) {
            read_fiz_row(vehicle, table, line);
            return;
        }
    }
}

void handle_line(TVehiclePhysics &vehicle, std::string &line) {
    // A '#' anywhere drops the whole line, including keys that stand before it.
    if (line.find('#') != std::string::npos || starts_with(line, "//")) {
        return;
    }
    // For a line of blanks only, find_first_not_of returns npos and the erase empties the line, so
    // the test below treats it as a blank line.
    if (!line.empty() && line.front() == ' ') {
        line.erase(0, line.find_first_not_of(' ')); // blanks only: a tab-led line stays a row
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    // A blank line ends the brake pressure table but leaves the other tables open, so those may
    // contain blank lines. This test also guards the call of front() below.
    if (line.empty()) {
        close_brake_pressure_table();
        return;
    }
    // every end marker and header begins with a letter; table rows mostly with a number
    bool const letter = (line.front() >= 'A' && line.front() <= 'Z') || (line.front() >= 'a' && line.front() <= 'z');
    // End markers are tried before headers. A line that begins with a letter but matches neither
    // still goes to row_line, so a row may begin with a word.
    if (letter && (end_marker_line(line) || header_line(vehicle, line))) {
        return;
    }
    row_line(vehicle, line);
}

} // namespace

// One state is shared by all the section and table readers and lives for the whole program. Two
// files must therefore not be read in turns, and ReadFizFile resets it at the start.
fiz_reader_state &fiz_state() {
    static fiz_reader_state state;
    return state;
}

// Holds the file name and line number for the messages, so the readers need not pass them along.
fiz_reader_context &fiz_context() {
    static fiz_reader_context context;
    return context;
}

// Only reports and returns, so the caller has to put a usable value in place and reading goes on.
// The line number is the one read_fiz_lines stored last.
void report_bad_vehicle(std::string const &text) {
    auto const &context = fiz_context();
    report_error("Bad vehicle: " + text + " in file \"" + context.file + "\" (line " + std::to_string(context.line) +
                     ")",
        log_types::generic);
}

void report_not_a_number(std::string_view key, std::string_view value) {
    report_bad_vehicle("value \"" + std::string(value) + "\" of key \"" + std::string(key) + "\" is not a number");
}

void read_fiz_lines(TVehiclePhysics &vehicle, cParser &input) {
    auto &context = fiz_context();
    std::int64_t previous_line = 0;
    std::string line;
    // The line breaks are the only separators, so one token is a whole line with its blanks and
    // keys.
    while (input.fetch_tokens(1, false, "\n\r")) {
        line.clear();
        input.pop_string(line);
        // The count has passed the line's own break when the line ended in one; a line is still at
        // least one after the one before (a CR LF break or the last line leaves the count behind).
        context.line = std::max(input.line_number() - 1, previous_line + 1);
        previous_line = context.line;
        // A failure costs only the line it happened in: it is reported and the loop goes on.
        // Members set before the failure keep their new values.
        try {
            handle_line(vehicle, line);
        } catch (std::exception const &failure) {
            report_bad_vehicle("failed to read line (" + std::string(failure.what()) + ")");
        }
    }
}

bool TVehiclePhysics::ReadFizFile(std::string const &directory) {
    auto &state = fiz_state();
    // The reset clears what the file read before this one left behind, such as a table that was
    // never closed.
    state.reset();
    std::string const file = TypeName + ".fiz";
    write_log_str("LOAD FIZ FROM " + file, log_types::generic);
    // The context is set before anything is read so that messages name this file; its line stays 0
    // until the first line is fetched.
    fiz_context() = fiz_reader_context{directory + file, 0};
    bool opened = false;
    // The directory and the type name come from scenery text: they may not leave the data tree.
    if (is_path_inside_data_tree(directory + file)) {
        cParser input(file, cParser::source_kind::file, directory, true, {});
        if (!input.stream_failed()) {
            opened = true;
            // The status becomes 0 once the file is open. Readers may change it while the lines
            // are read, so it must not be set again after them.
            state.fiz_load_status = 0;
            read_fiz_lines(*this, input);
        }
    } else {
        resolve_file_path(directory + file, path_origin::content); // reports the refusal
    }
    // Reached both when the path was refused and when the stream could not be opened; in either
    // case no member was read from a file.
    if (!opened) {
        write_log_str("E8 - FIZ FILE NOT EXIST.", log_types::generic);
        return false;
    }
    write_log_str("CERROR: " + std::to_string(state.fiz_load_status) +
                      ", SUCCES: " + (state.fiz_load_status == 0 ? "true" : "false"),
        log_types::generic);
    // The result is true only if the file was opened and the status is still 0. A reported bad
    // value does not turn it false unless a reader also changed the status.
    return state.fiz_load_status == 0;
}
