// Table readers of the vehicle physics file: header keys, row columns, capacities and messages.
#include "physics/fiz_tables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string_view>
#include <vector>

#include "core/logs.h"
#include "core/parser.h"
#include "core/parser_numbers.h"
#include "physics/fiz_values.h"
#include "physics/physics_names.h"
#include "physics/vehicle_physics.h"

namespace {

// The tokenizer path splits on this set, so it has to stay in step with is_delimiter; otherwise a
// row holding a quote would break into different columns than the same row without one.
constexpr char const *row_delimiters = "\n\r\t ;";
constexpr char const *capacity_text = ": number of entries exceeded capacity of the data table";

// The columns of one row, taken in order as the tokenizer's fetch and pops take them; a column
// that is not there leaves its target as it is.
class row_columns {
public:
    // Plain rows are kept as views into the given string, so that string must outlive this object;
    // passing a temporary would leave the columns dangling.
    explicit row_columns(std::string const &line) {
        // The line came through the file's tokenizer, so it holds no comment; only a quote (or a
        // leading byte-order mark) makes a row tokenizer split it differently from a plain split.
        if (line.find('"') == std::string::npos && !line.starts_with(byte_order_mark)) {
            split(line);
        } else {
            tokenise(line);
        }
    }
    // The tokens still queued are dropped, then count more are queued; false when fewer were left.
    bool fetch(std::size_t count) {
        // Moving the queue start up to the read position discards columns that were fetched but
        // not popped. With six tokens, fetch(4) queues tokens 0 to 3 and returns true; a following
        // fetch(3) returns false, yet tokens 4 and 5 are queued and can still be popped.
        queue_ = read_;
        read_ = std::min(read_ + count, count_);
        return read_ - queue_ == count;
    }
    row_columns &operator>>(int &value) {
        if (auto const *token = next()) {
            value = token_to_int(*token);
        }
        return *this;
    }
    row_columns &operator>>(double &value) {
        if (auto const *token = next()) {
            value = token_to_double(*token);
        }
        return *this;
    }
    row_columns &operator>>(bool &value) {
        if (auto const *token = next()) {
            // The match is exact and case-sensitive: any other token, "Yes" or "2" included,
            // stores false, while a missing column stores nothing.
            value = *token == "true" || *token == "yes" || *token == "1";
        }
        return *this;
    }
    row_columns &operator>>(std::string &value) {
        if (auto const *token = next()) {
            value = *token;
        }
        return *this;
    }
    int take_int() {
        // The start value is what a missing column yields, because the extraction below leaves its
        // target untouched when no token is queued.
        int value = 0;
        *this >> value;
        return value;
    }
    double take_double() {
        double value = 0.0;
        *this >> value;
        return value;
    }

private:
    static constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

    // Mirrors row_delimiters and adds the zero byte, which a delimiter list held as a C string
    // cannot carry.
    static bool is_delimiter(char c) {
        return c == '\n' || c == '\r' || c == '\t' || c == ' ' || c == ';' || c == '\0';
    }
    void add(std::string_view token) {
        // Surplus tokens are dropped silently, so a table that needs more columns than the array
        // holds would have its rows reported as incomplete until the array is enlarged.
        if (count_ < tokens_.size()) {
            tokens_[count_++] = token;
        }
    }
    // Runs of delimiters collapse, so a column cannot be left empty: "1;;2.5 yes" gives the three
    // tokens 1, 2.5 and yes, and the yes lands in the third column.
    void split(std::string_view line) {
        std::size_t i = 0;
        while (i < line.size() && count_ < tokens_.size()) {
            while (i < line.size() && is_delimiter(line[i])) {
                ++i;
            }
            std::size_t const start = i;
            while (i < line.size() && !is_delimiter(line[i])) {
                ++i;
            }
            // After trailing delimiters the scan ends with an empty range, which must not be
            // counted as a column.
            if (i > start) {
                add(line.substr(start, i - start));
            }
        }
    }
    void tokenise(std::string const &line) {
        cParser parser(line, cParser::source_kind::text);
        parser.expand_includes = false; // a row is data: "include" is no directive here
        for (std::string token = parser.next_token(false, row_delimiters);
             !token.empty() && owned_.size() < tokens_.size(); token = parser.next_token(false, row_delimiters)) {
            owned_.push_back(std::move(token));
        }
        // Views are taken only once owned_ has stopped growing: a reallocation moves the strings,
        // and the text of short ones moves with them, which would invalidate earlier views.
        for (auto const &token : owned_) {
            add(token);
        }
    }
    // Returns null once the fetched columns are used up, even if the row holds more; those need
    // another fetch. The pointer refers to one shared buffer that the next pop overwrites, so use
    // the value before popping again.
    std::string const *next() {
        if (queue_ >= read_) {
            return nullptr;
        }
        current_.assign(tokens_[queue_++]);
        return &current_;
    }

