// The texts over agents drawn by the real OpenGL ES 3 device headless, their art and fonts from
// the test archive, the agent views as knobs, against a checked-in picture (goldens/README.md
// says how it was made and what it shows): two agents in a 256 x 192 world view, each with its
// name tag on its background, a speech bubble over the one, a damage number rising from the
// other, and the one's status control with its health and energy bars above them.
#include "Game/Ui/Game/AgentText/AtBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Engine/Gr/GrTransform.h"
#include "Game/Ui/Game/AgentText/AtFloat.h"
#include "Game/Ui/Game/AgentText/AtMonolog.h"
#include "Game/Ui/Game/AgentText/AtName.h"
#include "Game/Ui/Game/Controls/GmPosseLabel.h"
#include "Game/Ui/Game/GmAgentStatus.h"
#include "support/FrameHarnessGolden.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeGmActionNeighbours.h"
#include "support/fakes/FakeGmAgentStatusReads.h"
#include "support/fakes/FakeGmCamModeNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

namespace {

constexpr uint32_t SCREEN_W = 1024, SCREEN_H = 768;
constexpr uint32_t VIEW_W = 256, VIEW_H = 192;
constexpr uint32_t BACKDROP = 0xFF5C7A48;  // grass, so the dark tag backgrounds show
constexpr uint32_t RANGER = 1, BOAR = 2;
// The agents stand this far in front of the camera (the view's depth axis is the world's y).
constexpr float DEPTH = 400.0f;

// A camera on the world's y axis looking along it, the world's z (pointing down) the screen's
// downward axis: clip x = world x, clip y = -world z, w = world y, so a point's place on the
// view is (x / depth, -z / depth) and rising above an agent moves up the picture.
void SetCamera() {
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    const float row0[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    const float row1[4] = {0.0f, 0.0f, -1.0f, 0.0f};
    const float row2[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    GrTransformMultiply(GR_TRANSFORM_VIEW, row0, row1, row2);
}

// An agent of that height whose feet stand at normalised view point (x, y).
void AgentAt(uint32_t agent, float x, float y, float height) {
    FakeGmCamModeAgent& a = g_fakeGmCamMode.agents[agent];
    a.height = height;
    a.position[0] = x * DEPTH;
    a.position[1] = DEPTH;
    a.position[2] = -y * DEPTH;
}

uint32_t NameTag(uint32_t view, uint32_t agent, const char16_t* name, uint32_t colour) {
    static const char16_t CODED[] = u"";
    AtNameNote note = {agent, 1, 1, CODED, 0, colour, 0, 0, nullptr, 0, 0};
    const uint32_t tag = FrameCreate(view, 0x100, 0x3000000 + agent, AtNameProc, &note, nullptr);
    // The test archive has no string files: the name as its line shows it once decoded.
    CtlTextMlSetPlainText(FrameGetChild(tag, 0), name);
    return tag;
}

}  // namespace

TEST(AtGolden, TagsBubbleRisingNumberAndStatusBars) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            FrameTestWaitingTexts();
            g_fakeGmCamMode = FakeGmCamModeKnobs{};
            g_fakeGmAction = FakeGmActionKnobs{};
            g_fakeUiPrefs = FakeUiPrefKnobs{};
            g_fakeGmAgentStatus = FakeGmAgentStatusKnobs{};
            AgentAt(RANGER, -0.45f, -0.55f, 60.0f);
            AgentAt(BOAR, 0.45f, -0.7f, 40.0f);
            g_fakeGmAction.agents[RANGER] = FakeGmActionAgent{};  // known: its bars show its stats
            g_fakeGmAction.agents[BOAR].allegiance = 3;          // a foe
            g_fakeGmAgentStatus.health[RANGER] = {0.7f, 480, 0.0f, 1.0f, 0};
            g_fakeGmAgentStatus.energy[RANGER] = {0.45f, 30, 0.0f, 1.0f, 0};

            // The texts are placed once a frame from the camera the world was drawn with; the
            // frame system draws with transforms of its own, so the camera is set before.
            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP, [] {
                SetCamera();
                AtUpdate();
            });
            const uint32_t view = FrameCreate(parent, 0, 6, CFrameHarness::Proc(0), nullptr, nullptr);
            const MathVec2 origin = {0.0f, 0.0f}, size = {(float)VIEW_W, (float)VIEW_H};
            FrameSetRect(view, &origin, &size);
            FrameLayoutRun();
            SetCamera();
            AtInitialize();

            NameTag(view, RANGER, u"Ana Sunfield", 0);
            NameTag(view, BOAR, u"Bristle Boar", 0xFFFF9080u);

            AtMonologParam said = {RANGER, u"", 0, 1};
            const uint32_t bubble = FrameCreate(view, 0, 0x2000000 + RANGER, AtMonologProc, &said, nullptr);
            const uint32_t decoder = FrameGetChild(bubble, 3);
            CtlTextSetText(decoder, u"Well met, traveller!");
            FrameNotifyParent(decoder, CTL_TEXT_NOTIFY_RESOLVED, nullptr, nullptr);

            const uint32_t status = FrameCreate(view, AGENT_STATUS_STYLE_SHOW_HEALTH | AGENT_STATUS_STYLE_SHOW_ENERGY,
                                                7, GmAgentStatusProc, (void*)(uintptr_t)RANGER, nullptr);
            const MathVec2 statusPos = {8.0f, VIEW_H - 44.0f}, statusSize = {150.0f, 36.0f};
            FrameSetRect(status, &statusPos, &statusSize);
            CtlTextMlSetPlainText(FrameGetChild(FrameGetChild(status, GM_AGENT_STATUS_CHILD_NAME),
                                                GM_POSSE_LABEL_CHILD_NAME),
                                  u"Ana Sunfield");

            for (int i = 0; i < 10; ++i) {
                h.Run(16);
                GrTextureTestFinishFiles();
            }
            // Ana's hit lands on the boar: the number rises for a third of a second.
            AtModelNumberRecord hit = {BOAR, 0, 0, 0, 0, 0, 0, 0, RANGER, (uintptr_t)(uint32_t)-42};
            SetCamera();
            FrameCreate(view, 0, 0x1000001, AtModelNumberProc, &hit, nullptr);
            for (int i = 0; i < 20; ++i) {
                h.FrameTick(16);
                SetCamera();  // the rising texts place themselves on the after-frame tick
                h.AfterFrameTick(16);
                GrTextureTestFinishFiles();
            }
            image = FrameGolden::ReadCorner(h.Device(), SCREEN_W, SCREEN_H, VIEW_W, VIEW_H);
            AtShutdown();
            FrameDestroy(parent);
        }
        Golden::ExpectMatches(image, VIEW_W, VIEW_H, std::string(TV_GOLDEN_DIR) + "/AgentTexts.png", {3, 1, 64});
    });
}
