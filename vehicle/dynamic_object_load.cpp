// TDynamicObject load places: where the units of a load show, and how many of them the current load fills.
#include "vehicle/dynamic_object.h"

#include <algorithm>
#include <cmath>

#include "core/random.h"
#include "core/settings.h"
#include "resources/submodel.h"

namespace {

bool begins_with_word(std::string const &name, std::string const &word)
{
    return name.find(word) == 0;
}

bool is_compartment(TInteriorSection const *place)
{
    // The two branches differ in kind, so the result is a temporary copy, which the const
    // reference keeps alive to the end of the function.
    auto const &name = place->Section != nullptr ? place->Section->name : std::string();
    return begins_with_word(name, "compartment") || begins_with_word(name, "przedzial");
}

} // namespace

void TDynamicObject::CollectLoadPlaces()
{
    LoadPlaces.clear();
    bool const lit = Physics != nullptr && Physics->CompartmentLightsStart == 1;
    for (auto &section : InteriorSections) {
        section.LoadPart = section.Section != nullptr ? GetSubmodel(CargoModel, section.Section->name) : nullptr;
        if (section.LoadPart == nullptr) {
            continue;
        }
        // A section is listed once for each child of its load part, so it can never be given more
        // units than it has children. The entries point into InteriorSections and must be
        // collected again if that container changes.
        LoadPlaces.insert(LoadPlaces.end(), static_cast<std::size_t>(section.LoadPart->NumberOfChildren()), &section);
        if (lit) {
            section.LoadPart->SetGlowThreshold(2.f, false, false);
        }
    }
    // The simulation engine, so that every peer shows the same places filled.
    shuffle_items(LoadPlaces, global_settings().simulation_random_engine);
    // This has to follow the shuffle: compartments move to the front and fill first, in their
    // shuffled order.
    std::stable_partition(LoadPlaces.begin(), LoadPlaces.end(), is_compartment);
}

void TDynamicObject::DistributeLoad()
{
    for (auto &section : InteriorSections) {
        // Cleared before the early exits, so a vehicle without physics or places shows no load.
        section.LoadCount = 0;
    }
    if (Physics == nullptr || LoadPlaces.empty()) {
        return;
    }
    float const ratio = Physics->MaxLoad != 0.f ? Physics->LoadAmount / Physics->MaxLoad : 0.f;
    // Rounding up shows a unit even for a small load, while the margin absorbs float error. With 8
    // places, a ratio of 0.5 gives 3.999 and so 4; a ratio of 0.01 gives 0.079 and so 1.
    double const wanted = std::ceil(static_cast<double>(LoadPlaces.size()) * ratio - 0.0010000000474974513);
    if (!std::isfinite(wanted)) {
        return;
    }
    // An overload of 1.5 on 8 places asks for 12 and gets 8.
    auto const count = static_cast<std::size_t>(std::clamp(wanted, 0.0, static_cast<double>(LoadPlaces.size())));
    for (std::size_t i = 0; i < count; ++i) {
        ++LoadPlaces[i]->LoadCount;
    }
}
