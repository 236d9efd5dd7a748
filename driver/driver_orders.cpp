// The automatic driver's order table: names, descriptions, pushes, jumps and the reaction to a new order.
#include "driver/auto_driver.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/logs.h"
#include "core/settings.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "physics/vehicle_physics.h"

namespace {

// Keeps the driver's orders in a fixed table that is read at order_index and filled at order_top,
// with a 0 entry marking the end. Orders are appended, put in near the current entry, or stepped
// through by the two jumps, which run OrderCheck so that the newly current entry sets its flags,
// wanted direction or uncouple count. OrdersInit builds the whole list from the timetable and
// enters it when the given speed is not zero. An entry may carry the change_direction bit on top
// of another order, so naming, describing and jumping treat that bit separately.
constexpr int last_entry = driver_order::table_size - 1;

// Matches whole values, so a combined order would come out as Undefined; OrderName strips the
// change_direction bit before asking here.
std::string_view plain_order_name(int order)
{
    switch (order) {
    case driver_order::wait_for_orders: return "Wait_for_orders";
    case driver_order::prepare_engine: return "Prepare_engine";
    case driver_order::release_engine: return "Release_engine";
    case driver_order::change_direction: return "Change_direction";
    case driver_order::connect: return "Connect";
    case driver_order::disconnect: return "Disconnect";
    case driver_order::shunt: return "Shunt";
    case driver_order::loose_shunt: return "Loose_shunt";
    case driver_order::obey_train: return "Obey_train";
    case driver_order::bank: return "Bank";
    case driver_order::jump_to_first_order: return "Jump_to_first_order";
    default: return "Undefined";
    }
}

// Disconnect has no case and yields an empty text, because OrderDescription words it from
// uncouple_count instead.
std::string_view plain_order_description(int order)
{
    switch (order) {
    case driver_order::wait_for_orders: return "Wait for orders";
    case driver_order::prepare_engine: return "Start the engine";
    case driver_order::release_engine: return "Shut down the engine";
    case driver_order::change_direction: return "Change direction";
    case driver_order::connect: return "Couple to consist ahead";
    case driver_order::shunt: return "Shunt according to signals";
    case driver_order::loose_shunt: return "Loose shunt according to signals";
    case driver_order::obey_train: return "Drive according to signals and timetable";
    case driver_order::bank: return "Bank consist ahead";
    default: return "";
    }
}

// The first "%s" or "%d" of a format replaced by the text; the format is never handed to printf.
std::string fill_format(std::string format, std::string_view conversion, std::string const &text)
{
    auto const at = format.find(conversion);
    // A translation that lacks the conversion comes back unchanged, without the inserted text.
    if (at != std::string::npos) {
        format.replace(at, conversion.size(), text);
    }
    return format;
}

std::string translated(std::string const &text) { return global_translation_table().lookup(text); }

std::string translated_format(char const *format) { return global_translation_table().lookup_format(format); }

bool contains(std::string const &text, char c) { return text.find(c) != std::string::npos; }

} // namespace

std::string TAutoDriver::OrderName(int order)
{
    // The recursive call gets the order without the bit, so it goes one level deep:
    // change_direction with shunt reads "Change_direction + Shunt".
    if ((order & driver_order::change_direction) != 0 && order != driver_order::change_direction) {
        return "Change_direction + " + OrderName(order & ~driver_order::change_direction);
    }
    return std::string(plain_order_name(order));
}

std::string TAutoDriver::OrderDescription() const
{
    int order = CurrentOrder();
    if ((order & driver_order::change_direction) != 0) {
        // Without the flag the turn hides the order beneath it; with the flag the bit is dropped
        // and the rest of the entry is described.
        if ((Flags & driver_flag::show_direction_order) == 0) {
            return translated("Change direction");
        }
        order &= ~driver_order::change_direction;
    }
    if (order != driver_order::disconnect) {
        auto const text = plain_order_description(order);
        return text.empty() ? std::string() : translated(std::string(text));
    }
    // A negative count means there is nothing to uncouple, so the driver is shown as waiting.
    if (uncouple_count < 0) {
        return translated("Wait for orders");
    }
    std::string what;
    if (uncouple_count == 0) {
        what = translated("the engine");
    } else if (uncouple_count == 1) {
        what = translated("the engine plus the next vehicle");
    } else {
        what = fill_format(translated_format("the engine plus %d next vehicles"), "%d", to_string_int(uncouple_count));
    }
    return fill_format(translated_format("Uncouple %s"), "%s", what).substr(0, 63);
}