    // No table has more columns than this; later tokens are never read.
    std::array<std::string_view, 12> tokens_{};
    std::size_t count_ = 0;
    std::vector<std::string> owned_; // the tokens of a row split by the tokenizer
    std::string current_;
    std::size_t read_ = 0;  // tokens taken from the row so far
    std::size_t queue_ = 0; // the first of them not yet popped
};

// The row number within its table, counting from 1, before the row is counted.
std::string row_number() { return std::to_string(static_cast<long long>(fiz_state().fiz_table_row) + 1); }

// The default argument is evaluated at every call, so it reflects the counter at that moment. A
// reader that has already called count_row must pass a number saved earlier, or the message would
// name the row after the faulty one.
void log_missing(char const *table, std::string const &number = row_number()) {
    write_log_str(std::string("Read ") + table + ": arguments missing in line " + number, log_types::generic);
}

void log_capacity(char const *table) { write_log_str(std::string("Read ") + table + capacity_text, log_types::generic); }

void log_index_range(char const *table, std::string const &number) {
    write_log_str(std::string("Read ") + table + ": index out of range in line " + number, log_types::generic);
}

// The index of the row being counted, then the counter moves on.
std::int32_t count_row() {
    auto &row = fiz_state().fiz_table_row;
    auto const index = row;
    // Stopping at the largest value avoids signed overflow, which is undefined behaviour.
    if (row < INT32_MAX) {
        ++row;
    }
    return index;
}

// An array table's index for this row; -1 (after the message) when the table is full.
int array_index(char const *table, std::size_t capacity) {
    // Counting comes before the bound check, so surplus rows keep moving the counter and each logs
    // the message again. With a capacity of 3, the fourth row gets index 3 and is turned away.
    auto const index = count_row();
    if (index < 0 || static_cast<std::size_t>(index) >= capacity) {
        log_capacity(table);
        return -1;
    }
    return index;
}

bool read_brake_pressure_row(TVehiclePhysics &vehicle, std::string const &line) {
    row_columns row(line);
    if (!row.fetch(5)) {
        log_missing("BPT");
        return false;
    }
    // The counter only feeds the row number in messages here. The record is stored under the
    // position in the first column, so a later row with the same position replaces the earlier
    // one.
    count_row();
    int const position = row.take_int();
    TBrakePressure pressure;
    std::string kind;
    row >> pressure.PipePressure >> pressure.PressureValue2 >> pressure.PressureValue3 >> kind;
    pressure.BrakeKind = decode_brake_system(kind);
    vehicle.BrakePressureTable[position] = pressure;
    return true;
}

// The trailing yes/no column of a motor row: present and exactly 1.
void read_motor_flag(row_columns &row, TMotorParameters &record) {
    // The extra fetch throws away columns still queued, so call this only after the mandatory ones
    // are popped. Flag is assigned in both cases, so a row without the column clears an earlier
    // value.
    record.Flag = row.fetch(1) && row.take_int() == 1;
}

bool motor_index_valid(int index, std::size_t records, char const *table, std::string const &number) {
    if (index < 0 || static_cast<std::size_t>(index) >= records) {
        log_index_range(table, number);
        return false;
    }
    return true;
}

// Motor rows are counted before their columns are checked.
bool read_motor_params_row(TVehiclePhysics &vehicle, std::string const &line) {
    // Saved before counting so that later messages name this row. Rejected motor rows are counted
    // too, unlike RList rows, where one with too few columns leaves the counter alone.
    auto const number = row_number();
    count_row();
    // Minimum column count by engine type, the leading record index included: type 3 needs the
    // index and four values, type 5 the index and three, type 7 the index and six. The type check
    // must stay ahead of the lookup, since it keeps the subscript inside the array.
    static constexpr std::size_t columns[] = {0, 0, 0, 5, 0, 4, 0, 7};
    int const type = vehicle.EngineType;
    if (type != 3 && type != 5 && type != 7) {
        return false;
    }
    row_columns row(line);
    if (!row.fetch(columns[type])) {
        log_missing("MPT", number);
        return false;
    }
    int const index = row.take_int();
    // a diesel-electric row also writes the extra record of its index
    std::size_t const records = type == 7 ? vehicle.MotorParamsExtra.size() : vehicle.MotorParams.size();
    // For type 7 one index addresses both arrays and the limit comes from MotorParamsExtra, so
    // that array must not be longer than MotorParams.
    if (!motor_index_valid(index, records, "MPT", number)) {
        return false;
    }
    auto &record = vehicle.MotorParams[static_cast<std::size_t>(index)];
    switch (type) {
    case 3:
        row >> record.P0 >> record.P1 >> record.P3 >> record.P4;
        read_motor_flag(row, record);
        break;
    case 5:
        // Column order differs from type 3. The row "2 10 20 30" sets P1 = 10, P3 = 20 and P0 = 30
        // in record 2, while P4 keeps its value.
        row >> record.P1 >> record.P3 >> record.P0;
        read_motor_flag(row, record);
        break;
    // Only type 7 gets here, because other values returned earlier. Its rows have no flag column,
    // so Flag is not touched.
    default: {
        auto &extra = vehicle.MotorParamsExtra[static_cast<std::size_t>(index)];
        row >> record.P0 >> record.P1 >> record.P3 >> record.P4 >> extra.E0 >> extra.E1;
        break;
    }
    }
    return true;
}

// The long form is accepted for any engine type; EngineType only selects the order of the six
// values. The flag is an optional eighth column.
bool read_motor_params0_row(TVehiclePhysics &vehicle, std::string const &line) {
    auto const number = row_number();
    count_row();
    row_columns row(line);
    if (!row.fetch(7)) {
        log_missing("MPT0", number);
        return false;
    }
    int const index = row.take_int();
    if (!motor_index_valid(index, vehicle.MotorParams.size(), "MPT0", number)) {
        return false;
    }
    auto &r = vehicle.MotorParams[static_cast<std::size_t>(index)];
    if (vehicle.EngineType == 5) {
        row >> r.P1 >> r.P5 >> r.P3 >> r.P2 >> r.P0 >> r.P4;
    } else {
        row >> r.P0 >> r.P1 >> r.P2 >> r.P3 >> r.P4 >> r.P5;
    }
    read_motor_flag(row, r);
    return true;
}

bool read_rlist_row(TVehiclePhysics &vehicle, std::string const &line) {
    row_columns row(line);
    if (!row.fetch(5)) {
        log_missing("RList");
        return false;
    }
    // The index is taken after the column check, so a short row leaves no gap and the next
    // complete row takes its place. MainPos is stored as data and does not choose the record.
    int const index = array_index("RList", vehicle.RList.size());
    if (index < 0) {
        return false;
    }
    auto &r = vehicle.RList[static_cast<std::size_t>(index)];
    row >> r.MainPos >> r.R >> r.ParallelGroups >> r.SeriesMotors >> r.AutoStep;
    // Without a sixth column the field is set to 0 rather than left as it was.
    r.ShuntRow = row.fetch(1) ? row.take_int() : 0;
    return true;
}

// Rows go into the same RList records that read_rlist_row fills, so reading both tables overwrites
// MainPos, R and SeriesMotors of the records they share.
bool read_dlist_row(TVehiclePhysics &vehicle, std::string const &line) {
    row_columns row(line);
    // A short row still takes an index: "4 120" sets MainPos to 4 and R to 120 and leaves
    // SeriesMotors alone.
    row.fetch(3); // not checked: a missing column leaves its field
    int const index = array_index("DList", vehicle.RList.size());
    if (index < 0) {
        return false;
    }
    auto &r = vehicle.RList[static_cast<std::size_t>(index)];
    row >> r.MainPos >> r.R >> r.SeriesMotors;
    return true;
}

bool read_uclist_row(TVehiclePhysics &vehicle, std::string const &line) {
    row_columns row(line);
    row.fetch(10); // not checked: a missing column leaves its field
    int const index = array_index("UCList", vehicle.UCList.size());
    if (index < 0) {
        return false;
    }
    auto &r = vehicle.UCList[static_cast<std::size_t>(index)];
    // The row's own number is popped only to reach the next column; the record is chosen by the
    // row counter.
    int own_number = 0;
    row >> own_number >> r.RowBrakePos >> r.MinDemand >> r.MaxDemand >> r.TargetDemand >> r.RateUp >> r.RateDown >>
        r.Aux1 >> r.Aux2 >> r.Aux3;
    return true;
}

// Key and value divisors of a keyed curve; the first row of a key wins.
bool read_curve_row(std::map<double, double> &curve, std::string const &line, char const *table, double key_divisor,
    double value_divisor) {
    row_columns row(line);
    if (!row.fetch(2)) {
        log_missing(table);
        return false;
    }
    count_row();
    double const key = row.take_double() / key_divisor;
    double const value = row.take_double() / value_divisor;
    // emplace does not overwrite, so a repeated key yields false although the row has been
    // counted. Keys are compared after the division.
    return curve.emplace(key, value).second;
}

// Uses the WWList records and their capacity, filling only W0 and W1, so these rows and those of
// read_wwlist_row overwrite each other.
bool read_fflist_row(TVehiclePhysics &vehicle, std::string const &line) {
    row_columns row(line);
    if (!row.fetch(2)) {
        log_missing("FList");
        return false;
    }
    int const index = array_index("FList", vehicle.WWList.size());
    if (index < 0) {
        return false;
    }
    auto &r = vehicle.WWList[static_cast<std::size_t>(index)];
    row >> r.W0 >> r.W1;
    return true;
}

bool read_wwlist_row(TVehiclePhysics &vehicle, std::string const &line) {
    row_columns row(line);
    if (!row.fetch(4)) {
        log_missing("WWList");
        return false;
    }
    int const index = array_index("WWList", vehicle.WWList.size());
    if (index < 0) {
        return false;
    }
    auto &r = vehicle.WWList[static_cast<std::size_t>(index)];
    row >> r.W0 >> r.W1 >> r.W2 >> r.W3;
    // The optional group is all or nothing: with five or six columns WWListExtra keeps its record,
    // and the row still succeeds.
    if (row.fetch(3)) {
        auto &x = vehicle.WWListExtra[static_cast<std::size_t>(index)];
        row >> x.X0 >> x.X1 >> x.X3;
        // X0 = 100 gives 10000 / 47.6 = 210.08, and its square root is about 14.49.
        x.X2 = std::sqrt(x.X0 * x.X0 / 47.6);
        // The third optional column is capped by a value derived from X1: with X1 = 50 the cap is
        // 2500 / 47.6 = 52.52, so a given 60 becomes 52.52 and a given 40 stays.
        x.X3 = std::min(x.X1 * x.X1 / 47.6, x.X3);
    }
    return true;
}

bool read_lightslist_row(TVehiclePhysics &vehicle, std::string const &line) {
    row_columns row(line);
    if (!row.fetch(2)) {
        log_missing("LightsList");
        return false;
    }
    int const index = array_index("LightsList", vehicle.LightsListA.size());
    if (index < 0) {
        return false;
    }
    auto const i = static_cast<std::size_t>(index);
    // One row spans two parallel lists, but only the first was bound-checked, so LightsListB must
    // be at least as long.
    row >> vehicle.LightsListA[i] >> vehicle.LightsListB[i];
    return true;
}

bool read_compressorlist_row(TVehiclePhysics &vehicle, std::string const &line) {
    row_columns row(line);
    if (!row.fetch(4)) {
        log_missing("CompressorList");
        return false;
    }
    // row n (from 1) goes to index n: index 0 is the row used without a preset list
    int const counted = array_index("CompressorList", vehicle.CompressorList1.size() - 1);
    if (counted < 0) {
        return false;
    }
    // The capacity passed above is one less than the array size to make room for this shift: in an
    // array of 9, counted rows 0 to 7 land at indexes 1 to 8.
    auto const i = static_cast<std::size_t>(counted) + 1;
    vehicle.CompressorList1[i] = row.take_int();
    vehicle.CompressorList2[i] = row.take_int();
    vehicle.CompressorList3[i] = row.take_int();
    vehicle.CompressorList4[i] = row.take_int();
    return true;
}

} // namespace

