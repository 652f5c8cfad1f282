// The marked-up text control.

#include "Engine/Controls/CtlTextMl.h"

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameInput.h"

void CtlTextMlProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    (void)hdr;
    (void)p1;
    (void)p2;
}

void CtlTextMlSetCodedText(uint32_t frameId, const char16_t* codedText) {
    ASSERT_TEXT(codedText, "codedText");
    FrameSendMsg(frameId, CTL_TEXTML_MSG_SET_CODED_TEXT, (void*)codedText, nullptr);
}

void CtlTextMlSetCodedTextImages(uint32_t frameId, const char16_t* codedText, uint32_t imageCount,
                                 const char16_t* const* imageFilenames) {
    CtlTextMlImagesMsg msg = {codedText, imageCount, imageFilenames};
    FrameSendMsg(frameId, CTL_TEXTML_MSG_SET_CODED_TEXT_IMAGES, &msg, nullptr);
}

void CtlTextMlSetText(uint32_t frameId, const char16_t* markedUpText) {
    ASSERT_TEXT(markedUpText, "text");
    CtlTextMlLiteralMsg msg = {markedUpText, 0};
    FrameSendMsg(frameId, CTL_TEXTML_MSG_SET_LITERAL, &msg, nullptr);
}

void CtlTextMlSetPlainText(uint32_t frameId, const char16_t* text) {
    ASSERT_TEXT(text, "text");
    CtlTextMlLiteralMsg msg = {text, 1};
    FrameSendMsg(frameId, CTL_TEXTML_MSG_SET_LITERAL, &msg, nullptr);
}

uint32_t CtlTextMlAppendQuoted(Array<char16_t>* out, const char16_t* text, uint32_t count) {
    ASSERT_TEXT(out && text, "text");
    uint32_t n = 0;
    while (n < count && text[n]) ++n;
    if (!n) return out->Count();
    char digits[16];
    int len = 0;
    for (uint32_t v = n; v; v /= 10) digits[len++] = (char)('0' + v % 10);
    for (const char16_t* p = u"<quote="; *p; ++p) out->Add(*p);
    while (len) out->Add((char16_t)digits[--len]);
    out->Add(u'>');
    out->AddN(text, n);
    return out->Count();
}

void CtlTextMlGetText(uint32_t frameId, Array<char16_t>* decodedText) {
    ASSERT_TEXT(decodedText, "decodedText");
    FrameSendMsg(frameId, CTL_TEXTML_MSG_GET_TEXT, nullptr, decodedText);
}

void CtlTextMlGetCodedText(uint32_t frameId, Array<char16_t>* codedText) {
    ASSERT_TEXT(codedText, "codedText");
    FrameSendMsg(frameId, CTL_TEXTML_MSG_GET_CODED_TEXT, nullptr, codedText);
}

void CtlTextMlGetAnchorText(uint32_t frameId, uint32_t anchorId, char16_t* text, uint32_t maxChars) {
    ASSERT_TEXT(text, "decodedText");
    CtlTextMlAnchorQuery query = {anchorId, maxChars};
    FrameSendMsg(frameId, CTL_TEXTML_MSG_GET_ANCHOR_TEXT, &query, text);
}

void CtlTextMlGetAnchorParamText(uint32_t frameId, uint32_t anchorId, char16_t* text, uint32_t maxChars) {
    ASSERT_TEXT(text, "decodedText");
    CtlTextMlAnchorQuery query = {anchorId, maxChars};
    FrameSendMsg(frameId, CTL_TEXTML_MSG_GET_ANCHOR_PARAM, &query, text);
}

void CtlTextMlSetBullet(const char16_t* fileName, MathVec2 artSize, MathVec2 viewPos, MathVec2 viewSize,
                        MathVec2 offset) {
    (void)fileName;
    (void)artSize;
    (void)viewPos;
    (void)viewSize;
    (void)offset;
}
