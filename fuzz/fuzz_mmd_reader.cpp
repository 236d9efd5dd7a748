// Fuzz target of the appearance file reader: the input is a whole .mmd file beside a small model and a
// keyframe animation, read into a fresh vehicle; the reader must leave the path prefixes as it found them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <memory>
#include <string>

#include "core/settings.h"
#include "fuzz/fuzz_environment.h"
#include "fuzz/fuzz_vehicle.h"
#include "gfx/gfx_renderer.h"
#include "gfx/null_renderer.h"
#include "physics/vehicle_physics.h"
#include "resources/model_cache.h"
#include "vehicle/dynamic_object.h"

namespace {

// An appearance file is a few kilobytes; longer inputs only slow the search down.
constexpr std::size_t input_limit = 64u << 10;

// Every part the animation keys bind, one of each, with a pantograph chain of known geometry.
constexpr char const fixture_model[] = R"(parent: none
type: mesh
name: body
anim: false
ambient: 200 200 200
diffuse: 200 200 200
specular: 0 0 0
selfillum: false
wire: false
wirewidth: 1
opacity: 100
map: -1
maxdistance: 1000
mindistance: 0
transform:
1.0 0 0 0
0 1.0 0 0
0 0 1.0 0
0 0 0 1
numverts: 24
1  -1.5 -8 1 0 0   1.5 -8 1 1 0   1.5 -8 4 1 1
1  -1.5 -8 1 0 0   1.5 -8 4 1 1   -1.5 -8 4 0 1
1  1.5 8 1 0 0   -1.5 8 1 1 0   -1.5 8 4 1 1
1  1.5 8 1 0 0   -1.5 8 4 1 1   1.5 8 4 0 1
1  -1.5 8 1 0 0   -1.5 -8 1 1 0   -1.5 -8 4 1 1
1  -1.5 8 1 0 0   -1.5 -8 4 1 1   -1.5 8 4 0 1
1  1.5 -8 1 0 0   1.5 8 1 1 0   1.5 8 4 1 1
1  1.5 -8 1 0 0   1.5 8 4 1 1   1.5 -8 4 0 1

parent: body
type: mesh
name: wheel1
anim: false
ambient: 200 200 200
diffuse: 200 200 200
specular: 0 0 0
selfillum: false
wire: false
wirewidth: 1
opacity: 100
map: none
maxdistance: 1000
mindistance: 0
transform:
1.0 0 0 0
0 1.0 0 0
0 0 1.0 0
0 5 0.5 1
numverts: 3
1  -0.5 0 0 0 0   0.5 0 0 1 0   0 0 0.5 0.5 1

parent: body
type: mesh
name: door1
anim: false
ambient: 200 200 200
diffuse: 200 200 200
specular: 0 0 0
selfillum: false
wire: false
wirewidth: 1
opacity: 100
map: none
maxdistance: 1000
mindistance: 0
transform:
1.0 0 0 0
0 1.0 0 0
0 0 1.0 0
1.5 2 2 1
numverts: 3
1  -0.2 0 0 0 0   0.2 0 0 1 0   0 0 0.2 0.5 1

parent: door1
type: mesh
name: door1a
anim: false
ambient: 200 200 200
diffuse: 200 200 200
specular: 0 0 0
selfillum: false
wire: false
wirewidth: 1
opacity: 100
map: none
maxdistance: 1000
mindistance: 0
transform:
1.0 0 0 0
0 1.0 0 0
0 0 1.0 0
0 0.4 0 1
numverts: 3
1  -0.2 0 0 0 0   0.2 0 0 1 0   0 0 0.2 0.5 1

parent: body
type: mesh
name: mirror1
anim: false
ambient: 200 200 200
diffuse: 200 200 200
specular: 0 0 0
selfillum: false
wire: false
wirewidth: 1
opacity: 100
map: none
maxdistance: 1000
mindistance: 0
transform:
1.0 0 0 0
0 1.0 0 0
0 0 1.0 0
0 0 0 1
numverts: 3
1  1.6 7 3 0 0   1.8 7 3 1 0   1.7 7 3.1 0.5 1

parent: body
type: mesh
name: pantrd1_1
anim: false
ambient: 200 200 200
diffuse: 200 200 200
specular: 0 0 0
selfillum: false
wire: false
wirewidth: 1
opacity: 100
map: none
maxdistance: 1000
mindistance: 0
transform:
1.0 0 0 0
0 1.0 0 0
0 0 1.0 0
0 4 3.5 1
numverts: 3
1  -0.05 0 0 0 0   0.05 0 0 1 0   0 0 0.05 0.5 1

parent: pantrd1_1
type: mesh
name: pantrg1_1
anim: false
ambient: 200 200 200
diffuse: 200 200 200
specular: 0 0 0
selfillum: false
wire: false
wirewidth: 1
opacity: 100
map: none
maxdistance: 1000
mindistance: 0
transform:
1.0 0 0 0
0 1.0 0 0
0 0 1.0 0
0 1.2 0.06 1
numverts: 3
1  -0.05 0 0 0 0   0.05 0 0 1 0   0 0 0.05 0.5 1

parent: pantrg1_1
type: mesh
name: pantsl_1
anim: false
ambient: 200 200 200
diffuse: 200 200 200
specular: 0 0 0
selfillum: false
wire: false
wirewidth: 1
opacity: 100
map: none
maxdistance: 1000
mindistance: 0
transform:
1.0 0 0 0
0 1.0 0 0
0 0 1.0 0
0 -1.7 0.5 1
numverts: 30
1  -0.8 -0.05 0 0 0   0.8 -0.05 0 1 0   0.8 -0.05 0.1 1 1
1  -0.8 -0.05 0 0 0   0.8 -0.05 0.1 1 1   -0.8 -0.05 0.1 0 1
1  0.8 0.05 0 0 0   -0.8 0.05 0 1 0   -0.8 0.05 0.1 1 1
1  0.8 0.05 0 0 0   -0.8 0.05 0.1 1 1   0.8 0.05 0.1 0 1
1  -0.8 0.05 0 0 0   -0.8 -0.05 0 1 0   -0.8 -0.05 0.1 1 1
1  -0.8 0.05 0 0 0   -0.8 -0.05 0.1 1 1   -0.8 0.05 0.1 0 1
1  0.8 -0.05 0 0 0   0.8 0.05 0 1 0   0.8 0.05 0.1 1 1
1  0.8 -0.05 0 0 0   0.8 0.05 0.1 1 1   0.8 -0.05 0.1 0 1
1  -0.8 -0.05 0.1 0 0   0.8 -0.05 0.1 1 0   0.8 0.05 0.1 1 1
1  -0.8 -0.05 0.1 0 0   0.8 0.05 0.1 1 1   -0.8 0.05 0.1 0 1

parent: body
type: mesh
name: wiper
anim: false
ambient: 200 200 200
diffuse: 200 200 200
specular: 0 0 0
selfillum: false
wire: false
wirewidth: 1
opacity: 100
map: none
maxdistance: 1000
mindistance: 0
transform:
1.0 0 0 0
0 1.0 0 0
0 0 1.0 0
0 0 0 1
numverts: 3
1  -0.1 8 3 0 0   0.1 8 3 1 0   0 8 3.1 0.5 1

)";

