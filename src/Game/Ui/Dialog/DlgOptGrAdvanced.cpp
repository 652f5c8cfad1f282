// The advanced graphics panel. Reading and writing go through the same few settings the
// quality slider of the page sets as a group; the device metrics of shader, texture detail,
// vertical sync and gamma are rewritten only when their own control changed (m_dirty), so a
// write never resets what the player did not touch.
#include "Game/Ui/Dialog/DlgOptGrAdvanced.h"

#include <cmath>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlLayout.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlSlider.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Map/Map.h"
#include "Engine/Services/PostProc/PostProc.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AvShadow.h"
#include "Game/Net/Cli/Feature.h"
#include "Game/Param/Param.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Dialog/DlgOptPage.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlDropList.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Dialog/DlgOptGr.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiDevice.h"

namespace {

constexpr uint32_t GR_METRIC_TEX_FILTER = 12;
constexpr uint32_t PREF_FLAG_PLAYER_RESOLUTION = 82;
constexpr uint32_t LABEL_COLOR = 0xFFFFEAB8;
constexpr uint32_t TEXT_HEADER = 1366, TEXT_GAMMA = 1368, TEXT_AUTO_DETECT = 1367;
constexpr uint32_t TEXT_INTERFACE = 1370, TEXT_INTERFACE_NAME = 1372;
constexpr uint32_t BACKEND_WITH_NOTE = 1;  // the back end whose name the panel shows
constexpr uint32_t GAMMA_SLIDER_MAX = 1000;
constexpr float LABEL_EXTRA = 25.0f, LABEL_MAX = 300.0f, ROW_GAP = 5.0f, GAP = 3.0f;

// m_dirty bits: device metrics written only when their control changed.
constexpr uint32_t DIRTY_GAMMA = 1, DIRTY_SHADER = 2, DIRTY_TEXTURE = 4, DIRTY_VSYNC = 8;

// The value, not the position in the list, is what goes to the device, map and preference calls.
// Items can therefore be reordered freely, but changing a value changes what is stored.
struct Item {
    uint32_t text, value;
};
// One label and drop-list row. OnCreate builds the controls from it and BuildLayout places them,
// so the order of the table is the order on screen.
struct ListDef {
    uint32_t list, label, labelText;
    const char16_t* listName;
    const char16_t* labelName;
    const Item* items;
    uint32_t count;
};
constexpr Item TERRAIN_ITEMS[] = {{1389, 1}, {1390, 2}, {1391, 3}};
constexpr Item REFLECT_ITEMS[] = {{1384, 0}, {1385, 1}, {1386, 2}, {1387, 3}};
// The values run downward here: the first item carries 2 and the last 0, because the number is
// written straight to GR_METRIC_TEXTURE_DROP.
constexpr Item TEXTURE_ITEMS[] = {{1407, 2}, {1408, 1}, {1409, 0}};
constexpr Item SHADOW_ITEMS[] = {{1401, 0}, {1402, 1}, {1403, 2}, {1404, 3}, {100274, 4}};
constexpr Item SHADER_ITEMS[] = {{44169, 1}, {44170, 2}, {44171, 3}};
constexpr Item FPS_ITEMS[] = {{1360, 0}, {78866, 1}, {78867, 2}, {78868, 3}};
// The count comes from sizeof, so the last argument must be the array itself; a pointer would give
// a wrong count.
#define LIST(list, label, text, ln, lbn, items) {list, label, text, ln, lbn, items, sizeof(items) / sizeof(items[0])}
// The label codes are plain numbers that must stay between 1 and DLG_OPT_GR_ADV_TXT_GAMMA, since
// the colouring and measuring loops walk that range instead of this table.
const ListDef LISTS[] = {
    LIST(DLG_OPT_GR_ADV_TERRAIN, 1, 1388, u"CboTerrainQlty", u"TxtTerrainQlty", TERRAIN_ITEMS),
    LIST(DLG_OPT_GR_ADV_REFLECT, 2, 1383, u"CboReflectQlty", u"TxtReflectQlty", REFLECT_ITEMS),
    LIST(DLG_OPT_GR_ADV_TEXTURE, 3, 1406, u"CboTextureQlty", u"TxtTextureQlty", TEXTURE_ITEMS),
    LIST(DLG_OPT_GR_ADV_SHADOW, 4, 1400, u"CboShadowQlty", u"TxtShadowQlty", SHADOW_ITEMS),
    LIST(DLG_OPT_GR_ADV_SHADER, 5, 44168, u"CboShaderQlty", u"TxtShaderQlty", SHADER_ITEMS),
    LIST(DLG_OPT_GR_ADV_FPS, 6, 78865, u"CboFpsLimit", u"TxtFps", FPS_ITEMS),
};
#undef LIST

// A check box that is created only when its feature is on. For the others C(code) gives 0, which
// Checked and SetChecked accept.
struct CheckDef {
    uint32_t code, text, feature;  // feature FEATURES: always made
    const char16_t* name;
};
// Tested before FeatureIsEnabled is called, so this value never reaches that call; no real feature
// may use it.
constexpr uint32_t ALWAYS = ~0u;
const CheckDef CHECKS[] = {
    {DLG_OPT_GR_ADV_FORCE_FILTER, 73189, ALWAYS, u"ChkForceFiltering"},
    {DLG_OPT_GR_ADV_POST_PROCESS, 1365, ALWAYS, u"ChkPostProcess"},
    {DLG_OPT_GR_ADV_BLOOM_HD, 79608, FEATURE_ADVANCED_POST_PROCESSING, u"ChkBloomHD"},
    {DLG_OPT_GR_ADV_SSAO, 79609, FEATURE_ADVANCED_POST_PROCESSING, u"ChkSsao"},
    {DLG_OPT_GR_ADV_VSYNC, 1369, ALWAYS, u"ChkVsync"},
    {DLG_OPT_GR_ADV_HD_UI, 79610, FEATURE_HD_UI, u"ChkHdUi"},
    {DLG_OPT_GR_ADV_PLAYER_RESOLUTION, 94122, ALWAYS, u"ChkPlayerResolution"},
    {DLG_OPT_GR_ADV_NO_LOD, 78869, ALWAYS, u"ChkNoLod"},
};

// A box that was not created reads as unchecked. Where that would overwrite a stored preference,
// Write tests for the box or its feature first.
bool Checked(uint32_t button) {
    uint32_t checked = 0;
    if (button) FrameSendMsg(button, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
    return checked != 0;
}

void SetChecked(uint32_t button, bool checked) {
    if (button) FrameSendMsg(button, CTL_BTN_MSG_SET_CHECKED, (void*)(uintptr_t)checked, nullptr);
}

// The selected item's value; a list without a selection gives `otherwise`.
uint32_t ValueOf(uint32_t list, uint32_t otherwise) {
    // The signed index keeps "no list" and "no selection" apart from item 0: both arrive as a
    // negative number and take the fallback.
    const int32_t i = list ? CtlDropListGetSelection(list) : -1;
    return i < 0 ? otherwise : CtlDropListGetItemValue(list, (uint32_t)i);
}

// A value no item carries leaves the selection as it was.
void SelectValue(uint32_t list, uint32_t value) {
    if (!list) return;
    for (uint32_t i = 0; i < CtlDropListGetCount(list); ++i)
        if (CtlDropListGetItemValue(list, i) == value) {
            // The message takes the item's index, not its value. For the texture list, value 0 is
            // found at index 2.
            CtlSendMsg96(list, i);
            return;
        }
}

// Windowed and fullscreen keep separate metrics. Writing both keeps a setting the same when the
// player switches mode, and lets Read take gamma from the fullscreen one alone.
void SetBothModes(uint32_t metric, uint32_t value) {
    GrDeviceSetModeMetric(nullptr, GR_MODE_WINDOWED, metric, value);
    GrDeviceSetModeMetric(nullptr, GR_MODE_FULLSCREEN, metric, value);
}

// The controls themselves hold the panel's state. Read fills them from the device, map and
// preferences; a player's change reaches OnNotify, which marks a dirty bit where one exists and
// calls Write, and Write reads the controls back and stores them. Because Write covers the whole
// panel, the controls must have been filled by Read before the first Write.
class CDlgOptGrAdvanced : public CDlgOptPage {
public:
    void OnCreate(void*, uint32_t) override;
    void OnNotify(void* p1) override;
    void OnTimer(void*) override { Relayout(); }
    // Arrives through the subscription made in OnCreate. The label column is measured, so a new
    // interface scale needs a new measurement.
    void OnUiScale(void*) override { Relayout(); }
    void Read();

private:
    void BuildLayout();
    void Relayout();
    void Write();
    void AutoDetect();
    // Looks the child up by code on each call and gives 0 for a control that was not made, which
    // callers use as the test for optional controls.
    uint32_t C(uint32_t code) const { return FrameGetChild(m_frameId, code); }

    uint32_t m_dirty = 0;
    // Set while a relayout timer is outstanding and cleared by Relayout, so a burst of
    // notifications costs one layout.
    bool m_relayoutPending = false;
};

// Children come first, since Read and BuildLayout find them by code and would pass over whatever
// does not exist yet.
void CDlgOptGrAdvanced::OnCreate(void*, uint32_t) {
    const uint32_t f = m_frameId;
    m_layout.SetFrame(f);
    FrameCreate(f, 0, DLG_OPT_GR_ADV_HEADER, CtlTextProc, (void*)TextCode(TEXT_HEADER), u"TxtHeader");
    FrameSetTextStyle(C(DLG_OPT_GR_ADV_HEADER), 8);
    for (const ListDef& d : LISTS) {
        FrameCreate(f, 0, d.label, CtlTextProc, (void*)TextCode(d.labelText), d.labelName);
        const uint32_t list = FrameCreate(f, 0, d.list, UiCtlDropListProc, nullptr, d.listName);
        for (uint32_t i = 0; i < d.count; ++i) CtlDropListAddItem(list, TextCode(d.items[i].text), d.items[i].value);
    }
    // A nonzero PARAM_VALUE_FPS greys the list out. Write still stores the list's selection in the
    // preference.
    FrameEnable(C(DLG_OPT_GR_ADV_FPS), ParamGetValue(PARAM_VALUE_FPS) == 0);
    FrameCreate(f, 0, DLG_OPT_GR_ADV_TXT_GAMMA, CtlTextProc, (void*)TextCode(TEXT_GAMMA), u"TxtGamma");
    const CtlSliderRange gamma = {0, (int32_t)GAMMA_SLIDER_MAX};
    FrameCreate(f, 0, DLG_OPT_GR_ADV_GAMMA, UiCtlSliderProc, (void*)&gamma, u"SliderGamma");
    for (const CheckDef& d : CHECKS)
        if (d.feature == ALWAYS || FeatureIsEnabled(d.feature))
            FrameCreate(f, CTL_BTN_STYLE_TOGGLE, d.code, UiCtlBtnProc, (void*)TextCode(d.text), d.name);
    FrameCreate(f, 0x440000, DLG_OPT_GR_ADV_AUTO_DETECT, UiCtlBtnProc, (void*)TextCode(TEXT_AUTO_DETECT),
                u"BtnAutoDetect");
    if (GrDeviceGetInterface(nullptr) == BACKEND_WITH_NOTE)
        FrameCreate(f, 0, DLG_OPT_GR_ADV_INTERFACE, CtlTextProc,
                    (void*)TextCodeFormat(TEXT_INTERFACE, TEXT_PARAM_CODED1, TextCode(TEXT_INTERFACE_NAME),
                                          TEXT_PARAM_END),
                    u"TxtInterface");
    for (uint32_t label = 1; label <= DLG_OPT_GR_ADV_TXT_GAMMA; ++label) {
        const uint32_t color = LABEL_COLOR;
        FrameSendMsg(C(label), CTL_TEXT_MSG_SET_COLOR, (void*)&color, nullptr);
    }
    FrameSubscribeMsg(f, FRAME_MSG_UI_SCALE);
    Read();
    BuildLayout();
}

// Only moves the controls; nothing is stored here. It runs at creation and again on
// DLG_OPT_GR_MSG_REFRESH, when settings may have changed outside the panel.
void CDlgOptGrAdvanced::Read() {
    uint32_t fps = PrGetEnum(PREF_ENUM_FPS_LIMIT);
    // The list has no item above 3, and SelectValue ignores unknown values. A stored 5 therefore
    // shows as 3, and the next Write stores 3.
    SelectValue(C(DLG_OPT_GR_ADV_FPS), fps > 3 ? 3 : fps);
    SelectValue(C(DLG_OPT_GR_ADV_SHADER), GrDeviceGetMetric(nullptr, GR_METRIC_DETAIL));
    SelectValue(C(DLG_OPT_GR_ADV_SHADOW), AvShadowGetQuality());
    SelectValue(C(DLG_OPT_GR_ADV_TERRAIN), MapGetPref(MAP_PREF_TEX_QUALITY));
    SelectValue(C(DLG_OPT_GR_ADV_REFLECT), MapGetPref(MAP_PREF_REFLECTIONS));
    SelectValue(C(DLG_OPT_GR_ADV_TEXTURE), GrDeviceGetMetric(nullptr, GR_METRIC_TEXTURE_DROP));
    SetChecked(C(DLG_OPT_GR_ADV_FORCE_FILTER), GrDeviceGetMetric(nullptr, GR_METRIC_TEX_FILTER) != 0);
    SetChecked(C(DLG_OPT_GR_ADV_HD_UI), PrGetFlag(PREF_FLAG_HD_UI) != 0);
    // The box follows the live post-processing state, not PREF_FLAG_POST_PROCESS, while the two
    // boxes below it show their stored preferences even when disabled.
    const bool post = PostProcGetFlags() != 0;
    SetChecked(C(DLG_OPT_GR_ADV_POST_PROCESS), post);
    SetChecked(C(DLG_OPT_GR_ADV_BLOOM_HD), PrGetFlag(PREF_FLAG_POST_PROC_BLOOM_HD) != 0);
    SetChecked(C(DLG_OPT_GR_ADV_SSAO), PrGetFlag(PREF_FLAG_POST_PROC_SSAO) != 0);
    if (uint32_t b = C(DLG_OPT_GR_ADV_BLOOM_HD)) FrameEnable(b, post);
    if (uint32_t b = C(DLG_OPT_GR_ADV_SSAO)) FrameEnable(b, post);
    SetChecked(C(DLG_OPT_GR_ADV_PLAYER_RESOLUTION), PrGetFlag(PREF_FLAG_PLAYER_RESOLUTION) != 0);
    SetChecked(C(DLG_OPT_GR_ADV_VSYNC), GrDeviceGetMetric(nullptr, GR_METRIC_VSYNC) != 0);
    SetChecked(C(DLG_OPT_GR_ADV_NO_LOD), PrGetFlag(PREF_FLAG_NO_LOD) != 0);
    const uint32_t slider = DlgOptGrGammaToSlider(GrDeviceGetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_GAMMA));
    FrameSendMsg(C(DLG_OPT_GR_ADV_GAMMA), CTL_SLIDER_MSG_SET_VALUE, (void*)(uintptr_t)slider, nullptr);
}

// Stores the whole panel whichever control changed, apart from the four groups guarded by m_dirty.
// Most settings go to two places: the running system, for effect now, and the preference, for
// later.
void CDlgOptGrAdvanced::Write() {
    const uint32_t f = m_frameId;
    PrSetEnum(PREF_ENUM_FPS_LIMIT, ValueOf(C(DLG_OPT_GR_ADV_FPS), 0));
    UiApplyFpsLimit(0);
    if (m_dirty & DIRTY_SHADER) {
        const uint32_t shader = ValueOf(C(DLG_OPT_GR_ADV_SHADER), 3);
        SetBothModes(GR_METRIC_DETAIL, shader);
        PrSetEnum(PREF_ENUM_SHADER_QUALITY, shader);
    }
    // Without a selection the current quality is written back, so a value that no item carries is
    // not replaced by a default. Terrain and reflections do the same.
    const uint32_t shadow = ValueOf(C(DLG_OPT_GR_ADV_SHADOW), AvShadowGetQuality());
    AvShadowSetQuality(shadow);
    PrSetEnum(PREF_ENUM_SHADOW_QUALITY, shadow);
    const uint32_t terrain = ValueOf(C(DLG_OPT_GR_ADV_TERRAIN), MapGetPref(MAP_PREF_TEX_QUALITY));
    MapSetPref(MAP_PREF_TEX_QUALITY, terrain);
    PrSetEnum(PREF_ENUM_TERRAIN_QUALITY, terrain);
    const uint32_t reflections = ValueOf(C(DLG_OPT_GR_ADV_REFLECT), MapGetPref(MAP_PREF_REFLECTIONS));
    MapSetPref(MAP_PREF_REFLECTIONS, reflections);
    PrSetEnum(PREF_ENUM_REFLECTIONS, reflections);
    const bool noLod = Checked(C(DLG_OPT_GR_ADV_NO_LOD));
    MapSetPref(MAP_PREF_DETAIL, noLod);
    PrSetFlag(PREF_FLAG_NO_LOD, noLod);
    if (m_dirty & DIRTY_TEXTURE) {
        const uint32_t texture = ValueOf(C(DLG_OPT_GR_ADV_TEXTURE), 0);
        SetBothModes(GR_METRIC_TEXTURE_DROP, texture);
        PrSetValue(PREF_VALUE_TEXTURE_LOD, texture);
    }
    const bool filter = Checked(C(DLG_OPT_GR_ADV_FORCE_FILTER));
    // The bool becomes 0 or 1, so any other nonzero filter value, which Read shows as checked,
    // turns into 1 at the next Write.
    SetBothModes(GR_METRIC_TEX_FILTER, filter);
    PrSetValue(UI_PREF_VALUE_TEX_FILTER_MODE, filter);

    const bool post = Checked(C(DLG_OPT_GR_ADV_POST_PROCESS));
    // Taken before the bloom and SSAO flags are written; taken later it would equal the new mask
    // and a change would go unnoticed.
    const uint32_t before = PrGetPostProcessMask();
    const uint32_t bloom = C(DLG_OPT_GR_ADV_BLOOM_HD), ssao = C(DLG_OPT_GR_ADV_SSAO);
    if (bloom) FrameEnable(bloom, post);
    if (ssao) FrameEnable(ssao, post);
    if (post) {
        // These flags are written only while post-processing is on, so switching it off keeps the
        // player's bloom and SSAO choices for when it is switched on again.
        if (bloom) PrSetFlag(PREF_FLAG_POST_PROC_BLOOM_HD, Checked(bloom));
        if (ssao) PrSetFlag(PREF_FLAG_POST_PROC_SSAO, Checked(ssao));
        const uint32_t mask = PrGetPostProcessMask();
        // PostProcSetQuality below runs only while PostProcGetFlags is 0, so a changed mask needs
        // a release first. With an unchanged mask and post-processing already running, neither
        // call is made and the effect is left alone.
        if (mask != before) PostProcRelease();
        if (!PostProcGetFlags()) PostProcSetQuality(mask);
    } else if (PostProcGetFlags()) {
        PostProcRelease();
    }
    PrSetFlag(PREF_FLAG_POST_PROCESS, post);
    // Must follow the MapSetPref calls above, whose values it is there to apply.
    MapApplyTerrainPrefs();
    if (m_dirty & DIRTY_VSYNC) {
        const bool vsync = Checked(C(DLG_OPT_GR_ADV_VSYNC));
        SetBothModes(GR_METRIC_VSYNC, vsync);
        PrSetFlag(PREF_FLAG_VERTICAL_SYNC, vsync);
    }
    if (m_dirty & DIRTY_GAMMA) {
        const uint32_t gamma = DlgOptGrGammaFromSlider((uint32_t)CtlSliderGetValue(C(DLG_OPT_GR_ADV_GAMMA)));
        SetBothModes(GR_METRIC_GAMMA, gamma);
        PrSetValue(UI_PREF_VALUE_FULLSCREEN_GAMMA, gamma);
    }
    // Without the feature there is no box, and Checked would give false and clear the stored flag.
    if (FeatureIsEnabled(FEATURE_HD_UI)) PrSetFlag(PREF_FLAG_HD_UI, Checked(C(DLG_OPT_GR_ADV_HD_UI)));
    PrSetFlag(PREF_FLAG_PLAYER_RESOLUTION, Checked(C(DLG_OPT_GR_ADV_PLAYER_RESOLUTION)));
    // Cleared before the parent is told, so a Write started from within that notification does not
    // rewrite the device metrics again.
    m_dirty = 0;
    FrameNotifyParent(f, DLG_OPT_GR_NOTIFY_CHANGED, nullptr, nullptr);
}

// Puts the recommended values into the controls and lets Write store them, so there is one path
// for saving. The shader and frame-limit lists are not changed here; Write stores their present
// selection.
void CDlgOptGrAdvanced::AutoDetect() {
    PrGraphicsDefaults d = {};
    PrGetGraphicsDefaults(true, &d);
    SelectValue(C(DLG_OPT_GR_ADV_SHADOW), d.shadowQuality);
    SelectValue(C(DLG_OPT_GR_ADV_TERRAIN), d.terrainQuality);
    SelectValue(C(DLG_OPT_GR_ADV_REFLECT), d.reflections);
    SelectValue(C(DLG_OPT_GR_ADV_TEXTURE), d.textureLod);
    SetChecked(C(DLG_OPT_GR_ADV_FORCE_FILTER), d.extra != 0);
    SetChecked(C(DLG_OPT_GR_ADV_POST_PROCESS), d.postProcess != 0);
    // The high post-processing default counts only if the feature is on. SetChecked skips the two
    // boxes when they were not created.
    const bool advanced = d.postProcessHigh != 0 && FeatureIsEnabled(FEATURE_ADVANCED_POST_PROCESSING);
    SetChecked(C(DLG_OPT_GR_ADV_BLOOM_HD), advanced);
    SetChecked(C(DLG_OPT_GR_ADV_SSAO), advanced);
    SetChecked(C(DLG_OPT_GR_ADV_VSYNC), true);
    SetChecked(C(DLG_OPT_GR_ADV_HD_UI), true);
    SetChecked(C(DLG_OPT_GR_ADV_PLAYER_RESOLUTION), false);
    SetChecked(C(DLG_OPT_GR_ADV_NO_LOD), false);
    FrameSendMsg(C(DLG_OPT_GR_ADV_GAMMA), CTL_SLIDER_MSG_SET_VALUE, (void*)(uintptr_t)DLG_OPT_GR_GAMMA_AUTO, nullptr);
    // Sets every dirty bit, because the texture, vertical sync and gamma controls were moved by
    // code here and Write would otherwise skip them.
    m_dirty = ~0u;
    Write();
}

void CDlgOptGrAdvanced::OnNotify(void* p1) {
    const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
    if (!n) return;
    const uint32_t code = n->childCode;
    // Comes before the other tests so that this notification from a low-numbered child leads to a
    // new layout and never to a Write.
    if (n->notifyId == 4 && code < DLG_OPT_GR_ADV_TERRAIN) {
        if (!m_relayoutPending) {
            m_relayoutPending = true;
            // The layout is put off to OnTimer, so several children notifying in a row are
            // measured once, together.
            FrameSetTimer(m_frameId, 0, 0.0f);
        }
        return;
    }
    // Relies on the check box codes forming one run from FORCE_FILTER to NO_LOD. A box added
    // outside it would be ignored, and another kind of control placed inside it would never reach
    // the switch.
    if (code >= DLG_OPT_GR_ADV_FORCE_FILTER && code <= DLG_OPT_GR_ADV_NO_LOD) {
        if (n->notifyId != CTL_BTN_NOTIFY_CHECKED && n->notifyId != CTL_BTN_NOTIFY_UNCHECKED) return;
        // Vertical sync is the one check box with a dirty bit; the others are written on each
        // Write.
        if (code == DLG_OPT_GR_ADV_VSYNC) m_dirty |= DIRTY_VSYNC;
        Write();
        return;
    }
    switch (code) {
        case DLG_OPT_GR_ADV_AUTO_DETECT:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICK) AutoDetect();
            break;
        case DLG_OPT_GR_ADV_TERRAIN:
        case DLG_OPT_GR_ADV_REFLECT:
        case DLG_OPT_GR_ADV_SHADOW:
        case DLG_OPT_GR_ADV_FPS:
            if (n->notifyId == CTL_DROP_LIST_NOTIFY_SELECTION) Write();
            break;
        case DLG_OPT_GR_ADV_TEXTURE:
            if (n->notifyId != CTL_DROP_LIST_NOTIFY_SELECTION) break;
            // The bit must be set before Write, which tests it and then clears it.
            m_dirty |= DIRTY_TEXTURE;
            Write();
            break;
        case DLG_OPT_GR_ADV_SHADER:
            if (n->notifyId != CTL_DROP_LIST_NOTIFY_SELECTION) break;
            m_dirty |= DIRTY_SHADER;
            Write();
            break;
        case DLG_OPT_GR_ADV_GAMMA:
            if (n->notifyId != CTL_SLIDER_NOTIFY_CHANGE) break;
            m_dirty |= DIRTY_GAMMA;
            Write();
            break;
        default: break;
    }
}

