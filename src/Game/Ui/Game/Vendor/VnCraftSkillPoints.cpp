// The crafter entry's skill point cost: the number and the skill point icon in one row.
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlLayout.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiTip.h"
#include "Game/Ui/Game/Vendor/VnCraftItem.h"
#include "Game/Ui/Game/Vendor/VnItem.h"
#include "Game/Ui/Game/Vendor/VnReads.h"

namespace {

constexpr uint32_t TEXT_STYLE = 0, ICON_STYLE = 0;
constexpr float ICON_SIDE = 16;
constexpr uint32_t TEXT_NUMBER = 4, TEXT_AMOUNT_OF = 2506, TEXT_ENOUGH_OF = 973, TEXT_SHORT_OF = 974;
constexpr uint32_t TEXT_SKILL_POINTS = 69952;
constexpr uint32_t PLACE_LEFT = 0, PLACE_CENTER = 1, PLACE_FILL = 3;

struct SkillPoints {
    Ui::CLayout layout;
};

// Null until Create has filled the frame's parameter slot, and again after destruction has cleared
// it.
SkillPoints* Get(const FrameMsgHdr* hdr) { return hdr->param ? (SkillPoints*)*hdr->param : nullptr; }

void Create(const FrameMsgHdr* hdr) {
    const uint32_t f = hdr->frameId;
    SkillPoints* points = new SkillPoints;
    *hdr->param = (uintptr_t)points;
    const uint32_t text = FrameCreate(f, TEXT_STYLE, VN_CRAFT_SKILL_POINTS_CHILD_TEXT, CtlTextMlProc, nullptr, nullptr);
    const uint32_t white = VN_CRAFT_COLOR_POINTS;
    // The colour message takes the address of the value, hence the named local.
    FrameSendMsg(text, CTL_TEXTML_MSG_SET_COLOR, (void*)&white, nullptr);
    const uint32_t icon = FrameCreate(f, ICON_STYLE, VN_CRAFT_SKILL_POINTS_CHILD_ICON, CtlImgProc, nullptr, nullptr);
    // Without a material the icon child still exists but gets no image, and its fixed size still
    // holds its place in the row.
    if (HGrMaterial material = IVnReads::CreateSkillPointMaterial()) {
        const CtlImgImage image = {material, {1.0f, 1.0f}, {0.0f, 0.0f}, {ICON_SIDE, ICON_SIDE}};
        FrameSendMsg(icon, CTL_IMG_MSG_SET_IMAGE, (void*)&image, nullptr);
        HandleClose(HandleOf(material));  // the image keeps its own handle
    }
    Ui::CLayout& layout = points->layout;
    layout.SetFrame(f);
    // The frames are added in display order, the number first and the icon after it. The layout
    // names its children by code, so these codes must match the ones given to FrameCreate above.
    layout.BeginRow(PLACE_FILL, PLACE_FILL, 0);
    layout.AddFrame(VN_CRAFT_SKILL_POINTS_CHILD_TEXT, PLACE_LEFT, PLACE_CENTER, 1);
    // The same side as the image drawn above, so that the icon's frame and its picture agree in
    // size.
    const MathVec2 side = {ICON_SIDE, ICON_SIDE};
    layout.AddFrame(VN_CRAFT_SKILL_POINTS_CHILD_ICON, PLACE_LEFT, PLACE_CENTER, 1)
        ->SetDims(&side, Ui::CLayout::DIMS_FIXED);
    layout.End();
}

// The number in white, or red with the shortfall in the tip when the player has too few.
void Show(uint32_t frameId, uint32_t needed) {
    const uint32_t text = FrameGetChild(frameId, VN_CRAFT_SKILL_POINTS_CHILD_TEXT);
    CtlTextMlSetCodedText(text, TextCodeFormat(TEXT_NUMBER, TEXT_PARAM_NUM1, needed, TEXT_PARAM_END));
    // The stat is read anew for each message 85. This control does not listen for changes of the
    // stat itself, so the owner must send the message again to bring colour and tip up to date.
    const uint32_t owned = IVnReads::ReadStat(IVnReads::VN_STAT_SKILL_POINTS);
    const uint32_t color = owned < needed ? VN_CRAFT_COLOR_POINTS_SHORT : VN_CRAFT_COLOR_POINTS;
    FrameSendMsg(text, CTL_TEXTML_MSG_SET_COLOR, (void*)&color, nullptr);
    // The tip is nested: the name of the points goes into the amount text, and that into the final
    // sentence. Each part is copied into its own array before the next is built from it. Needing 5
    // with 3 owned gives the amount text for 5 inside the "short of" text with the number 2.
    Array<char16_t> points, what, tip;
    VnCopyCodedText(&points, TextCode(TEXT_SKILL_POINTS));
    VnCopyCodedText(&what, TextCodeFormat(TEXT_AMOUNT_OF, TEXT_PARAM_NUM1, needed, TEXT_PARAM_CODED1, points.Ptr(),
                                          TEXT_PARAM_END));
    // The subtraction is made only in the branch where owned is below needed, so the unsigned
    // result cannot wrap.
    VnCopyCodedText(&tip, owned < needed ? TextCodeFormat(TEXT_SHORT_OF, TEXT_PARAM_CODED1, what.Ptr(),
                                                          TEXT_PARAM_NUM1, needed - owned, TEXT_PARAM_END)
                                         : TextCodeFormat(TEXT_ENOUGH_OF, TEXT_PARAM_CODED1, what.Ptr(), TEXT_PARAM_END));
    // The tip's size is passed in bytes, not in characters.
    FrameSetTip(frameId, 0, UiTipProc, tip.Ptr(), tip.Count() * sizeof(char16_t));
}

}  // namespace

// Creation and destruction also go on to the default procedure, while sizing and measuring are
// answered by the layout alone and return at once.
void VnCraftSkillPointsProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    SkillPoints* points = Get(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            // A frame that already has its state, or has no slot to keep it in, is not set up a
            // second time.
            if (!points && hdr->param) Create(hdr);
            break;
        case FRAME_MSG_DESTROY:
            delete points;
            if (hdr->param) *hdr->param = 0;
            break;
        case FRAME_MSG_SIZED:
            if (points && p1) points->layout.ArrangeSized((const FrameSizedMsg*)p1);
            return;
        case FRAME_MSG_MEASURE:
            if (points && p1) points->layout.MeasureInto((const FrameMeasureMsg*)p1);
            return;
        // p1 is the number itself and not a pointer, so 0 is a valid cost and needs no null check.
        case VN_CRAFT_SKILL_POINTS_MSG_SET: Show(hdr->frameId, (uint32_t)(uintptr_t)p1); return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
