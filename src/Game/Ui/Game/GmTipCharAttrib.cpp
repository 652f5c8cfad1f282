/*
 * Builds the text of an attribute's tip and keeps it current while the tip is open. The frame
 * holds only the agent, the attrib and the style; Refresh reads the values anew and hands the
 * finished text to child 0. It runs once at creation and again whenever a subscribed message
 * concerns this tip's agent and, where the message names one, its attrib.
 */
#include "Game/Ui/Game/GmTipCharAttrib.h"

#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Const/ConstAgent.h"
#include "Game/Ui/Controls/UiCtlTip.h"
#include "Game/Ui/Game/GmCharAttribReads.h"

namespace {

constexpr uint32_t TIP_TEXT_STYLE = 0x280;

// Puts a separator before each section but the first. The flag also tells the caller afterwards
// whether a section was written at all.
void Separate(Array<char16_t>* buffer, bool* first) {
    if (!*first) TextAppend(buffer, GM_TIP_CHAR_ATTRIB_TEXT_SEPARATOR);
    *first = false;
}

}  // namespace

// Replaces the buffer's contents and returns a pointer into it, so the result lasts only as long
// as the caller leaves the buffer alone.
const char16_t* GmTipCharAttribBuildText(Array<char16_t>* buffer, uint32_t style, uint32_t agent, uint32_t attrib) {
    buffer->SetCount(0);
    const uint32_t name = ConstAttribGetName(attrib);
    Array<char16_t> nameCoded;
    TextCodeToBuffer(&nameCoded, name);
    // Points into nameCoded, which must therefore stay unchanged until the last section is
    // written.
    const char16_t* n = nameCoded.Ptr();
    CharCliAttribEntry entry = {attrib, 0, 0, 0, 0};
    IGmCharAttrib::ReadAttrib(agent, attrib, &entry);
    // A negative value is shown as 0.
    const uint32_t current = (uint32_t)std::max((int32_t)entry.value, 0);
    bool first = true;
    if (style & GM_TIP_CHAR_ATTRIB_STYLE_LEVEL) {
        Separate(buffer, &first);
        // Base 12 with value 12 uses the plain text; with value 14 it uses the bonus text, which
        // gets both numbers.
        TextAppendFormat(buffer,
                         current == entry.baseValue ? GM_TIP_CHAR_ATTRIB_TEXT_LEVEL : GM_TIP_CHAR_ATTRIB_TEXT_LEVEL_BONUS,
                         TEXT_PARAM_NUM1, entry.baseValue, TEXT_PARAM_NUM2, current, TEXT_PARAM_CODED1, n, TEXT_PARAM_END);
    }
    if (style & GM_TIP_CHAR_ATTRIB_STYLE_LOWER) {
        Separate(buffer, &first);
        // For base 12 the text is given the refund and the step from 12 to 11.
        TextAppendFormat(buffer, GM_TIP_CHAR_ATTRIB_TEXT_LOWER, TEXT_PARAM_NUM1, entry.refund, TEXT_PARAM_NUM2,
                         entry.baseValue, TEXT_PARAM_NUM3, entry.baseValue - 1, TEXT_PARAM_CODED1, n, TEXT_PARAM_END);
        // In the field before the game is ready, a lowered rank cannot be spent again.
        if (!IGmCharAttrib::ReadOnOutpost() && !IGmCharAttrib::ReadGameReady())
            TextAppend(buffer, GM_TIP_CHAR_ATTRIB_TEXT_LOWER_LOCKED);
    }
    if (style & GM_TIP_CHAR_ATTRIB_STYLE_RAISE) {
        Separate(buffer, &first);
        TextAppendFormat(buffer, GM_TIP_CHAR_ATTRIB_TEXT_RAISE, TEXT_PARAM_NUM1, (uint32_t)entry.cost, TEXT_PARAM_NUM2,
                         entry.baseValue, TEXT_PARAM_NUM3, entry.baseValue + 1, TEXT_PARAM_CODED1, n, TEXT_PARAM_END);
        // The shortfall is added only if the points don't cover the cost: with 5 points and a cost
        // of 20 it says 15.
        const int32_t points = IGmCharAttrib::ReadPointsAvailable(agent);
        if (points < entry.cost)
            TextAppendFormat(buffer, GM_TIP_CHAR_ATTRIB_TEXT_RAISE_SHORT, TEXT_PARAM_NUM1, (uint32_t)(entry.cost - points),
                             TEXT_PARAM_CODED1, n, TEXT_PARAM_END);
    }
    // Still true when none of the three style bits is set; the tip then gives the name and the
    // description instead.
    if (first) {
        TextAppendCoded(buffer, n);
        TextAppend(buffer, GM_TIP_CHAR_ATTRIB_TEXT_SEPARATOR);
        TextAppend(buffer, ConstAttribGetDescription(attrib));
    }
    return buffer->Ptr();
}