// Label and list rows (the label column as wide as the widest label plus 25, at most 300),
// then the check boxes and the button, then the back end's note.
void CDlgOptGrAdvanced::BuildLayout() {
    // The layout is rebuilt from nothing each time, so calling this again does not add the rows
    // twice.
    m_layout.Clear();
    float widest = 0.0f;
    for (uint32_t label = 1; label <= DLG_OPT_GR_ADV_TXT_GAMMA; ++label) {
        MathVec2 size = {0.0f, 0.0f};
        const MathVec2 unbounded = {0.0f, 0.0f};
        if (uint32_t frame = C(label)) FrameGetDesiredSize(&size, frame, &unbounded);
        if (size.x > widest) widest = size.x;
    }
    // A widest label of 140 gives a column of 165; one of 290 would give 315 and is held to 300.
    // The fixed width lines up the lists of all rows.
    const MathVec2 labelDims = {std::fmin(widest + LABEL_EXTRA, LABEL_MAX), 0.0f};
    m_layout.BeginColumn(3, 0, 1);
    m_layout.AddFrame(DLG_OPT_GR_ADV_HEADER, 3, 0, 1);
    m_layout.AddSpacer(ROW_GAP, 1, 0);
    // Runs one step past the table: the extra last row is the gamma label with its slider, which
    // has no entry in LISTS.
    for (uint32_t row = 0; row <= sizeof(LISTS) / sizeof(LISTS[0]); ++row) {
        const bool gamma = row == sizeof(LISTS) / sizeof(LISTS[0]);
        m_layout.BeginRow(3, 0, 1);
        m_layout.AddFrame(gamma ? DLG_OPT_GR_ADV_TXT_GAMMA : LISTS[row].label, 0, 1, 1)
            ->SetDims(&labelDims, Ui::CLayout::DIMS_FIXED);
        m_layout.AddFrame(gamma ? DLG_OPT_GR_ADV_GAMMA : LISTS[row].list, 3, 1, 1);
        m_layout.End();
        m_layout.AddSpacer(GAP, 1, 0);
    }
    // This order decides the places on screen, independent of CHECKS. A box added to CHECKS must
    // be listed here too, or it gets no place in the layout.
    const uint32_t boxes[] = {DLG_OPT_GR_ADV_VSYNC, DLG_OPT_GR_ADV_HD_UI, DLG_OPT_GR_ADV_POST_PROCESS,
                              DLG_OPT_GR_ADV_BLOOM_HD, DLG_OPT_GR_ADV_SSAO, DLG_OPT_GR_ADV_FORCE_FILTER,
                              DLG_OPT_GR_ADV_NO_LOD, DLG_OPT_GR_ADV_PLAYER_RESOLUTION, DLG_OPT_GR_ADV_AUTO_DETECT};
    for (uint32_t code : boxes) {
        // Skips the spacer along with the missing control, so a feature that is off leaves no
        // double gap.
        if (!C(code)) continue;
        m_layout.AddFrame(code, 0, 0, 1);
        m_layout.AddSpacer(GAP, 1, 0);
    }
    if (C(DLG_OPT_GR_ADV_INTERFACE)) m_layout.AddFrame(DLG_OPT_GR_ADV_INTERFACE, 3, 0, 1);
    m_layout.End();
    FrameRequestLayout(m_frameId);
}

