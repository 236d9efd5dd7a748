// The positional text model form: the file reader, the block reader and triangle-list smoothing.
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glm/geometric.hpp>

#include "core/logs.h"
#include "core/parser.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "gfx/gfx_renderer.h"
#include "resources/material.h"
#include "resources/model3d.h"

namespace {

constexpr unsigned int triangle_primitive = 4;
// In the block's own coordinates, since triangles are checked before node.scale is used. An edge
// of exactly 1000 is kept; a longer one drops the whole triangle.
constexpr float longest_edge = 1000.f;

// Why a block gave up: the reader then skips to the next "parent:".
struct block_abandoned {};

// An exact position as a hash key: -0 and +0 are one key; a NaN never equals itself below.
struct position_key {
    std::uint32_t x, y, z;
    friend bool operator==(position_key const &, position_key const &) = default;
};

struct position_key_hash {
    // Multiplication binds tighter than xor, so each step spreads the bits gathered so far before
    // mixing in the next coordinate. The last shift folds high bits into the low ones, which
    // matter most when a table picks its bucket.
    std::size_t operator()(position_key const &key) const {
        std::uint64_t value = key.x;
        value = value * 0x9E3779B97F4A7C15ull ^ key.y;
        value = value * 0x9E3779B97F4A7C15ull ^ key.z;
        return static_cast<std::size_t>(value ^ (value >> 29));
    }
};

std::uint32_t float_bits(float value) {
    // -0.f compares equal to 0.f but has its sign bit set. Without this, corners at x = -0 and x =
    // 0 would get different keys and not be smoothed together.
    if (value == 0.f) {
        value = 0.f;
    }
    // memcpy reads the bits without breaking the aliasing rules, as a pointer cast would.
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

position_key key_of(glm::vec3 const &position) {
    return {float_bits(position.x), float_bits(position.y), float_bits(position.z)};
}

// The whole token as a finite decimal number.
bool parse_whole_number(std::string const &token, float &value) {
    auto const *first = token.data();
    auto const *last = token.data() + token.size();
    // std::from_chars does not accept a leading plus, so "+0.5" has to be stepped past it by hand.
    if (first != last && *first == '+') {
        ++first;
    }
    // Catches both an empty token and a lone "+".
    if (first == last) {
        return false;
    }
    auto const [end, error] = std::from_chars(first, last, value);
    // The end check refuses trailing text such as "0.5x", and isfinite refuses "inf" and "nan",
    // which from_chars accepts.
    return error == std::errc() && end == last && std::isfinite(value);
}

// Reads one sub-model block into a node. read() calls the read_* steps in file order; they share
// the parser's position, so each must consume exactly its own tokens. A step that cannot go on
// throws block_abandoned, which read() catches. The node and the parser are held by reference and
// must outlive the reader, which serves a single block.
class text_block_reader {
public:
    text_block_reader(TSubModel &node, cParser &parser, bool dynamic) : node(node), parser(parser), dynamic(dynamic) {}

    std::pair<int, int> read();

    // The reader consumed the next block's "parent:" while skipping the rest of this one.
    bool resynced = false;

private:
    std::string token(bool to_lower) { return parser.next_token(to_lower); }
    // An integer that must be there; the end of the input abandons the block.
    int required_int();
    // Unlike end_of_data(), this moves the parser on to the next block before throwing, because
    // there is still input left to skip.
    [[noreturn]] void invalid(std::string const &value);
    [[noreturn]] void end_of_data();
    void skip_to_next_block();
    void report_missing_type();

    void read_kind();
    void read_lamp_visibility();
    void read_animation();
    glm::vec4 read_colour();
    void read_colours();
    void read_light_threshold();
    void read_spotlight();
    void read_surface();
    void assign_texture(std::string texture);
    void read_distances();
    void read_matrix();
    void read_geometry();
    void read_stars();
    void read_indexed_vertices(int count);
    void read_triangles(int count);
    bool read_triangle_vertex(gfx::mesh_vertex &vertex, int smoothing);
    void smooth_triangles(std::vector<int> const &smoothing, std::vector<bool> const &given_normals);

    TSubModel &node;
    cParser &parser;
    bool dynamic;
};

// The "parent:" it stops at is consumed, so resynced tells ReadTextModel that the next token is
// already the parent's name. The end of the input sets it too; the empty parent name read next
// then ends the loop.
void text_block_reader::skip_to_next_block() {
    for (;;) {
        auto const next = token(true);
        if (next.empty() || next == "parent:") {
            resynced = true;
            return;
        }
    }
}

void text_block_reader::invalid(std::string const &value) {
    report_error("Bad model: invalid value \"" + value + "\" in sub-model \"" + node.name + "\"", log_types::model);
    skip_to_next_block();
    throw block_abandoned{};
}

void text_block_reader::end_of_data() {
    report_error("Bad model: unexpected end of data in sub-model \"" + node.name + "\"", log_types::model);
    throw block_abandoned{};
}

// Used for counts and smoothing values, where going on with a default would misread everything
// after it.
int text_block_reader::required_int() {
    if (!parser.fetch_tokens(1, false)) {
        end_of_data();
    }
    int value = 0;
    parser.pop_int(value);
    return value;
}

// Skips to the next block like skip_to_next_block(), but quotes up to nine of the skipped tokens
// on the way. The token that read() found in place of "type:" is already consumed and is not
// quoted.
void text_block_reader::report_missing_type() {
    auto message = "Bad model: expected submodel type definition not found while loading model \"" +
                   parser.current_file_name() + "\"" + "\ncurrent model data stream content: \"";
    int quoted = 0;
    for (;;) {
        auto const next = token(true);
        if (next.empty() || next == "parent:") {
            resynced = true;
            break;
        }
        if (quoted < 9) {
            message += next + " ";
            ++quoted;
        }
    }
    message += "(...)\"";
    report_error(message, log_types::generic);
}

// The order is fixed by the file and by dependencies between steps: the kind decides how many
// colours follow and which section comes next, opacity must be known before the texture sets the
// pass flags, and the matrix sets the scale used when vertices are merged. Returns the index and
// vertex counts that the model adds to its totals.
std::pair<int, int> text_block_reader::read() {
    if (token(true) != "type:") {
        report_missing_type();
        return {0, 0};
    }
    try {
        read_kind();
        token(false); // the name's keyword
        // The name keeps its case, because the lamp and "cien" checks compare it exactly.
        node.name = token(false);
        read_lamp_visibility();
        read_animation();
        read_colours();
        token(true); // the threshold's keyword
        read_light_threshold();
        // Spotlights and stars are tested before the range check on transform, so they get their
        // own handling wherever they stand in the enumeration.
        if (node.type == submodel_kind::free_spotlight) {
            read_spotlight();
        } else if (node.type == submodel_kind::stars) {
            node.material = global_renderer()->Lookup_Material("stars", true);
            node.flags |= submodel_flags::opaque;
        } else if (node.type >= submodel_kind::transform) {
            node.flags |= submodel_flags::opaque;
        } else {
            read_surface();
        }
        // Zero and the negative numbers that stand for replaceable skins name no material here, so
        // only positive ones are asked. A material's own selfillum value replaces the threshold
        // read from the block.
        if (node.material > 0) {
            if (auto const &illumination = global_renderer()->Material_Data(node.material).selfillum) {
                node.light_threshold = *illumination;
            }
        }
        read_distances();
        read_matrix();
        read_geometry();
    } catch (block_abandoned const &) {
        // The node itself stays and is still attached by ReadTextModel, so later blocks can name
        // it as their parent if its name was read. Half-read geometry is dropped and the counts
        // are zeroed to match the {0, 0} returned.
        node.vertices.clear();
        node.indices.clear();
        node.vertex_count = node.index_count = 0;
        node.flags &= ~submodel_flags::pass_bits;
        return {0, 0};
    }
    // A node without vertices leaves all passes, whatever flags its material set. A spotlight
    // keeps its flags because it holds one vertex.
    if (node.vertex_count < 1) {
        node.flags &= ~submodel_flags::pass_bits;
    }
    return {node.index_count, node.vertex_count};
}

// An unknown word leaves the type the node was constructed with.
void text_block_reader::read_kind() {
    auto const kind = token(true);
    if (kind == "mesh") {
        node.type = submodel_kind::mesh;
    } else if (kind == "point") {
        node.type = submodel_kind::point;
    } else if (kind == "freespotlight") {
        node.type = submodel_kind::free_spotlight;
    } else if (kind == "text") {
        node.type = submodel_kind::text;
    } else if (kind == "stars") {
        node.type = submodel_kind::stars;
    }
}

// Lamps in their lit state start hidden. Models that are not dynamic mark them with the prefix
// "Light_On", dynamic ones with the ending "_on": in "lamp_on" the match is at 4, and 4 + 3 equals
// the length 7.
void text_block_reader::read_lamp_visibility() {
    auto const &name = node.name;
    if (!dynamic) {
        if (name.compare(0, 8, "Light_On") == 0) {
            node.visible = 0;
        }
    } else if (name.size() >= 3) {
        auto const on = name.find("_on");
        if (on != std::string::npos && on + 3 == name.size()) {
            node.visible = 0;
        }
    }
}

void text_block_reader::read_animation() {
    if (token(true) != "anim:") {
        return;
    }
    static std::unordered_map<std::string, int> const modes{
        {"seconds_jump", submodel_animation::seconds_jump}, {"minutes_jump", submodel_animation::minutes_jump},
        {"hours_jump", submodel_animation::hours_jump},     {"hours24_jump", submodel_animation::hours24_jump},
        {"seconds", submodel_animation::seconds},           {"minutes", submodel_animation::minutes},
        {"hours", submodel_animation::hours},               {"hours24", submodel_animation::hours24},
        {"billboard", submodel_animation::billboard},       {"wind", submodel_animation::wind},
        {"sky", submodel_animation::sky},                   {"digital", submodel_animation::digital},
        {"digiclk", submodel_animation::digiclk}};
    auto const kind = token(true);
    if (kind == "false") {
        return;
    }
    auto const mode = modes.find(kind);
    // A word missing from the table still makes the node animated, with the mode "other"; only
    // "false" leaves it unanimated.
    node.animation_mode = node.animation_mode_in_force = mode != modes.end() ? mode->second : submodel_animation::other;
    node.flags |= submodel_flags::animated;
}

glm::vec4 text_block_reader::read_colour() {
    int keyword = 0;
    glm::vec4 colour(0.f, 0.f, 0.f, 1.f);
    parser.fetch_tokens(4, false);
    // The keyword is popped into an integer nobody reads; it is there to step over one token.
    // Components are on a 0 to 255 scale, so 51 becomes 0.2.
    parser.pop_int(keyword).pop_float(colour.r).pop_float(colour.g).pop_float(colour.b);
    // alpha too: text colours carry 1/255, which the binary form then keeps
    return colour / 255.f;
}

void text_block_reader::read_colours() {
    // Surface kinds carry three colours, the others just the diffuse one. Reading the wrong number
    // would shift every later token.
    bool const surface = node.type < submodel_kind::transform;
    if (surface) {
        node.ambient = read_colour();
    }
    node.diffuse = read_colour();
    if (surface) {
        node.specular = read_colour();
        // The specular colour is still read first, so its tokens are consumed, and then replaced
        // with black.
        if (node.name == "cien") {
            node.specular = glm::vec4(0.f, 0.f, 0.f, 1.f);
        }
    }
}

void text_block_reader::read_light_threshold() {
    auto const value = token(true);
    if (value == "true") {
        node.light_threshold = 2.f;
    } else if (value == "false") {
        node.light_threshold = -1.f;
    } else if (!parse_whole_number(value, node.light_threshold)) {
        invalid(value);
    }
}

void text_block_reader::read_spotlight() {
    // A wrong keyword is reported but does not stop the reading; the values are then taken by
    // position.
    if (token(true) != "nearattenstart:") {
        report_error_default("Model light parse failure!");
    }
    std::string keyword;
    // Seven values with the six keywords between them; the first keyword was consumed above.
    parser.fetch_tokens(13, false);
    parser.pop_float(node.near_atten_start).pop_string(keyword);
    parser.pop_float(node.near_atten_end).pop_string(keyword);
    parser.pop_bool(node.near_atten_on).pop_string(keyword);
    parser.pop_int(node.far_decay_kind).pop_string(keyword);
    parser.pop_float(node.far_decay_radius).pop_string(keyword);
    parser.pop_float(node.cone_falloff).pop_string(keyword);
    parser.pop_float(node.cone_hotspot);
    // above 1: a full cone angle in degrees
    for (auto *cone : {&node.cone_falloff, &node.cone_hotspot}) {
        // Values up to 1 are taken as cosines already. A full angle of 60 is halved to 30 degrees
        // and stored as about 0.866.
        if (*cone > 1.f) {
            *cone = static_cast<float>(std::cos(*cone * 0.5 * M_PI / 180.0));
        }
    }
    node.vertex_count = 1;
    // Sets both the opaque and the translucent flag. read_geometry() later stores the single
    // vertex counted here.
    node.flags |= submodel_flags::animated | submodel_flags::opaque | submodel_flags::translucent;
}

void text_block_reader::read_surface() {
    std::string keyword;
    parser.fetch_tokens(6, false);
    parser.pop_string(keyword).pop_bool(node.wire).pop_string(keyword).pop_float(node.wire_size);
    parser.pop_string(keyword).pop_float(node.opacity);
    // 85 becomes 0.85 and 250 is capped at 1, while exactly 1 stays fully opaque. Negative values
    // follow the same rule, so -50 becomes -0.5. This must come before assign_texture(), which
    // picks the pass flag from the opacity.
    if (node.opacity > 1.f) {
        node.opacity = std::min(node.opacity * 0.01f, 1.f); // a percentage
    } else if (node.opacity < -1.f) {
        node.opacity = std::max(node.opacity * 0.01f, -1.f);
    }
    if (token(true) != "map:") {
        report_error_default("Model map parse failure!");
    }
    // Lower-casing and forward slashes give one spelling per texture: "Tex\Wall" becomes
    // "tex/wall", and "None" matches "none" below.
    assign_texture(replace_char(token(true), '\\', '/'));
}

void text_block_reader::assign_texture(std::string texture) {
    // The small margin lets an opacity such as 0.9995 count as opaque.
    bool const translucent = node.opacity < 0.999f;
    if (texture == "none") {
        node.material_name = "colored";
        node.material = global_renderer()->Lookup_Material("colored", true);
        // An untextured surface goes to the opaque pass whatever its opacity.
        node.flags |= submodel_flags::opaque;
    } else if (texture.find("replacableskin") != std::string::npos) {
        // A path containing this word means the same as "-1": the first skin, with the same
        // translucent bit.
        node.material = -1;
        node.flags |= translucent ? 0x1u : submodel_flags::opaque;
    } else if (texture.size() == 2 && texture[0] == '-' && texture[1] >= '1' && texture[1] <= '4') {
        // "-3" gives skin 3, material -3 and, when translucent, the bit 1 << 2 = 4, so each skin
        // has its own bit.
        int const skin = texture[1] - '0';
        node.material = -skin;
        node.flags |= translucent ? (1u << (skin - 1)) : submodel_flags::opaque;
    } else {
        node.material = global_renderer()->Lookup_Material(texture, true);
        // The string is moved from only after the lookup has used it.
        node.material_name = std::move(texture);
        node.flags |= translucent ? submodel_flags::translucent : submodel_flags::opaque;
    }
}

void text_block_reader::read_distances() {
    std::string keyword;
    float maximum = 0.f;
    float minimum = 0.f;
    parser.fetch_tokens(5, false);
    // The fifth token is the keyword ahead of the matrix, so read_matrix() starts directly at its
    // first number.
    parser.pop_string(keyword).pop_float(maximum).pop_string(keyword).pop_float(minimum).pop_string(keyword);
    // A missing, zero or negative maximum becomes 15000. Both distances are stored squared, so a
    // maximum of 100 is kept as 10000.
    if (maximum <= 0.f) {
        maximum = 15000.f;
    }
    node.max_distance = maximum * maximum;
    node.min_distance = minimum * minimum;
}

void text_block_reader::read_matrix() {
    auto &matrix = node.OwnMatrix();
    parser.fetch_tokens(16, false);
    // The numbers come one column after another, matching glm's [column][row] indexing.
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            parser.pop_float(matrix[column][row]);
        }
    }
    // The parent's scale is inherited, so ReadTextModel must set node.parent before the block is
    // read. An identity matrix leaves this value as it is.
    node.scale = node.parent != nullptr ? node.parent->scale : 1.f;
    if (is_identity_matrix(matrix)) {
        return;
    }
    node.flags |= submodel_flags::transformed;
    auto const factors = matrix_scale_factors(matrix);
    if (std::abs(factors.x - 1.f) > 0.01f || std::abs(factors.y - 1.f) > 0.01f || std::abs(factors.z - 1.f) > 0.01f) {
        report_error("Bad model: transformation matrix for sub-model \"" + node.name +
                         "\" imposes geometry scaling (factors: " + format_scale_factors(factors) + ")",
                     log_types::model);
        // Factors of 2, 2, 2 give state 1, while 1, 1, 2 give state 2. A scale within 0.01 of 1 on
        // every axis leaves the state untouched.
        bool const uniform = std::abs(factors.x - factors.y) < 0.01f && std::abs(factors.y - factors.z) < 0.01f;
        node.normal_state = uniform ? 1 : 2;
    }
    // The mean factor stands for all axes: under a parent of scale 2, factors 1, 1 and 4 average 2
    // and give 4.
    node.scale *= (factors.x + factors.y + factors.z) / 3.f;
}

