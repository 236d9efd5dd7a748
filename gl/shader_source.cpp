// Shader text processing: preamble, include expansion and the #texture / #param declarations.
#include "gl/shader_source.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/file_resolver.h"
#include "core/settings.h"
#include "platform/program_location.h"
#include "resources/shader_exception.h"

namespace gl {

namespace {

// Turns a shader file into text ready for the GLSL compiler. process_shader_source puts a version
// preamble before the file's text, expands #include <...> recursively, then cuts the #texture and
// #param declarations out into maps. Bad declarations are collected as problems, while unreadable
// files, include cycles and unknown suffixes throw. The text behind <common> is one shared string
// that build_common_text fills from the settings, so it has to run before a shader including it is
// processed.
constexpr std::uint32_t vertex_stage = 0x8B31;   // GL_VERTEX_SHADER
constexpr std::uint32_t fragment_stage = 0x8B30; // GL_FRAGMENT_SHADER
constexpr std::uint32_t geometry_stage = 0x8DD9; // GL_GEOMETRY_SHADER
constexpr std::uint32_t srgb_alpha = 0x8C42;     // GL_SRGB_ALPHA
constexpr std::uint32_t max_texture_unit = 7;    // 8..10 are the shadow, environment and head-light maps
// Slots index param[MAX_PARAMS] in the common text, where MAX_PARAMS is 3U, so the two must change
// together.
constexpr std::uint32_t param_slots = 3;
constexpr std::uint32_t param_components = 4;

bool ends_with(std::string const &text, std::string const &tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string shader_path(std::string const &name) { return "shaders/" + name; }

std::filesystem::path program_shader_folder() { return program_directory() / "shaders"; }

// Decides between the two shader folders: a working directory with its own "shaders" folder wins
// over the one beside the executable.
bool working_directory_has_shaders() {
    auto const folder = resolve_file_path("shaders");
    return !folder.empty() && std::filesystem::is_directory(folder);
}

[[noreturn]] void throw_unreadable(std::string const &path) {
    std::string folders;
    for (auto const &folder : shader_folders()) {
        folders += (folders.empty() ? "" : ", ") + folder.string();
    }
    throw shader_exception("cannot read shader: " + path + " (looked in " + folders + ")");
}

// Words are matched with case, so "rgb" is unknown. The caller chooses the fallback.
std::optional<std::uint32_t> components_format(std::string const &word) {
    static std::map<std::string, std::uint32_t> const table{
        {"R", 0x1903}, {"RG", 0x8227}, {"RGB", 0x1907}, {"RGBA", 0x1908}, {"sRGB", 0x8C40}, {"sRGB_A", srgb_alpha}};
    auto const found = table.find(word);
    return found != table.end() ? std::optional(found->second) : std::nullopt;
}

std::optional<param_default> param_default_code(std::string const &word) {
    static std::map<std::string, param_default> const table{
        {"required", param_default::required}, {"nan", param_default::nan},
        {"zero", param_default::zero},         {"one", param_default::one},
        {"ambient", param_default::ambient},   {"diffuse", param_default::diffuse},
        {"specular", param_default::specular}, {"glossiness", param_default::glossiness}};
    auto const found = table.find(word);
    return found != table.end() ? std::optional(found->second) : std::nullopt;
}

// Keeps empty fields so that callers can check an exact count: "a,,b" gives three fields and an
// empty text gives one.
std::vector<std::string> split_fields(std::string const &text) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream input(text);
    while (std::getline(input, field, ',')) {
        fields.push_back(field);
    }
    // getline yields nothing after a final comma, so "a,b," would count as two fields without
    // this.
    if (!text.empty() && text.back() == ',') {
        fields.emplace_back();
    }
    if (text.empty()) {
        fields.emplace_back();
    }
    return fields;
}

// Skips leading blanks and stops at the next one, so " diffuse " gives "diffuse" and a blank field
// gives an empty word.
std::string word_of(std::string const &field) {
    std::istringstream input(field);
    std::string word;
    input >> word;
    return word;
}

// Text without a leading number counts as 0. A "-1" wraps to a huge unsigned value, which the
// range checks of the callers then reject.
unsigned number_of(std::string const &field) {
    std::istringstream input(field);
    unsigned number = 0;
    input >> number;
    return input.fail() ? 0u : number;
}

using declaration_handler = std::function<void(std::vector<std::string> const &fields)>;

// Each declaration is removed from '#' through ')' (rejected ones too); the search goes on where it was.
void take_declarations(std::string &text, std::string const &keyword, declaration_handler const &handle) {
    std::size_t position = 0;
    while (true) {
        auto const start = text.find(keyword, position);
        if (start == std::string::npos) {
            return;
        }
        // A declaration missing either parenthesis ends the scan and stays in the text with
        // everything after it.
        auto const open = text.find('(', start);
        if (open == std::string::npos) {
            return;
        }
        auto const close = text.find(')', open);
        if (close == std::string::npos) {
            return;
        }
        handle(split_fields(text.substr(open + 1, close - open - 1)));
        text.erase(start, close - start + 1);
        // The erase moved the following text down to start, so a declaration directly behind this
        // one is found too.
        position = start;
    }
}

void read_texture_declaration(processed_shader &shader, std::vector<std::string> const &fields,
                              std::string const &prefix) {
    if (fields.size() != 3) {
        shader.problems.push_back(prefix + "invalid argument count to #texture");
        return;
    }
    auto const name = word_of(fields[0]);
    auto const unit = number_of(fields[1]);
    auto const components = word_of(fields[2]);
    if (name.empty()) {
        shader.problems.push_back(prefix + "empty name");
        return;
    }
    if (unit > max_texture_unit) {
        shader.problems.push_back(prefix + "invalid texture binding: " + std::to_string(unit));
        return;
    }
    auto format = components_format(components);
    if (!format) {
        // Only reported: the texture is still declared, with srgb_alpha as its format.
        shader.problems.push_back(prefix + "unknown components: " + components);
    }
    // try_emplace keeps the first declaration when a name occurs twice.
    shader.texture_declarations.try_emplace(name, texture_declaration{unit, format.value_or(srgb_alpha)});
}

void read_param_declaration(processed_shader &shader, std::vector<std::string> const &fields,
                            std::string const &prefix) {
    if (fields.size() != 5) {
        shader.problems.push_back(prefix + "invalid argument count to #param");
        return;
    }
    auto const name = word_of(fields[0]);
    auto const slot = number_of(fields[1]);
    auto const offset = number_of(fields[2]);
    auto const size = number_of(fields[3]);
    auto const default_word = word_of(fields[4]);
    if (name.empty()) {
        shader.problems.push_back(prefix + "empty name");
        return;
    }
    if (slot >= param_slots) {
        shader.problems.push_back(prefix + "invalid param binding: " + std::to_string(slot));
        return;
    }
    if (offset >= param_components) {
        shader.problems.push_back(prefix + "invalid offset: " + std::to_string(offset));
        return;
    }
    // The offset check above must come first, since 4 - offset would wrap for a larger offset.
    // With offset 2, size 2 fits and size 3 is rejected.
    if (size > param_components - offset) {
        shader.problems.push_back(prefix + "invalid size: " + std::to_string(size));
        return;
    }
    auto code = param_default_code(default_word);
    if (!code) {
        // The parameter is still declared, and falls back to required.
        shader.problems.push_back(prefix + "unknown param default: " + default_word);
    }
    shader.param_declarations.try_emplace(name, param_declaration{slot, offset, size, code.value_or(param_default::required)});
}

std::string included_text(std::string const &word, std::string const &name, std::vector<std::string> &chain,
                          shader_file_reader const &reader);

// Replaces each include in text, whose file is the last entry of chain. Nested files recurse
// through included_text. An include without a complete <...> ends the scan and leaves the rest
// unchanged.
std::string expand_in_chain(std::string text, std::vector<std::string> &chain, shader_file_reader const &reader) {
    std::size_t position = 0;
    while (true) {
        auto const start = text.find("#include", position);
        if (start == std::string::npos) {
            return text;
        }
        auto const open = text.find('<', start);
        if (open == std::string::npos) {
            return text;
        }
        auto const close = text.find('>', open);
        if (close == std::string::npos) {
            return text;
        }
        auto const content = included_text(text.substr(open + 1, close - open - 1), chain.back(), chain, reader);
        text.replace(start, close - start + 1, content);
        // the included text is already expanded, which is what scanning it again would give
        position = start + content.size();
    }
}

std::string included_text(std::string const &word, std::string const &name, std::vector<std::string> &chain,
                          shader_file_reader const &reader) {
    // Handled before the cycle check and the reader, so "common" never refers to a file. Its text
    // goes in unexpanded.
    if (word == "common") {
        return common_text();
    }
    // The chain holds only the files now being expanded: if a.frag includes b and b includes
    // a.frag, this throws, while including b twice in a row is allowed.
    if (std::find(chain.begin(), chain.end(), word) != chain.end()) {
        throw shader_exception("include cycle in " + name + ": " + word);
    }
    auto const path = shader_path(word);
    auto content = reader(path);
    // An empty file is treated like a missing one.
    if (!content || content->empty()) {
        throw_unreadable(path);
    }
    chain.push_back(word);
    auto expanded = expand_in_chain(std::move(*content), chain, reader);
    // Taken off again so that a later sibling may include the same file.
    chain.pop_back();
    return expanded;
}

// A function-local static exists from its first use, whatever the order of static initialisation;
// it is empty until build_common_text fills it.
std::string &common_text_store() {
    static std::string text;
    return text;
}

// An option that is off is still defined, as 0, so shaders must test it with #if and not #ifdef.
std::string define_line(char const *name, bool on) { return std::string("#define ") + name + (on ? " 1\n" : " 0\n"); }

// Member order fixes the std140 offsets that uploaded data must follow. A scalar after a vec3
// fills its fourth component: in light_s, pos takes bytes 0 to 11 and type 12 to 15, which makes
// the struct 144 bytes. In light_ubo the lights start at byte 32. The block names must match
// fixed_blocks in gl/program.cpp.
char const *const common_declarations =
    "const uint LIGHT_SPOT = 0U;\n"
    "const uint LIGHT_POINT = 1U;\n"
    "const uint LIGHT_DIR = 2U;\n"
    "const uint LIGHT_HEADLIGHTS = 3U;\n"
    "struct light_s {\n"
    "    vec3 pos;\n"
    "    uint type;\n"
    "    vec3 dir;\n"
    "    float in_cutoff;\n"
    "    vec3 color;\n"
    "    float out_cutoff;\n"
    "    float linear;\n"
    "    float quadratic;\n"
    "    float intensity;\n"
    "    float ambient;\n"
    "    mat4 headlight_projection;\n"
    "    vec4 headlight_weights;\n"
    "};\n"
    "layout(std140) uniform light_ubo {\n"
    "    vec3 ambient;\n"
    "    vec3 fog_color;\n"
    "    uint lights_count;\n"
    "    light_s lights[MAX_LIGHTS];\n"
    "};\n"
    "layout(std140) uniform model_ubo {\n"
    "    mat4 modelview;\n"
    "    mat3 modelviewnormal;\n"
    "    vec4 param[MAX_PARAMS];\n"
    "    mat4 future;\n"
    "    float opacity;\n"
    "    float emission;\n"
    "    float fog_density;\n"
    "    float alpha_mult;\n"
    "    float shadow_tone;\n"
    "};\n"
    "layout(std140) uniform scene_ubo {\n"
    "    mat4 projection;\n"
    "    mat4 inv_view;\n"
    "    mat4 lightview[MAX_CASCADES];\n"
    "    vec3 cascade_end;\n"
    "    float time;\n"
    "};\n";

} // namespace

// The suffix alone decides, with case; 0 means no known stage.
std::uint32_t shader_stage(std::string const &name) {
    if (ends_with(name, ".vert")) {
        return vertex_stage;
    }
    if (ends_with(name, ".frag")) {
        return fragment_stage;
    }
    if (ends_with(name, ".geom")) {
        return geometry_stage;
    }
    return 0;
}

// The #version line has to come first in GLSL, and the extension line before any declaration.
// gles31 matters only together with gles.
std::string shader_preamble(std::string const &name, shader_source_options const &options) {
    auto const stage = shader_stage(name);
    if (stage == 0) {
        throw shader_exception("unknown shader " + name);
    }
    std::string text;
    if (options.gles) {
        if (options.gles31) {
            text = "#version 310 es\n";
            if (stage == geometry_stage) {
                text += "#extension GL_EXT_geometry_shader : require\n";
            }
        } else {
            text = "#version 300 es\n";
        }
        // GLSL ES has no default precision for shadow samplers, so it must be stated here.
        text += "precision highp float;\n"
                "precision highp int;\n"
                "precision highp sampler2DShadow;\n"
                "precision highp sampler2DArrayShadow;\n";
    } else {
        text = "#version 330 core\n";
    }
    // With shadergamma on, FBOUT encodes colour and leaves alpha alone: 0.5 becomes about 0.73.
    // Otherwise it returns its input, so shaders can call it either way.
    text += std::string("vec4 FBOUT(vec4 x) { return ") +
            (options.shadergamma ? "vec4(pow(x.rgb, vec3(1.0 / 2.2)), x.a)" : "x") + "; }\n";
    return text;
}

std::string expand_includes(std::string text, std::string const &name, shader_file_reader const &reader) {
    // The chain starts with the file itself, so a file that includes itself is caught as a cycle.
    std::vector<std::string> chain{name};
    return expand_in_chain(std::move(text), chain, reader);
}

void extract_declarations(processed_shader &shader, std::string const &name) {
    auto const prefix = "bad shader: " + name + ": ";
    // Problems carry the name of the outer shader, even when the declaration came from an included
    // file.
    take_declarations(shader.text, "#texture", [&](auto const &fields) { read_texture_declaration(shader, fields, prefix); });
    take_declarations(shader.text, "#param", [&](auto const &fields) { read_param_declaration(shader, fields, prefix); });
}

processed_shader process_shader_source(std::string const &name, shader_source_options const &options,
                                       shader_file_reader const &reader) {
    processed_shader shader;
    // Built before reading, so an unknown suffix throws without touching the disk.
    auto const preamble = shader_preamble(name, options);
    auto const path = shader_path(name);
    auto content = reader(path);
    if (!content || content->empty()) {
        throw_unreadable(path);
    }
    // Expansion must precede extraction, or declarations in included files would be missed and
    // left for the compiler.
    shader.text = expand_includes(preamble + *content, name, reader);
    extract_declarations(shader, name);
    return shader;
}

std::vector<std::filesystem::path> shader_folders() {
    auto const here = std::filesystem::current_path() / "shaders";
    auto const beside = program_shader_folder();
    // When both paths name the same folder it is listed once.
    if (working_directory_has_shaders() || beside.lexically_normal() == here.lexically_normal()) {
        return {here};
    }
    return {here, beside};
}

std::optional<std::string> read_shader_file(std::string const &path) {
    // the copy beside the executable lies outside the data tree: the name must not leave it either
    auto const resolved = working_directory_has_shaders() || !is_path_inside_data_tree(path)
                              ? resolve_file_path(path, path_origin::content)
                              : (program_directory() / path).string();
    // An empty path counts as a file that cannot be read, which the callers turn into an
    // exception.
    if (resolved.empty()) {
        return std::nullopt;
    }
    std::ifstream input(resolved, std::ios::binary);
    if (!input) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
}

std::string const &common_text() { return common_text_store(); }

void build_common_text() {
    auto const &settings = global_settings();
    auto &text = common_text_store();
    // Assignment drops the previous text, so calling this again after a settings change rebuilds
    // it. Shaders already processed hold their own copy and keep the old values.
    text = define_line("SHADOWMAP_ENABLED", settings.gfx_shadowmap_enabled);
    text += define_line("ENVMAP_ENABLED", settings.gfx_envmap_enabled);
    text += define_line("MOTIONBLUR_ENABLED", settings.gfx_postfx_motionblur_enabled);
    // Inverted: skipping the pipeline gives POSTFX_ENABLED 0.
    text += define_line("POSTFX_ENABLED", !settings.gfx_skippipeline);
    text += define_line("EXTRAEFFECTS_ENABLED", settings.gfx_extraeffects);
    // These must stand before the declarations, which use them as array sizes.
    text += "#define MAX_LIGHTS 50U\n#define MAX_CASCADES 3U\n#define MAX_PARAMS 3U\n";
    text += common_declarations;
}

} // namespace gl
