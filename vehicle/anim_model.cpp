// Stand-in animated model: container lookup and the "model" node text.
#include "vehicle/anim_model.h"

#include <algorithm>
#include <ostream>

#include "core/number_text.h"

TAnimModel::TAnimModel(scene::node_header const &header) : scene::basic_node(header) {}

TAnimModel::~TAnimModel() = default;

std::shared_ptr<TAnimContainer> TAnimModel::GetContainer(std::string const &submodel_name)
{
    if (submodel_name.empty()) {
        return containers.empty() ? nullptr : containers.front();
    }
    for (auto const &container : containers) {
        if (container->name == submodel_name) {
            return container;
        }
    }
    if (std::find(SubModels.begin(), SubModels.end(), submodel_name) == SubModels.end()) {
        return nullptr;
    }
    return containers.emplace_back(std::make_shared<TAnimContainer>(submodel_name));
}

void TAnimModel::export_body(std::ostream &stream) const
{
    stream << "model ";
    write_shortest(stream, location.x);
    stream << ' ';
    write_shortest(stream, location.y);
    stream << ' ';
    write_shortest(stream, location.z);
    stream << ' ';
    write_shortest(stream, Heading);
    stream << " endmodel\n";
}