void text_block_reader::read_geometry() {
    if (node.type == submodel_kind::stars) {
        read_stars();
        return;
    }
    if (node.type == submodel_kind::free_spotlight) {
        node.vertices.assign(1, gfx::mesh_vertex{});
        node.vertex_count = 1;
        return;
    }
    // These kinds have no geometry section, so nothing is consumed and the next token belongs to
    // the following block.
    if (node.type >= submodel_kind::transform) {
        return;
    }
    auto lead = token(true);
    if (lead == "numindices:") {
        auto const count = required_int();
        if (count < 0) {
            invalid(std::to_string(count));
        }
        // the list grows as indices arrive: a count from the file is never allocated up front
        for (int i = 0; i < count; ++i) {
            if (!parser.fetch_tokens(1, false)) {
                end_of_data();
            }
            unsigned int index = 0;
            parser.pop_uint(index);
            node.indices.push_back(index);
        }
        node.index_count = static_cast<std::int32_t>(node.indices.size());
        lead = token(true);
    }
    // With no vertex count the node becomes a plain transform. Indices already read are dropped
    // too, as they would refer to vertices that do not exist.
    if (lead != "numverts:" && lead != "numverts") {
        node.type = submodel_kind::transform;
        node.first_vertex = node.vertex_count = 0;
        node.indices.clear();
        node.index_count = 0;
        return;
    }
    auto const count = required_int();
    if (count < 0) {
        invalid(std::to_string(count));
    }
    // An index list declared with 0 entries counts as no list, and the vertices are read as
    // separate triangles.
    if (node.index_count != 0) {
        read_indexed_vertices(count);
    } else {
        read_triangles(count);
    }
}

