// The vehicle picker's three columns, its rows and the skin drag source.
#include "launcher/vehiclepicker_panel.h"

#include <algorithm>

#include <imgui.h>

#include "core/translation.h"
#include "launcher/launcher_widgets.h"
#include "resources/texture.h"

namespace ui {

namespace {

// Draws the picker from one skin_database that the constructor fills. The lists are rebuilt every
// frame from selected_type, selected_vehicle, selected_group and group_by_texture, so no cached
// list has to be kept in step with them. The columns are drawn left to right, and a click in one
// is already seen by the columns after it in the same frame. The rows of all three go through
// list_item, which gets pointers to the thumbnail path and texture reference so that the request's
// state stays with their owner. Skins leave the panel as a drag payload holding a raw pointer into
// the database.
constexpr float row_height = 30.f;
constexpr glm::vec2 first_size{760.f, 420.f};

char const *translated(char const *text) {
    return global_translation_table().lookup_cstr(text);
}

// Both fields count: the path is emptied once its texture was requested, and from then on the
// reference alone tells that the skin has a picture.
bool has_thumbnail(skin_set const &skin) {
    return !skin.thumbnail.empty() || skin.thumbnail_texture != 0;
}

// Compared as signed numbers because selected_type starts at -1, which matches no vehicle, so the
// lists stay empty until a category is clicked.
bool of_type(vehicle_desc const &vehicle, std::int32_t type) {
    return static_cast<std::int32_t>(vehicle.type) == type;
}

using group_members = decltype(skin_database::group_members)::mapped_type;

// Both tests must hold for the same vehicle: a group may span several types, and a member vehicle
// may also have skins of other groups. listed_skins applies the same two tests, so a group listed
// here has at least one skin to show before the search.
bool group_has_skin_of_type(group_members const &members, std::string const &group, std::int32_t type) {
    return std::any_of(members.begin(), members.end(), [&](auto const &vehicle) {
        return of_type(*vehicle, type) && std::any_of(vehicle->skins.begin(), vehicle->skins.end(),
                                                      [&](auto const &skin) { return skin->group == group; });
    });
}

// Needs skin.meta to be set; list_item checks that before the call.
void draw_skin_tooltip(skin_set const &skin) {
    auto const &meta = *skin.meta;
    auto const vehicle = skin.vehicle.lock();
    std::string const type = vehicle ? vehicle->path.string() : std::string{};
    // The translated text serves as the printf format, so a translation must keep all eight %s in
    // this order.
    ImGui::SetTooltip(global_translation_table().lookup_format(
                          "Skin: %s\nType: %s\nCarrier code: %s\nDepot: %s\nMaintenance: %s, by %s\nSkin author: "
                          "%s\nPhoto author: %s"),
                      skin.skin.c_str(), type.c_str(), meta.carrier_code.c_str(), meta.depot.c_str(),
                      meta.maintenance_date.c_str(), meta.maintenance_by.c_str(), meta.skin_author.c_str(),
                      meta.photo_author.c_str());
}

} // namespace

vehiclepicker_panel::vehiclepicker_panel() : launcher_panel("Select vehicle", first_size) {
    title = translated("Select vehicle");
    // selected_group, selected_skin and the drag payload point into this catalogue without owning
    // anything; removing entries later would leave them dangling.
    database.load();
}

void vehiclepicker_panel::draw_contents() {
    ImGui::PushStyleVar(ImGuiStyleVar_SelectableTextAlign, ImVec2(0.f, 0.5f));
    ImGui::Columns(3, nullptr, true);
    draw_categories();
    ImGui::NextColumn();
    draw_second_column();
    ImGui::NextColumn();
    draw_skins();
    ImGui::Columns(1);
    ImGui::PopStyleVar();
}

void vehiclepicker_panel::draw_categories() {
    ImGui::BeginChild("box1");
    for (std::int32_t type = 0; type < static_cast<std::int32_t>(vehicle_type_labels.size()); ++type) {
        ImGui::PushID(type);
        // The label index also indexes type_textures, so a new vehicle type needs that array to
        // grow with vehicle_type_labels.
        auto const thumbnail = database.type_thumbnails.find(static_cast<vehicle_type>(type));
        bool const known = thumbnail != database.type_thumbnails.end();
        if (list_item(translated(vehicle_type_labels[static_cast<std::size_t>(type)]), type == selected_type,
                      known ? &thumbnail->second : nullptr,
                      known ? &type_textures[static_cast<std::size_t>(type)] : nullptr, nullptr)) {
            // The vehicle and group selections are kept. listed_skins checks the type again, so a
            // vehicle of the former type lists nothing, and its skins return when its category is
            // chosen again.
            selected_type = type;
        }
        ImGui::PopID();
    }
    ImGui::EndChild();
}

std::vector<std::shared_ptr<vehicle_desc>> vehiclepicker_panel::listed_vehicles() const {
    std::vector<std::shared_ptr<vehicle_desc>> listed;
    for (auto const &[path, vehicle] : database.vehicles) {
        if (of_type(*vehicle, selected_type) && !vehicle->skins.empty()) {
            listed.push_back(vehicle);
        }
    }
    return listed;
}

// Returns the addresses of the map's own keys. std::map keeps them in place while the entry
// exists, so selected_group can hold one across frames and be compared by address.
std::vector<std::string const *> vehiclepicker_panel::listed_groups() const {
    std::vector<std::string const *> listed;
    for (auto const &[group, members] : database.group_members) {
        if (group_has_skin_of_type(members, group, selected_type)) {
            listed.push_back(&group);
        }
    }
    return listed;
}

std::vector<skin_set *> vehiclepicker_panel::listed_skins() const {
    std::vector<skin_set *> listed;
    if (!group_by_texture) {
        if (selected_vehicle && of_type(*selected_vehicle, selected_type)) {
            for (auto const &skin : selected_vehicle->skins) {
                listed.push_back(skin.get());
            }
        }
        return listed;
    }
    if (selected_group == nullptr) {
        return listed;
    }
    auto const members = database.group_members.find(*selected_group);
    if (members == database.group_members.end()) {
        return listed;
    }
    for (auto const &vehicle : members->second) {
        if (!of_type(*vehicle, selected_type)) {
            continue;
        }
        // A member vehicle can carry skins of several groups, so each skin is tested on its own.
        for (auto const &skin : vehicle->skins) {
            if (skin->group == *selected_group) {
                listed.push_back(skin.get());
            }
        }
    }
    return listed;
}

// The reference points into the skin or its metadata and lives no longer than they do. A skin
// "ep07-001" whose metadata name is "?" is shown as "ep07-001".
std::string const &vehiclepicker_panel::skin_label(skin_set const &skin) {
    if (skin.meta && !skin.meta->name.empty() && skin.meta->name != "?") {
        return skin.meta->name;
    }
    return skin.skin;
}

void vehiclepicker_panel::draw_second_column() {
    ImGui::TextUnformatted(translated("Group by: "));
    ImGui::SameLine();
    if (ImGui::RadioButton(translated("type"), !group_by_texture)) {
        group_by_texture = false;
    }
    ImGui::SameLine();
    if (ImGui::RadioButton(translated("texture group"), group_by_texture)) {
        group_by_texture = true;
    }
    ImGui::BeginChild("box2");
    if (group_by_texture) {
        auto const groups = listed_groups();
        // Just the rows in view are submitted, so a long list does not request all its thumbnails
        // at once. The clipper relies on rows of equal height, which the fixed row_height gives.
        ImGuiListClipper clipper;
        clipper.Begin(static_cast<int>(groups.size()));
        while (clipper.Step()) {
            for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
                auto const *group = groups[static_cast<std::size_t>(row)];
                ImGui::PushID(row);
                auto thumbnail = database.group_thumbnails.find(*group);
                bool const known = thumbnail != database.group_thumbnails.end();
                if (list_item(*group, group == selected_group, known ? &thumbnail->second.path : nullptr,
                              known ? &thumbnail->second.texture : nullptr, nullptr)) {
                    selected_group = group;
                }
                ImGui::PopID();
            }
        }
    } else {
        auto const vehicles = listed_vehicles();
        ImGuiListClipper clipper;
        clipper.Begin(static_cast<int>(vehicles.size()));
        while (clipper.Step()) {
            for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
                auto const &vehicle = vehicles[static_cast<std::size_t>(row)];
                // The first skin with a picture stands for the vehicle. Its own fields are handed
                // on, so this row and the skin's row in the third column share one texture
                // reference.
                auto const pictured = std::find_if(vehicle->skins.begin(), vehicle->skins.end(),
                                                   [](auto const &skin) { return has_thumbnail(*skin); });
                bool const has_picture = pictured != vehicle->skins.end();
                ImGui::PushID(row);
                if (list_item(vehicle->path.stem().string(), vehicle == selected_vehicle,
                              has_picture ? &(*pictured)->thumbnail : nullptr,
                              has_picture ? &(*pictured)->thumbnail_texture : nullptr, nullptr)) {
                    selected_vehicle = vehicle;
                }
                ImGui::PopID();
            }
        }
    }
    ImGui::EndChild();
}

