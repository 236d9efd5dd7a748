// The loading screen: the base GUI layer's background, progress bar and progress text.
#pragma once

#include "application/ui_layer.h"

class scenarioloader_ui : public ui_layer {
public:
    ~scenarioloader_ui() override = default;
};
