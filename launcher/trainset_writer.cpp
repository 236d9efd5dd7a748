// The trainset writer: scenery text that the loader reads in place of the file's own trainset.
#include "launcher/trainset_writer.h"

#include "core/file_resolver.h"
#include "core/logs.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "launcher/scenery_list.h"
#include "launcher/skin_database.h"

namespace ui {

namespace {

bool splits_token(std::string_view text, std::size_t at)
{
    auto const byte = static_cast<unsigned char>(text[at]);
    // a quote would open a quoted token
    if (byte <= 0x20 || byte == ';' || byte == '"') {
        return true;
    }
    // a comment opener would cut the rest of the line
    return byte == '/' && at + 1 < text.size() && (text[at + 1] == '/' || text[at + 1] == '*');
}

// The tokenizer reads this word as a directive, not as a name.
bool is_directive(std::string_view text) { return to_lower_copy(text) == "include"; }

// A name of a file below "dynamic/" that the text can carry as one token and that stays inside the data tree.
bool writable_path(std::string_view text)
{
    if (text.empty() || is_directive(text)) {
        return false;
    }
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (splits_token(text, at)) {
            return false;
        }
    }
    return is_path_inside_data_tree(text);
}

void append_number(std::string &text, float value) { text += to_string_fixed(value, 6); }

// The part after the load items. The loader takes the token after the first extra one as the
// destination, so a filler stands before it.
void append_destination(std::string &text, dynamic_desc const &vehicle)
{
    if (!vehicle.destination.empty()) {
        text += " none ";
        text += scenery_token(vehicle.destination);
    }
}

bool append_vehicle(std::string &text, dynamic_desc const &vehicle)
{
    if (!writable_vehicle(vehicle)) {
        return false;
    }
    auto const owner = vehicle.skin->vehicle.lock();
    auto const directory = vehicle_data_directory(*owner);
    auto const model = vehicle_model_name(*owner);
    auto const &skin = vehicle.skin->skin;
    text += "node -1 0 ";
    text += scenery_token(vehicle.name);
    text += " dynamic ";
    text += directory;
    text += ' ';
    text += skin;
    text += ' ';
    text += model;
    text += ' ';
    append_number(text, vehicle.value);
    text += ' ';
    text += scenery_token(vehicle.occupancy);
    text += ' ';
    text += to_string_uint(vehicle.coupling);
    if (!vehicle.parameters.empty()) {
        text += '.';
        text += scenery_token(vehicle.parameters);
    }
    text += ' ';
    text += to_string_int(vehicle.load_count);
    // the loader reads a type after any count but 0
    if (vehicle.load_count != 0) {
        text += ' ';
        text += scenery_token(vehicle.load_type);
    }
    append_destination(text, vehicle);
    text += " enddynamic\n";
    return true;
}

} // namespace

bool writable_vehicle(dynamic_desc const &vehicle)
{
    // the writer reads the skin's own vehicle: a dropped skin belongs to the picker's catalogue
    auto const owner = vehicle.skin ? vehicle.skin->vehicle.lock() : nullptr;
    return owner != nullptr && writable_path(vehicle_data_directory(*owner)) &&
           writable_path(vehicle_model_name(*owner)) && writable_path(vehicle.skin->skin);
}

std::string scenery_token(std::string_view text)
{
    if (text.empty()) {
        return "none";
    }
    std::string token(text);
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (splits_token(text, at)) {
            token[at] = '_';
        }
    }
    if (is_directive(token)) {
        token += '_';
    }
    return token;
}

std::string trainset_text(trainset_desc const &trainset)
{
    std::string text = "trainset " + scenery_token(trainset.name) + ' ' + scenery_token(trainset.track) + ' ';
    append_number(text, trainset.value1);
    text += ' ';
    append_number(text, trainset.value2);
    text += '\n';
    for (auto const &vehicle : trainset.vehicles) {
        if (!append_vehicle(text, vehicle)) {
            report_error("trainset contains invalid vehicle " + vehicle.name, log_types::generic);
        }
    }
    text += "endtrainset\n";
    return text;
}

void write_trainset(trainset_desc const &trainset, std::unordered_map<int, std::string> &table)
{
    if (trainset.first_line == -1) {
        return;
    }
    if (table.contains(trainset.first_line)) {
        return;
    }
    table.emplace(trainset.first_line, trainset_text(trainset));
}

void write_trainset(trainset_desc const &trainset) { write_trainset(trainset, global_settings().trainset_overrides); }

} // namespace ui
