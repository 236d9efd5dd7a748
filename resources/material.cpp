// The material record, the ".mat" text reader and the binding step.
#include "resources/material.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include "core/logs.h"
#include "core/parser.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "gfx/gfx_renderer.h"
#include "resources/gl_layer_hooks.h"
#include "resources/shader_exception.h"
#include "resources/texture.h"

namespace {

// Turns material text into a drawable record in two stages. Reading stores plain values at once
// but keeps texture and param bindings in parse_state, because the shader that gives them their
// slots may come later in the text. finalize then binds the textures, settles the program, binds
// the params and checks the result, so it has to follow deserialize. Season and weather blocks
// compete with plain entries through priorities, where the higher one wins and the first wins a
// tie. reload runs both stages on a fresh record and swaps it in only if they complete.
constexpr char key_delimiters[] = "\n\r\t ;[]";
// Brackets are not delimiters here, since skip_value has to see "[" as a token of its own.
constexpr char value_delimiters[] = "\n\r\t ;";
// Line values keep their blanks.
constexpr char line_delimiters[] = "\n\r\t;";
constexpr std::int32_t gl_srgb_alpha = 0x8C42;
// Marks a param component nobody has set. NaN differs even from itself, so test for it with
// std::isnan and not by comparison.
constexpr float not_set = std::numeric_limits<float>::quiet_NaN();

// Has to match the keys whose readers use line_delimiters. Otherwise a skipped "param1: 1 0 0 1"
// would leave its last numbers to be taken for keys.
bool is_line_valued(std::string const &key) {
    return starts_with(key, "param") || key == "depth_mask:" || key == "depth_func:";
}

// Has to match the keys read through read_choice, whose value may be a bracketed list.
bool is_choice_valued(std::string const &key) {
    return starts_with(key, "texture") || key == "shader:" || key == "opacity:" || key == "selfillum:" ||
           key == "glossiness:" || key == "shadow_rank:";
}

// Blocks nest by recursion; deeper ones are passed over flat so that no file can exhaust the stack.
constexpr int block_nesting_limit = 64;

// Passes over the rest of a bracketed group ("{ ... }" block or "[ ... ]" list), nested
// groups included, without reading it and without drawing from any engine.
void skip_balanced(cParser &input, char const *open, char const *close) {
    // The opening token is already consumed, so the depth starts at 1. For "a { b } }" it runs 1,
    // 2, 2, 1, 0.
    for (int depth = 1; depth > 0;) {
        auto const token = input.take_string(true, value_delimiters);
        // The text ended inside the group; without this exit the loop would never finish.
        if (token.empty()) {
            return;
        }
        depth += (token == open) - (token == close);
    }
}

// Material choices change only the picture, and peers fetch materials differently.
std::string read_choice(cParser &input) {
    return read_random_choice(input, value_delimiters, global_settings().cosmetic_random_engine);
}

// A finite decimal number at the start of the text.
std::optional<float> leading_number(std::string_view text) {
    // std::from_chars accepts a leading minus but no plus, so "+0.5" needs its sign removed.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    float value = 0.f;
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan". They are refused, not least because a NaN would pass
    // for a param that was never set. Text after the number is ignored, so "0.5x" gives 0.5.
    if (error != std::errc() || end == text.data() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Up to four blank-separated numbers; the missing ones are 0.
glm::vec4 read_four_numbers(std::string const &text) {
    glm::vec4 value{0.f};
    std::size_t position = 0;
    for (int component = 0; component < 4; ++component) {
        position = text.find_first_not_of(' ', position);
        if (position == std::string::npos) {
            break;
        }
        // Without a further blank find returns npos, and the minimum turns that into the end of
        // the text.
        auto const end = std::min(text.find(' ', position), text.size());
        auto const number = leading_number(std::string_view(text).substr(position, end - position));
        // The first unreadable piece ends the reading: "1 x 3" gives (1, 0, 0, 0).
        if (!number) {
            break;
        }
        value[component] = *number;
        position = end;
    }
    return value;
}

// A binding key's rest must start with '_' (named), or '-' or a digit (numbered).
bool is_numbered_binding(std::string const &rest) {
    return !rest.empty() && (rest.front() == '-' || (rest.front() >= '0' && rest.front() <= '9'));
}

// The decimal integer at the start of the rest; 0 when there is none.
std::int64_t binding_number(std::string const &rest) {
    // The rest still carries the key's colon: "12:" leaves "12" to convert.
    auto const end = rest.find_first_not_of("-0123456789");
    auto const digits = std::string_view(rest).substr(0, end);
    std::int64_t number = 0;
    auto const result = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // A number too long for 64 bits is pinned to the nearest limit, which the callers' range
    // checks refuse like any other bad index.
    if (result.ec == std::errc::result_out_of_range) {
        return digits.front() == '-' ? std::numeric_limits<std::int64_t>::min()
                                     : std::numeric_limits<std::int64_t>::max();
    }
    return result.ec == std::errc() ? number : 0;
}

// Messages show n - 1 as the unsigned 64-bit value it wraps to.
std::string binding_index_text(std::int64_t number) {
    // Number 9 is shown as 8, and 0 as 18446744073709551615.
    return std::to_string(static_cast<std::uint64_t>(number) - 1u);
}

// Converting a float outside the integer's range is undefined, so both ends are caught first. The
// upper limit rounds to 2147483648 as a float, one more than fits, hence >= and not >. NaN can't
// arrive, because read_number accepts only finite values.
std::int32_t truncate_to_int(float value) {
    constexpr auto low = static_cast<float>(std::numeric_limits<std::int32_t>::min());
    constexpr auto high = static_cast<float>(std::numeric_limits<std::int32_t>::max());
    if (value <= low) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (value >= high) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(value);
}

bool modern_renderer() {
    return global_settings().gfxrenderer == "default";
}

// The first binding of a key stays unless a later one has a strictly higher priority. A texture
// from a season block, priority 1, replaces a plain one at 0 whichever comes first.
template <typename Binding>
void store_binding(std::map<std::string, Binding> &bindings, std::string const &key, Binding binding) {
    auto const [entry, inserted] = bindings.try_emplace(key, binding);
    if (!inserted && entry->second.priority < binding.priority) {
        entry->second = std::move(binding);
    }
}

} // namespace

// All components start as NaN, so validate_against_shader can tell which params the text left out.
opengl_material::opengl_material(gfx_renderer *renderer) : renderer(renderer) {
    params.fill(glm::vec4(not_set));
}

opengl_material::~opengl_material() = default;
opengl_material::opengl_material(opengl_material &&other) noexcept = default;
opengl_material &opengl_material::operator=(opengl_material &&other) noexcept = default;

// A material made without a renderer uses the global one, which must exist by the time this is
// called.
gfx_renderer &opengl_material::owner() const {
    return renderer ? *renderer : *global_renderer();
}

void opengl_material::log_error(std::string const &text) const {
    report_error("bad material: " + name + ": " + text, log_types::material);
}

// The result tells only whether a first entry was found, so an empty text gives false. Errors in
// single values are logged and do not change it.
bool opengl_material::deserialize(cParser &input, bool load_now) {
    parse_state = std::make_unique<material_parse_state>();
    auto const result = parse(input, 0, load_now);
    if (result) {
        while (parse(input, 0, load_now)) {
        }
    }
    // Only materials that depend on season or weather record their texture directory, for reload
    // to use again. An index already set, as reload does, is kept.
    if (texture_path_index == -1 && (update_on_season_change || update_on_weather_change)) {
        texture_path_index = material_texture_paths().index_of(global_settings().textures_directory);
    }
    return result;
}

// Reads one entry, and returns false at a closing brace or the end of the text. Priority -1 means
// the entry is only passed over.
bool opengl_material::parse(cParser &input, int priority, bool load_now) {
    auto const key = input.take_string(true, key_delimiters);
    if (key.empty() || key == "}") {
        return false;
    }
    if (priority == -1) {
        skip_value(input, key);
        return true;
    }
    // Raised for any season or weather key, not just the current one: "winter:" met in summer
    // still marks the material as one that changes. Entries inside skipped blocks never get here.
    update_on_weather_change |= is_material_weather_key(key);
    update_on_season_change |= is_material_season_key(key);

    auto const &settings = global_settings();
    // Weather adds 2 and season 1, so weather outranks season, and a season block inside a weather
    // block reaches 3. The settings have to hold these names with their colon, as the keys do.
    if (key == settings.weather) {
        read_block(input, priority + 2, load_now);
    } else if (key == settings.season) {
        read_block(input, priority + 1, load_now);
    } else if (starts_with(key, "texture")) {
        read_texture_key(input, key, priority);
    } else if (starts_with(key, "param")) {
        // When the stored value has an equal or higher priority, the condition fails and the chain
        // falls through to skip_value, which still consumes the value. The single-valued keys
        // below work the same way.
        read_param_key(input, key, priority);
    } else if (key == "depth_mask:" && (!depth_mask || depth_mask_priority < priority)) {
        read_depth_mask(input, priority);
    } else if (key == "depth_func:" && (!depth_func || depth_func_priority < priority)) {
        read_depth_func(input, priority);
    } else if (key == "shader:" && (!shader || shader_priority < priority)) {
        read_shader(input, priority);
    } else if (key == "opacity:" && opacity_priority < priority) {
        float value = 0.f;
        if (read_number(input, key, value)) {
            opacity = value;
            opacity_priority = priority;
        }
    } else if (key == "selfillum:" && selfillum_priority < priority) {
        float value = 0.f;
        if (read_number(input, key, value)) {
            selfillum = value;
            selfillum_priority = priority;
        }
    } else if (key == "glossiness:" && glossiness_priority < priority) {
        float value = 0.f;
        if (read_number(input, key, value)) {
            glossiness = value;
            glossiness_priority = priority;
        }
    } else if (key == "shadow_rank:") {
        // "shadow_rank:" and "size:" carry no priority, so the last readable value wins, even over
        // one from a season block.
        float value = 0.f;
        if (read_number(input, key, value)) {
            shadow_rank = truncate_to_int(value);
        }
    } else if (key == "size:") {
        read_size(input);
    } else {
        skip_value(input, key);
    }
    return true;
}

// Each key's value is skipped by the rule that reads it, so that a skipped block stays in step.
void opengl_material::skip_value(cParser &input, std::string const &key) {
    if (is_line_valued(key)) {
        input.take_string(true, line_delimiters);
        return;
    }
    // read_size takes two tokens, so two are dropped.
    if (key == "size:") {
        input.take_string(true, value_delimiters);
        input.take_string(true, value_delimiters);
        return;
    }
    auto const value = input.take_string(true, value_delimiters);
    if (value == "[" && is_choice_valued(key)) {
        skip_balanced(input, "[", "]");
    } else if (value == "{") {
        // Priority -1 spreads to all inner entries, so nothing in the block is stored.
        read_nested(input, -1, false);
    }
}

// One nested block's entries, or the whole block passed over once the nesting is too deep.
void opengl_material::read_nested(cParser &input, int priority, bool load_now) {
    // parse and read_nested call each other, so this counter bounds the recursion. The message is
    // given once per reading, however many blocks are too deep.
    if (parse_state->block_depth >= block_nesting_limit) {
        if (!parse_state->nesting_reported) {
            parse_state->nesting_reported = true;
            log_error("blocks nested too deeply, the inner ones are skipped");
        }
        skip_balanced(input, "{", "}");
        return;
    }
    ++parse_state->block_depth;
    // parse consumes the closing brace itself, so the input then stands just behind the block.
    while (parse(input, priority, load_now)) {
    }
    --parse_state->block_depth;
}

void opengl_material::read_block(cParser &input, int priority, bool load_now) {
    input.take_string(true, value_delimiters); // the opening "{"
    read_nested(input, priority, load_now);
}

// Cuts off "texture", so "texture_diffuse:" is stored as "_diffuse:" and "texture1:" as "1:". The
// choice is made even if the binding then loses on priority.
void opengl_material::read_texture_key(cParser &input, std::string const &key, int priority) {
    auto texture = read_choice(input);
    store_binding(parse_state->texture_bindings, key.substr(7),
                  material_parse_state::texture_binding{std::move(texture), priority});
}

// Missing numbers are already filled with 0 here, so a stored param has no unset components.
void opengl_material::read_param_key(cParser &input, std::string const &key, int priority) {
    auto const value = read_four_numbers(input.take_string(true, line_delimiters));
    store_binding(parse_state->param_bindings, key.substr(5), material_parse_state::param_binding{value, priority});
}

void opengl_material::read_depth_mask(cParser &input, int priority) {
    auto const value = input.take_string(true, line_delimiters);
    // The priority rises only with a legal value, so a misspelt one in a weather block does not
    // displace the plain setting.
    if (value == "on" || value == "off") {
        depth_mask = (value == "on");
        depth_mask_priority = priority;
    } else {
        log_error("illegal depth mask value: " + value);
    }
}

void opengl_material::read_depth_func(cParser &input, int priority) {
    static std::map<std::string, std::uint32_t, std::less<>> const functions{
        {"never", 0x0200}, {"less", 0x0201},     {"equal", 0x0202},  {"lequal", 0x0203},
        {"greater", 0x0204}, {"notequal", 0x0205}, {"gequal", 0x0206}, {"always", 0x0207},
    };
    auto const value = input.take_string(true, line_delimiters);
    auto const function = functions.find(value);
    // An unknown word leaves both the earlier function and its priority in force.
    if (function == functions.end()) {
        log_error("illegal depth func value: " + value);
        return;
    }
    depth_func = function->second;
    depth_func_priority = priority;
}

void opengl_material::read_shader(cParser &input, int priority) {
    auto const value = read_choice(input);
    try {
        // The lookup may throw. The priority is set only after it succeeds, so a failed shader
        // leaves the previous one in place and a later key can still supply one.
        shader = owner().Lookup_Material_Program(value);
        shader_priority = priority;
    } catch (gl::shader_exception const &error) {
        log_error(std::string("invalid shader: ") + error.what());
    }
}

bool opengl_material::read_number(cParser &input, std::string const &key, float &value) {
    auto const text = read_choice(input);
    auto const number = leading_number(text);
    if (!number) {
        // The substr drops the key's colon for the message.
        log_error("illegal " + key.substr(0, key.size() - 1) + " value: " + text);
        return false;
    }
    value = *number;
    return true;
}

// Each axis stands alone: an unreadable token is consumed but leaves that axis as it was.
void opengl_material::read_size(cParser &input) {
    for (int axis = 0; axis < 2; ++axis) {
        if (auto const number = leading_number(input.take_string(true, value_delimiters))) {
            size[axis] = *number;
        }
    }
}

// The order matters. The default program is chosen by which texture slots are filled, the params
// need the program's declarations, and validation needs both. is_good starts true and later steps
// can only lower it.
void opengl_material::finalize(bool load_now) {
    is_good = true;
    // A material filled in without reading a text has no parse state and so nothing to bind.
    if (parse_state) {
        bind_textures(load_now);
    }
    if (!shader) {
        choose_default_program();
    }
    if (modern_renderer()) {
        if (!shader) {
            is_good = false;
            return; // the parse state stays until the next reading
        }
        if (parse_state) {
            bind_params();
        }
    }
    parse_state.reset();
    if (modern_renderer()) {
        validate_against_shader();
    } else {
        validate_legacy();
    }
}

void opengl_material::bind_textures(bool load_now) {
    // The map is sorted by key, and digits and '-' sort before '_'. Where "1:" and a named key
    // lead to the same slot, the named one is bound last and stays.
    for (auto const &[key, binding] : parse_state->texture_bindings) {
        if (is_numbered_binding(key)) {
            auto const number = binding_number(key);
            if (number >= 1 && number <= texture_slot_count) {
                bind_texture_slot(static_cast<int>(number), binding.name, load_now);
            } else {
                log_error("invalid texture binding: " + binding_index_text(number));
                is_good = false;
            }
            continue;
        }
        if (!key.empty() && key.front() != '_') {
            log_error("unrecognized texture binding: " + key);
            is_good = false;
            continue;
        }
        // The shortest usable name is like "_a:", an underscore, one character and the colon. The
        // substr below removes both ends: "_diffuse:" gives "diffuse".
        if (key.size() < 3) {
            log_error("unrecognized texture binding: " + key);
            is_good = false;
            continue;
        }
        auto const slot_name = key.substr(1, key.size() - 2);
        int slot = 0;
        if (shader) {
            // Units count from 0 and slots from 1, which leaves slot 0 free to mean that the name
            // was not found.
            auto const declaration = program_texture_declarations(*shader).find(slot_name);
            if (declaration != program_texture_declarations(*shader).end() && declaration->second.unit < texture_slot_count) {
                slot = static_cast<int>(declaration->second.unit) + 1;
            }
        } else {
            slot = material_named_texture_slot(slot_name);
        }
        if (slot != 0) {
            // A name without a slot is an error only for the modern renderer; the other one
            // ignores it.
            bind_texture_slot(slot, binding.name, load_now);
        } else if (modern_renderer()) {
            log_error("unknown texture binding: " + slot_name);
            is_good = false;
        }
    }
}

void opengl_material::bind_texture_slot(int slot, std::string const &texture, bool load_now) {
    textures[static_cast<std::size_t>(slot - 1)] = owner().Lookup_Texture(texture, load_now, gl_srgb_alpha);
}

// The first empty slot among the first three picks the program: with only slot 1 filled it is
// "default_1". With all three filled none is chosen. Unlike in read_shader, a shader exception
// passes on to finalize's caller.
void opengl_material::choose_default_program() {
    char const *program = nullptr;
    if (textures[0] == 0) {
        program = "default_0";
    } else if (textures[1] == 0) {
        program = "default_1";
    } else if (textures[2] == 0) {
        program = "default_2";
    }
    if (program) {
        shader = owner().Lookup_Material_Program(program);
    }
}

void opengl_material::bind_params() {
    for (auto const &[key, binding] : parse_state->param_bindings) {
        // "1" without its colon has one character, lands in this branch too and is reported as
        // unrecognized; "1:" goes on to the numbered case.
        if (key.size() < 2 || key.front() == '_') {
            if (key.size() < 3) {
                log_error("unrecognized param binding: " + key);
                is_good = false;
                continue;
            }
            auto const param_name = key.substr(1, key.size() - 2);
            auto const declaration = program_param_declarations(*shader).find(param_name);
            if (declaration == program_param_declarations(*shader).end()) {
                log_error("unknown param binding: " + param_name);
                is_good = false;
                continue;
            }
            auto const &[slot, offset, count, kind] = declaration->second;
            // A declaration with offset 1 and size 2 puts the first two given numbers into
            // components 1 and 2. Components beyond the fourth are dropped, and the modulo keeps
            // the source index valid for larger sizes.
            for (std::uint32_t component = 0; component < count; ++component) {
                if (slot < param_count && offset + component < 4) {
                    params[slot][static_cast<int>(offset + component)] = binding.value[static_cast<int>(component % 4)];
                }
            }
            continue;
        }
        if (!is_numbered_binding(key)) {
            log_error("unrecognized param binding: " + key);
            is_good = false;
            continue;
        }
        auto const number = binding_number(key);
        if (number >= 1 && number <= param_count) {
            // Sets the whole vector, zeros for missing numbers included, so the shader's defaults
            // no longer apply to this slot.
            params[static_cast<std::size_t>(number - 1)] = binding.value;
        } else {
            log_error("invalid param binding: " + binding_index_text(number));
            is_good = false;
        }
    }
}

bool opengl_material::texture_failed(texture_ref texture) const {
    auto const &data = owner().Texture_Data(texture);
    return data.data_state == 3 || data.id == 0;
}

// Slots are taken as filled from the front: checking stops at the first empty one.
void opengl_material::validate_legacy() {
    for (auto const texture : textures) {
        if (texture == 0) {
            break;
        }
        if (texture_failed(texture)) {
            is_good = false;
        }
    }
}

void opengl_material::validate_against_shader() {
    for (auto const &[param_name, declaration] : program_param_declarations(*shader)) {
        if (declaration.slot >= param_count || declaration.offset >= 4) {
            continue;
        }
        auto &param = params[declaration.slot];
        auto const first = static_cast<int>(declaration.offset);
        // The first component speaks for the whole param. If it was set, no default is applied to
        // the others.
        if (!std::isnan(param[first])) {
            continue;
        }
        // One past the last component: offset 1 and size 2 fill components 1 and 2, and the loop
        // also stops at 4.
        auto const last = first + static_cast<int>(declaration.size);
        auto const fill = [&param, first, last](float value) {
            for (auto component = first; component < 4 && component < last; ++component) {
                param[component] = value;
            }
        };
        switch (declaration.default_kind) {
        // A missing required param is logged and stays NaN, but does not make the material bad.
        case gl::param_default::required:
            log_error("unspecified required param: " + param_name);
            fill(not_set);
            break;
        case gl::param_default::nan: fill(not_set); break;
        case gl::param_default::zero: fill(0.f); break;
        case gl::param_default::one: fill(1.f); break;
        // Other kinds have no fixed value to fill in; the declaration goes into draw_params with
        // its components still NaN.
        default: draw_params.push_back(declaration); break;
        }
    }
    for (auto const &[texture_name, declaration] : program_texture_declarations(*shader)) {
        // A unit beyond the material's slots counts as an empty slot, so it is reported as
        // missing.
        auto const texture = declaration.unit < texture_slot_count ? textures[declaration.unit] : 0;
        if (texture != 0 && !texture_failed(texture)) {
            owner().Texture_Data(texture).set_format_hint(static_cast<std::int32_t>(declaration.components));
        } else {
            log_error("missing texture: " + texture_name);
            is_good = false;
        }
    }
}

namespace {

// Puts the settings' texture directory back however the reload ends.
class texture_directory_switch {
public:
    // The directory is a global setting, so the old value is copied before it is overwritten. The
    // destructor also covers reload's early returns and exceptions.
    explicit texture_directory_switch(std::string const &directory)
        : kept(global_settings().textures_directory) {
        global_settings().textures_directory = directory;
    }
    ~texture_directory_switch() { global_settings().textures_directory = kept; }
    texture_directory_switch(texture_directory_switch const &) = delete;
    texture_directory_switch &operator=(texture_directory_switch const &) = delete;

private:
    std::string kept;
};

} // namespace

// Read into a fresh record, so that a file that vanished or a broken shader leaves the
// material drawable as it was.
bool opengl_material::reload() {
    cParser input(name + ".mat");
    // Has to live until finalize is done, since the texture lookups happen there. With no recorded
    // index the current directory is simply set again.
    texture_directory_switch directory(texture_path_index >= 0 ? material_texture_paths().at(texture_path_index)
                                                               : global_settings().textures_directory);
    opengl_material fresh(renderer);
    fresh.name = name;
    // Handed over so that deserialize does not record the directory a second time.
    fresh.texture_path_index = texture_path_index;
    if (!fresh.deserialize(input, true)) {
        return false;
    }
    try {
        // Only an exception stops the replacement; a fresh record that ends with is_good false
        // still takes over.
        fresh.finalize(true);
    } catch (gl::shader_exception const &error) {
        report_error(std::string("invalid shader: ") + error.what(), log_types::generic);
        return false;
    }
    *this = std::move(fresh);
    return true;
}

bool opengl_material::first_texture_has_alpha() const {
    return textures[0] != 0 && owner().Texture_Data(textures[0]).has_alpha;
}

// An explicit opacity wins. Otherwise the answer rests on the first texture slot, which finalize
// fills, so asking earlier gives 0.5.
float opengl_material::min_alpha() const {
    if (opacity) {
        return *opacity;
    }
    return first_texture_has_alpha() ? 0.f : 0.5f;
}

// A new directory gets the current length as its index: the first is 0, the second 1, and asking
// for the first again gives 0. List and map must grow together for this to hold.
std::int32_t material_texture_path_list::index_of(std::string const &directory) {
    auto const [entry, inserted] = indices.try_emplace(directory, static_cast<std::int32_t>(paths.size()));
    if (inserted) {
        paths.push_back(directory);
    }
    return entry->second;
}

// An index of -1 or past the end gives an empty text; it is static because a reference is
// returned.
std::string const &material_texture_path_list::at(std::int32_t index) const {
    static std::string const none;
    return (index >= 0 && static_cast<std::size_t>(index) < paths.size()) ? paths[static_cast<std::size_t>(index)]
                                                                           : none;
}

// Indices handed out before no longer name their directory: they give an empty text or whatever is
// registered next.
void material_texture_path_list::clear() {
    paths.clear();
    indices.clear();
}

material_texture_path_list &material_texture_paths() {
    static material_texture_path_list paths;
    return paths;
}

// The names include the colon because parse compares whole keys.
bool is_material_season_key(std::string const &key) {
    static std::set<std::string, std::less<>> const keys{"winter:", "spring:", "summer:", "autumn:"};
    return keys.count(key) != 0;
}

// The names the environment writes, plus "cloudy:", the weather before it first writes one.
bool is_material_weather_key(std::string const &key) {
    static std::set<std::string, std::less<>> const keys{"clear:",    "cloudy:", "scattered:", "broken:",
                                                         "overcast:", "rain:",   "snow:"};
    return keys.count(key) != 0;
}

// Used only when the material names no shader. 0 means unknown, and "normals" and "normalmap"
// share slot 2.
int material_named_texture_slot(std::string const &name) {
    static std::map<std::string, int, std::less<>> const slots{{"diffuse", 1}, {"normals", 2}, {"normalmap", 2}};
    auto const slot = slots.find(name);
    return slot == slots.end() ? 0 : slot->second;
}
