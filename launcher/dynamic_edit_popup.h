// The vehicle editor: a popup over the scenario list that changes one vehicle of a trainset in place.
#pragma once

#include <array>
#include <string>

#include "ui/popup.h"

namespace ui {

struct dynamic_desc;

class dynamic_edit_popup : public popup {
public:
    // Texts of 128 characters or more are cut to 127, in the record as well.
    dynamic_edit_popup(ui_panel &parent, dynamic_desc &vehicle);

    // The vehicle's record outlives the popup: a drag that could change the list starts with a click
    // outside, which closes the popup first.
    dynamic_desc *vehicle;
    std::array<char, 128> name_buffer{};
    std::array<char, 128> load_type_buffer{};
    std::array<char, 128> parameters_buffer{};

protected:
    void draw_content() override;

private:
    void draw_skin_combo();
    void draw_occupancy_combo();
    void draw_load();
    void draw_coupling();
};

} // namespace ui