namespace {

struct TipCharAttrib {
    uint32_t frameId;
    uint32_t agent;
    uint32_t attrib;
    uint32_t style;
};

void Refresh(const TipCharAttrib& tip) {
    Array<char16_t> text;
    GmTipCharAttribBuildText(&text, tip.style, tip.agent, tip.attrib);
    if (uint32_t child = FrameGetChild(tip.frameId, 0)) CtlTextMlSetCodedText(child, text.Ptr());
}

// The first message carries only an agent, so it concerns every tip of that agent; the second must
// also match the attrib. A missing note or entry is ignored.
bool Concerns(const TipCharAttrib& tip, uint32_t msgId, const void* p1) {
    switch (msgId) {
    case UI_MSG_AGENT_ATTRIBUTES: return p1 && *(const uint32_t*)p1 == tip.agent;
    case UI_MSG_ATTRIBUTES_CHANGED: {
        const CharCliNoteAttrib* note = (const CharCliNoteAttrib*)p1;
        return note && note->agent == tip.agent && note->entry && note->entry->attrib == tip.attrib;
    }
    default: return false;
    }
}

void Measure(uint32_t frame, const FrameMeasureMsg& m) {
    if (!m.result) return;
    *m.result = {0.0f, 0.0f};
    if (uint32_t text = FrameGetChild(frame, 0)) {
        // The width is capped at the maximum, and a width of zero or less is taken as no limit
        // given and replaced by that maximum. Without a text child the size stays 0 by 0.
        MathVec2 offer = {std::min(m.availW, GM_TIP_CHAR_ATTRIB_MAX_WIDTH), m.availH};
        if (offer.x <= 0.0f) offer.x = GM_TIP_CHAR_ATTRIB_MAX_WIDTH;
        FrameGetDesiredSize(m.result, text, &offer);
    }
}

}  // namespace

void GmTipCharAttribProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    TipCharAttrib* tip = hdr->param ? (TipCharAttrib*)*hdr->param : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = UiCtlTipProc; return;
    case FRAME_MSG_CREATE: {
        // p1 points to the place that holds the create pointer, hence the two steps to reach the
        // data.
        const GmTipCharAttribCreate* create = p1 ? *(const GmTipCharAttribCreate* const*)p1 : nullptr;
        ASSERT_TEXT(create, "data.createParam");
        ASSERT_TEXT(create->attrib < CHAR_ATTRIBS, "m_attrib < (unsigned)CHAR_ATTRIBS");
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        tip = new TipCharAttrib{hdr->frameId, create->agent, create->attrib, hdr->style};
        *hdr->param = (uintptr_t)tip;
        uint32_t text = FrameCreate(hdr->frameId, TIP_TEXT_STYLE, 0, CtlTextMlProc, nullptr, nullptr);
        FrameSetMouseFlags(text, 0, 0xFFFFFFFF);
        // Must follow the creation of the text, since Refresh looks up child 0 and would otherwise
        // show nothing.
        Refresh(*tip);
        FrameSubscribeMsg(hdr->frameId, UI_MSG_AGENT_ATTRIBUTES);
        FrameSubscribeMsg(hdr->frameId, UI_MSG_ATTRIBUTES_CHANGED);
        break;
    }
    case FRAME_MSG_DESTROY:
        delete tip;
        *hdr->param = 0;
        break;
    case FRAME_MSG_MEASURE: Measure(hdr->frameId, *(const FrameMeasureMsg*)p1); return;
    default:
        // The subscribed messages arrive here. The state is tested first because it doesn't exist
        // before creation or after destruction.
        if (tip && Concerns(*tip, hdr->msgId, p1)) Refresh(*tip);
        break;
    }
    FrameDefProc(hdr, p1, p2);
}
