// The catalogue of vehicle types and their skins read from every "textures.txt" below "dynamic/".
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "resources/resource_refs.h"

namespace ui {

// 0 electric locos ... 8 carriages ... 14 unknown; see vehicle_type_labels.
using vehicle_type = std::uint32_t;
inline constexpr vehicle_type vehicle_type_unknown = 14;
inline constexpr std::size_t vehicle_type_count = 15;
// English labels by vehicle_type (translate before showing).
inline constexpr std::array<char const *, vehicle_type_count> vehicle_type_labels{
    "Electric locos", "Diesel locos", "Steam locos", "Railcars", "EMU",    "Utility", "Draisines", "Trams",
    "Carriages",      "Trucks",       "Buses",       "Cars",     "People", "Animals", "Unknown"};

struct vehicle_desc;

// Metadata from a skin line's comment; texts in UTF-8.
struct skin_meta {
    std::string name;
    std::string carrier_code;
    std::string depot;
    std::string maintenance_date;
    int maintenance_year = -1;
    std::string maintenance_by;
    std::string skin_author;
    std::string photo_author;
    // lower case, built before underscores became blanks
    std::string search_key;
};

// Shared by its vehicle; a drop can take a strong reference from the skin alone.
struct skin_set : std::enable_shared_from_this<skin_set> {
    std::weak_ptr<vehicle_desc> vehicle;
    // shared by every skin made from one line; null without a comment
    std::shared_ptr<skin_meta> meta;
    // lower case, no extension: the name scenery text uses
    std::string skin;
    // "textures/mini/..." or empty; the picker empties it once it requested the texture
    std::string thumbnail;
    texture_ref thumbnail_texture = 0;
    std::string group;
};

struct vehicle_desc {
    vehicle_type type = vehicle_type_unknown;
    // directory below "dynamic" as on disk, then the lower-case vehicle name
    std::filesystem::path path;
    std::vector<std::shared_ptr<skin_set>> skins;
    std::vector<std::pair<std::shared_ptr<vehicle_desc>, int>> links;
    std::vector<std::pair<std::shared_ptr<vehicle_desc>, std::vector<std::pair<std::string, std::string>>>> pair_links;
    bool marked = false;
};

// A skin file name as scenery text names the skin: lower case, cut at the last '.' unless it ends a "..".
std::string skin_name_of(std::string_view text);
// The vehicle's directory below "dynamic" with '/' separators ("elec/ep07").
std::string vehicle_data_directory(vehicle_desc const &vehicle);
// The vehicle's file name without extension ("ep07").
std::string vehicle_model_name(vehicle_desc const &vehicle);
// Directory joined with the model name, as the vehicle editor and tooltip show it; empty for null.
std::string vehicle_type_text(vehicle_desc const *vehicle);

struct group_thumbnail {
    std::string path;
    texture_ref texture = 0;
};

// Member sets ordered by path (unique per entry), so groups list their vehicles in path order.
struct vehicle_path_order {
    bool operator()(std::shared_ptr<vehicle_desc> const &a, std::shared_ptr<vehicle_desc> const &b) const {
        return a->path < b->path;
    }
};

class skin_database {
public:
    skin_database() = default;
    // Links may form cycles between vehicles: the destructor breaks them.
    ~skin_database();
    skin_database(skin_database const &) = delete;
    skin_database &operator=(skin_database const &) = delete;
    skin_database(skin_database &&) = default;
    skin_database &operator=(skin_database &&) = default;

    std::unordered_map<vehicle_type, std::string> type_thumbnails;
    std::map<std::string, group_thumbnail> group_thumbnails;
    std::map<std::filesystem::path, std::shared_ptr<vehicle_desc>> vehicles;
    std::map<std::string, std::set<std::shared_ptr<vehicle_desc>, vehicle_path_order>> group_members;
    vehicle_type current_type = vehicle_type_unknown;
    std::filesystem::path current_directory;

    // Walks "dynamic/" (sorted, case folded) and reads every "textures.txt". A walk that fails
    // keeps what it read and logs "Bad file: skin database scan stopped: ...".
    void load();
    // One file's text (lines at LF, one trailing CR dropped) with current_directory = directory.
    void read_text(std::string_view text, std::filesystem::path const &directory);
    std::shared_ptr<vehicle_desc> find_or_add_vehicle(std::string_view name);
    // Looks a scenery's type key ("elec/ep07/ep07") up with ASCII case folding; null when absent.
    std::shared_ptr<vehicle_desc> find_vehicle(std::string_view key) const;

    void parse_line(std::string_view line);
    void parse_type_line(std::string_view value);
    void parse_link_line(std::string_view vehicle, std::string_view value);
    void parse_pair_link_line(std::string_view vehicle, std::string_view value);
    void parse_skin_line(std::string_view key, std::string_view value, std::shared_ptr<skin_meta> const &meta);
    static std::shared_ptr<skin_meta> parse_skin_meta(std::string_view comment);

private:
    // lower-cased generic path -> the first entry with it
    std::unordered_map<std::string, std::shared_ptr<vehicle_desc>> folded_index;
};

// One word of the picker's search line.
struct search_term {
    enum kind : int { text_match = 0, at_least = 1, at_most = 2 };
    int mode = text_match;
    bool any = false;
    bool negated = false;
    std::string text;
    int number = 0;
};

// Lower-cases and splits at blanks; numbers read as the scenery reader does (never throws).
std::vector<search_term> parse_search(std::string_view search);
// Whether the terms take the skin out of the list; no terms keep it.
bool search_removes(skin_set const &skin, std::vector<search_term> const &terms);

} // namespace ui
