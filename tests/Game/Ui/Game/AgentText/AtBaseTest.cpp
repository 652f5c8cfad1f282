#include "Game/Ui/Game/AgentText/AtBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Gr/GrTransform.h"
#include "Game/Ui/Game/AgentText/AtImage.h"
#include "Game/Ui/Game/AgentText/AtInternal.h"
#include "support/FrameDriverHarness.h"
#include "support/fakes/FakeGmCamModeNeighbours.h"

// The texts' projection, clamping and stacking on the real frame system: identity view and
// projection transforms, so an agent at (x, y, z) with its anchor raised to w = 1 lands at
// the normalised point (x, y) of a 1024 x 768 view. A test kind answers its measure with a
// fixed size (the padding of 3 pixels on each side comes on top).

namespace {

constexpr float VIEW_W = 1024.0f, VIEW_H = 768.0f;
constexpr float TAG_W = 40.0f, TAG_H = 20.0f;  // padded: 46 x 26
constexpr float HEIGHT = 100.0f;               // the fake agents' model height

struct TestParam {
    uint32_t agent;
    uint32_t flags;
    bool edge;
};

// Every shown avoid text's rectangle as its Update left it, in the order the pass asked.
std::vector<std::pair<AtBase*, MathRect>> s_projected;

class CTestAvoid : public AtAvoid {
public:
    using AtAvoid::AtAvoid;
    bool Update() override {
        if (!AtAvoid::Update()) return false;
        s_projected.push_back({this, m_rect});
        return true;
    }
};
class CTestEdge : public AtBaseEdge {
public:
    using AtBaseEdge::AtBaseEdge;
};

std::map<uint32_t, AtBase*> s_texts;

void TestTextProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const TestParam* param = *(const TestParam* const*)p1;
        AtBase* text = param->edge ? (AtBase*)new CTestEdge(hdr->frameId) : (AtBase*)new CTestAvoid(hdr->frameId);
        text->m_agent = param->agent;
        text->m_flags |= param->flags;
        *hdr->param = (uintptr_t)text;
        s_texts[hdr->frameId] = text;
        return;
    }
    case FRAME_MSG_DESTROY:
        delete IAt::TextOf(hdr);
        *hdr->param = 0;
        s_texts.erase(hdr->frameId);
        return;
    case FRAME_MSG_MEASURE: *((const FrameMeasureMsg*)p1)->result = {TAG_W, TAG_H}; return;
    default: AtBaseProc(hdr, p1, p2); return;
    }
}

struct View {
    CFrameDriverHarness h{(uint32_t)VIEW_W, (uint32_t)VIEW_H};
    uint32_t view = 0;
    View() {
        g_fakeGmCamMode = FakeGmCamModeKnobs{};
        FrameKit::PlaceRoot();
        view = FrameCreate(0, FRAME_STYLE_FILL, 6, CFrameHarness::Proc(0), nullptr, nullptr);
        FrameLayoutRun();
        GrTransformIdentity(GR_TRANSFORM_VIEW);
        GrTransformIdentity(GR_TRANSFORM_PROJECTION);
        AtInitialize();
    }
    ~View() {
        AtShutdown();
        FrameDestroy(view);
    }
    // An agent whose head anchor projects to the normalised point (x, y).
    void AgentAt(uint32_t agent, float x, float y, float w = 1.0f) {
        FakeGmCamModeAgent& a = g_fakeGmCamMode.agents[agent];
        a.height = HEIGHT;
        a.position[0] = x * w;
        a.position[1] = y * w;
        a.position[2] = w + HEIGHT + 12.0f;
    }
    // An agent whose feet (the anchor without anchor flags) project from (x, y, w).
    void AgentAtFeet(uint32_t agent, float x, float y, float w) {
        FakeGmCamModeAgent& a = g_fakeGmCamMode.agents[agent];
        a.height = HEIGHT;
        a.position[0] = x;
        a.position[1] = y;
        a.position[2] = w - 2.0f;
    }
    uint32_t Text(uint32_t agent, uint32_t flags = AT_FLAG_ANCHOR_HEAD, bool edge = false) {
        TestParam param = {agent, flags, edge};
        return FrameCreate(view, 0, 0x3000000 + agent, TestTextProc, &param, nullptr);
    }
};

// The live test texts by frame id.
AtBase* Obj(uint32_t frame) {
    auto found = s_texts.find(frame);
    return found == s_texts.end() ? nullptr : found->second;
}

void SendToText(uint32_t frame, uint32_t msgId, void* p1) {
    IFrame::FrameSendRecord(IFrame::FrameFromId(frame), msgId, p1, nullptr);
}