// The two lines after "data" are the 2 x 1 values that the keyframes line announces; change the
// counts and the values together.
constexpr char const fixture_animation[] = "layout pass x\nkeyframes 2 1\nwrap clamp clamp\ndata\n0\n1.5\n";

// The path needs a directory part, which is created if missing; a bare file name would hand
// create_directories an empty path. The temporary stream closes at the end of its statement, so
// the file is complete on return.
void write_file(std::string const &path, std::string const &bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs once per process, through the static in the entry point; the result is there only to
// initialise that static. The model and the animation are never rewritten, so later inputs share
// them and only the .mmd file changes.
bool prepare()
{
    // Comes first because the paths below are relative: the fixture files, and later each input,
    // must land in the new directory.
    fuzz_support::enter_empty_directory();
    write_file("dynamic/fz/fz.t3d", fixture_model);
    write_file("dynamic/fz/fz.ta2", fixture_animation);
    global_renderer() = std::make_unique<null_renderer>();
    return true;
}

// A train vehicle with power and pantograph shoes, as the physics file would leave it.
std::unique_ptr<TDynamicObject> make_vehicle()
{
    auto vehicle = fuzz_support::make_train_vehicle("fz");
    // A reference into the heap object that the vehicle owns; returning the unique_ptr moves the
    // pointer, not the object.
    auto &physics = *vehicle->Physics;
    physics.D = 1.2f;
    // Two bogies with two powered axles each, so an input that binds wheels meets a vehicle with
    // four axles.
    physics.Axle = "Bo'Bo'";
    physics.EnginePowerSource.CollectorParameters.CSW = 0.6;
    return vehicle;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size)
{
    static bool const prepared = prepare();
    (void)prepared;
    // Checked before anything is written or built, so an oversized input leaves the files and
    // globals as they were.
    if (size > input_limit) {
        return 0;
    }
    write_file("dynamic/fz/fz.mmd", std::string(reinterpret_cast<char const *>(data), size));
    // The .mmd file has just been replaced and this cache outlives an input; clearing it keeps
    // answers found for an earlier input from reaching this one.
    clear_file_resolver_cache();
    // The engine is global and would otherwise carry on from the previous input. Seeding it before
    // the vehicle is built makes random draws during building and loading repeat, so a failing
    // input fails again when run alone.
    global_settings().simulation_random_engine.seed(5489u);
    auto vehicle = make_vehicle();
    vehicle->LoadAppearance("fz", "fz");
    auto const &settings = global_settings();
    // Both settings are global, so a prefix left changed would also redirect the file look-ups of
    // later inputs. Aborting here ties the failure to the input that caused it. The two values are
    // those in force before loading; if the defaults change, this check has to follow.
    if (settings.textures_directory != "textures/" || !settings.data_directory.empty()) {
        std::abort();
    }
    // The vehicle goes before the cache is cleared and the renderer replaced, since what it loaded
    // came from those two.
    vehicle.reset();
    // names the input invents would otherwise pile up as remembered failures, and the null
    // renderer makes a material for every look-up
    model_cache::instance().clear();
    // The new renderer is built first, then the assignment destroys the old one along with the
    // materials it made. The next input needs a renderer in place, so the pointer is never left
    // empty.
    global_renderer() = std::make_unique<null_renderer>();
    return 0;
}
