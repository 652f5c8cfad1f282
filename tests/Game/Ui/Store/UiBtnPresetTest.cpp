/*
 * Checks the preset button classes from two sides, over one table of expected values: first by
 * handing the class-creation message straight to the procedure and reading what it wrote, then by
 * creating real frames and asking them for their class and styles. A new preset needs a row in
 * that table to be covered by both.
 */
#include "Game/Ui/Store/UiBtnPreset.h"

#include <gtest/gtest.h>

#include <string>

#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessText.h"
#include "support/FrameHarnessWaitingTexts.h"

// The preset buttons: caption, alignment and the art bit at class creation; a plain game-UI
// button otherwise.

// The event recorder's switch around password entry: nothing records these tests.
void EvtRecSecretEntryBegin() {}
void EvtRecSecretEntryEnd() {}

namespace {

struct PresetCase {
    FrameProc proc;
    const char* caption;
    uint32_t style;
};
// Cancel and Back share one alignment bit, Next and Purchase the other. A caption is the text's
// code in readable form, with empty braces because it takes no parameters.
const PresetCase PRESETS[] = {
    {UiBtnCancelProc, "24{}", 0x2000},
    {UiBtnNextProc, "28{}", 0x4000},
    {UiBtnBackProc, "27{}", 0x2000},
    {UiBtnPurchaseProc, "37736{}", 0x4000},
};

}  // namespace

TEST(UiBtnPreset, ClassCreationGivesCaptionAlignmentAndBase) {
    for (const PresetCase& c : PRESETS) {
        SCOPED_TRACE(c.caption);
        // Starts with a bit already set, to show that the preset adds its bits and keeps those
        // given by the creator.
        uint32_t style = 0x10;
        FrameProc base = nullptr;
        uint32_t baseFlags = 0;
        void* baseParam = nullptr;
        // The message carries the addresses of these locals, and the procedure answers by writing
        // through them.
        FrameClassCreateMsg msg = {1, &style, nullptr, &base, &baseFlags, &baseParam};
        FrameMsgHdr hdr = {0, FRAME_MSG_CLASS_CREATE, nullptr, 0, 0, 0};
        c.proc(&hdr, &msg, nullptr);
        EXPECT_EQ(style, 0x10u | c.style | UI_CTL_BTN_STYLE_ART);
        EXPECT_EQ(base, UiCtlBtnProc);
        ASSERT_NE(baseParam, nullptr);
        EXPECT_EQ(FrameTestReadableText((const char16_t*)baseParam), c.caption);
    }
}

TEST(UiBtnPreset, FrameIsAGameButtonWithTheStyleBits) {
    CFrameHarness frames;
    FrameTestWaitingTexts();
    for (const PresetCase& c : PRESETS) {
        SCOPED_TRACE(c.caption);
        uint32_t frame = FrameCreate(1, 0, 2, c.proc, nullptr, nullptr);
        ASSERT_NE(frame, 0u);
        EXPECT_TRUE(FrameHasClass(frame, UiCtlBtnProc));
        EXPECT_TRUE(FrameTestStyles(frame, c.style | UI_CTL_BTN_STYLE_ART));
        // The next preset is created under the same parent with the same child code, so this one
        // has to go first.
        FrameDestroy(frame);
    }
}
