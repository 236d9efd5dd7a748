// Rail profile files, the built-in default profile and the run's profile list with its name cache.
#include "scene/rail_profiles.h"

#include "core/file_resolver.h"
#include "core/parser.h"

namespace {

// Turns profile files into vertex lists and hands out indices into one growing list. A lookup
// first makes sure that entry 0 exists, then consults the name cache, and reads a file just for a
// name not yet cached. Tracks can keep an index for the whole run, since entries are appended and
// stay in place by number.
constexpr char const *profile_prefix = "models/tory/railprofile_";
// Commas, semicolons and braces count as blanks, so rows may be punctuated like a table.
constexpr char const *profile_delimiters = "\n\r\t ;,{}";

gfx::mesh_vertex profile_row(float x, float y, float nx, float ny, float u)
{
    gfx::mesh_vertex vertex;
    vertex.position = {x, y, 0.f};
    vertex.normal = {nx, ny, 0.f};
    vertex.texture = {u, 0.f};
    return vertex;
}

gfx::vertex_list make_built_in_profile()
{
    struct row {
        float x, y, nx, ny, u;
    };
    static constexpr row rows[] = {
        {0.111f, -0.18f, 1.f, 0.f, 0.f},         {0.046f, -0.15f, 0.707f, 0.707f, 0.15f},
        {0.044f, -0.05f, 0.707f, -0.707f, 0.25f}, {0.073f, -0.038f, 0.707f, -0.707f, 0.35f},
        {0.072f, -0.01f, 0.707f, 0.707f, 0.4f},   {0.052f, -0.0f, 0.f, 1.f, 0.45f},
        {0.02f, -0.0f, 0.f, 1.f, 0.55f},          {0.f, -0.01f, -0.707f, 0.707f, 0.6f},
        {-0.001f, -0.038f, -0.707f, -0.707f, 0.65f}, {0.028f, -0.05f, -0.707f, -0.707f, 0.75f},
        {0.026f, -0.15f, -0.707f, 0.707f, 0.85f}, {-0.039f, -0.18f, -1.f, 0.f, 1.f},
        {0.01f, -0.18f, 1.f, 0.f, 0.f},           {0.01f, -0.155f, 1.f, 0.f, 0.15f},
        {0.01f, -0.07f, 1.f, 0.f, 0.25f},         {0.01f, -0.04f, 1.f, 0.f, 0.35f},
        {0.01f, -0.01f, 1.f, 0.f, 0.4f},          {0.01f, -0.0f, 0.707f, 0.707f, 0.45f},
        {0.f, -0.0f, 0.707f, 0.707f, 0.55f},      {0.f, -0.01f, -1.f, 0.f, 0.6f},
        {0.f, -0.04f, -1.f, 0.f, 0.65f},          {0.f, -0.07f, -1.f, 0.f, 0.75f},
        {0.f, -0.155f, -0.707f, 0.707f, 0.85f},   {-0.04f, -0.18f, -1.f, 0.f, 1.f},
    };
    gfx::vertex_list profile;
    for (auto const &r : rows) {
        profile.push_back(profile_row(r.x, r.y, r.nx, r.ny, r.u));
    }
    return profile;
}

} // namespace

gfx::vertex_list load_rail_profile_file(std::string const &path)
{
    auto const file = path + ".txt";
    // Tested before the parser is created, so a refused path is not opened.
    if (!is_path_inside_data_tree(file)) {
        resolve_file_path(file, path_origin::content); // reports the refusal
        return {};
    }
    gfx::vertex_list profile;
    cParser parser(file, cParser::source_kind::file);
    // Five numbers make a row; reading ends at the first row that is incomplete.
    while (parser.fetch_tokens(5, true, profile_delimiters)) {
        float x = 0.f, y = 0.f, nx = 0.f, ny = 0.f, u = 0.f;
        parser.pop_float(x).pop_float(y).pop_float(nx).pop_float(ny).pop_float(u);
        profile.push_back(profile_row(x, y, nx, ny, u));
    }
    return profile;
}

gfx::vertex_list const &built_in_rail_profile()
{
    static gfx::vertex_list const profile = make_built_in_profile();
    return profile;
}

void rail_profile_list::initialise()
{
    // Makes repeated calls harmless, and keeps the default from being loaded into any position but
    // 0.
    if (!entries.empty()) {
        return;
    }
    entries.push_back(load_rail_profile_file(std::string(profile_prefix) + "default"));
    if (entries.front().empty()) {
        // The default file gave no rows, so entry 0 takes the built-in shape and is not left
        // empty.
        entries.front() = built_in_rail_profile();
    }
    // Lets a lookup of "default" find entry 0 without reading its file a second time.
    cache["rail_default"] = 0;
}

rail_profile_reference rail_profile_list::find(std::string const &name)
{
    // Must come before the append below, or a named profile could take index 0.
    initialise();
    auto const key = "rail_" + name;
    if (auto const cached = cache.find(key); cached != cache.end()) {
        return {name, cached->second};
    }
    // Kept when the file yields no rows, so the name then refers to the default profile.
    std::int32_t index = 0;
    auto profile = load_rail_profile_file(profile_prefix + name);
    if (!profile.empty()) {
        // Taken before the append, when the size equals the new position: with just the default
        // loaded, the next profile gets 1.
        index = static_cast<std::int32_t>(entries.size());
        entries.push_back(std::move(profile));
    }
    cache.emplace(key, index);
    return {name, index};
}

// The result refers into the list. A later find may append and move the entries, so keep the index
// rather than the reference.
gfx::vertex_list const &rail_profile_list::profile(std::int32_t index) const
{
    // The negative test comes first because the cast would turn -1 into a huge number. An index
    // out of range gives the default profile, or the built-in one while the list is empty.
    if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) {
        return entries.empty() ? built_in_rail_profile() : entries.front();
    }
    return entries[static_cast<std::size_t>(index)];
}

rail_profile_list &global_rail_profiles()
{
    static rail_profile_list list;
    return list;
}

void init_rail_profiles() { global_rail_profiles().initialise(); }

rail_profile_reference find_rail_profile(std::string const &name) { return global_rail_profiles().find(name); }