void vehiclepicker_panel::draw_skins() {
    ImGui::SetNextItemWidth(-1.f);
    ImGui::InputText("##search", search.data(), search.size());
    auto const terms = parse_search(search.data());
    auto skins = listed_skins();
    // Filtering comes before the clipper, whose row count and indexes must match the shortened
    // list.
    std::erase_if(skins, [&terms](skin_set const *skin) { return search_removes(*skin, terms); });
    ImGui::BeginChild("box3");
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(skins.size()));
    while (clipper.Step()) {
        for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
            auto *skin = skins[static_cast<std::size_t>(row)];
            auto &own = *skin;
            // Skins without a picture share the panel's default path and reference, so they all
            // use one texture.
            bool const own_picture = has_thumbnail(own);
            ImGui::PushID(row);
            if (list_item(skin_label(own), &own == selected_skin, own_picture ? &own.thumbnail : &default_thumbnail,
                          own_picture ? &own.thumbnail_texture : &default_thumbnail_texture, skin)) {
                selected_skin = &own;
            }
            ImGui::PopID();
        }
    }
    ImGui::EndChild();
}

// thumbnail and texture must be both null or both set, since texture is dereferenced whenever
// thumbnail is not null.
bool vehiclepicker_panel::list_item(std::string const &label, bool selected, std::string *thumbnail,
                                    texture_ref *texture, skin_set *skin) {
    // Lets the button laid over the row's right end below receive the mouse, which the selectable
    // would otherwise keep to itself.
    int const flags = skin != nullptr ? ImGuiSelectableFlags_AllowItemOverlap : 0;
    bool const clicked = ImGui::Selectable(label.c_str(), selected, flags, ImVec2(0.f, row_height));
    // The rectangle and the hover state belong to the last submitted item, so they are read before
    // the image and the button follow.
    ImVec2 const row_min = ImGui::GetItemRectMin();
    ImVec2 const row_max = ImGui::GetItemRectMax();
    bool const hovered = ImGui::IsItemHovered();
    opengl_texture const *image = nullptr;
    if (thumbnail != nullptr) {
        image = usable_texture(request_texture(*thumbnail, *texture));
    }
    // Scales to the row height and keeps the proportions: a 128x64 image becomes 60 px wide.
    // Without a usable image the drag area is a 30 px square.
    float const width = image != nullptr
                            ? row_height * static_cast<float>(image->width) / static_cast<float>(image->height)
                            : row_height;
    ImVec2 const place(row_max.x - width, row_min.y);
    if (image != nullptr) {
        ImGui::SameLine();
        ImGui::SetCursorScreenPos(place);
        draw_flipped_image(*image, width, row_height);
    }
    if (skin != nullptr) {
        ImGui::SameLine();
        ImGui::SetCursorScreenPos(place);
        ImGui::InvisibleButton(label.c_str(), ImVec2(width, row_height));
        bool const over = hovered || ImGui::IsItemHovered();
        // The payload expires when this source is no longer submitted, for example after the row
        // is filtered out or scrolled away.
        if (ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceAutoExpirePayload)) {
            // ImGui copies the bytes of the pointer, not the skin, so a receiver must read a
            // skin_set * and the skin must outlive the drag.
            ImGui::SetDragDropPayload("vehicle_pure", &skin, sizeof skin);
            if (image != nullptr) {
                draw_flipped_image(*image, width, row_height);
            } else {
                ImGui::TextUnformatted(label.c_str());
            }
            ImGui::EndDragDropSource();
        } else if (over && skin->meta) {
            draw_skin_tooltip(*skin);
        }
    }
    return clicked;
}

} // namespace ui