std::string RectOf(const AtBase* t) {
    char text[96];
    snprintf(text, sizeof text, "%g,%g,%g,%g", t->m_rect.x0, t->m_rect.y0, t->m_rect.x1, t->m_rect.y1);
    return text;
}

}  // namespace

// Two tags at one spot: the first in creation order stays centred on the anchor (tie), the
// other sits on its top edge. A lower-centred tag created later stays and lifts the first.
TEST(AtBase, StacksOverlappingTextsFromTheLowestUp) {
    View v;
    v.AgentAt(1, 0.0f, 0.0f);
    v.AgentAt(2, 0.0f, 0.0f);
    const uint32_t a = v.Text(1), b = v.Text(2);
    AtUpdate();
    EXPECT_EQ(RectOf(Obj(a)), "489,371,535,397");
    EXPECT_EQ(RectOf(Obj(b)), "489,397,535,423");
    FrameLayoutRun();
    MathVec2 offset;
    FrameGetPlacement(b, &offset, nullptr, nullptr, nullptr);
    EXPECT_EQ(offset.x, 489.0f);
    EXPECT_EQ(offset.y, 397.0f);

    // Nothing is remembered between frames: move agent 2 a little lower and it stays while
    // agent 1's tag climbs above it; a third one far right touches neither.
    v.AgentAt(2, 0.015625f, -10.0f / 384.0f);
    v.AgentAt(3, 0.5f, 0.0f);
    const uint32_t c = v.Text(3);
    AtUpdate();
    EXPECT_EQ(RectOf(Obj(b)), "497,361,543,387");
    EXPECT_EQ(RectOf(Obj(a)), "489,387,535,413");
    EXPECT_EQ(RectOf(Obj(c)), "745,371,791,397");
}

// A climb over one lower text can lead into another that lay above the text before: the
// backward walk starts again after each climb.
TEST(AtBase, StackingRestartsAfterEachClimb) {
    View v;
    v.AgentAt(1, 0.0f, 0.0f);
    v.AgentAt(2, 0.0f, 0.0f);
    v.AgentAt(3, 0.0f, 1.0f / 384.0f);
    v.AgentAt(4, 11.0f / 512.0f, 2.0f / 384.0f);
    const uint32_t a0 = v.Text(1), a1 = v.Text(2), b = v.Text(3), t = v.Text(4);
    AtUpdate();
    EXPECT_EQ(RectOf(Obj(a0)), "489,371,535,397");
    EXPECT_EQ(RectOf(Obj(a1)), "489,397,535,423");
    EXPECT_EQ(RectOf(Obj(b)), "489,423,535,449");
    // Past b (no overlap yet), onto a1, which puts it into b: onto b.
    EXPECT_EQ(RectOf(Obj(t)), "500,449,546,475");
}

// The stacking written plainly: sorted by centre (ties in the order the pass met them), each
// text climbs over the nearest lower one it touches, the walk starting again after each climb.
std::vector<MathRect> PlainStack(std::vector<MathRect> rects) {
    std::vector<size_t> order(rects.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return (rects[a].y0 + rects[a].y1) * 0.5f < (rects[b].y0 + rects[b].y1) * 0.5f;
    });
    auto overlaps = [](const MathRect& a, const MathRect& b) {
        return std::min(a.x1, b.x1) > std::max(a.x0, b.x0) && std::min(a.y1, b.y1) > std::max(a.y0, b.y0);
    };
    for (size_t i = 0; i < order.size(); ++i) {
        MathRect& t = rects[order[i]];
        for (size_t j = i; j-- > 0;) {
            const MathRect& p = rects[order[j]];
            if (!overlaps(p, t)) continue;
            const float rise = p.y1 - t.y0;
            t.y0 += rise, t.y1 += rise;
            j = i;
        }
    }
    return rects;
}

// A crowd of texts at fractional places, many of them on one spot: every rectangle lands
// exactly (to the bit) where the plain stacking puts it.
TEST(AtBase, ACrowdStacksAsThePlainWalkDoes) {
    View v;
    std::mt19937 random(77);
    std::uniform_real_distribution<float> x(-0.2f, 0.2f), y(-0.4f, 0.1f);
    std::vector<uint32_t> frames;
    for (uint32_t agent = 1; agent <= 300; ++agent) {
        if (agent % 7 == 0) v.AgentAt(agent, 0.0f, 0.0f);
        else v.AgentAt(agent, x(random), y(random));
        frames.push_back(v.Text(agent));
    }
    for (int frame = 0; frame < 2; ++frame) {
        s_projected.clear();
        AtUpdate();
        ASSERT_EQ(s_projected.size(), frames.size());
        std::vector<MathRect> projected;
        for (const auto& p : s_projected) projected.push_back(p.second);
        const std::vector<MathRect> want = PlainStack(projected);
        uint32_t climbed = 0;
        for (size_t i = 0; i < want.size(); ++i) {
            const MathRect& got = s_projected[i].first->m_rect;
            EXPECT_EQ(std::memcmp(&got, &want[i], sizeof(MathRect)), 0) << i;
            climbed += want[i].y0 != projected[i].y0;
        }
        EXPECT_GT(climbed, 200u);  // a crowd indeed
    }
}

