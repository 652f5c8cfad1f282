// The tabard's colour editor: three guild colours (background, emblem, pattern), one of them
// edited at a time with a brightness slider and a palette of the 16 colours at that brightness.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Rand.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlSlider.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstColor.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/Vendor/VnGuildTabard.h"

namespace {

// Keeps three hue and brightness pairs and edits the one m_current selects, through three buttons,
// a brightness slider and a palette child. Notices from the slider and the palette change that
// pair and are passed on to the parent as one change notice; the parent can then collect the
// result with the write message. The random and read messages replace all three pairs and refresh
// the controls without a notice, so their sender has to ask for the result itself.
constexpr uint32_t BUTTON_STYLE = 0x80000, BUTTON_STYLE_FIRST = 0x180000;
// A guild colour is one of 16 hues at one of 16 brightnesses (Const's guild colour table).
constexpr uint32_t HUES = 16, BRIGHTNESSES = 16, START_BRIGHTNESS = 8;
constexpr uint32_t PICK_KIND_GUILD = 1, PICK_ROWS = 4;
constexpr uint32_t COLORS = 3;

struct Button {
    uint32_t code;
    uint32_t style;
    uint32_t text;
    const char16_t* name;
};
// Each code has to equal the colour's index in m_colors and WORD_OF_COLOR, because a click on the
// button stores the code in m_current.
constexpr Button BUTTONS[COLORS] = {
    {VN_TABARD_COLOR_CHILD_BACKGROUND, BUTTON_STYLE, 1030, u"BtnBackground"},
    {VN_TABARD_COLOR_CHILD_EMBLEM, BUTTON_STYLE_FIRST, 1029, u"BtnEmblem"},
    {VN_TABARD_COLOR_CHILD_PATTERN, BUTTON_STYLE, 1031, u"BtnPattern"},
};
// The record's word of each colour: the emblem's colour is word 2, the pattern's word 1.
constexpr uint32_t WORD_OF_COLOR[COLORS] = {VN_TABARD_BACKGROUND, VN_TABARD_EMBLEM_COLOR, VN_TABARD_PATTERN_COLOR};

class CVnGuildTabardColor {
public:
    // A null cape leaves the three colours at hue 0 and brightness 8; otherwise the cape's colours
    // replace those. No child exists yet, so the controls are filled later, by Create.
    CVnGuildTabardColor(uint32_t frameId, void* createParam) : m_frameId(frameId) {
        for (ConstColorGuild& color : m_colors) color = {0, START_BRIGHTNESS};
        if (const uint32_t* cape = (const uint32_t*)createParam) Read(cape);
    }

    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        switch (hdr->msgId) {
            case FRAME_MSG_CREATE: Create(); break;
            case VN_TABARD_EDITOR_MSG_RANDOMIZE:
                for (ConstColorGuild& color : m_colors) {
                    // Both counts are 16, a power of two, so the mask with 15 keeps each draw in 0
                    // to 15: a draw of 37 gives 5.
                    color.brightness = RandUnsigned() & (BRIGHTNESSES - 1);
                    color.colorId = RandUnsigned() & (HUES - 1);
                }
                ShowCurrent();
                return;
            case VN_TABARD_EDITOR_MSG_WRITE: {
                ASSERT_TEXT(p2, "tabard");
                uint32_t* tabard = (uint32_t*)p2;
                // Only the three colour words are written; the other four keep what the caller or
                // the other editors put there.
                for (uint32_t i = 0; i < COLORS; ++i) tabard[WORD_OF_COLOR[i]] = ConstColorGuildPack(m_colors[i]);
                return;
            }
            case VN_TABARD_EDITOR_MSG_READ:
                ASSERT_TEXT(p1, "tabard");
                Read((const uint32_t*)p1);
                ShowCurrent();
                return;
            case FRAME_MSG_NOTIFY:
                if (p1) OnNotify(*(const FrameNotifyMsg*)p1);
                return;
            default: break;
        }
        FrameDefProc(hdr, p1, p2);
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }

    // The page hands in only records it checked, so every packed colour splits.
    void Read(const uint32_t* tabard) {
        for (uint32_t i = 0; i < COLORS; ++i) m_colors[i] = ConstColorGuildSplit(tabard[WORD_OF_COLOR[i]]);
    }

