// Rail profiles: the cross-sections of rails and switch blades, read from small text files by name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "gfx/mesh_vertex.h"

// What a rail track keeps of its "railprofile": the name as given and its list index.
struct rail_profile_reference {
    std::string name;
    std::int32_t index = 0;
};

// Rows of path + ".txt" as vertices: position (x, y, 0), normal (nx, ny, 0), texture (u, 0).
// Empty when the file is missing, refused or has no complete row.
gfx::vertex_list load_rail_profile_file(std::string const &path);

// The 24-row profile used when no default file exists: rows 0-11 the rail, 12-23 the blade.
gfx::vertex_list const &built_in_rail_profile();

// The profiles loaded in this run, entry 0 the default, and the name cache. Entries are never
// removed or reloaded, and every name is tried once: a miss is cached as 0.
class rail_profile_list {
public:
    // Loads entry 0 when the list is still empty.
    void initialise();
    rail_profile_reference find(std::string const &name);

    std::vector<gfx::vertex_list> const &profiles() const { return entries; }
    gfx::vertex_list const &profile(std::int32_t index) const;

private:
    std::vector<gfx::vertex_list> entries;
    std::unordered_map<std::string, std::int32_t> cache; // "rail_" + name -> index
};

// The run's one list.
rail_profile_list &global_rail_profiles();

// Both act on the global list.
void init_rail_profiles();
rail_profile_reference find_rail_profile(std::string const &name);
