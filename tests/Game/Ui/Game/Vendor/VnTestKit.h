// The vendor tests' frame harness: the text engine's files waited on, so coded texts read
// back as set, and the knobs and call log cleared.
#pragma once

#include <string>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameTree.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessText.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/fakes/FakeVnReads.h"

struct VnTestKit {
    CFrameDriverHarness h;
    VnTestKit() {
        FrameTestWaitingTexts();
        FakeVnReset();
        CallLogTake();
    }
    ~VnTestKit() {
        FakeVnReset();
        CallLogTake();
    }
};

inline std::string VnCodedText(uint32_t textFrame) {
    Array<char16_t> coded;
    CtlTextGetCodedText(textFrame, &coded);
    return coded.Count() ? FrameTestReadableText(coded.Ptr()) : std::string();
}

inline uint32_t VnTextColor(uint32_t textFrame) {
    uint32_t color = 0;
    FrameSendMsg(textFrame, CTL_TEXT_MSG_GET_COLOR, nullptr, &color);
    return color;
}
