#include "Game/Ui/Game/AgentText/AtStack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

// The rule written plainly over the same sorted items: each climbs over the nearest earlier
// one it touches, the walk starting again after each climb.
std::vector<AtStackItem> PlainWalk(std::vector<AtStackItem> items) {
    auto overlaps = [](const MathRect& a, const MathRect& b) {
        return std::min(a.x1, b.x1) > std::max(a.x0, b.x0) && std::min(a.y1, b.y1) > std::max(a.y0, b.y0);
    };
    for (size_t i = 0; i < items.size(); ++i) {
        AtStackItem& t = items[i];
        for (size_t j = i; j-- > 0;) {
            if (!overlaps(items[j].rect, t.rect)) continue;
            const float rise = items[j].rect.y1 - t.rect.y0;
            t.rect.y0 += rise, t.rect.y1 += rise, t.posY += rise;
            j = i;
        }
    }
    return items;
}

// Crowds the grid must not get wrong: one spot piled far above the crowd's own height, texts
// of very different sizes, and a few far away (cells then hold much of the crowd).
struct CrowdCase {
    const char* name;
    uint32_t count;
    float spread;    // x and y of the anchors drawn from [0, spread)
    float widthMax;  // widths drawn from [4, widthMax)
    uint32_t everyNthOnOneSpot;
    uint32_t everyNthFar;
};
constexpr CrowdCase CROWD_CASES[] = {
    {"a town square", 400, 300.0f, 80.0f, 0, 0},
    {"a pile on one spot", 300, 200.0f, 60.0f, 2, 0},
    {"tiny and huge texts", 300, 400.0f, 600.0f, 0, 0},
    {"stragglers far away", 300, 300.0f, 80.0f, 0, 13},
};

TEST(AtStack, SweepPlacesEveryTextAsThePlainWalkDoes) {
    std::mt19937 random(2026);
    for (const CrowdCase& c : CROWD_CASES) {
        SCOPED_TRACE(c.name);
        std::uniform_real_distribution<float> at(0.0f, c.spread), width(4.0f, c.widthMax), height(6.0f, 30.0f);
        std::vector<AtStackItem> items;
        for (uint32_t i = 1; i <= c.count; ++i) {
            float x = at(random), y = at(random);
            if (c.everyNthOnOneSpot && i % c.everyNthOnOneSpot == 0) x = y = 100.25f;
            if (c.everyNthFar && i % c.everyNthFar == 0) x += 1e5f, y += 1e5f;
            const float w = width(random), h = height(random);
            items.push_back({{x, y, x + w, y + h}, y + 0.5f});
        }
        std::stable_sort(items.begin(), items.end(), [](const AtStackItem& a, const AtStackItem& b) {
            return (a.rect.y0 + a.rect.y1) * 0.5f < (b.rect.y0 + b.rect.y1) * 0.5f;
        });
        const std::vector<AtStackItem> want = PlainWalk(items);
        AtStackScratch scratch;
        for (int frame = 0; frame < 2; ++frame) {  // the scratch kept from a frame changes nothing
            std::vector<AtStackItem> got = items;
            AtStackSweep(got.data(), (uint32_t)got.size(), &scratch);
            for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(std::memcmp(&got[i], &want[i], sizeof(AtStackItem)), 0) << i;
        }
    }
}

TEST(AtStack, EmptyAndSingleCrowdsStayPut) {
    AtStackScratch scratch;
    EXPECT_EQ(AtStackSweep(nullptr, 0, &scratch), 0u);
    AtStackItem one = {{1.0f, 2.0f, 3.0f, 4.0f}, 2.0f};
    EXPECT_EQ(AtStackSweep(&one, 1, &scratch), 0u);
    EXPECT_EQ(one.rect.y0, 2.0f);
    EXPECT_EQ(one.posY, 2.0f);
}

}  // namespace
