#include "Engine/Frame/FrameText.h"

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameInternal.h"

// Least bodies while the layout is written: the declarations are what neighbours build on.

void FrameDrawText(uint32_t frameId, const char16_t* text, int32_t, const MathRect*, uint32_t, uint32_t, uint32_t,
                   uint32_t, FrameTextLayoutParams* params, Array<HGrModel>* models) {
    ASSERT_TEXT(frameId, "frameId");
    ASSERT_TEXT(text, "text");
    ASSERT_TEXT(params || models, "params || models");
}

void FrameMeasureText(MathVec2* out, uint32_t frameId, const char16_t* text, int32_t, const MathRect*, uint32_t,
                      uint32_t, uint32_t, FrameTextLayoutParams*) {
    ASSERT_TEXT(frameId, "frameId");
    ASSERT_TEXT(text, "text");
    *out = {0, 0};
}

void FrameSendTextMsg(uint32_t frameId, uint32_t msgId, const char16_t* text, int32_t charCount,
                      const MathRect* rect, uint32_t layoutFlags, uint32_t style, uint32_t drawFlags, uint32_t color,
                      FrameTextLayoutParams* params, Array<HGrModel>* models) {
    ASSERT_TEXT(frameId, "frameId");
    ASSERT_TEXT(msgId >= FRAME_MSG_EX, "msgId >= FRAME_MSG_EX");
    ASSERT_TEXT(text, "text");
    FrameTextLayoutRecord record = {text, charCount, *rect, layoutFlags, style, drawFlags, color, params, models};
    FrameSendMsg(frameId, msgId, &record, nullptr);
}

void FrameTextSetString(uint32_t, const char16_t* codedString, uint32_t) { ASSERT_TEXT(codedString, "string"); }
void FrameTextCancelAll() {}