// Leaves order_top at 1, so the next push lands in entry 1 and entry 0 stays the idle entry. It
// also re-arms the report of a full table.
void TAutoDriver::OrdersClear()
{
    orders.fill(0);
    order_top = 1;
    order_index = 0;
    order_overflow_reported = false;
    OrderLog("OrdersClear", false);
}

// Reports the first dropped order and stays quiet about later ones until OrdersClear resets the
// flag, so repeated pushes do not flood the log.
void TAutoDriver::order_table_full(int order)
{
    if (order_overflow_reported) {
        return;
    }
    order_overflow_reported = true;
    report_error("Bad driving: order table of [" + VehicleName() + "] is full, dropped " + OrderName(order),
                 log_types::generic);
}

void TAutoDriver::OrderPush(int order)
{
    // The driver already stands on the slot the push would fill. If the order there ranks below
    // shunt, the push goes one slot further instead of overwriting it.
    if (order_index == order_top && CurrentOrder() < driver_order::shunt) {
        ++order_top;
    }
    if (order_top > 0 && order_top <= driver_order::table_size &&
        orders[static_cast<std::size_t>(order_top - 1)] == order) {
        return; // the same order twice in a row is stored once
    }
    // The last slot may still be filled, which leaves order_top equal to table_size. The next push
    // ends here, and the min takes back the step that may have been made above.
    if (order_top > last_entry) {
        order_top = std::min(order_top, driver_order::table_size);
        order_table_full(order);
        return;
    }
    orders[static_cast<std::size_t>(order_top)] = order;
    ++order_top;
    OrderLog("OrderPush: [" + OrderName(order) + "]", true);
}

// Keeps the preparatory orders (non-zero, below shunt) from the current entry onwards and puts the
// new order after them. With prepare_engine current and obey_train behind it, OrderNext(shunt)
// leaves prepare_engine in entry 1 and overwrites entry 2. If the current entry is not
// preparatory, it is replaced itself.
void TAutoDriver::OrderNext(int order)
{
    if (CurrentOrder() == order) {
        return;
    }
    if (order_index == 0) {
        order_index = 1;
    }
    int at = order_index;
    while (at < last_entry) {
        int const entry = orders[static_cast<std::size_t>(at)];
        bool const preparatory = entry != 0 && entry < driver_order::shunt;
        // A preparatory order that is already waiting is reused where it stands rather than stored
        // a second time.
        if (!preparatory || (order < driver_order::shunt && entry == order)) {
            break;
        }
        ++at;
    }
    orders[static_cast<std::size_t>(at)] = order;
    order_top = at + 1;
    // the order replaces what was still to come: a later jump past it must find the table's end
    std::fill(orders.begin() + order_top, orders.end(), 0);
    OrderLog("OrderNext", true);
}

void TAutoDriver::JumpToFirstOrder()
{
    // Copied for the log decision: OrderCheck clears the table when entry 1 is empty, so both the
    // index and the entries have to be compared.
    auto const before = orders;
    int const index_before = order_index;
    order_index = 1;
    if (order_top == 0) {
        order_top = 1;
    }
    OrderCheck();
    if (order_index != index_before || orders != before) {
        OrderLog("JumpToFirstOrder", true);
    }
}

void TAutoDriver::JumpToNextOrder(bool keep_direction_bit)
{
    int const entry = CurrentOrder();
    if (entry == 0) {
        return;
    }
    // A combined entry takes two jumps. The first removes the turn and runs the check for the
    // order that was beneath it, at the same index; the second moves on. With keep_direction_bit
    // the entry is left in one jump.
    if ((entry & driver_order::change_direction) != 0 && entry != driver_order::change_direction &&
        !keep_direction_bit) {
        orders[static_cast<std::size_t>(order_index)] = entry & ~driver_order::change_direction;
        OrderCheck();
        return;
    }
    // circular for jumps: past the last entry comes entry 0, whose check clears the table
    order_index = order_index >= last_entry ? 0 : order_index + 1;
    OrderCheck();
    OrderLog("JumpToNextOrder", true);
}

// Reacts to the entry that has just become current, so order_index must be set before the call.
void TAutoDriver::OrderCheck()
{
    int const order = CurrentOrder();
    // The whole value is compared, so obey_train combined with a turn resets the marker too.
    if (order != driver_order::obey_train) {
        timetable_marker = -1;
    }
    if ((order & 0x1e8) != 0) {
        CheckConsist(0);
    }
    if ((order & 0x68) != 0) {
        Flags |= driver_flag::departure_pending;
    }
    // The turn comes first. The order beneath the bit gets its reaction from the switch when
    // JumpToNextOrder strips the bit and calls here again.
    if ((order & driver_order::change_direction) != 0) {
        wanted_direction = -TravelDirection;
        return;
    }
    switch (order) {
    case driver_order::wait_for_orders: OrdersClear(); break;
    case driver_order::connect: Flags &= ~driver_flag::keep_timetable; break;
    // Raises a negative count to 0, since a negative one would read as nothing to uncouple.
    case driver_order::disconnect: uncouple_count = std::max(uncouple_count, 0); break;
    case driver_order::obey_train: Flags |= driver_flag::keep_timetable; break;
    default: break;
    }
}