void text_block_reader::read_stars() {
    token(false); // keyword
    auto const count = required_int();
    if (count < 0) {
        invalid(std::to_string(count));
    }
    for (int i = 0; i < count; ++i) {
        // Stars come in groups of three with one extra token ahead of each group, at i = 0, 3, 6
        // and so on.
        if (i % 3 == 0) {
            token(false);
        }
        if (!parser.fetch_tokens(5, false)) {
            end_of_data();
        }
        gfx::mesh_vertex vertex;
        unsigned int colour = 0;
        std::string dropped;
        parser.pop_float(vertex.position.x).pop_float(vertex.position.y).pop_float(vertex.position.z);
        parser.pop_uint(colour).pop_string(dropped);
        // Stars have no normal, so that field carries their colour. The lowest byte is the first
        // component: 255 gives (1, 0, 0) and 16711680 gives (0, 0, 1).
        vertex.normal = glm::vec3(colour & 0xff, (colour >> 8) & 0xff, (colour >> 16) & 0xff) / 255.f;
        node.vertices.push_back(vertex);
    }
    node.vertex_count = count;
}

// Vertices are stored exactly in file order, with no dropping, smoothing or merging, because the
// indices already read refer to these positions.
void text_block_reader::read_indexed_vertices(int count) {
    for (int i = 0; i < count; ++i) {
        if (!parser.fetch_tokens(12, false)) {
            end_of_data();
        }
        gfx::mesh_vertex vertex;
        parser.pop_float(vertex.position.x).pop_float(vertex.position.y).pop_float(vertex.position.z);
        parser.pop_float(vertex.normal.x).pop_float(vertex.normal.y).pop_float(vertex.normal.z);
        parser.pop_float(vertex.texture.x).pop_float(vertex.texture.y);
        parser.pop_float(vertex.tangent.x).pop_float(vertex.tangent.y).pop_float(vertex.tangent.z);
        parser.pop_float(vertex.tangent.w);
        node.vertices.push_back(vertex);
    }
    node.vertex_count = count;
}