// EngineType must already be set when this header line arrives; for other types the engagement
// keys are ignored. The row readers for motor tables depend on it in the same way.
void read_motor_params_header(TVehiclePhysics &vehicle, std::string const &line) {
    if (vehicle.EngineType != 5) {
        return;
    }
    fiz_read_double(vehicle.minVelfullengage, "minVelfullengage", line, "");
    fiz_read_double(vehicle.engageDia, "engageDia", line, "");
    fiz_read_double(vehicle.engageMaxForce, "engageMaxForce", line, "");
    fiz_read_double(vehicle.engagefriction, "engagefriction", line, "");
}

void read_rlist_header(TVehiclePhysics &vehicle, std::string const &line) {
    fiz_read_int(vehicle.RListSize, "Size", line, "");
    vehicle.RVent = decode_resistor_vent(fiz_value_of_key("RVent", line));
    // RVent has to be decoded first, as it decides whether the next two keys are read at all; with
    // other codes both fields keep their values.
    if (vehicle.RVent == 1 || vehicle.RVent == 2) {
        fiz_read_double(vehicle.RVentnmax, "RVentnmax", line, "");
        // An entry of 900 becomes 15 per second.
        vehicle.RVentnmax /= 60.0; // given per minute
        fiz_read_double(vehicle.RVentCutOff, "RVentCutOff", line, "");
    }
    fiz_read_double(vehicle.RVentMinI, "RVentMinI", line, "");
    fiz_read_double(vehicle.RVentSpeed, "RVentSpeed", line, "");
    fiz_read_double(vehicle.DynBrakeRes, "DynBrakeRes", line, "");
    fiz_read_double(vehicle.DynBrakeRes1, "DynBrakeRes1", line, "");
    fiz_read_double(vehicle.DynBrakeRes2, "DynBrakeRes2", line, "");
}

