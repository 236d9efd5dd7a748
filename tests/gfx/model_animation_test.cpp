// The modern renderer animates a model for a window that reads it outside the drawing, once per frame it draws.
#include <gtest/gtest.h>

#include "core/timer.h"
#include "opengl33renderer/opengl33_renderer.h"
#include "scene/scene_node.h"
#include "vehicle/anim_model.h"

namespace {

TEST(model_animation, a_model_is_stepped_once_per_renderer_frame) {
    opengl33_renderer renderer; // no GL: animating draws nothing
    scene::node_header header;
    header.name = "mast";
    header.type = "model";
    TAnimModel model(header);
    model.LightsInUse = 1;
    model.SetLightState(0, 1.f); // fading in
    timer_set_delta_override(0.1);
    renderer.frame_counter = 7;
    renderer.Animate_Model(model);
    float const first = model.LightInfo(0).level;
    renderer.Animate_Model(model); // the same frame: a window and the drawing both asking
    EXPECT_EQ(model.LightInfo(0).level, first);
    ++renderer.frame_counter;
    renderer.Animate_Model(model);
    EXPECT_GT(first, 0.f);
    EXPECT_GT(model.LightInfo(0).level, first);
    timer_set_delta_override(frame_clock::no_override);
}

} // namespace