bool text_block_reader::read_triangle_vertex(gfx::mesh_vertex &vertex, int smoothing) {
    bool const given_normal = smoothing == -1;
    // A smoothing value of -1 means each corner brings its own normal: eight numbers instead of
    // five.
    if (!parser.fetch_tokens(given_normal ? 8 : 5, false)) {
        return false;
    }
    vertex = gfx::mesh_vertex{};
    parser.pop_float(vertex.position.x).pop_float(vertex.position.y).pop_float(vertex.position.z);
    if (given_normal) {
        parser.pop_float(vertex.normal.x).pop_float(vertex.normal.y).pop_float(vertex.normal.z);
    }
    parser.pop_float(vertex.texture.x).pop_float(vertex.texture.y);
    return true;
}

void text_block_reader::read_triangles(int count) {
    if (count % 3 != 0) {
        node.vertex_count = 0;
        report_error_default("Bad model: incomplete triangle encountered in submodel \"" + node.name + "\"");
        throw block_abandoned{};
    }
    auto &vertices = node.vertices;
    std::vector<int> smoothing;     // per kept triangle; -1 kept as 0
    std::vector<bool> given_normals; // per kept triangle
    // Used for messages, so they number vertices as in the file, from 1: if the second triangle is
    // dropped, the log says 4-6 whatever was kept before it.
    int read_count = 0;         // every vertex read, dropped ones included
    for (int triangle = 0; triangle < count / 3; ++triangle) {
        auto const value = required_int();
        auto const first = vertices.size();
        for (int corner = 0; corner < 3; ++corner) {
            gfx::mesh_vertex vertex;
            if (!read_triangle_vertex(vertex, value)) {
                end_of_data();
            }
            ++read_count;
            // Written as a negated comparison so that a NaN length is logged as well. The triangle
            // is kept.
            if (value == -1 && !(glm::length(vertex.normal) > 0.f)) {
                write_log_str("Bad model: zero length normal vector specified in submodel \"" + node.name +
                                  "\", vertex " + std::to_string(first + static_cast<std::size_t>(corner)),
                              log_types::model);
            }
            vertices.push_back(vertex);
        }
        // These references are taken after the three corners are pushed, since a growing vector
        // could move its elements.
        auto const &p0 = vertices[first].position;
        auto const &p1 = vertices[first + 1].position;
        auto const &p2 = vertices[first + 2].position;
        auto const area = glm::cross(p1 - p0, p2 - p0);
        // The cross product is zero when corners coincide or lie on one line, and such a triangle
        // has no face normal.
        if (glm::dot(area, area) == 0.f) {
            write_log_str("Bad model: degenerated triangle ignored in: \"" + node.name + "\", vertices " +
                              std::to_string(read_count - 2) + "-" + std::to_string(read_count),
                          log_types::model);
            // Cutting back to the first corner keeps three vertices for each entry in smoothing,
            // which smooth_triangles() relies on when it divides an index by 3.
            vertices.resize(first);
            continue;
        }
        if (glm::length(p2 - p1) > longest_edge || glm::length(p1 - p0) > longest_edge ||
            glm::length(p0 - p2) > longest_edge) {
            write_log_str("Bad model: too large triangle ignored in: \"" + node.name + "\"", log_types::model);
            vertices.resize(first);
            continue;
        }
        // As a bit mask -1 has every bit set and would join every group. Stored as 0 it shares no
        // bit with any, so given normals stay out of the smoothing.
        smoothing.push_back(value == -1 ? 0 : value);
        given_normals.push_back(value == -1);
    }
    // Smoothing comes first because it needs three consecutive vertices per triangle, which
    // merging undoes. Tangents need the finished indices, and the counts are taken last because
    // merging changes the number of vertices.
    smooth_triangles(smoothing, given_normals);
    gfx::build_indices_by_merging(vertices, node.indices, node.scale);
    gfx::compute_tangents(vertices, node.indices, triangle_primitive);
    node.vertex_count = static_cast<std::int32_t>(vertices.size());
    node.index_count = static_cast<std::int32_t>(node.indices.size());
}