// The consumption factor is computed last because it needs Mnmax, Mstand and NomFuelConsRate from
// this line. With 5000, 1000 and 200 it is 4000 * 2 pi * 0.001 * 200 / 850, about 5.91.
void read_dlist_header(TVehiclePhysics &vehicle, std::string const &line) {
    fiz_read_double(vehicle.Mmax, "Mmax", line, "");
    fiz_read_double(vehicle.nMmax, "nMmax", line, "");
    fiz_read_double(vehicle.Mnmax, "Mnmax", line, "");
    fiz_read_double(vehicle.nmax, "nmax", line, "");
    fiz_read_double(vehicle.nominalfill, "nominalfill", line, "");
    fiz_read_double(vehicle.Mstand, "Mstand", line, "");
    fiz_read_double(vehicle.NomFuelConsRate, "NomFuelConsRate", line, "");
    // Equal speeds are pulled apart so that nMmax ends up just below nmax: 1500 and 1500 become
    // about 1499.983 and 1500.
    if (vehicle.nMmax == vehicle.nmax) {
        vehicle.nMmax = vehicle.nmax - 1.0 / 60.0;
    }
    // (Mnmax - Mstand) * nmax * 2 pi / 1000 * rate / 850 / nmax, with nmax cancelled so that 0 stays defined
    vehicle.FuelConsFactor =
        (vehicle.Mnmax - vehicle.Mstand) * std::numbers::pi * 2.0 * 0.001 * vehicle.NomFuelConsRate / 850.0;
}

