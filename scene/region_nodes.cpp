// Region and cell inserts of the scenery nodes that are not track: models, launchers, memory cells and sounds.
#include <algorithm>

#include <glm/geometric.hpp>

#include "audio/sound_source.h"
#include "events/memcell.h"
#include "scene/launcher_hooks.h"
#include "scene/scene_node.h"
#include "scene/world_region.h"
#include "vehicle/anim_model.h"

namespace scene {

namespace {

// Translucent means that at least one bit in this mask is set in both flag words at once. A model
// with render flags 0x1 and texture flags 0x1 passes; with texture flags 0 it does not.
bool is_translucent(TAnimModel const &model) { return (model.RenderFlags() & model.TextureFlags() & 0x2F2F002Fu) != 0; }

// The XOR inverts the texture bits in 0x0F0F000F, so those count when the texture flag is clear,
// while 0x10101010-style bits kept by the outer mask count when it is set. With render flags 0x3
// and texture flags 0x1, bit 0x2 makes the model opaque while bit 0x1 also makes it translucent,
// so the two tests do not exclude each other.
bool is_opaque(TAnimModel const &model)
{
    return (model.RenderFlags() & (model.TextureFlags() ^ 0x0F0F000Fu) & 0x1F1F001Fu) != 0;
}

template <typename T>
void erase_all(std::vector<T *> &list, T *item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

} // namespace

// A model may land in both lists or in neither, yet it marks the cell as filled and is enclosed in
// its bounds either way.
void section_cell::insert_model(TAnimModel *model)
{
    has_content = true;
    if (is_translucent(*model)) {
        models_translucent.push_back(model);
    }
    if (is_opaque(*model)) {
        models_opaque.push_back(model);
    }
    enclose_node(*model);
}

void section_cell::insert_launcher(TEventLauncher *launcher)
{
    has_content = true;
    launchers.push_back(launcher);
    // A launcher without a node is still stored but leaves the cell's bounds unchanged.
    if (auto *node = launcher_node(*launcher)) {
        enclose_node(*node);
    }
}

void section_cell::insert_memcell(TMemCell *memcell)
{
    has_content = true;
    memcells.push_back(memcell);
}

void section_cell::insert_sound(sound_source *sound)
{
    has_content = true;
    sounds.push_back(sound);
}

// The flags are evaluated again to choose the lists, so they must still match those at insertion
// for the pointer to be found. Bounds and has_content stay as they were.
void section_cell::erase_model(TAnimModel *model)
{
    if (is_translucent(*model)) {
        erase_all(models_translucent, model);
    }
    if (is_opaque(*model)) {
        erase_all(models_opaque, model);
    }
}

void section_cell::erase_memcell(TMemCell *memcell) { erase_all(memcells, memcell); }

void world_region::add_model(TAnimModel *model)
{
    region_section *section = nullptr;
    if (auto *cell = place(model->location, section)) {
        cell->insert_model(model);
        // Runs after the insert because the cell's bounds may just have grown, and the section
        // must cover the new extent.
        section->enclose_cell(*cell);
    }
}

void world_region::add_launcher(TEventLauncher *launcher)
{
    auto const *node = launcher_node(*launcher);
    region_section *section = nullptr;
    // Without a node there is no position to place the launcher by, so it is left out of the
    // region.
    if (auto *cell = node != nullptr ? place(node->location, section) : nullptr) {
        cell->insert_launcher(launcher);
        section->enclose_cell(*cell);
    }
}

void world_region::add_memcell(TMemCell *memcell)
{
    region_section *section = nullptr;
    if (auto *cell = place(memcell->location, section)) {
        cell->insert_memcell(memcell);
        section->enclose_cell(*cell);
    }
}

void world_region::add_sound(sound_source *sound)
{
    region_section *section = nullptr;
    if (auto *cell = place(sound->location(), section)) {
        cell->insert_sound(sound);
        section->enclose_cell(*cell);
    }
}

} // namespace scene
