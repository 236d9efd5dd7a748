// TDriverCab: reading the cab definition section of the occupied cab and its Python screens.
#include "cab/driver_cab.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "cab/screen_viewer_hooks.h"
#include "core/logs.h"
#include "core/parser.h"
#include "core/parser_numbers.h"
#include "core/settings.h"
#include "gfx/gfx_renderer.h"
#include "resources/material.h"
#include "resources/model3d.h"
#include "resources/model_cache.h"
#include "resources/submodel.h"
#include "resources/texture.h"
#include "vehicle/dynamic_object.h"

namespace {

// Braces and the colon are left out on purpose of the reader: "{" and "}" arrive as tokens, and
// "target:" keeps its colon, which is what ReadPythonScreen compares with.
constexpr char const screen_delimiters[] = "\n\r\t ,;[]";
constexpr float degrees_to_radians = 0.017453292f;

// The cab reads with the vehicle's textures and its own size limit; whatever way the read ends,
// the loader gets its settings back.
class texture_settings_guard {
public:
    texture_settings_guard()
        : max_texture_size(global_settings().current_max_texture_size),
          textures_directory(global_settings().textures_directory) {}
    ~texture_settings_guard() {
        global_settings().current_max_texture_size = max_texture_size;
        global_settings().textures_directory = textures_directory;
    }
    // A copy would write the saved settings back a second time when it is destroyed, so copying is
    // ruled out.
    texture_settings_guard(texture_settings_guard const &) = delete;
    texture_settings_guard &operator=(texture_settings_guard const &) = delete;

private:
    int max_texture_size;
    std::string textures_directory;
};

// 1 and -1 are the two ends; every other value is the middle.
int cab_number_of(int occupied_cab) {
    // The result is both part of the section's keywords and an index into ends: 1 gives 1, -1
    // gives 2, and 0 or anything else gives 0.
    return occupied_cab == 1 ? 1 : occupied_cab == -1 ? 2 : 0;
}

bool is_networked() {
    auto const &settings = global_settings();
    return !settings.network_server.empty() || settings.network_client.has_value();
}

std::string slashes_forward(std::string text) {
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// Leaves the cParser at the first token after the section's opening keyword; false at the end.
bool find_section(cParser &parser, std::string const &keyword) {
    // An empty token marks the end of the input, so a missing section ends the loop instead of
    // reading on forever.
    for (auto token = parser.take_string(); !token.empty(); token = parser.take_string()) {
        if (token == keyword) {
            return true;
        }
    }
    return false;
}

glm::vec3 centre_of(TCab const &end) {
    // The height is raised by 1.0 above the middle of the box: low.y 1 and high.y 3 give 3. The
    // sums are made in double and narrowed last.
    return {static_cast<float>((end.low.x + end.high.x) / 2.0), static_cast<float>((end.low.y + end.high.y) / 2.0 + 1.0),
            static_cast<float>((end.low.z + end.high.z) / 2.0)};
}

// Milliseconds as read to seconds; -1 up to 0 stays: such a screen renders once.
double screen_interval(double read, int setting_ms, int default_ms) {
    // With setting_ms 200 and default_ms 500, a read value of 50 is raised to 200 and becomes 0.2,
    // while 800 becomes 0.8.
    auto interval = read;
    if (interval > 0.0) {
        interval = std::max(std::trunc(interval), static_cast<double>(setting_ms)) * 0.001;
    }
    // A separate test, not an else: a fraction such as 0.5 is truncated to 0 above and, with a
    // setting of 0, lands here and takes the default.
    if (interval == 0.0) {
        interval = std::max(setting_ms, default_ms) * 0.001;
    }
    // A value below -1 is converted as it stands, without the lower limit from the settings: -50
    // gives 0.05 even with setting_ms 200.
    if (interval < -1.0) {
        interval = -interval * 0.001;
    }
    return interval;
}

bool has_directory_part(std::string const &path) {
    return path.find_first_of("/\\") != std::string::npos;
}

TSubModel *find_screen_submodel(TDynamicObject const &vehicle, std::string const &name) {
    // The cab model is searched first, so a name found in both models resolves to the cab's
    // submodel; null means neither has it.
    TSubModel *found = vehicle.CabModel != nullptr ? vehicle.CabModel->FindSubModel(name) : nullptr;
    if (found == nullptr && vehicle.InteriorModel != nullptr) {
        found = vehicle.InteriorModel->FindSubModel(name);
    }
    return found;
}

void log_ignored_screen(std::string const &reason) {
    write_log_str("Python Screen: " + reason + " - Ignoring screen", log_types::generic);
}

} // namespace

bool TDriverCab::ReadPythonScreen(python_screen &screen, cParser &parser) {
    // Each call handles one token together with its value and returns true while the entry goes
    // on. The caller repeats it until the closing brace, the end of the input or a completed short
    // entry returns false.
    auto const token = parser.take_string(true, screen_delimiters);
    if (token.empty() || token == "}") {
        return false;
    }
    if (token == "{") {
        // The script name follows the opening brace directly, without a keyword of its own.
        screen.script = parser.take_string(true, screen_delimiters);
    } else if (token == "target:") {
        screen.target = parser.take_string(true, screen_delimiters);
    } else if (token == "updatetime:") {
        // Still in milliseconds here; LoadCabDefinition turns it into seconds once the section has
        // been read.
        screen.update_interval = token_to_int(parser.take_string(true, screen_delimiters));
    } else if (token == "parameters:") {
        screen.parameters = python_value_set(parser.take_string(true, screen_delimiters));
    } else {
        // The short form has no braces: this token is the target and the next one the script, so
        // the entry is complete and reading stops.
        screen.target = token;
        screen.script = parser.take_string(true, screen_delimiters);
        return false;
    }
    return true;
}

namespace {

// The GL name the screen draws into: its own placeholder for "none", else its target's texture.
// Throws when the renderer refuses; false (logged) when the target cannot take a screen.
bool bind_screen_texture(python_screen &screen, TDynamicObject const &vehicle, std::string &surface) {
    // Dereferenced without a test because read_screen_entry has already thrown when there is no
    // renderer.
    auto &renderer = *global_renderer();
    if (screen.target == "none") {
        renderer.Require_Textures();
        // The screen owns this texture, so the texture lives as long as the screen entry does.
        screen.own_texture = std::make_unique<opengl_texture>();
        screen.own_texture->fill_placeholder();
        screen.own_texture->make_gl_object(true);
        // The GL object has to be made before its id is read; a negative id is stored as 0, since
        // the name is unsigned.
        screen.render_target->texture_name = static_cast<std::uint32_t>(std::max(screen.own_texture->id, 0));
        surface = screen.target;
        return true;
    }
    auto *submodel = find_screen_submodel(vehicle, screen.target);
    if (submodel == nullptr) {
        log_ignored_screen("submodel " + screen.target + " not found");
        return false;
    }
    // Tested before the lookup below, which uses this number to find the material.
    if (submodel->material <= 0) {
        log_ignored_screen("invalid texture id " + std::to_string(submodel->material));
        return false;
    }
    auto &texture = renderer.Texture_Data(renderer.Material_Data(submodel->material).textures[0]);
    texture.make_gl_object();
    screen.render_target->texture_name = static_cast<std::uint32_t>(std::max(texture.id, 0));
    // The submodel gets the list the screen itself holds, which ties touches on the submodel to
    // this screen.
    submodel->screen_touches = screen.touches;
    surface = texture.name;
    return true;
}

void read_screen_entry(TDriverCab &cab, cParser &parser) {
    python_screen screen;
    // The body is empty because each call stores what it reads in screen.
    while (cab.ReadPythonScreen(screen, parser)) {
    }
    auto const &vehicle = *cab.Vehicle();
    // A bare script name is looked for beside the vehicle; one with a slash of either kind is kept
    // as written.
    if (!has_directory_part(screen.script)) {
        screen.script = vehicle.BaseDir + screen.script;
    }
    // a class name, not a file: the render queue checks its directory when it looks the class up
    screen.render_target = std::make_shared<python_rt>();
    // Target and touch list must exist before bind_screen_texture, which writes the texture name
    // into the one and passes on the other.
    screen.touches = std::make_shared<std::vector<glm::vec2>>();
    std::string surface;
    try {
        if (global_renderer() == nullptr) {
            // Thrown so that a missing renderer is logged and skipped in the same way as a refusal
            // by the renderer. The entry's tokens have been consumed by then, so the section reads
            // on correctly.
            throw std::runtime_error("no renderer");
        }
        if (!bind_screen_texture(screen, vehicle, surface)) {
            return;
        }
    } catch (std::exception const &error) {
        log_ignored_screen(error.what());
        return;
    }
    if (global_settings().python_displaywindows) {
        screen.viewer = open_screen_viewer(screen.render_target, screen.touches, surface);
    }
    // Reached only by a screen with a bound texture; a rejected one is dropped with the local
    // variable.
    cab.screens.push_back(std::move(screen));
}

void read_model_entry(TDriverCab &cab, cParser &parser, int cab_number) {
    auto &vehicle = *cab.Vehicle();
    auto path = slashes_forward(parser.take_string());
    if (path == "none") {
        // the body model doubles as the front cab; another end's "none" means no cab model at all
        vehicle.CabModel = cab_number == 1 ? vehicle.Model : nullptr;
    } else {
        auto &settings = global_settings();
        // Textures named by the model are found in the vehicle's directory during the load.
        // Afterwards the directory is set to the common one for later entries, and the guard in
        // LoadCabDefinition restores the loader's own value at the end.
        settings.textures_directory = vehicle.BaseDir;
        // Backslashes were turned round first, so this strips leading separators of both kinds:
        // "\cab\a.t3d" becomes "cab/a.t3d" before BaseDir is put in front.
        path.erase(0, path.find_first_not_of('/'));
        int const instance = is_networked() ? cab.NetworkId() : 0;
        auto *model = model_cache::find_or_load(vehicle.BaseDir + path, true, true, instance);
        settings.textures_directory = "textures/";
        // A failed load leaves the previous cab model in place.
        if (model != nullptr) {
            vehicle.CabModel = model;
        }
    }
    cab.ResetControls();
}

} // namespace

bool TDriverCab::LoadCabDefinition(int occupied_cab, std::string const &file_name) {
    // the driving mode waits for this flag, whatever the read finds
    started = true;
    if (occupied_vehicle == nullptr) {
        return false;
    }
    texture_settings_guard const texture_settings;
    int const cab = cab_number_of(occupied_cab);
    std::string const number = std::to_string(cab);
    cParser parser(file_name, cParser::source_kind::file, occupied_vehicle->BaseDir);
    parser.set_auto_clear(true);
    try {
        // Nothing of the old cab has been cleared at this point, so a file without the section
        // leaves controls, screens and angles as they were.
        if (!find_section(parser, "cab" + number + "definition:")) {
            return false;
        }
        control_names.clear();
        defined_controls.clear();
        screens.clear();
        ResetSoundOffsets();
        radio_position = glm::vec3{0.f};
        viewer_angles = glm::dvec3{0.0};
        active_cab = cab;
        auto &end = ends[static_cast<std::size_t>(cab)];
        end.Load(parser);

        auto token = parser.take_string();
        // The angle, position and seat entries are each optional but are recognised only in this
        // order. After each one the next token is fetched, so token always holds the first one not
        // yet used.
        if (token == "driver" + number + "angle:") {
            float const a = parser.take_float();
            float const b = parser.take_float();
            // the camera starts from these when it takes the seat
            viewer_angles = glm::dvec3{b * degrees_to_radians, a * degrees_to_radians, 0.0};
            saved_viewer_angles = viewer_angles;
            token = parser.take_string();
        }
        if (token == "driver" + number + "pos:") {
            viewer_offset.x = parser.take_double();
            viewer_offset.y = parser.take_double();
            viewer_offset.z = parser.take_double();
            // The position also serves as the saved one; a seat entry after it replaces only the
            // saved offset and leaves viewer_offset alone.
            saved_viewer_offset = viewer_offset;
            token = parser.take_string();
        }
        if (token == "driver" + number + "sitpos:") {
            saved_viewer_offset.x = parser.take_double();
            saved_viewer_offset.y = parser.take_double();
            saved_viewer_offset.z = parser.take_double();
            token = parser.take_string();
        }

        std::string const model_keyword = "cab" + number + "model:";
        // The first pass works on the token left over from the entries above; fetching a new one
        // at once would lose it.
        for (bool first = true;; first = false) {
            if (!first) {
                token = parser.take_string();
            }
            if (token == model_keyword) {
                // Readers are tried in turn, and ReadIndicator is asked only when ReadControl did
                // not take the token. That branch has an empty body because the readers do the
                // work in the condition.
                read_model_entry(*this, parser, cab);
            } else if (ReadControl(parser, token, cab) || ReadIndicator(parser, token, cab)) {
            } else if (token == "pyscreen:") {
                read_screen_entry(*this, parser);
            } else if (token == "pyscreenupdatetime:") {
                default_screen_update_ms = parser.take_int();
            }
            // sections of other cabs before the middle one's are read as this one's
            if (token.empty() || token == "cab0definition:") {
                break;
            }
        }
    } catch (std::exception const &error) {
        report_error("Bad vehicle: " + std::string(error.what()) + " in file \"" + parser.current_file_name() +
                         "\" (line " + std::to_string(parser.line_number()) + ")",
                     log_types::generic);
        return false;
    }

    // Done after the whole section, so pyscreenupdatetime applies to screens listed before it as
    // well as after it. It must run once per read, since it changes the unit of the stored value.
    for (auto &screen : screens) {
        screen.update_interval =
            screen_interval(screen.update_interval, global_settings().python_updatetime, default_screen_update_ms);
    }
    auto const centre = centre_of(ends[static_cast<std::size_t>(cab)]);
    // Zero stands for not set, as the value was reset before the read. The radio control's
    // position is tried first, then the middle of the cab.
    if (radio_position == glm::vec3{0.f}) {
        radio_position = i_radio.Position();
    }
    if (radio_position == glm::vec3{0.f}) {
        radio_position = centre;
    }
    PlaceSounds(centre);
    if (occupied_vehicle->CabModel != nullptr) {
        occupied_vehicle->CabModel->PrepareForUse();
    }
    InitialiseControlPositions(cab);
    return true;
}
