// The check label: a game button (usually a check box) with a multi-line label beside it,
// laid out as one control. The label ignores the mouse; the button's control messages,
// enabling and notifications go through the frame as if it were the button. Interactive
// thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Engine/Frame/Frame.h"

// Its create parameter is a UiCtlCheckLabelCreate* (read at creation only).
void UiCtlCheckLabelProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The label is either a coded text of the program's own, or outside text (a name, an
// item's text) shown exactly as written: never read as markup.
struct UiCtlCheckLabelCreate {
    uint32_t buttonStyle;  // the button's style; UI_CTL_CHECK_LABEL_BUTTON_STYLE is added
    const char16_t* codedLabel;
    const char16_t* plainLabel;  // used when codedLabel is null
};

constexpr uint32_t UI_CTL_CHECK_LABEL_BUTTON = 0;  // child codes
constexpr uint32_t UI_CTL_CHECK_LABEL_TEXT = 1;
constexpr uint32_t UI_CTL_CHECK_LABEL_BUTTON_STYLE = 0x300;
constexpr uint32_t UI_CTL_CHECK_LABEL_TEXT_FLAGS = 16;

enum : uint32_t {
    // 85 to 96 are the button's own messages, passed to it as they come.
    UI_CTL_CHECK_LABEL_MSG_FIRST_BUTTON = 85,
    UI_CTL_CHECK_LABEL_MSG_LAST_BUTTON = 96,
    UI_CTL_CHECK_LABEL_MSG_GET_TEXT_SIZE = 97,  // MathVec2* out, -
    UI_CTL_CHECK_LABEL_MSG_SET_COLOR = 98,      // const uint32_t* ARGB, -
};

// The label's size as it is laid out (97).
void UiCtlCheckLabelGetTextSize(MathVec2* out, uint32_t frameId);
