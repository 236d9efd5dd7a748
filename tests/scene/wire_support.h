// Test world for the overhead-wire tests: the track world plus the span and power-source tables and readers.
#pragma once

#include <memory>
#include <string>

#include "core/parser.h"
#include "scene/traction.h"
#include "scene/traction_power_source.h"
#include "simulation/registries.h"
#include "tests/scene/track_support.h"

namespace wire_test {

// Reads "traction" and "tractionpowersource" nodes as the scenery reader does, into the tables and the region.
class world : public track_test::world {
public:
    world()
    {
        loader.on("traction", [](cParser &parser, scene::node_header const &header, glm::dvec3 const &origin) {
            auto span = std::make_unique<TTraction>(header);
            span->Load(parser, origin);
            auto *const raw = span.get();
            simulation::traction_registry.insert(std::move(span), raw->name);
            if (simulation::region != nullptr) {
                simulation::region->add_traction(raw);
            }
        });
        loader.on("tractionpowersource",
                  [](cParser &parser, scene::node_header const &header, glm::dvec3 const &origin) {
                      auto source = std::make_unique<TTractionPowerSource>(header);
                      source->Load(parser);
                      source->location += origin;
                      auto *const raw = source.get();
                      simulation::power_source_registry.insert(std::move(source), raw->name);
                  });
    }

    void connect() { simulation::traction_registry.connect_after_load(); }
    TTraction *span(std::string const &name) const { return simulation::traction_registry.find(name); }
    TTractionPowerSource *source(std::string const &name) const
    {
        return simulation::power_source_registry.find(name);
    }
};

// One "traction" node: a 2-wire span between two contact points, carrier 1.5 m above.
inline std::string span_node(std::string const &name, std::string const &source, glm::dvec3 const &from,
                             glm::dvec3 const &to, std::string const &tail = "0 2 0 vis")
{
    auto const point = [](glm::dvec3 const &p, double lift) {
        return std::to_string(p.x) + " " + std::to_string(p.y + lift) + " " + std::to_string(p.z) + " ";
    };
    return "node -1 0 " + name + " traction " + source + " 3000 2000 0.1 cu 0.2 0 " + point(from, 0) + point(to, 0) +
           point(from, 1.5) + point(to, 1.5) + "1.2 " + tail + " endtraction\n";
}

} // namespace wire_test