// Gives each corner without its own normal the normalised sum of the face normals around its
// position that share a smoothing bit. Expects three vertices per triangle, with one entry per
// triangle in both lists.
void text_block_reader::smooth_triangles(std::vector<int> const &smoothing, std::vector<bool> const &given_normals) {
    auto &vertices = node.vertices;
    auto const count = vertices.size();
    std::vector<glm::vec3> faces(smoothing.size());
    for (std::size_t triangle = 0; triangle < faces.size(); ++triangle) {
        auto const &p0 = vertices[triangle * 3].position;
        // Both edges are reversed, so the signs cancel and the direction matches the one from p0
        // outwards. Each face is brought to unit length, so large and small triangles weigh the
        // same in the sum.
        auto const cross = glm::cross(p0 - vertices[triangle * 3 + 1].position, p0 - vertices[triangle * 3 + 2].position);
        auto const length = glm::length(cross);
        faces[triangle] = length > 0.f ? cross / length : glm::vec3(0.f);
    }
    // -1: to be computed; otherwise the vertex whose normal this one takes
    std::vector<std::int64_t> source(count, -1);
    for (std::size_t j = 0; j < count; ++j) {
        if (given_normals[j / 3]) {
            // Pointing at itself makes the main loop copy the normal onto itself, which leaves it
            // unchanged.
            source[j] = static_cast<std::int64_t>(j);
        }
    }
    // Exact positions hashed: each vertex links to the next later vertex at the same position.
    std::vector<std::int64_t> same_position(count, -1);
    {
        std::unordered_map<position_key, std::int64_t, position_key_hash> latest;
        latest.reserve(count);
        // Walking backwards means the map holds the nearest later vertex: if 1, 4 and 8 share a
        // position, 1 links to 4, 4 to 8 and 8 to -1. The decrement inside the test also ends the
        // loop at once for an empty list.
        for (std::size_t j = count; j-- > 0;) {
            auto const key = key_of(vertices[j].position);
            auto const found = latest.find(key);
            if (found != latest.end()) {
                same_position[j] = found->second;
                found->second = static_cast<std::int64_t>(j);
            } else {
                latest.emplace(key, static_cast<std::int64_t>(j));
            }
        }
    }
    for (std::size_t j = 0; j < count; ++j) {
        // A source is either the vertex itself or an earlier one, so its normal is final by now.
        if (source[j] >= 0) {
            vertices[j].normal = vertices[static_cast<std::size_t>(source[j])].normal;
            continue;
        }
        auto const group = smoothing[j / 3];
        glm::vec3 sum(0.f);
        auto k = static_cast<std::int64_t>(j);
        while (k >= 0) {
            auto const &face = faces[static_cast<std::size_t>(k) / 3];
            // A face nearly opposite to the sum is left out, so back-to-back faces do not cancel;
            // its corner stays open for its own turn. The sum is not normalised, so the limit
            // tightens as it grows: at length 2, a face 120 degrees away gives -1 and is skipped.
            if (glm::dot(sum, face) > -0.99f) {
                // A corner can be claimed again by a later vertex with another group; the last
                // claim stands.
                source[static_cast<std::size_t>(k)] = static_cast<std::int64_t>(j);
                sum += face;
            }
            // the first vertex of a later triangle sharing a smoothing bit, at exactly j's position
            auto const after = static_cast<std::size_t>(k) / 3;
            auto candidate = same_position[static_cast<std::size_t>(k)];
            // Bits are compared with j's group, not k's, so smoothing does not spread along the
            // chain: group 1 takes in a triangle of group 3 but not one of group 2. Group 0
            // matches nothing and keeps its flat face normal. The position test turns away NaN
            // coordinates, whose keys can match.
            while (candidate >= 0 && (static_cast<std::size_t>(candidate) / 3 <= after ||
                                      (smoothing[static_cast<std::size_t>(candidate) / 3] & group) == 0 ||
                                      vertices[static_cast<std::size_t>(candidate)].position != vertices[j].position)) {
                candidate = same_position[static_cast<std::size_t>(candidate)];
            }
            k = candidate;
        }
        auto const length = glm::length(sum);
        if (length == 0.f) {
            write_log_str("Bad model: zero length normal vector generated for sub-model \"" + node.name + "\"",
                          log_types::model);
        }
        // Falls back to the triangle's own face normal rather than dividing by zero.
        vertices[j].normal = length > 0.f ? sum / length : faces[j / 3];
    }
}

} // namespace

