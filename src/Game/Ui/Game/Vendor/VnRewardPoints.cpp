// The reward points display: its text and colour over stat 11.
#include "Game/Ui/Game/Vendor/VnRewardPoints.h"

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Ui/Game/Vendor/VnReads.h"

namespace {

// Shows a number of unlock points in a single text child, either what the player has or what an
// unlock costs, as the frame's style decides. Messages from the page set the price and kind, and a
// change of the points stat arrives by subscription; each updates the stored value or kind, then
// rewrites the text where needed and the colour. The colour and the page's question whether the
// price can be paid rest on the same rule, VnRewardPointsPayable, which reads the player's points
// at that moment. The page's three messages are for price displays and assert on a points display.
constexpr uint32_t TEXT_STYLE = 0x380;
constexpr uint32_t TEXT_POINTS_AVAIL = 1070, TEXT_NONE = 3, TEXT_ITEM_PRICE = 1075, TEXT_SKILL_PRICE = 1081;

class CVnRewardPoints {
public:
    CVnRewardPoints(uint32_t frameId, void*) : m_frameId(frameId) {}

    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        switch (hdr->msgId) {
            case FRAME_MSG_CREATE:
                // The text child has to exist before Rewrite, which sends it both text and colour.
                FrameCreate(m_frameId, TEXT_STYLE, REWARD_POINTS_CHILD_TEXT, CtlTextProc, nullptr, nullptr);
                // A price display skips this and starts with value 0 and the kind for nothing to
                // price, until the page sends both.
                if (ShowsPoints()) m_value = IVnReads::ReadUnlockPoints();
                Rewrite();
                FrameSubscribeMsg(m_frameId, UI_MSG_CHAR_STAT_CHANGED);
                break;
            case REWARD_POINTS_MSG_CAN_AFFORD:
                ASSERT_TEXT(!ShowsPoints(), "!FrameTestStyles(m_frameId, REWARD_POINTS_STYLE_SHOW_POINTS_AVAIL)");
                ASSERT_TEXT(p2, "canBeAfforded");
                *(uint32_t*)p2 = Payable() ? 1 : 0;
                return;
            case REWARD_POINTS_MSG_SET_PRICE:
                ASSERT_TEXT(!ShowsPoints(), "!FrameTestStyles(m_frameId, REWARD_POINTS_STYLE_SHOW_POINTS_AVAIL)");
                if ((uint32_t)(uintptr_t)p1 != m_value) {
                    m_value = (uint32_t)(uintptr_t)p1;
                    WriteText();
                }
                // The colour is sent even when the price is unchanged. The text is left alone in
                // that case.
                WriteColor();
                return;
            case REWARD_POINTS_MSG_SET_KIND: {
                ASSERT_TEXT(!ShowsPoints(), "!FrameTestStyles(m_frameId, REWARD_POINTS_STYLE_SHOW_POINTS_AVAIL)");
                const uint32_t kind = (uint32_t)(uintptr_t)p1;
                // A kind of 5 or more is a programming error. Kind 4 is allowed and clears the
                // price.
                ASSERT_TEXT(kind < REWARD_POINTS_KINDS, "kind < REWARD_POINTS_KINDS");
                if (kind != m_kind) {
                    m_kind = kind;
                    WriteText();
                }
                WriteColor();
                return;
            }
            case UI_MSG_CHAR_STAT_CHANGED:
                // The first parameter names the stat that changed. Other stats, such as the skill
                // points, affect neither text nor colour.
                if ((uint32_t)(uintptr_t)p1 != IVnReads::VN_STAT_UNLOCK_POINTS) return;
                if (ShowsPoints()) {
                    m_value = IVnReads::ReadUnlockPoints();
                    WriteText();
                }
                // A price display is recoloured too: its price stands, but the points it is
                // compared with have changed.
                WriteColor();
                return;
            case FRAME_MSG_MEASURE:
                // The display wants the size of its text within the room offered. Without a place
                // for the result the message goes to the default handling.
                if (const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1; m && m->result) {
                    const MathVec2 max = {m->availW, m->availH};
                    FrameGetDesiredSize(m->result, FrameGetChild(m_frameId, REWARD_POINTS_CHILD_TEXT), &max);
                    return;
                }
                break;
            default: break;
        }
        FrameDefProc(hdr, p1, p2);
    }

private:
    bool ShowsPoints() const { return FrameTestStyles(m_frameId, REWARD_POINTS_STYLE_SHOW_POINTS_AVAIL) != 0; }
    bool Payable() const { return VnRewardPointsPayable(m_kind, m_value, IVnReads::ReadUnlockPoints()); }

    void Rewrite() {
        WriteText();
        WriteColor();
    }
    // A points display ignores the kind. For a price, kinds 0 and 1 use the item text, 2 and 3 the
    // skill text, and kind 4 a text without a number.
    void WriteText() {
        const uint32_t text = FrameGetChild(m_frameId, REWARD_POINTS_CHILD_TEXT);
        if (ShowsPoints())
            CtlTextSetCodedText(text, TextCodeFormat(TEXT_POINTS_AVAIL, TEXT_PARAM_NUM1, m_value, TEXT_PARAM_END));
        else if (m_kind == REWARD_POINTS_KIND_NONE) CtlTextSetCodedText(text, TextCode(TEXT_NONE));
        else
            CtlTextSetCodedText(text, TextCodeFormat(m_kind < 2 ? TEXT_ITEM_PRICE : TEXT_SKILL_PRICE, TEXT_PARAM_NUM1,
                                                     m_value, TEXT_PARAM_END));
    }
    void WriteColor() {
        bool payable = true;
        // Without the coloured style the text keeps the payable colour. With it, a points display
        // turns to the short colour at 0 points, and a price display when the price cannot be
        // paid.
        if (FrameTestStyles(m_frameId, REWARD_POINTS_STYLE_COLORED)) payable = ShowsPoints() ? m_value != 0 : Payable();
        const uint32_t color = payable ? REWARD_POINTS_COLOR_PAYABLE : REWARD_POINTS_COLOR_SHORT;
        FrameSendMsg(FrameGetChild(m_frameId, REWARD_POINTS_CHILD_TEXT), CTL_TEXT_MSG_SET_COLOR, (void*)&color,
                     nullptr);
    }

    uint32_t m_frameId;
    uint32_t m_value = 0;
    uint32_t m_kind = REWARD_POINTS_KIND_NONE;
};

}  // namespace

// Points equal to the price are enough: price 3 with 3 points can be paid, with 2 it cannot. Kind
// 4 fails even at price 0, so a display with nothing to price never answers that it can be paid.
bool VnRewardPointsPayable(uint32_t kind, uint32_t price, uint32_t points) {
    return kind < REWARD_POINTS_KIND_NONE && points >= price;
}

void VnRewardPointsProc(const FrameMsgHdr* hdr, void* p1, void* p2) { CtlInstance<CVnRewardPoints>::Proc(hdr, p1, p2); }
