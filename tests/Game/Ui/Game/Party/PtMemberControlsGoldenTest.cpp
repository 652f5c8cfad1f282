// The party member entries' small buttons drawn by the real OpenGL ES 3 device headless with
// their art from the test archive, against a checked-in image (goldens/README.md says how it
// was made): commander buttons off, on and disabled, the status button with its flag set and
// clear, and the assist button's four icons, the latest caller's two with their key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Game/Ui/Game/Party/PtAgentCommanderBtn.h"
#include "Game/Ui/Game/Party/PtAssistButton.h"
#include "Game/Ui/Game/Party/PtStatusItem.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeTextDecode.h"

// The event recorder's switch around password entry: nothing records the scene.
void EvtRecSecretEntryBegin() {}
void EvtRecSecretEntryEnd() {}

// The status button's reads of the party and mission clients: the local player's flag is the
// scene's knob; nothing is sent.
namespace {
uint32_t s_statusFlag = 0;
}  // namespace
uint32_t PartyCliGetPlayerFlag1(uint32_t, uint32_t) { return s_statusFlag; }
uint32_t MissionCliGetPlayerId() { return 1; }
void PartyCliSendPlayerValue(uint32_t) {}

namespace {

// At this size a frame unit is one pixel.
constexpr uint32_t SCREEN_W = 1024, SCREEN_H = 768;
constexpr uint32_t IMAGE_W = 320, IMAGE_H = 40;
constexpr uint32_t BACKDROP = 0xFF283040;

uint32_t Make(uint32_t parent, FrameProc proc, float x, float y, float w, float h) {
    const uint32_t id = FrameCreate(parent, 0, 0, proc, nullptr, nullptr);
    const MathVec2 off = {x, y}, size = {w, h};
    FrameSetRect(id, &off, &size);
    return id;
}

void BuildScene(uint32_t panel) {
    const struct {
        bool checked, enabled;
        const char16_t* label;  // literal: the test's texts are stand-ins
    } commanders[] = {{false, true, u"1"}, {true, true, u"2"}, {false, false, u"3"}};
    float x = 8.0f;
    for (const auto& c : commanders) {
        const uint32_t button = Make(panel, PtAgentCommanderBtnProc, x, 10.0f, 20.0f, 20.0f);
        FrameSendMsg(button, CTL_BTN_MSG_SET_CHECKED, (void*)(uintptr_t)(c.checked ? 1 : 0), nullptr);
        CtlBtnSetLiteralText(button, c.label);
        FrameEnable(button, c.enabled);
        x += 28.0f;
    }
    // Status buttons: the flag set, then clear.
    for (uint32_t flag : {1u, 0u}) {
        s_statusFlag = flag;
        Make(panel, PtStatusButtonProc, x, 9.0f, 23.0f, 23.0f);
        x += 30.0f;
    }
    FakeTextDeliverAll();  // the key names first: the literal labels below stand in for them
    x += 8.0f;
    for (uint32_t latest : {0u, 1u})
        for (uint32_t isRight : {0u, 1u}) {
            const uint32_t button = Make(panel, PtAssistButtonProc, x, 12.0f, 32.0f, 16.0f);
            FrameSendMsg(button, PT_ASSIST_BTN_MSG_SET_LATEST, (void*)(uintptr_t)latest, nullptr);
            FrameSendMsg(button, PT_ASSIST_BTN_MSG_SET_RIGHT, (void*)(uintptr_t)isRight, nullptr);
            CtlBtnSetLiteralText(button, u"Q");
            x += 38.0f;
        }
}

std::vector<uint32_t> Render() {
    CTestArchive archive{TV_CONTENT_ARCHIVE};
    CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
    HGrDevice device = h.Device();
    h.Frames().On(0, FRAME_MSG_PREPARE, [device](const FrameMsgHdr*, void*, void*) {
        GrDeviceClear(device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &BACKDROP);
    });
    const uint32_t panel = Make(0, CFrameHarness::Proc(0), 0, 0, (float)IMAGE_W, (float)IMAGE_H);
    FrameSubscribeMsg(panel, FRAME_MSG_PREPARE);
    BuildScene(panel);
    // The assist label blinks and starts hidden: after half a second it shows.
    for (uint32_t ms : {16u, 16u, 16u, 500u, 16u}) {
        h.Run(ms);
        FakeTextDeliverAll();
        GrTextureTestFinishFiles();
    }
    std::vector<uint32_t> image = FrameGolden::ReadCorner(device, SCREEN_W, SCREEN_H, IMAGE_W, IMAGE_H);
    FrameDestroy(panel);
    return image;
}

}  // namespace

// The golden image and how it was made: tests/Game/Ui/Game/Party/goldens/README.md.
TEST(PtMemberControlsGolden, CommanderAndAssistButtons) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image = Render();
        // Rounding in another Mesa or CPU path; texel edges rounded the other way.
        Golden::ExpectMatches(image, IMAGE_W, IMAGE_H, std::string(TV_GOLDEN_DIR) + "/PtMemberControls.png",
                              {3, 1, 64});
    });
}
