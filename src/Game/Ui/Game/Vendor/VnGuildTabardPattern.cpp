// The tabard's pattern editor: four arrows walk the patterns and their variants with wrap.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Rand.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Game/Vendor/VnGuildTabard.h"
#include "Game/Ui/Game/Vendor/VnReads.h"

namespace {

// Holds a pattern from 0 to 8 and a variant from 0 to 31, which the small arrows walk as one ring
// of 288 designs. A click on an arrow reaches Step, which moves the pair and notifies the parent;
// the parent can then fetch it with the write message. The random and read messages set the pair
// without a notice. The editor displays neither number itself, so a change needs no redraw here.
constexpr uint32_t TEXT_STYLE = 0x4000, ARROW_STYLE = 0x40000;
constexpr uint32_t TEXT_PATTERN = 1028;

struct Arrow {
    uint32_t code;
    uint32_t flags;
    const char16_t* name;
};
constexpr Arrow ARROWS[] = {
    {VN_TABARD_PATTERN_CHILD_LEFT_LARGE, VN_ARROW_LEFT_LARGE, u"BtnLeftLarge"},
    {VN_TABARD_PATTERN_CHILD_LEFT, 0, u"BtnLeft"},
    {VN_TABARD_PATTERN_CHILD_RIGHT, VN_ARROW_RIGHT, u"BtnRight"},
    {VN_TABARD_PATTERN_CHILD_RIGHT_LARGE, VN_ARROW_RIGHT_LARGE, u"BtnRightLarge"},
};

class CVnGuildTabardPattern {
public:
    CVnGuildTabardPattern(uint32_t frameId, void* createParam) : m_frameId(frameId) {
        if (const uint32_t* cape = (const uint32_t*)createParam) Read(cape);
    }

    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        switch (hdr->msgId) {
            case FRAME_MSG_CREATE:
                FrameCreate(m_frameId, TEXT_STYLE, VN_TABARD_PATTERN_CHILD_TEXT, CtlTextProc, (void*)TextCode(TEXT_PATTERN),
                            u"TxtPattern");
                // Each arrow is an ordinary button with the arrow art pushed on top: the flags
                // choose the image, while the child code chooses the step taken on a click.
                for (const Arrow& arrow : ARROWS)
                    FramePushClass(FrameCreate(m_frameId, ARROW_STYLE, arrow.code, UiCtlBtnProc, nullptr, arrow.name),
                                   VnArrowBtnProc, arrow.flags);
                FrameApplyForm(m_frameId, u"VnGuldTabardPattern");
                break;
            case VN_TABARD_EDITOR_MSG_RANDOMIZE:
                m_pattern = RandUnsigned() % VN_TABARD_PATTERNS;
                m_variant = RandUnsigned() % VN_TABARD_VARIANTS;
                return;
            case VN_TABARD_EDITOR_MSG_WRITE: {
                ASSERT_TEXT(p2, "tabard");
                uint32_t* tabard = (uint32_t*)p2;
                tabard[VN_TABARD_PATTERN] = m_pattern;
                tabard[VN_TABARD_VARIANT] = m_variant;
                // The arrows do not edit this word, but VnGuildTabardCanBuy compares all seven, so
                // it has to be filled for an unchanged design to be recognised.
                tabard[VN_TABARD_CAPE_FLAGS] = IVnReads::ReadOwnCapeFlags();
                return;
            }
            case VN_TABARD_EDITOR_MSG_READ:
                ASSERT_TEXT(p1, "tabard");
                Read((const uint32_t*)p1);
                return;
            case FRAME_MSG_NOTIFY:
                if (const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1; n && n->notifyId == CTL_BTN_NOTIFY_CLICK) Step(n->childCode);
                return;
            default: break;
        }
        FrameDefProc(hdr, p1, p2);
    }

private:
    void Read(const uint32_t* tabard) {
        // The page hands in only records it checked; the walk below relies on the ranges.
        m_pattern = tabard[VN_TABARD_PATTERN] % VN_TABARD_PATTERNS;
        m_variant = tabard[VN_TABARD_VARIANT] % VN_TABARD_VARIANTS;
    }

    // Adding 9 before the step keeps the sum from falling below zero: from pattern 0 a step of -1
    // gives 8 % 9 = 8, and from 8 a step of 1 gives 18 % 9 = 0.
    void PatternBy(int step) { m_pattern = (m_pattern + VN_TABARD_PATTERNS + step) % VN_TABARD_PATTERNS; }

    void Step(uint32_t code) {
        switch (code) {
            case VN_TABARD_PATTERN_CHILD_LEFT_LARGE: PatternBy(-1); break;
            case VN_TABARD_PATTERN_CHILD_RIGHT_LARGE: PatternBy(1); break;
            case VN_TABARD_PATTERN_CHILD_LEFT:
                // At pattern 0, variant 0 the variant becomes 32 and the pattern 8, and the
                // decrement below then gives variant 31. Without this the unsigned variant would
                // wrap to a huge number.
                if (m_variant == 0) {
                    m_variant = VN_TABARD_VARIANTS;
                    PatternBy(-1);
                }
                --m_variant;
                break;
            case VN_TABARD_PATTERN_CHILD_RIGHT:
                // The carry the other way: pattern 8, variant 31 goes on to pattern 0, variant 0.
                if (++m_variant == VN_TABARD_VARIANTS) {
                    m_variant = 0;
                    PatternBy(1);
                }
                break;
            // An unknown code returns before the notice, as nothing has changed.
            default: return;
        }
        FrameNotifyParent(m_frameId, VN_TABARD_EDITOR_NOTIFY_CHANGED, nullptr, nullptr);
    }

    uint32_t m_frameId;
    uint32_t m_pattern = 0, m_variant = 0;
};

}  // namespace

void VnGuildTabardPatternProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    CtlInstance<CVnGuildTabardPattern>::Proc(hdr, p1, p2);
}
