#include <gtest/gtest.h>

#include <string>

#include "Game/Ui/Game/Map/GmMapDrawPlan.h"

namespace {

// The plan as text: a layer letter with its colour's alpha (or all channels for the grey
// layers), "|" for a batch end.
std::string Show(const GmMapDrawPlan& plan) {
    static const char* const s_names[GM_MAP_LAYERS] = {"P", "S", "C", "F", "O", "c", "cc", "T", "E", "|"};
    std::string out;
    for (const GmMapDrawItem& item : plan.items) {
        if (!out.empty()) out += " ";
        out += s_names[item.layer];
        if (item.layer != GM_MAP_LAYER_BATCH_END) out += std::to_string(item.colour >> 24);
    }
    return out;
}

TEST(GmMapDrawPlanTest, TheDetailAmountCrossFadesSatelliteAndChunks) {
    const GmMapDrawChunk chunks[2] = {{0, 0, 0.0f}, {1, 0, 0.125f}};
    struct Case {
        float detail, transparency;
        bool markerA;
        const char* want;
        uint32_t marker;
        uint8_t markerAlpha;
    } cases[] = {
        // Only parchment and satellite.
        {0.0f, 1.0f, true, "P255 | S255 | | O0 | T0 E255 |", GM_MAP_MARKER_B, 255},
        // Only parchment and chunks; the second chunk half way through its fade-in.
        {1.0f, 1.0f, true, "P255 | C255 C127 | | O255 | T255 E255 |", GM_MAP_MARKER_A, 255},
        // Chunks at d^(1/4), then the satellite over them at 1 - d.
        {0.5f, 1.0f, false, "P255 | C214 C107 | S127 | | O127 | T127 E255 |", GM_MAP_MARKER_B, 127},
        // Transparency 0: every layer with alpha 0, the fog and trail with all channels 0.
        {0.5f, 0.0f, true, "P0 | C0 C0 | S0 | | O0 | T0 E0 |", GM_MAP_MARKER_B, 0},
    };
    GmMapDrawPlan plan;
    for (const Case& c : cases) {
        GmMapDrawInput in = {c.detail, c.transparency, chunks, 2, 0, false, true, c.markerA};
        GmMapViewPlanDraw(in, &plan);
        EXPECT_EQ(Show(plan), c.want) << c.detail << "/" << c.transparency;
        EXPECT_EQ(plan.marker, c.marker) << c.detail;
        EXPECT_EQ(plan.markerAlpha, c.markerAlpha) << c.detail;
    }
    // The grey layers carry the value in every channel.
    GmMapViewPlanDraw({0.5f, 1.0f, chunks, 2, 0, false, true, false}, &plan);
    for (const GmMapDrawItem& item : plan.items)
        if (item.layer == GM_MAP_LAYER_FOG || item.layer == GM_MAP_LAYER_TRAIL) {
            EXPECT_EQ(item.colour, 0x7F7F7F7Fu);
        }
}

TEST(GmMapDrawPlanTest, CloudsFadeAboveThreeQuartersAndFrontierModelsShareABatch) {
    GmMapDrawPlan plan;
    GmMapViewPlanDraw({0.85f, 1.0f, nullptr, 0, 2, true, false, false}, &plan);
    EXPECT_EQ(Show(plan), "P255 | | S38 | F255 F255 | O216 | c216 cc127 E255 |");
    GmMapViewPlanDraw({0.5f, 1.0f, nullptr, 0, 0, true, false, false}, &plan);
    EXPECT_NE(Show(plan).find("cc255"), std::string::npos);
    GmMapViewPlanDraw({1.0f, 1.0f, nullptr, 0, 0, true, false, false}, &plan);
    EXPECT_NE(Show(plan).find("cc0"), std::string::npos);
}

}  // namespace