void CDlgOptGrAdvanced::Relayout() {
    // Cleared first, so a label notification that arrives during or after this layout can start a
    // new timer.
    m_relayoutPending = false;
    BuildLayout();
    FrameInvalidateLayout(m_frameId);
}

}  // namespace

// Slider s <-> gamma s / 1000 x 3 + 0.5, held by the device as 16.16; a metric of 0 is gamma
// 1.0. A device value outside the slider's range is clamped to it.
uint32_t DlgOptGrGammaToSlider(uint32_t metric) {
    // 65536 is 1.0 in 16.16, so metrics 0 and 65536 both give 0.5 / 3 x 1000 = 166.67, rounded
    // down to slider 166.
    const double gamma = metric ? metric / 65536.0 : 1.0;
    const double s = std::floor((gamma - 0.5) / 3.0 * GAMMA_SLIDER_MAX);
    // The limits are tested before the cast, since converting a negative double to unsigned is
    // undefined. Gamma 0.25 gives -84 and returns 0; gamma 4.0 gives 1166 and returns 1000.
    return s <= 0.0 ? 0 : s >= GAMMA_SLIDER_MAX ? GAMMA_SLIDER_MAX : (uint32_t)s;
}

// Slider 0 gives 32768 (0.5), 500 gives 131072 (2.0) and 1000 gives 229376 (3.5). Rounding down
// means the trip is not exact: metric 65536 shows as 166, which converts back to 65404. This is
// why gamma is written only after its slider moved.
uint32_t DlgOptGrGammaFromSlider(uint32_t slider) {
    if (slider > GAMMA_SLIDER_MAX) slider = GAMMA_SLIDER_MAX;
    const double gamma = slider / (double)GAMMA_SLIDER_MAX * 3.0 + 0.5;
    return (uint32_t)std::floor(gamma * 65536.0);
}

void DlgOptGrAdvancedProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_MEASURE:
            DlgOptPageMeasure(hdr, p1, p2);
            return;
        case DLG_OPT_GR_MSG_REFRESH:
            // A refresh is ignored while the frame has no instance. The cast holds because this
            // procedure creates its instances as CDlgOptGrAdvanced in the default case.
            if (UiCtl* ctl = hdr->param && *hdr->param ? UiCtlInstanceGet(hdr) : nullptr)
                static_cast<CDlgOptGrAdvanced*>(ctl)->Read();
            return;
        default: UiCtlInstance<CDlgOptGrAdvanced>(hdr, p1, p2); return;
    }
}
