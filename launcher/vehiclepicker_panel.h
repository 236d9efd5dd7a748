// The vehicle picker: categories, vehicles or texture groups, and their skins, which drag onto a trainset.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "launcher/launcher_widgets.h"
#include "gfx/gfx_renderer.h"
#include "launcher/skin_database.h"

namespace ui {

class vehiclepicker_panel : public launcher_panel {
public:
    // Closed; loads its own catalogue.
    vehiclepicker_panel();


    // What the columns list this frame, in their order.
    std::vector<std::shared_ptr<vehicle_desc>> listed_vehicles() const;
    std::vector<std::string const *> listed_groups() const;
    // The third column's skins before the search filter.
    std::vector<skin_set *> listed_skins() const;
    // The metadata name, unless it is empty or "?"; else the skin's name.
    static std::string const &skin_label(skin_set const &skin);

    std::int32_t selected_type = -1;
    std::shared_ptr<vehicle_desc> selected_vehicle;
    std::string const *selected_group = nullptr;
    skin_set const *selected_skin = nullptr;
    bool group_by_texture = false;
    std::string default_thumbnail = "textures/mini/other";
    texture_ref default_thumbnail_texture = 0;
    std::array<char, 128> search{};
    skin_database database;

private:
    std::array<texture_ref, 15> type_textures{}; // the categories' pictures, once requested

    void draw_contents() override;
    void draw_categories();
    void draw_second_column();
    void draw_skins();
    // One row: a 30 px selectable, the thumbnail at its right end, and for a skin a drag source over it
    // ("vehicle_pure", the skin's address).
    bool list_item(std::string const &label, bool selected, std::string *thumbnail, texture_ref *texture,
                   skin_set *skin);
};

} // namespace ui