// The horizontal clamp always applies, the vertical one only to edge texts.
TEST(AtBase, ClampsToTheScreenSides) {
    struct Case {
        const char* name;
        float x, y;
        const char* want;
    };
    const Case CASES[] = {
        {"right", 1000.0f / 512.0f - 1.0f, 0.0f, "977,371,1023,397"},  // x1 1023 = width - 1
        {"left", 4.0f / 512.0f - 1.0f, 0.0f, "1,371,47,397"},
        {"top", 0.0f, 1.0f, "489,755,535,781"},  // may leave the screen upward
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        View v;
        v.AgentAt(1, c.x, c.y);
        const uint32_t tag = v.Text(1);
        AtUpdate();
        EXPECT_EQ(RectOf(Obj(tag)), c.want);
        EXPECT_TRUE(FrameIsShown(tag));
    }
}

// An image marker's agent behind the camera: mirrored, put on the bottom edge and kept on
// screen; a name tag of the same agent is hidden.
TEST(AtBase, EdgeTextBehindTheCameraSitsOnTheBottomEdge) {
    View v;
    v.AgentAtFeet(1, 0.5f, 0.25f, -1.0f);  // (-0.5, -0.25) in front would be; mirrored (0.5, 0.25)
    v.AgentAtFeet(2, -3.0f, 0.25f, -1.0f);  // mirrored to x = -3, clamped to the left edge
    const uint32_t marker = v.Text(1, 0, true);
    const uint32_t far = v.Text(2, 0, true);
    const uint32_t tag = v.Text(1);
    AtUpdate();
    EXPECT_FALSE(FrameIsShown(tag));
    EXPECT_TRUE(FrameIsShown(marker));
    EXPECT_EQ(RectOf(Obj(marker)), "745,1,791,27");  // centred on the bottom edge, lifted to 1
    EXPECT_EQ(RectOf(Obj(far)), "1,1,47,27");
    // In front of the camera and off screen it stays too, clamped to the edge it left by.
    v.AgentAtFeet(1, 0.0f, 2.0f, 1.0f);
    AtUpdate();
    EXPECT_TRUE(FrameIsShown(marker));
    EXPECT_EQ(RectOf(Obj(marker)), "489,741,535,767");
}

// Off screen or without a view the text is hidden, not destroyed, and comes back with its
// agent.
TEST(AtBase, HidesTextsOffScreenOrWithoutAView) {
    View v;
    v.AgentAt(1, 0.0f, 0.0f);
    const uint32_t tag = v.Text(1);
    AtUpdate();
    ASSERT_TRUE(FrameIsShown(tag));
    struct Case {
        const char* name;
        float x, y, w;
        bool view;
    };
    const Case CASES[] = {
        {"no view", 0.0f, 0.0f, 1.0f, false},
        {"right of the screen", 1.01f, 0.0f, 1.0f, true},
        {"below the screen", 0.0f, -1.01f, 1.0f, true},
        {"behind the camera", 0.0f, 0.0f, -1.0f, true},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        g_fakeGmCamMode.agents.erase(1);
        if (c.view) v.AgentAt(1, c.x, c.y, c.w);
        AtUpdate();
        EXPECT_TRUE(FrameIsValid(tag));
        EXPECT_FALSE(FrameIsShown(tag));
        EXPECT_TRUE(Obj(tag)->m_flags & AT_FLAG_HIDDEN);
        v.AgentAt(1, 0.0f, 0.0f);
        AtUpdate();
        EXPECT_TRUE(FrameIsShown(tag));
        EXPECT_FALSE(Obj(tag)->m_flags & AT_FLAG_HIDDEN);
    }
}