void read_uclist_header(TVehiclePhysics &vehicle, std::string const &line) {
    fiz_read_int(vehicle.UniCtrlListSize, "Size", line, "");
    fiz_read_bool(vehicle.IntegratedBrake, "IntegratedBrake", line, "");
    fiz_read_bool(vehicle.IntegratedLocBrake, "IntegratedLocBrake", line, "");
    fiz_read_bool(vehicle.IntegratedBrakePN, "IntegratedBrakePN", line, "");
}

void read_fflist_header(TVehiclePhysics &vehicle, std::string const &line) {
    fiz_read_int(vehicle.RListSize, "Size", line, "");
}

// Size is only stored here. The row reader checks against the capacity of the arrays, so a wrong
// Size neither rejects nor admits rows.
void read_lightslist_header(TVehiclePhysics &vehicle, std::string const &line) {
    fiz_read_int(vehicle.LightsListSize, "Size", line, "");
    fiz_read_bool(vehicle.LightsListWrap, "Wrap", line, "");
    fiz_read_int(vehicle.LightsListDefault, "Default", line, "");
}

void read_compressorlist_header(TVehiclePhysics &vehicle, std::string const &line) {
    fiz_read_int(vehicle.CompressorListSize, "Size", line, "");
    fiz_read_bool(vehicle.CompressorListWrap, "Wrap", line, "");
    fiz_read_int(vehicle.CompressorListDefault, "Default", line, "");
}