std::pair<int, int> TSubModel::ReadTextBlock(cParser &parser, bool dynamic) {
    return text_block_reader(*this, parser, dynamic).read();
}

void TModel3d::ReadTextModel(std::string const &path, bool dynamic) {
    cParser parser(path, cParser::source_kind::file, "", true);
    ReadTextModel(parser, path, dynamic);
}

// Reads blocks until the parent name comes back empty, attaching each node to an already loaded
// parent or to the top-level list. A parent must therefore stand before its children in the file.
void TModel3d::ReadTextModel(cParser &parser, std::string const &path, bool dynamic) {
    write_log_str("Loading text format 3d model data from \"" + path + "\"...", log_types::model);
    flags |= model_flags::node_by_node;
    // The lower-cased names read so far: a parent that no node is named after needs no search,
    // which keeps files of many top-level blocks linear.
    std::unordered_set<std::string> names;
    // Nodes present before this call are not in names, so the tree then has to be searched for
    // every block.
    bool const earlier_nodes = root != nullptr;
    parser.next_token(true); // lead keyword, not checked
    for (;;) {
        auto const parent_name = parser.next_token(false);
        if (parent_name.empty()) {
            break;
        }
        // The node passes to the tree below on every path, including when its block was abandoned.
        auto *node = new TSubModel();
        TSubModel *parent = nullptr;
        if (root != nullptr && (earlier_nodes || names.contains(to_lower_copy(parent_name)))) {
            parent = root->FindByName(parent_name);
        }
        bool const too_deep = parent != nullptr && parent->Depth() + 1 >= submodel_depth_limit;
        // A node that is too deep is read without a parent, so it does not inherit a scale from a
        // node it will not hang under.
        if (!too_deep) {
            node->parent = parent;
        }
        text_block_reader reader(*node, parser, dynamic);
        auto const [indices, vertices] = reader.read();
        total_index_count += indices;
        total_vertex_count += vertices;
        if (!node->name.empty()) {
            // Added after the parent lookup, so a block that names itself as parent does not find
            // itself.
            names.insert(to_lower_copy(node->name));
        }
        if (too_deep) {
            // Reported only now because the node's name is known once the block has been read. The
            // node then becomes a top-level one.
            report_error("Bad model: sub-model \"" + node->name + "\" is nested too deeply", log_types::model);
            parent = nullptr;
        }
        if (parent != nullptr) {
            parent->PrependChildren(node);
        } else {
            // A block whose parent was not found is kept at the top level instead of being lost.
            if (parent_name != "none" && !too_deep) {
                report_error("Bad model: parent for sub-model \"" + node->name +
                                 "\" doesn't exist or is located later in the model data",
                             log_types::model);
            }
            // Each top-level node goes in front, so blocks A, B, C end up as C, B, A.
            node->next = root;
            root = node;
        }
        ++node_count;
        flags |= model_flags::node_by_node;
        // After a resync "parent:" is already consumed, and another read here would swallow the
        // parent's name.
        if (!reader.resynced) {
            parser.next_token(true); // the next lead keyword
        }
    }
    // Runs after the last block, when the top-level list is complete.
    if ((global_settings().convertmodels & convert_models::group_top_level) != 0 && dynamic) {
        GroupTopLevel();
    }
}
