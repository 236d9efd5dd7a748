// The scenarios of "scenery/" with their titles, pictures, links and trainsets, as the launcher lists them.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "resources/resource_refs.h"

class cParser;

namespace ui {

class skin_database;
struct vehicle_desc;
struct skin_set;

// One vehicle of a trainset. Copies share vehicle and skin.
struct dynamic_desc {
    std::string name;
    // "headdriver", "reardriver", "passenger" or "nobody"
    std::string occupancy = "nobody";
    float value = 0.f;
    std::string load_type = "none";
    int load_count = 0;
    // coupling flag bits; a negative count in the file is stored as -c | 0x80
    std::uint32_t coupling = 0;
    std::string parameters;
    // the station token after the load; empty when none
    std::string destination;
    std::shared_ptr<vehicle_desc> vehicle;
    // null: shown with the default thumbnail, left out when written
    std::shared_ptr<skin_set> skin;
};

inline constexpr std::array<char const *, 4> occupancy_choices{"headdriver", "reardriver", "passenger", "nobody"};

struct trainset_desc {
    // Lines of the main file; -1 when the trainset cannot be replaced (inside an include, or
    // sharing a line, or holding a node that is not a vehicle): it is then never written.
    int first_line = 0;
    int last_line = 0;
    std::string description;
    std::string name;
    std::string track;
    float value1 = 0.f;
    float value2 = 0.f;
    std::vector<dynamic_desc> vehicles;
};

struct scenery_desc {
    // relative to "scenery/"
    std::filesystem::path path;
    std::string name;
    std::string description;
    // "scenery/images/..."; emptied once the texture was requested
    std::string image;
    texture_ref image_texture = 0;
    // (target, label)
    std::vector<std::pair<std::string, std::string>> links;
    std::vector<trainset_desc> trainsets;
};

class scenery_list {
public:
    explicit scenery_list(skin_database const &database) : database(&database) {}

    // sorted by path; not changed after the scan except by trainset edits
    std::vector<scenery_desc> scenarios;

    // Reads every "scenery/*.scn" once; a walk that fails keeps what it read and logs
    // "Bad file: scenario scan stopped: ...".
    void scan_directory();
    void read_scenario(std::filesystem::path const &path);
    // The parser stands right after the keyword "trainset".
    void read_trainset(cParser &parser);

private:
    // the lines each trainset of the scenario being read spans, before any was made unwritable
    struct trainset_lines {
        int first = 0;
        int last = 0;
    };

    // One trainset; returns the word that ended it.
    std::string read_one_trainset(cParser &parser);
    // Trainsets starting on one line would all get the first one's text: none is written.
    void release_shared_lines();
    void read_comments();

    skin_database const *database;
    std::vector<trainset_lines> read_lines;
};

} // namespace ui
