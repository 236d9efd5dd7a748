// Test helper: a 3-D model of bare named nodes, for scenery models whose parts tests animate.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "resources/model3d.h"
#include "resources/submodel.h"

namespace test_support {

// A model whose top-level nodes carry the names; it lives until the process ends, as the model
// cache's models outlive the scenery models that point at them.
inline TModel3d *bare_model(std::vector<std::string> const &names)
{
    static std::deque<std::unique_ptr<TModel3d>> models;
    auto &model = models.emplace_back(std::make_unique<TModel3d>());
    for (auto const &name : names) {
        auto *node = new TSubModel();
        node->name = name;
        model->AttachSubModel(nullptr, node);
    }
    return model.get();
}

} // namespace test_support
