// The vehicle physics file reader: its process-wide state, the message context and the line loop.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class cParser;
class TVehiclePhysics;

// The fourteen tables, in the order an open table takes a row.
enum class fiz_table : int {
    brake_pressure,
    motor_params,
    motor_params0,
    rlist,
    uclist,
    dlist,
    dmlist,
    v2nlist,
    htclist,
    pmaxlist,
    fflist,
    wwlist,
    lightslist,
    compressorlist,
};
inline constexpr std::size_t fiz_table_count = 14;

// Meaningful only during one read; files are read one after the other on the main thread.
struct fiz_reader_state {
    std::int32_t fiz_load_status = 666; // 0 once the file is open
    std::int32_t fiz_table_row = 0;     // index of the next row of the open table
    std::array<bool, fiz_table_count> table_open{};

    bool is_open(fiz_table table) const { return table_open[static_cast<std::size_t>(table)]; }
    void set_open(fiz_table table, bool open) { table_open[static_cast<std::size_t>(table)] = open; }
    void reset() { *this = fiz_reader_state{}; }
};
fiz_reader_state &fiz_state();

// Where the line being read comes from, for the "Bad vehicle: " messages.
struct fiz_reader_context {
    std::string file; // directory + file name as opened
    std::int64_t line = 0;
};
fiz_reader_context &fiz_context();

// "Bad vehicle: " + text + " in file \"F\" (line N)", on both logs.
void report_bad_vehicle(std::string const &text);
// The line for a value without a leading number.
void report_not_a_number(std::string_view key, std::string_view value);

// Reads every line of the parser's input into the vehicle, as the file reader does once the
// file is open; the state's table flags and row counter carry over between lines.
void read_fiz_lines(TVehiclePhysics &vehicle, cParser &input);