// The anchors raise the point from the agent's position by the model height (z points down).
TEST(AtBase, AnchorsRaiseThePointAboveTheAgent) {
    struct Case {
        const char* name;
        uint32_t flags;
        bool bang;
        float rise;  // subtracted from z
    };
    const Case CASES[] = {
        {"head", AT_FLAG_ANCHOR_HEAD, false, HEIGHT + 12.0f},
        {"above", AT_FLAG_ANCHOR_ABOVE, false, HEIGHT + 28.0f},
        {"above a marker", AT_FLAG_ANCHOR_ABOVE, true, HEIGHT + 50.0f},
        {"body", AT_FLAG_ANCHOR_BODY, false, HEIGHT * 0.75f + 12.0f},
        {"feet", 0, false, -2.0f},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        View v;
        // The anchor lands at w = 2 only with the right rise: x 0.5 becomes 0.25.
        FakeGmCamModeAgent& a = g_fakeGmCamMode.agents[1];
        a.height = HEIGHT;
        a.bang = c.bang;
        a.position[0] = 1.0f;
        a.position[1] = 0.0f;
        a.position[2] = 2.0f + c.rise;
        const uint32_t tag = v.Text(1, c.flags);
        AtUpdate();
        EXPECT_EQ(Obj(tag)->m_screenPos.x, 768.0f);
    }
}

// A click selects the agent (a double click too), hover tells who is under the pointer; only
// clickable texts answer.
TEST(AtBase, ClickSelectsAndHoverAnnouncesTheAgent) {
    View v;
    v.AgentAt(7, 0.0f, 0.0f);
    const uint32_t tag = v.Text(7, AT_FLAG_ANCHOR_HEAD | AT_FLAG_CLICKABLE);
    const uint32_t plain = v.Text(7);
    std::vector<std::string> heard;
    v.h.Frames().On(0, AT_UI_MSG_GAME_SELECT, [&](const FrameMsgHdr*, void* p1, void*) {
        const uint32_t* w = (const uint32_t*)p1;
        heard.push_back("select " + std::to_string(w[0]) + "," + std::to_string(w[1]));
    });
    v.h.Frames().On(0, AT_UI_MSG_HOVER_AGENT,
           [&](const FrameMsgHdr*, void* p1, void*) { heard.push_back("hover " + std::to_string((uintptr_t)p1)); });
    FrameSubscribeMsg(v.view, AT_UI_MSG_GAME_SELECT);
    FrameSubscribeMsg(v.view, AT_UI_MSG_HOVER_AGENT);
    FrameMouseMsg click = {};
    click.button = FRAME_BUTTON_LEFT;
    SendToText(tag, FRAME_MSG_MOUSE_DOWN, &click);
    click.source = FRAME_POINTER_DOUBLE_CLICK;
    SendToText(tag, FRAME_MSG_MOUSE_DOWN, &click);
    click.button = FRAME_BUTTON_RIGHT;
    SendToText(tag, FRAME_MSG_MOUSE_DOWN, &click);
    SendToText(tag, FRAME_MSG_MOUSE_FOCUS, (void*)1);
    SendToText(tag, FRAME_MSG_MOUSE_FOCUS, nullptr);
    click.button = FRAME_BUTTON_LEFT;
    SendToText(plain, FRAME_MSG_MOUSE_DOWN, &click);
    g_fakeGmCamMode.agents.erase(7);
    SendToText(tag, FRAME_MSG_MOUSE_DOWN, &click);
    EXPECT_EQ(heard, (std::vector<std::string>{"select 2,7", "select 3,7", "hover 7", "hover 0"}));
}

// The end destroys every text with its frame; a new start finds the groups empty.
TEST(AtBase, ShutdownDestroysEveryTextWithItsFrame) {
    View v;
    v.AgentAt(1, 0.0f, 0.0f);
    const uint32_t tag = v.Text(1), marker = v.Text(1, 0, true);
    AtShutdown();
    EXPECT_FALSE(FrameIsValid(tag));
    EXPECT_FALSE(FrameIsValid(marker));
    EXPECT_TRUE(s_texts.empty());
    AtInitialize();
    AtUpdate();
}

// The image marker (an edge text anchored 28 units above the head) of an agent behind the
// camera: mirrored onto the bottom edge, its size the image's plus the offset and padding.
TEST(AtBase, ImageMarkerBehindTheCameraStaysOnTheBottomEdge) {
    View v;
    FakeGmCamModeAgent& a = g_fakeGmCamMode.agents[1];
    a.height = HEIGHT;
    a.position[0] = 0.5f;
    a.position[1] = 0.25f;
    a.position[2] = -1.0f + HEIGHT + 28.0f;
    AtImageParam param = {1, nullptr, 0, 2.0f, 0.0f, 16.0f, 16.0f};
    const uint32_t marker = FrameCreate(v.view, 0x100, 0x5000001, AtImageProc, &param, nullptr);
    AtUpdate();
    EXPECT_TRUE(FrameIsShown(marker));
    FrameLayoutRun();
    MathVec2 offset;
    FrameGetPlacement(marker, &offset, nullptr, nullptr, nullptr);
    EXPECT_EQ(offset.x, 756.0f);  // centred on x 768: 18 wide plus 3 on each side
    EXPECT_EQ(offset.y, 1.0f);
}
