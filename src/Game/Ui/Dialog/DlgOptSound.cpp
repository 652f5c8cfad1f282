// The sound page. Volumes are 0..1 in the sound system and 0..100 on the sliders and in the
// preferences; what the sound system reports is clamped to the slider's range before it is
// shown, as a slider refuses a value outside it.
#include "Game/Ui/Dialog/DlgOptSound.h"

#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlLayout.h"
#include "Engine/Controls/CtlSlider.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndMusicAddOn.h"
#include "Engine/Text/Text.h"
#include "Game/Param/Param.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Dialog/DlgOptPage.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Controls/UiTip.h"

namespace {

constexpr uint32_t CONTROL_STYLE = 0x300;  // every control of the page
constexpr uint32_t TEXT_HEADER = 1410, TEXT_MASTER = 78870, TEXT_FOCUS_ONLY = 50543, TEXT_OUTPUT = 1414,
                   TEXT_QUALITY_GROUP = 50541, TEXT_QUALITY = 50542, TEXT_SOFTWARE_3D = 79620, TEXT_STEREO = 83476,
                   TEXT_DEFAULTS = 22;
constexpr uint32_t TEXT_SPEAKERS = 83470, TEXT_SPEAKERS_OTHER = 83471, TEXT_SPEAKERS_FIRST = 83472;
constexpr int SPEAKER_LAYOUTS = 4;  // layouts 1 to 4 have texts of their own
constexpr uint32_t DEFAULTS_BUTTON_STYLE = 0x440300;
constexpr uint32_t VOLUME_MAX = 100;
constexpr int32_t QUALITY_MAX = SND_NUM_QUALITIES - 1;
constexpr float GAP = 5.0f, LABEL_WIDTH = 200.0f;

// The category sliders: label, slider, label text, sound category, value preference.
struct Volume {
    uint32_t label, slider, text, category, pref;
};
// Creation, reading, notifications and the defaults all loop over this table. BuildLayout does
// not: it repeats the label and slider codes in its own row list, so a new category needs an entry
// in both places.
constexpr Volume VOLUMES[] = {
    {3, DLG_OPT_SOUND_MUSIC, 1413, 3, PREF_VALUE_VOL_MUSIC},
    {5, DLG_OPT_SOUND_BACKGROUND, 1411, 0, PREF_VALUE_VOL_BACKGROUND},
    {7, DLG_OPT_SOUND_EFFECTS, 1412, 1, PREF_VALUE_VOL_EFFECT},
    {9, DLG_OPT_SOUND_DIALOG, 38705, 4, PREF_VALUE_VOL_DIALOG},
    {11, DLG_OPT_SOUND_INTERFACE, 38706, 2, PREF_VALUE_VOL_UI},
};

// The music add-on's images: four 64 x 64 images on a 128 x 128 art page; image and tip text
// by add-on state 1 to 3.
constexpr uint32_t ADDON_ART = 153578;
// Indexed directly by the state, so entry 0 only keeps the places of the others. State 3 shows the
// same image as that filler, image 0.
constexpr uint32_t ADDON_IMAGE[SND_NUM_ADDON_STATES] = {0, 1, 3, 0};
constexpr uint32_t ADDON_TIP[SND_NUM_ADDON_STATES] = {0, 481, 482, 483};
// Shared by the add-on status frames: made when their class loads and released when it unloads, so
// it exists before the first create message uses it.
HFrameImageList s_addonImages;

// The 64-bit signed parameters let int and uint32_t arguments be compared without wrapping. A
// negative value therefore becomes lo before the cast to unsigned: -1 with the range 0 to 100
// gives 0, not a huge number.
uint32_t Clamp(int64_t v, int64_t lo, int64_t hi) { return (uint32_t)(v < lo ? lo : v > hi ? hi : v); }

// The number itself travels in the pointer argument; there is no object behind it.
void SetSlider(uint32_t slider, uint32_t value) {
    FrameSendMsg(slider, CTL_SLIDER_MSG_SET_VALUE, (void*)(uintptr_t)value, nullptr);
}

void SetChecked(uint32_t button, bool checked) {
    FrameSendMsg(button, CTL_BTN_MSG_SET_CHECKED, (void*)(uintptr_t)checked, nullptr);
}

uint32_t Percent(float volume) { return Clamp((int64_t)(volume * 100.0f), 0, VOLUME_MAX); }

class CDlgOptSound : public CDlgOptPage {
public:
    void OnCreate(void*, uint32_t) override;
    void OnNotify(void* p1) override;

private:
    void Read();
    void RestoreDefaults();
    void BuildLayout();
    uint32_t C(uint32_t code) const { return FrameGetChild(m_frameId, code); }

};

// The order matters: the children are created first, because Read looks them up by code to send
// them their values and BuildLayout places them by the same codes.
void CDlgOptSound::OnCreate(void*, uint32_t) {
    const uint32_t f = m_frameId;
    m_layout.SetFrame(f);
    auto text = [f](uint32_t code, const char16_t* coded) {
        FrameCreate(f, CONTROL_STYLE, code, CtlTextProc, (void*)coded, nullptr);
    };
    // The quality slider counts whole steps from 0 to the last quality index, while the volume
    // sliders count percent.
    const CtlSliderRange volume = {0, (int32_t)VOLUME_MAX}, quality = {0, QUALITY_MAX};
    auto slider = [f](uint32_t code, const CtlSliderRange* range) {
        FrameCreate(f, CONTROL_STYLE, code, UiCtlSliderProc, (void*)range, nullptr);
    };
    auto check = [f](uint32_t code, uint32_t t) {
        FrameCreate(f, CONTROL_STYLE | CTL_BTN_STYLE_TOGGLE, code, UiCtlBtnProc, (void*)TextCode(t), nullptr);
    };
    text(DLG_OPT_SOUND_HEADER, TextCode(TEXT_HEADER));
    FrameSetTextStyle(C(DLG_OPT_SOUND_HEADER), 8);
    text(1, TextCode(TEXT_MASTER));
    slider(DLG_OPT_SOUND_MASTER, &volume);
    for (const Volume& v : VOLUMES) {
        text(v.label, TextCode(v.text));
        slider(v.slider, &volume);
    }
    check(DLG_OPT_SOUND_FOCUS_ONLY, TEXT_FOCUS_ONLY);
    text(14, TextCode(TEXT_OUTPUT));
    text(15, TextCode(TEXT_QUALITY_GROUP));
    text(16, TextCode(TEXT_QUALITY));
    slider(DLG_OPT_SOUND_QUALITY, &quality);
    check(DLG_OPT_SOUND_SOFTWARE_3D, TEXT_SOFTWARE_3D);
    check(DLG_OPT_SOUND_STEREO, TEXT_STEREO);
    // Layouts 1 to 4 map to consecutive texts, so layout 2 gives 83472 + 1 = 83473. A value
    // outside that range, such as 0 or 5, takes the common text 83471. The line is composed only
    // here, so a layout that changes while the page is open does not alter it.
    const int layout = SndGetSpeakerLayout();
    const uint32_t speakers =
        layout >= 1 && layout <= SPEAKER_LAYOUTS ? TEXT_SPEAKERS_FIRST + (uint32_t)(layout - 1) : TEXT_SPEAKERS_OTHER;
    text(DLG_OPT_SOUND_SPEAKERS,
         TextCodeFormat(TEXT_SPEAKERS, TEXT_PARAM_CODED1, TextCode(speakers), TEXT_PARAM_END));
    FrameCreate(f, DEFAULTS_BUTTON_STYLE, DLG_OPT_SOUND_DEFAULTS, UiCtlBtnProc, (void*)TextCode(TEXT_DEFAULTS), nullptr);
    // This child has a procedure of its own instead of being handled by the page's controller, so
    // its image and tip are decided there and the page only reserves a place for it.
    const uint32_t addon = FrameCreate(f, CONTROL_STYLE, DLG_OPT_SOUND_ADDON, DlgOptZuzededeStatusProc, nullptr,
                                       u"ZuzededeStatus");
    FrameSetDepthLayer(addon, 1);
    Read();
    BuildLayout();
}

// Brings the controls in line with the current settings, at creation and again after the defaults
// are restored. The master slider is read from the preference, whereas the category sliders ask
// the sound system and convert its 0..1 volumes with Percent.
void CDlgOptSound::Read() {
    SetSlider(C(DLG_OPT_SOUND_MASTER), Clamp(PrGetValue(PREF_VALUE_VOL_MASTER), 0, VOLUME_MAX));
    for (const Volume& v : VOLUMES) SetSlider(C(v.slider), Percent(SndGetTypeVolume(v.category)));
    // The box and the setting have opposite senses: background sound switched on means the box is
    // clear.
    SetChecked(C(DLG_OPT_SOUND_FOCUS_ONLY), !SndGetBackgroundSound());
    SetSlider(C(DLG_OPT_SOUND_QUALITY), Clamp(SndGetQuality(), 0, QUALITY_MAX));
    // With the QMIX flag set the box cannot be operated, which matches RestoreDefaults, where the
    // same flag turns OpenAL off.
    FrameEnable(C(DLG_OPT_SOUND_SOFTWARE_3D), !ParamGetFlag(PARAM_FLAG_QMIX));
    SetChecked(C(DLG_OPT_SOUND_SOFTWARE_3D), SndGetUseOpenAL() != 0);
    FrameEnable(C(DLG_OPT_SOUND_STEREO), true);
    SetChecked(C(DLG_OPT_SOUND_STEREO), SndGetForceStereo() != 0);
}

// Resets the sound system first, then copies what it reports into the preferences, so that both
// hold the same values. Only the master volume is stored from a constant rather than read back.
// Read comes last, because until then the controls still show the old settings.
void CDlgOptSound::RestoreDefaults() {
    SndRestoreDefaults();
    // Must stand between the reset and the read-back below: the software 3D preference is saved
    // from SndGetUseOpenAL, which has to reflect this choice already.
    SndSetUseOpenAL(!ParamGetFlag(PARAM_FLAG_QMIX));
    PrSetFlag(PREF_FLAG_SOUND_OPTIMIZE_STEREO, SndGetForceStereo() != 0);
    PrSetFlag(PREF_FLAG_SOUND_HARDWARE_3D, SndGetHardware3d() != 0);
    PrSetFlag(PREF_FLAG_SOUND_EAX, SndGetEaxEnabled() != 0);
    PrSetFlag(PREF_FLAG_SOUND_SOFTWARE_3D, SndGetUseOpenAL() != 0);
    PrSetFlag(PREF_FLAG_SOUND_GLOBAL_FOCUS, SndGetBackgroundSound() != 0);
    PrSetValue(PREF_VALUE_VOL_MASTER, DLG_OPT_SOUND_MASTER_DEFAULT);
    for (const Volume& v : VOLUMES) PrSetValue(v.pref, Percent(SndGetTypeVolume(v.category)));
    PrSetValue(PREF_VALUE_SOUND_QUALITY, Clamp(SndGetQuality(), 0, QUALITY_MAX));
    Read();
}

// Applies a change to the sound system and stores it as a preference in the same step, so there is
// nothing to confirm or undo when the page closes. The master slider is matched first, then the
// category table, and the remaining controls go through the switch.
void CDlgOptSound::OnNotify(void* p1) {
    const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
    if (!n) return;
    const uint32_t code = n->childCode, id = n->notifyId;
    // Carries the slider's position and is used only once the notification is known to be a slider
    // change. A position of 50 goes to the sound system as 0.5 and to the preferences as 50.
    const uint32_t value = (uint32_t)(uintptr_t)n->p1;
    if (code == DLG_OPT_SOUND_MASTER && id == CTL_SLIDER_NOTIFY_CHANGE) {
        SndSetMasterVolume((float)value / 100.0f);
        PrSetValue(PREF_VALUE_VOL_MASTER, value);
        return;
    }
    // Both the code and the notification must match. Another notification from a volume slider
    // runs through the loop and ends in the switch's default without effect.
    for (const Volume& v : VOLUMES)
        if (code == v.slider && id == CTL_SLIDER_NOTIFY_CHANGE) {
            SndSetTypeVolume(v.category, (float)value / 100.0f);
            PrSetValue(v.pref, value);
            return;
        }
    // A box can send notifications that are neither of these two. Both flags are then false and
    // the cases below leave early; without that test, such a message would be stored as a cleared
    // box.
    const bool on = id == CTL_BTN_NOTIFY_CHECKED, off = id == CTL_BTN_NOTIFY_UNCHECKED;
    switch (code) {
        case DLG_OPT_SOUND_FOCUS_ONLY:
            if (!on && !off) break;
            // Inverted like the reading in Read: ticking the box makes off false, which stops
            // background sound, and clearing it makes off true. The preference holds the sound
            // system's sense, not the box's.
            SndSetBackgroundSound(off);
            PrSetFlag(PREF_FLAG_SOUND_GLOBAL_FOCUS, off);
            break;
        case DLG_OPT_SOUND_QUALITY:
            if (id != CTL_SLIDER_NOTIFY_CHANGE) break;
            // Passed on without a clamp, as the slider was created with the range 0 to
            // QUALITY_MAX.
            SndSetQuality((int)value);
            PrSetValue(PREF_VALUE_SOUND_QUALITY, value);
            break;
        case DLG_OPT_SOUND_STEREO:
            if (!on && !off) break;
            SndSetForceStereo(on);
            PrSetFlag(PREF_FLAG_SOUND_OPTIMIZE_STEREO, on);
            break;
        case DLG_OPT_SOUND_SOFTWARE_3D:
            if (!on && !off) break;
            SndSetUseOpenAL(on);
            PrSetFlag(PREF_FLAG_SOUND_SOFTWARE_3D, on);
            break;
        case DLG_OPT_SOUND_DEFAULTS:
            if (id == CTL_BTN_NOTIFY_CLICK) RestoreDefaults();
            break;
        default: break;
    }
}

// The header, the label and slider rows, the boxes, the speaker text and the button, then
// the add-on's state.
void CDlgOptSound::BuildLayout() {
    // Emptying the layout first keeps a repeated call from adding the rows a second time.
    m_layout.Clear();
    DlgOptPageBeginColumn(&m_layout);
    m_layout.AddFrame(DLG_OPT_SOUND_HEADER, 3, 0, 1);
    m_layout.AddSpacer(GAP, 1, 0);
    // The order here is the order on the page, from top to bottom. The first number of a pair is
    // the label's child code, the second the slider's.
    const uint32_t rows[][2] = {{1, DLG_OPT_SOUND_MASTER}, {3, DLG_OPT_SOUND_MUSIC},      {5, DLG_OPT_SOUND_BACKGROUND},
                                {7, DLG_OPT_SOUND_EFFECTS}, {9, DLG_OPT_SOUND_DIALOG},    {11, DLG_OPT_SOUND_INTERFACE},
                                {16, DLG_OPT_SOUND_QUALITY}};
    for (const auto& row : rows) {
        // Label 16 belongs to the quality row, the last one. The focus box ends the volume group,
        // and the two headings for output and quality have to come before that row, so they are
        // slipped in here.
        if (row[0] == 16) {
            m_layout.AddFrame(DLG_OPT_SOUND_FOCUS_ONLY, 0, 0, 1);
            m_layout.AddSpacer(GAP, 1, 0);
            m_layout.AddFrame(14, 3, 0, 1);
            m_layout.AddFrame(15, 3, 0, 1);
        }
        DlgOptPageAddRow(&m_layout, row[0], row[1], LABEL_WIDTH);
        m_layout.AddSpacer(GAP, 1, 0);
    }
    for (uint32_t code : {DLG_OPT_SOUND_SOFTWARE_3D, DLG_OPT_SOUND_STEREO, DLG_OPT_SOUND_SPEAKERS, DLG_OPT_SOUND_DEFAULTS}) {
        // The speaker line gets the same width setting as the headings, while the boxes and the
        // button take the other one, as the focus box does.
        m_layout.AddFrame(code, code == DLG_OPT_SOUND_SPEAKERS ? 3 : 0, 0, 1);
        m_layout.AddSpacer(GAP, 1, 0);
    }
    m_layout.AddFrame(DLG_OPT_SOUND_ADDON, 0, 0, 1);
    m_layout.End();
    // Filling the layout moves no frame; the children get their places when the page is next
    // measured and sized, which this asks for.
    FrameRequestLayout(m_frameId);
}

}  // namespace

void DlgOptSoundProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Returns here because DlgOptPageMeasure already covers both the default and the controller's
    // answer; going on to the dispatch would measure twice.
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        DlgOptPageMeasure(hdr, p1, p2);
        return;
    }
    UiCtlInstance<CDlgOptSound>(hdr, p1, p2);
}

// The state is read once, when the options window opens; an unknown state shows nothing.
void DlgOptZuzededeStatusProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_LOAD:
            s_addonImages = UiArtCreateImageList(0, 7, ADDON_ART, {64, 64}, {128, 128}, 4);
            return;
        case FRAME_MSG_CLASS_UNLOAD: UiArtReleaseImageList(&s_addonImages); return;
        case FRAME_MSG_CREATE: {
            const int state = SndAddOnGetState();
            // The bounds protect both table lookups below. For a state outside them no child is
            // created, and the frame stays empty.
            if (state > SND_ADDON_NONE && state < SND_NUM_ADDON_STATES) {
                CtlImageListImage image = {s_addonImages, ADDON_IMAGE[state]};
                const uint32_t child = FrameCreate(hdr->frameId, 0x280, 0, CtlImageListProc, &image, nullptr);
                FrameSetMouseFlags(child, 16, 0);
                const char16_t* tip = TextCode(ADDON_TIP[state]);
                // The tip's data is the coded text itself, so its size is given in bytes, taken
                // from the string.
                FrameSetTip(child, 0, UiTipProc, tip, StrBytes(tip));
            }
            break;
        }
        case FRAME_MSG_MEASURE: {
            FrameMeasureMsg* m = (FrameMeasureMsg*)p1;
            // Without a place for the result there is nothing to answer.
            if (!m->result) return;
            const uint32_t child = FrameGetChild(hdr->frameId, 0);
            const MathVec2 max = {m->availW, m->availH};
            MathVec2 size = {0.0f, 0.0f};
            // The frame is as large as its image within the available space. With no child the
            // size stays 0 by 0, so the page's layout gives the missing image no room.
            if (child) FrameGetDesiredSize(&size, child, &max);
            *m->result = size;
            return;
        }
        default: break;
    }
    // Creation ends here too, after its own work; the class messages and the measuring have
    // returned before.
    FrameDefProc(hdr, p1, p2);
}
