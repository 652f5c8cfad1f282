/*
 * Shows and edits the gamepad options: input device, cursor speed and a dynamic toggle. The speed
 * appears in three controls, a preset list, a slider and a number, which are kept in step through
 * one integer code that also serves as the slider's value and the stored preference. Choosing a
 * preset moves the slider and stores the code; dragging the slider only previews it, and releasing
 * it stores it. Storing also passes the speed to the frame system, so it takes effect at once. The
 * exported procedure handles measuring itself and leaves other messages to the control object.
 */
#include "Game/Ui/Dialog/DlgOptGamepad.h"

#include <cstdio>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlLayout.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlSlider.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlDropList.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Controls/UiInput.h"
#include "Game/Ui/Dialog/DlgOptPage.h"

// The speed is stored as a code (speed x 100, plus 1 so that 0 means "never set"); the
// presets and the slider's range come from the gamepad settings file.

namespace {

constexpr uint32_t PAD_PREF_ENABLE = 93, PAD_PREF_DYNAMIC = 102, PAD_PREF_SPEED = 41;
constexpr uint32_t PAD_COLOR_LABEL = 0xFFFFEAB8;
constexpr uint32_t PAD_TEXT_HEADER = 79606, PAD_TEXT_INPUT = 79571, PAD_TEXT_SPEED = 79616, PAD_TEXT_DYNAMIC = 79612;
// The position is the item's value: OnNotify treats 1 as gamepad input switched on.
constexpr uint32_t PAD_INPUT_ITEMS[] = {79555, 79556};
// The first three positions index cursorSpeeds; the fourth is for a speed that matches none of
// them.
constexpr uint32_t PAD_PRESET_ITEMS[] = {79615, 79613, 79614, 79554};
constexpr uint32_t PAD_HEADER_TEXT_STYLE = 8;
// Each control's code must be its label's code plus one, because the layout loop pairs them that
// way.
constexpr uint32_t PAD_LABEL_INPUT = 1, PAD_LABEL_SPEED = 3;

uint32_t PadPresetCode(uint32_t preset) { return UiGamepadSpeedToPref(UiGamepadGetSettings()->cursorSpeeds[preset]); }

// Finds the preset for a code by exact comparison of speeds. Code 151 stands for 1.50 and selects
// a preset only if the settings hold precisely that value; otherwise the custom item is returned.
// With equal presets the first one wins.
uint32_t PadPresetItem(uint32_t code) {
    const float speed = UiGamepadPrefToSpeed(code);
    for (uint32_t i = 0; i < 3; ++i)
        if (UiGamepadGetSettings()->cursorSpeeds[i] == speed) return i;
    return DLG_OPT_GAMEPAD_CUSTOM;
}

// Holds the layout and the slider's limits. OnCreate fills both, and the notification handler
// relies on them afterwards.
class CGamepad : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override;
    void OnNotify(void* p1) override;
    void OnSized(void* p1) override {
        m_layout.ArrangeSized((const FrameSizedMsg*)p1);
    }
    // Not an override: DlgOptGamepadProc calls it directly after the default measuring.
    void OnMeasure(void* p1) {
        m_layout.MeasureInto((const FrameMeasureMsg*)p1);
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    void ShowSpeed(uint32_t code);
    void Store(uint32_t code);
    // Needs m_min to be no greater than m_max, which OnCreate ensures by swapping.
    uint32_t Clamp(uint32_t code) const { return code < m_min ? m_min : code > m_max ? m_max : code; }

    Ui::CLayout m_layout;
    uint32_t m_min = 0, m_max = 0;
};

// Code 151 reads as 1.50. The text holds only digits and punctuation, so widening it character by
// character is enough, and stopping at 31 leaves the terminator in place.
void CGamepad::ShowSpeed(uint32_t code) {
    char text[32];
    snprintf(text, sizeof(text), "%2.2f", (double)UiGamepadPrefToSpeed(code));
    char16_t wide[32] = {};
    for (uint32_t i = 0; text[i] && i < 31; ++i) wide[i] = (char16_t)text[i];
    CtlTextSetText(Child(DLG_OPT_GAMEPAD_SPEED_TEXT), wide);
}

// Makes a code final: saves it, shows it and applies it. The slider is not moved here, so a caller
// that changes the code by other means must set it first.
void CGamepad::Store(uint32_t code) {
    PrSetValue(PAD_PREF_SPEED, code);
    ShowSpeed(code);
    FrameGamepadSetCursorSpeed(UiGamepadPrefToSpeed(code), 0.0f);
}

// The slider's range must be known before the slider is created, and the controls must exist
// before the stored speed is shown in them.
void CGamepad::OnCreate(void*, uint32_t) {
    const uint32_t frame = m_frameId;
    const uint32_t header =
        FrameCreate(frame, 0, DLG_OPT_GAMEPAD_HEADER, CtlTextProc, (void*)TextCode(PAD_TEXT_HEADER), u"TxtHeader");
    FrameSetTextStyle(header, PAD_HEADER_TEXT_STYLE);
    CtlSendMsg89(header, (uintptr_t)&PAD_COLOR_LABEL);
    const uint32_t inputLabel =
        FrameCreate(frame, 0, PAD_LABEL_INPUT, CtlTextProc, (void*)TextCode(PAD_TEXT_INPUT), nullptr);
    CtlSendMsg89(inputLabel, (uintptr_t)&PAD_COLOR_LABEL);
    const uint32_t input = FrameCreate(frame, 0, DLG_OPT_GAMEPAD_INPUT, UiCtlDropListProc, nullptr, nullptr);
    for (uint32_t i = 0; i < 2; ++i) CtlDropListAddItem(input, TextCode(PAD_INPUT_ITEMS[i]), i);
    CtlSendMsg96(input, PrGetFlag(PAD_PREF_ENABLE) ? 1 : 0);
    const uint32_t speedLabel =
        FrameCreate(frame, 0, PAD_LABEL_SPEED, CtlTextProc, (void*)TextCode(PAD_TEXT_SPEED), nullptr);
    CtlSendMsg89(speedLabel, (uintptr_t)&PAD_COLOR_LABEL);
    FrameCreate(frame, 0, DLG_OPT_GAMEPAD_SPEED_TEXT, CtlTextProc, nullptr, nullptr);
    const uint32_t preset = FrameCreate(frame, 0, DLG_OPT_GAMEPAD_PRESET, UiCtlDropListProc, nullptr, nullptr);
    for (uint32_t i = 0; i < 4; ++i) CtlDropListAddItem(preset, TextCode(PAD_PRESET_ITEMS[i]), i);
    // The presets come from a settings file: a range given backwards is still a range.
    m_min = PadPresetCode(0);
    // The first and third presets are taken as the ends of the range; the middle one is not
    // checked, which is why a chosen preset is clamped in OnNotify.
    m_max = PadPresetCode(2);
    if (m_min > m_max) {
        const uint32_t swap = m_min;
        m_min = m_max;
        m_max = swap;
    }
    const CtlSliderRange range = {(int32_t)m_min, (int32_t)m_max};
    const uint32_t slider = FrameCreate(frame, 0, DLG_OPT_GAMEPAD_SPEED, UiCtlSliderProc, (void*)&range, nullptr);
    uint32_t code = PrGetValue(PAD_PREF_SPEED);
    // A speed never set is replaced by the default and saved, so later readers find a real code.
    if (!code) {
        code = UiGamepadSpeedToPref(UiGamepadGetDefaultSpeed());
        PrSetValue(PAD_PREF_SPEED, code);
    }
    // A stored code outside the range (the file's or the presets' changed) shows at its end.
    code = Clamp(code);
    FrameSendMsg(slider, CTL_SLIDER_MSG_SET_VALUE, (void*)(intptr_t)code, nullptr);
    CtlSendMsg96(preset, PadPresetItem(code));
    ShowSpeed(code);
    const uint32_t box = FrameCreate(frame, CTL_BTN_STYLE_TOGGLE, DLG_OPT_GAMEPAD_DYNAMIC, UiCtlBtnProc,
                                     (void*)TextCode(PAD_TEXT_DYNAMIC), nullptr);
    FrameSendMsg(box, CTL_BTN_MSG_SET_CHECKED, (void*)(uintptr_t)(PrGetFlag(PAD_PREF_DYNAMIC) != 0), nullptr);
    FrameSubscribeMsg(frame, UI_MSG_PREF_FLAG_CHANGED);

    m_layout.SetFrame(frame);
    DlgOptPageBeginColumn(&m_layout);
    m_layout.AddFrame(DLG_OPT_GAMEPAD_HEADER, 3, 0, 1);
    // Gives the rows 1 with 2 and 3 with 4, each a label and its drop list.
    for (uint32_t row : {PAD_LABEL_INPUT, PAD_LABEL_SPEED}) DlgOptPageAddRow(&m_layout, row, row + 1, 0.0f);
    m_layout.BeginRow(3, 0, 1);
    m_layout.AddFrame(DLG_OPT_GAMEPAD_SPEED, 3, 1, 1);
    m_layout.AddFrame(DLG_OPT_GAMEPAD_SPEED_TEXT, 2, 1, 1);
    m_layout.End();
    m_layout.AddFrame(DLG_OPT_GAMEPAD_DYNAMIC, 0, 0, 1);
    m_layout.End();
}

void CGamepad::OnNotify(void* p1) {
    const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
    if (!n) return;
    // The meaning depends on the sender: an item's position for the drop lists, a speed code for
    // the slider.
    const uint32_t value = (uint32_t)(uintptr_t)n->p1;
    switch (n->childCode) {
        case DLG_OPT_GAMEPAD_INPUT:
            if (n->notifyId != CTL_DROP_LIST_NOTIFY_SELECTION) break;
            FrameSetGamepadActive(value == 1, -1);
            PrSetFlag(PAD_PREF_ENABLE, value == 1);
            break;
        case DLG_OPT_GAMEPAD_PRESET: {
            // The custom item has no speed of its own, so choosing it changes nothing.
            if (n->notifyId != CTL_DROP_LIST_NOTIFY_SELECTION || value >= DLG_OPT_GAMEPAD_CUSTOM) break;
            const uint32_t code = Clamp(PadPresetCode(value));
            // The slider is moved first, then the same code is stored, so slider, number and
            // preference agree.
            FrameSendMsg(Child(DLG_OPT_GAMEPAD_SPEED), CTL_SLIDER_MSG_SET_VALUE, (void*)(intptr_t)code, nullptr);
            Store(code);
            break;
        }
        case DLG_OPT_GAMEPAD_SPEED:
            if (n->notifyId != CTL_SLIDER_NOTIFY_CHANGE && n->notifyId != CTL_SLIDER_NOTIFY_RELEASE) break;
            // The preset list follows during the drag too and changes to custom as soon as the
            // value leaves a preset.
            CtlSendMsg96(Child(DLG_OPT_GAMEPAD_PRESET), PadPresetItem(value));
            if (n->notifyId == CTL_SLIDER_NOTIFY_RELEASE) Store(value);
            else ShowSpeed(value);
            break;
        case DLG_OPT_GAMEPAD_DYNAMIC:
            if (n->notifyId == CTL_BTN_NOTIFY_CHECKED) PrSetFlag(PAD_PREF_DYNAMIC, 1);
            else if (n->notifyId == CTL_BTN_NOTIFY_UNCHECKED) PrSetFlag(PAD_PREF_DYNAMIC, 0);
            break;
        default: break;
    }
}

}  // namespace

// Default measuring runs first, and the object's layout is then measured on top of it. The class
// word is checked because a measure message may come while no object exists. The cast holds
// because UiCtlInstance below creates a CGamepad for this procedure.
void DlgOptGamepadProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        FrameDefProc(hdr, p1, p2);
        if (UiCtl* ctl = hdr->param && *hdr->param ? UiCtlInstanceGet(hdr) : nullptr)
            static_cast<CGamepad*>(ctl)->OnMeasure(p1);
        return;
    }
    UiCtlInstance<CGamepad>(hdr, p1, p2);
}
