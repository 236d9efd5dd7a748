// The click windows the map opens over its objects; each posts simulation commands only.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "ui/map_query.h"
#include "ui/obstacle_bank.h"
#include "ui/popup.h"

namespace ui {

class map_panel;

// A popup of the map panel, which it reaches as such.
class map_popup : public popup {
public:
    explicit map_popup(map_panel &parent);

protected:
    map_panel &map_;
};

// One button per hit, nearest first; a click opens that object's window.
class disambiguation_popup : public map_popup {
public:
    disambiguation_popup(map_panel &parent, map::hit_set hits);

protected:
    void draw_content() override;

private:
    map::hit_set hits_;
};

// A button per light of each signal model, cycling its state; a button per signal event.
class semaphore_window : public map_popup {
public:
    semaphore_window(map_panel &parent, std::shared_ptr<map::semaphore> semaphore);

protected:
    void draw_content() override;

private:
    std::shared_ptr<map::semaphore> semaphore_;
};

// The launcher's two events, either of which closes the window.
class launcher_window : public map_popup {
public:
    launcher_window(map_panel &parent, std::shared_ptr<map::launcher> launcher);

protected:
    void draw_content() override;

private:
    std::shared_ptr<map::launcher> launcher_;
};

// A button per route; the hovered route's tracks are highlighted on the map.
class track_switch_window : public map_popup {
public:
    track_switch_window(map_panel &parent, std::shared_ptr<map::track_switch> track_switch);
    ~track_switch_window() override;

    // Half transparent, the map showing through.
    bool draw() override;

protected:
    void draw_content() override;

private:
    std::shared_ptr<map::track_switch> switch_;
};

class obstacle_remove_window : public map_popup {
public:
    obstacle_remove_window(map_panel &parent, std::shared_ptr<map::obstacle> obstacle);

protected:
    void draw_content() override;

private:
    std::shared_ptr<map::obstacle> obstacle_;
};

// The obstacle bank's entries, offered for insertion at a track point; read at construction.
class obstacle_insert_window : public map_popup {
public:
    obstacle_insert_window(map_panel &parent, glm::dvec3 point);

    std::vector<map::obstacle_bank_entry> const &entries() const { return entries_; }

protected:
    void draw_content() override;

private:
    glm::dvec3 point_;
    std::vector<map::obstacle_bank_entry> entries_;
};

// Orders for an AI train's driver: a signal to obey and, in debug mode, any driver command.
class vehicle_click_window : public map_popup {
public:
    vehicle_click_window(map_panel &parent, std::shared_ptr<map::vehicle> vehicle);

protected:
    void draw_content() override;

private:
    void send(char const *command, double param1, double param2) const;

    std::shared_ptr<map::vehicle> vehicle_;
    std::array<char, 128> command_{};
    int param1_ = 0;
    int param2_ = 0;
};

// The tooltip for the object under the pointer, inside an open tooltip.
void show_hover_text(map::map_object const &object);

} // namespace ui
