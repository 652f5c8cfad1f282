#include "Game/Ui/Controls/UiCtlGeneric.h"

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameTree.h"
#include "support/FrameDriverHarness.h"

using namespace FrameKit;

// The generic control asks the class above it for the parts its state calls for; the class
// that answers draws them, and a part nobody answers draws nothing.

namespace {

struct Asked {
    uint32_t part;
    uint32_t layer;
    bool operator==(const Asked&) const = default;
};
std::vector<Asked> s_asked;

// A class over the generic control that records the parts it is asked for and answers none.
void RecordingProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = UiCtlGenericProc; return;
        case FRAME_MSG_CONTENT_REQUEST: {
            const FrameContentRequestMsg* m = (const FrameContentRequestMsg*)p1;
            if (m->kind) s_asked.push_back({m->kind, m->layer});
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

struct StateCase {
    const char* name;
    std::vector<uint32_t> onMessages;  // each sent with p1 1
    std::vector<uint32_t> offMessages; // then each sent with p1 0
    bool enabled;
    std::vector<Asked> want;
};

const StateCase STATE_CASES[] = {
    {"resting", {}, {}, true, {{1, 0}}},
    {"disabled", {}, {}, false, {{2, 0}}},
    {"lit", {85}, {}, true, {{1, 0}, {3, 1}}},
    {"pressed", {86}, {}, true, {{1, 0}, {4, 1}}},
    {"checked", {87}, {}, true, {{1, 0}, {5, 1}}},
    {"all three, disabled", {85, 86, 87}, {}, false, {{2, 0}, {3, 1}, {4, 1}, {5, 1}}},
    {"lit, then unlit", {85, 87}, {85}, true, {{1, 0}, {5, 1}}},
};

}  // namespace

TEST(UiCtlGeneric, AsksForTheFaceAndOnePartPerStateBit) {
    CFrameDriverHarness h;
    PlaceRoot();
    for (const StateCase& c : STATE_CASES) {
        SCOPED_TRACE(c.name);
        const uint32_t control = FrameCreate(0, 0, 0, RecordingProc, nullptr, nullptr);
        Place(control, {10, 10, 42, 42});
        for (uint32_t msg : c.onMessages) FrameSendMsg(control, msg, (void*)(uintptr_t)1, nullptr);
        for (uint32_t msg : c.offMessages) FrameSendMsg(control, msg, nullptr, nullptr);
        FrameEnable(control, c.enabled);
        s_asked.clear();
        Draw(0.016f);
        EXPECT_EQ(s_asked, c.want);
        FrameDestroy(control);
    }
}

// A state message that changes nothing does not redraw; one that changes a bit does.
TEST(UiCtlGeneric, RedrawsOnlyWhenAStateBitChanges) {
    CFrameDriverHarness h;
    PlaceRoot();
    const uint32_t control = FrameCreate(0, 0, 0, RecordingProc, nullptr, nullptr);
    Place(control, {10, 10, 42, 42});
    Draw(0.016f);
    s_asked.clear();
    FrameSendMsg(control, UI_CTL_GENERIC_MSG_PRESSED, nullptr, nullptr);
    Draw(0.016f);
    EXPECT_TRUE(s_asked.empty());
    FrameSendMsg(control, UI_CTL_GENERIC_MSG_PRESSED, (void*)(uintptr_t)1, nullptr);
    Draw(0.016f);
    EXPECT_EQ(s_asked, (std::vector<Asked>{{1, 0}, {4, 1}}));
    FrameDestroy(control);
}

// Without a class above it, the parts reach the generic control itself and draw nothing.
TEST(UiCtlGeneric, UnansweredPartsDrawNothing) {
    CFrameDriverHarness h;
    PlaceRoot();
    const uint32_t control = FrameCreate(0, 0, 0, UiCtlGenericProc, nullptr, nullptr);
    Place(control, {10, 10, 42, 42});
    FrameSendMsg(control, UI_CTL_GENERIC_MSG_LIT, (void*)(uintptr_t)1, nullptr);
    Draw(0.016f);
    const Frame* frame = IFrame::FrameFromId(control);
    for (uint32_t layer = 0; layer < IFrame::FrameContentLayerCount(frame); ++layer)
        EXPECT_EQ(IFrame::FrameContentLayer(frame, layer).Count(), 0u) << layer;
    FrameDestroy(control);
}
