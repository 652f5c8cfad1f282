// The appearance group: makes the four pickers, lays them out at the page's corners and opens
// the one the pointer enters.
#include "Game/Ui/Game/CharCreate/CrAppearance.h"

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Game/CharCreate/CrContext.h"

namespace {

// Lets one of four pickers be open while the others are closed. CrAppearanceProc creates them on
// FRAME_MSG_CREATE from the rows of PICKERS, with the row index as child code, and Open, Layout
// and PickerHolding find them again by that code. Open has to follow the creation, since it skips
// a child that does not exist. Later a pointer move goes through PickerHolding to Open, and a new
// size goes to Layout. The Group allocated on creation hangs on the frame's param word until
// FRAME_MSG_DESTROY deletes it.
struct PickerRow {
    const char16_t* name;
    uint32_t property;
    uint32_t viewKind;
};
// The row index becomes the child code, and Layout relies on the order: rows 0 and 1 form the left
// pair, rows 2 and 3 the right one.
constexpr PickerRow PICKERS[CR_APPEARANCE_PICKERS] = {
    {u"HairStyle", CHAR_APPEARANCE_HAIR_STYLE, 5},
    {u"HairColor", CHAR_APPEARANCE_HAIR_COLOR, 5},
    {u"FaceType", CHAR_APPEARANCE_FACE, 4},
    {u"SkinColor", CHAR_APPEARANCE_SKIN_COLOR, 3},
};
constexpr uint32_t PICKER_STYLE = 0x100;
constexpr float EDGE = 20.0f, BOTTOM = 36.0f, GAP = 40.0f;

struct Group {
    uint32_t frame;
    CrContext* context;
};

// Messages each picker, so that opening one closes the rest; p1 is 1 for the chosen code and null
// for the others.
void Open(uint32_t group, uint32_t which) {
    for (uint32_t code = 0; code < CR_APPEARANCE_PICKERS; ++code) {
        if (uint32_t picker = FrameGetChild(group, code))
            FrameSendMsg(picker, CR_PICK_MSG_OPEN, (void*)(uintptr_t)(code == which), nullptr);
    }
}

void InvalidatePickers(uint32_t group) {
    for (uint32_t code = 0; code < CR_APPEARANCE_PICKERS; ++code) {
        if (uint32_t picker = FrameGetChild(group, code)) FrameInvalidateLayout(picker);
    }
}

// With a client area of 1000 by 700 and pickers of 308 by 173, the left pair lands at (20, 491)
// and (20, 278), the right pair at x = 672.
void Layout(uint32_t group, float width, float height) {
    MathVec2 size[CR_APPEARANCE_PICKERS] = {};
    const MathVec2 limit = {width, height};
    for (uint32_t code = 0; code < CR_APPEARANCE_PICKERS; ++code)
        FrameGetDesiredSize(&size[code], FrameGetChild(group, code), &limit);
    // Hair on the left, face and skin on the right, each pair stacked from the bottom.
    float y0 = height - size[0].y - BOTTOM;
    float y2 = height - size[2].y - BOTTOM;
    const MathVec2 at[CR_APPEARANCE_PICKERS] = {
        {EDGE, y0},
        {EDGE, y0 - size[1].y - GAP},
        {width - size[2].x - EDGE, y2},
        {width - size[2].x - EDGE, y2 - size[3].y - GAP},
    };
    for (uint32_t code = 0; code < CR_APPEARANCE_PICKERS; ++code)
        FrameSetRect(FrameGetChild(group, code), &at[code], &size[code]);
}

// The picker that is, or holds, `frame`; CR_APPEARANCE_PICKERS for none.
uint32_t PickerHolding(uint32_t group, uint32_t frame) {
    for (; frame; frame = FrameGetParent(frame)) {
        // Climbs until the frame is a direct child of the group, so a tile inside a picker counts
        // as that picker.
        if (FrameGetParent(frame) != group) continue;
        for (uint32_t code = 0; code < CR_APPEARANCE_PICKERS; ++code) {
            if (FrameGetChild(group, code) == frame) return code;
        }
        return CR_APPEARANCE_PICKERS;
    }
    return CR_APPEARANCE_PICKERS;
}

}  // namespace

void CrAppearanceProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Group* group = hdr->param ? (Group*)*hdr->param : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        CrContext* context = p1 ? *(CrContext* const*)p1 : nullptr;
        ASSERT_TEXT(context, "msg.createParam");
        group = new Group{hdr->frameId, context};
        *hdr->param = (uintptr_t)group;
        for (uint32_t code = 0; code < CR_APPEARANCE_PICKERS; ++code) {
            CrPickParams params = {group->context, PICKERS[code].property, PICKERS[code].viewKind};
            FrameCreate(hdr->frameId, PICKER_STYLE, code, CrAppearancePickProc, &params, PICKERS[code].name);
        }
        FrameApplyForm(hdr->frameId, u"CharCreate-AppearanceGroup");
        FrameSubscribeMsg(hdr->frameId, CR_MSG_SEX);
        FrameSubscribeMsg(hdr->frameId, CR_MSG_PROFESSION);
        FrameSubscribeMsg(hdr->frameId, FRAME_MSG_MOUSE_FOCUS_CHANGED);
        InvalidatePickers(hdr->frameId);
        Open(hdr->frameId, 0);
        return;
    }
    case FRAME_MSG_DESTROY:
        delete group;
        if (hdr->param) *hdr->param = 0;
        return;
    case FRAME_MSG_SIZED: {
        const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
        Layout(hdr->frameId, sized->clientW, sized->clientH);
        break;
    }
    case FRAME_MSG_MOUSE_FOCUS_CHANGED: {
        // Outside every picker the open one stays open.
        const uint32_t* frames = (const uint32_t*)p1;
        uint32_t which = frames ? PickerHolding(hdr->frameId, frames[0]) : CR_APPEARANCE_PICKERS;
        if (which < CR_APPEARANCE_PICKERS) Open(hdr->frameId, which);
        return;
    }
    case CR_MSG_SEX:
    // Sex and profession decide how many choices a picker has and so its height, on which the
    // stacking in Layout depends.
    case CR_MSG_PROFESSION: FrameInvalidateLayout(hdr->frameId); return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
