// Globals built before main: the renderer registry and the sound-proofing constants.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>

#include "app_test_support.h"
#include "audio/sound.h"
#include "gfx/null_renderer.h"
#include "gfx/renderer_registry.h"

// Made by a static initialiser in another file of this executable.
extern std::unique_ptr<gfx_renderer> const &renderer_made_before_main();

namespace {

// Checks the renderer registry, the null renderer it makes and the bit patterns of the
// sound-proofing constants. The registry is one process-wide table from name to factory: add
// stores a factory and make_renderer runs it, so names added by a case stay for later ones.
TEST(renderer_registry, built_in_names_are_registered_before_main) {
    for (char const *name : {"null", "modern", "legacy"}) {
        EXPECT_TRUE(renderer_registry::instance().contains(name)) << name;
    }
    // The language does not fix the order of static initialisers across files, so the registry has
    // to work for whichever runs first.
    ASSERT_NE(renderer_made_before_main(), nullptr);
    EXPECT_NE(dynamic_cast<null_renderer *>(renderer_made_before_main().get()), nullptr);
}

TEST(renderer_registry, a_second_registration_replaces_the_first) {
    int first_calls = 0;
    int second_calls = 0;
    // The factories refer to this case's local counters, so the name is only for use inside it.
    EXPECT_TRUE(renderer_registry::add("twice", [&] {
        ++first_calls;
        return std::make_unique<null_renderer>();
    }));
    EXPECT_TRUE(renderer_registry::add("twice", [&] {
        ++second_calls;
        return std::make_unique<null_renderer>();
    }));
    EXPECT_NE(renderer_registry::make_renderer("twice"), nullptr);
    // Adding a factory does not run it, and the replaced one is never called.
    EXPECT_EQ(first_calls, 0);
    EXPECT_EQ(second_calls, 1);
}

TEST(renderer_registry, an_unknown_name_is_logged_and_gives_none) {
    // Must exist before the lookup, so that both log files land in the scratch directory.
    app_test::logged_scratch logs;
    EXPECT_EQ(renderer_registry::make_renderer("nope"), nullptr);
    EXPECT_NE(logs.errors().find("renderer \"nope\" not found!"), std::string::npos);
    EXPECT_NE(logs.log().find("renderer \"nope\" not found!"), std::string::npos);
}

TEST(null_renderer, keeps_material_names_and_refuses_textures) {
    auto renderer = renderer_registry::make_renderer("null");
    ASSERT_NE(renderer, nullptr);
    EXPECT_TRUE(renderer->Startup(nullptr));
    EXPECT_TRUE(renderer->Render_Frame());
    EXPECT_EQ(renderer->Lookup_Material("brick", true), 1);
    // Handles count calls, not names: the same name gives 1, then 2.
    EXPECT_EQ(renderer->Lookup_Material("brick", true), 2);
    EXPECT_THROW(renderer->Lookup_Texture("logo", true, 0x8C42), std::runtime_error);
}

TEST(sound_header, soundproofing_constants_have_the_exact_bits) {
    // Comparing bits catches a difference in the last place, which EXPECT_FLOAT_EQ would accept.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(soundproofing_mild), 0x3F4E64D0u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(soundproofing_strong), 0x3EE4F92Eu);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(soundproofing_heavy), 0x3DCCCCCDu);
}

} // namespace