    void Create() {
        for (const Button& button : BUTTONS)
            FrameCreate(m_frameId, button.style, button.code, UiCtlBtnProc, (void*)TextCode(button.text), button.name);
        // Matches the starting value of m_current, so the checked button and the colour under edit
        // agree from the start.
        FrameSendMsg(Child(VN_TABARD_COLOR_CHILD_EMBLEM), CTL_BTN_MSG_SET_CHECKED, (void*)1, nullptr);
        const uint32_t slider =
            FrameCreate(m_frameId, 0, VN_TABARD_COLOR_CHILD_BRIGHTNESS, UiCtlSliderProc, nullptr, u"Brightness");
        CtlSliderSetRange(slider, 0, (int32_t)BRIGHTNESSES - 1);
        for (uint32_t i = 0; i < HUES; ++i) m_palette[i] = ConstColorGuildPack({i, START_BRIGHTNESS});
        // No swatch is selected yet and the palette stands at brightness 8; ShowCurrent at the end
        // of Create sends the real brightness and selection.
        VnColorPickParams params = {m_palette, PICK_KIND_GUILD, 0, HUES, PICK_ROWS, -1};
        FrameCreate(m_frameId, 0, VN_TABARD_COLOR_CHILD_PICK, VnGetTabardControls().colorPick, &params, u"ColorPick");
        FrameApplyForm(m_frameId, u"VnGuildTabardColor");
        ShowCurrent();
    }

    // The slider and the palette follow the colour being edited.
    void ShowCurrent() {
        const ConstColorGuild& color = m_colors[m_current];
        if (const uint32_t slider = Child(VN_TABARD_COLOR_CHILD_BRIGHTNESS))
            FrameSendMsg(slider, CTL_SLIDER_MSG_SET_VALUE, (void*)(uintptr_t)color.brightness, nullptr);
        RefreshPalette();
    }

    // Rebuilds all 16 swatches at the current brightness. Swatch i is hue i, so a picked swatch
    // number can be stored as the colour id directly.
    void RefreshPalette() {
        const ConstColorGuild& color = m_colors[m_current];
        for (uint32_t i = 0; i < HUES; ++i) m_palette[i] = ConstColorGuildPack({i, color.brightness});
        VnColorPickPalette palette = {m_palette, color.colorId};
        if (const uint32_t pick = Child(VN_TABARD_COLOR_CHILD_PICK))
            FrameSendMsg(pick, VN_COLOR_PICK_MSG_SET_PALETTE, &palette, nullptr);
    }

    void Changed() { FrameNotifyParent(m_frameId, VN_TABARD_EDITOR_NOTIFY_CHANGED, nullptr, nullptr); }

    void OnNotify(const FrameNotifyMsg& n) {
        const uint32_t value = (uint32_t)(uintptr_t)n.p1;
        switch (n.childCode) {
            case VN_TABARD_COLOR_CHILD_BRIGHTNESS:
                if (n.notifyId != CTL_SLIDER_NOTIFY_CHANGE && n.notifyId != CTL_SLIDER_NOTIFY_RELEASE) return;
                // The value is unsigned, so a negative slider position turns into a huge number
                // and is refused here along with 16 and above.
                if (value >= BRIGHTNESSES) return;
                m_colors[m_current].brightness = value;
                RefreshPalette();
                Changed();
                return;
            case VN_TABARD_COLOR_CHILD_PICK:
                if (n.notifyId != VN_COLOR_PICK_NOTIFY_PICKED || value >= HUES) return;
                // The swatches' colours depend on the brightness alone, so a pick does not rebuild
                // the palette as a move of the slider does.
                m_colors[m_current].colorId = value;
                Changed();
                return;
            case VN_TABARD_COLOR_CHILD_BACKGROUND:
            case VN_TABARD_COLOR_CHILD_EMBLEM:
            case VN_TABARD_COLOR_CHILD_PATTERN:
                if (n.notifyId != CTL_BTN_NOTIFY_CLICK) return;
                ASSERT_TEXT(n.childCode < COLORS, "m_currColor < arrsize(m_colors)");
                // Switching to another colour alters none of the three, so the parent gets no
                // notice.
                m_current = n.childCode;
                ShowCurrent();
                return;
            default: return;
        }
    }

    uint32_t m_frameId;
    ConstColorGuild m_colors[COLORS];
    uint32_t m_current = VN_TABARD_COLOR_CHILD_EMBLEM;  // the emblem's colour is edited first
    uint32_t m_palette[HUES] = {};
};

}  // namespace

void VnGuildTabardColorProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    CtlInstance<CVnGuildTabardColor>::Proc(hdr, p1, p2);
}