// Nothing here resets the row counter, which array tables use as their storage index, so it must
// be back at 0 before the first row of a newly opened table.
bool read_fiz_row(TVehiclePhysics &vehicle, fiz_table table, std::string const &line) {
    switch (table) {
    case fiz_table::brake_pressure:
        return read_brake_pressure_row(vehicle, line);
    case fiz_table::motor_params:
        return read_motor_params_row(vehicle, line);
    case fiz_table::motor_params0:
        return read_motor_params0_row(vehicle, line);
    case fiz_table::rlist:
        return read_rlist_row(vehicle, line);
    case fiz_table::uclist:
        return read_uclist_row(vehicle, line);
    case fiz_table::dlist:
        return read_dlist_row(vehicle, line);
    case fiz_table::dmlist:
        // Keys are divided by 60 and values kept: a row "1500 800" is stored as 25 -> 800.
        return read_curve_row(vehicle.DMList, line, "DMList", 60.0, 1.0);
    case fiz_table::v2nlist:
        // Here the value is divided instead: a row "40 1800" is stored as 40 -> 30.
        return read_curve_row(vehicle.V2NList, line, "V2nmaxList", 1.0, 60.0);
    case fiz_table::htclist:
        return read_curve_row(vehicle.HTCList, line, "HTCList", 1.0, 1.0);
    case fiz_table::pmaxlist:
        return read_curve_row(vehicle.PmaxList, line, "PmaxList", 1.0, 1.0);
    case fiz_table::fflist:
        return read_fflist_row(vehicle, line);
    case fiz_table::wwlist:
        return read_wwlist_row(vehicle, line);
    case fiz_table::lightslist:
        return read_lightslist_row(vehicle, line);
    case fiz_table::compressorlist:
        return read_compressorlist_row(vehicle, line);
    }
    // Reached only if table holds a value outside the enumeration.
    return false;
}