// The dump marks the current entry with ">" and stops after the first empty entry, but prints past
// entry 0, which is normally empty.
void TAutoDriver::OrderLog(std::string const &text, bool dump) const
{
    write_log_str("New order for [" + VehicleName() + "]: " + text, log_types::generic);
    if (!dump) {
        return;
    }
    for (int i = 0; i < driver_order::table_size; ++i) {
        int const entry = orders[static_cast<std::size_t>(i)];
        write_log_str(std::string(i == order_index ? ">" : " ") + to_string_int(i) + ": " + OrderName(entry),
                      log_types::generic);
        if (i > 0 && entry == 0) {
            break;
        }
    }
}

// The speed also selects the start mode. At 0 the table is built but not entered; from 0.02 to
// below 1 the driver enters it with stop_here set; at 1 or more he may set off. Above 0 but below
// 0.02 the first driving order is shunt.
void TAutoDriver::OrdersInit(double speed)
{
    OrdersClear();
    OrderPush(driver_order::prepare_engine);
    // Row 0 is read as well, so the highest row index has to stay at max_rows - 1.
    int const stops = std::min(timetable.stop_count, TTimetable::max_rows - 1);
    auto const &rows = timetable.rows;
    if (stops > 0) {
        bool const starts_at_first = rows[1].arrival_hour >= 0 && (Flags & driver_flag::controlled_ends) != 0 &&
                                     rows[1].station_name == timetable.relation_from;
        OrderPush((speed > 0.0 && speed < 0.02) || starts_at_first ? driver_order::shunt : driver_order::obey_train);
    }
    if (debug_mode) {
        log_timetable();
    }
    for (int row = 0; row <= stops; ++row) {
        if (!contains(rows[static_cast<std::size_t>(row)].track_data, '@')) {
            continue;
        }
        // A row marked '@' ends a leg: the driver changes direction if he has controlled ends,
        // otherwise he uncouples and shunts. Obey_train follows unless this was the last row.
        if ((Flags & driver_flag::controlled_ends) != 0) {
            OrderPush(driver_order::change_direction);
        } else {
            OrderPush(driver_order::disconnect);
            OrderPush(driver_order::shunt);
        }
        if (row != stops) {
            OrderPush(driver_order::obey_train);
        }
    }
    // If the last row has already pushed shunt, OrderPush drops this one as a repeat.
    OrderPush(driver_order::shunt);
    stop_margin = -brake_start_offset;
    if (speed != 0.0) {
        if (speed >= 1.0 || speed < 0.02) {
            Flags &= ~driver_flag::stop_here;
            Flags |= driver_flag::timetable_start_moving;
        } else {
            Flags |= driver_flag::stop_here;
        }
        JumpToFirstOrder();
        if (speed >= 1.0) {
            start_delay_flag = 0;
            bool const rail = Mover != nullptr && (Mover->Category & 2) == 0;
            bool const slow = Mover != nullptr && std::abs(Mover->Velocity) < 1.0;
            if (rail && (CurrentOrder() & 0x1e9) != 0 && (Flags & 0x510) == driver_flag::departure_armed && slow) {
                Flags |= driver_flag::start_horn;
            }
            wanted_velocity = -1.0;
        } else {
            wanted_velocity = 0.0;
            start_delay_flag = 1;
            speed = 0.0;
        }
    } else {
        wanted_velocity = 0.0;
        start_delay_flag = 1;
    }
    initial_velocity = speed;
    if (debug_mode) {
        OrderLog("OrdersInit", true);
    }
}

void TAutoDriver::log_timetable() const
{
    write_log_str("/* Timetable: " + timetable.Relation(), log_types::generic);
    int const stops = std::min(timetable.stop_count, TTimetable::max_rows - 1);
    for (int row = 0; row <= stops; ++row) {
        auto const &stop = timetable.rows[static_cast<std::size_t>(row)];
        write_log_str(stop.station_name + " " + to_string_int(stop.arrival_hour) + ":" +
                          to_string_fixed(stop.arrival_minute, 6) + ", " + to_string_int(stop.departure_hour) + ":" +
                          to_string_fixed(stop.departure_minute, 6) + " " + stop.track_data,
                      log_types::generic);
    }
    write_log_str("*/", log_types::generic);
}
