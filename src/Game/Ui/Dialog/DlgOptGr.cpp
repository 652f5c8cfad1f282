// The graphics page: what the device lists becomes the resolution list (three windowed
// styles, then the full-screen sizes with their refresh rates), and each change is applied
// to the device at once. The committed selection, the one in force, lives in the user-data
// word of each list, so a refused or unconfirmed change can go back to it.
#include "Game/Ui/Dialog/DlgOptGr.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlLayout.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlSlider.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/FrameDriver.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Map/Map.h"
#include "Engine/Services/PostProc/PostProc.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AvShadow.h"
#include "Game/Alert/Box/AlertBox.h"
#include "Game/Const/Const.h"
#include "Game/Net/Cli/Feature.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Dialog/DlgOptPage.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Controls/UiCtlDropList.h"
#include "Game/Ui/Controls/UiCtlMsgBox.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Dialog/DlgOptGrAdvanced.h"
#include "Game/Ui/Dialog/DlgTimeout.h"
#include "Game/Ui/UiDevice.h"

namespace {

// Display-mode metrics the page reads that the device module does not name.
constexpr uint32_t GR_METRIC_FULLSCREEN_NO_MULTISAMPLE = 2;  // of mode 0
constexpr uint32_t DLG_OPT_GR_IME_NO_MULTISAMPLE = 3;          // the input method kind that sets it
constexpr uint32_t GR_METRIC_TEX_FILTER = 12;

constexpr uint32_t PREF_FLAG_PLAYER_RESOLUTION = 82;

constexpr uint32_t TEXT_HEADER = 1349, TEXT_RESOLUTION = 1350, TEXT_REFRESH = 1353, TEXT_MULTISAMPLE = 1364,
                   TEXT_SCALE = 1395, TEXT_DPI = 79619, TEXT_QUALITY = 1357, TEXT_QUALITY_LOW = 1358,
                   TEXT_QUALITY_HIGH = 1359;
constexpr uint32_t TEXT_FULLSCREEN_SIZE = 1352, TEXT_REFRESH_RATE = 1354, TEXT_REFRESH_DEFAULT = 1355;
constexpr uint32_t TEXT_WINDOWED[DLG_OPT_GR_WINDOWED_ENTRIES] = {1351, 78864, 100267};
constexpr uint32_t TEXT_REFUSED = 1356, TEXT_REFUSED_OK = 23;
constexpr uint32_t TEXT_CONFIRM = 1373, TEXT_CONFIRM_REVERT = 30, TEXT_CONFIRM_KEEP = 1374;
constexpr uint32_t URL_DRIVER_HELP = 1;  // the URL table's page on video drivers

// Modes the resolution list offers: true colour, and at least the smallest size the
// interface lays out in.
constexpr uint32_t MIN_COLOR_BITS = 24, MIN_WIDTH = 800, MIN_HEIGHT = 600;
// A back end that never ends its list must not hang the page.
constexpr uint32_t MAX_ENUMERATED_MODES = 4096;
// The interface size list is offered only above the smallest size.
constexpr uint32_t UI_SIZE_MIN_WIDTH = 800, UI_SIZE_MIN_HEIGHT = 600;

// Multisample rows: item value, capability bits the device must have, text.
struct MsRow {
    uint32_t value, caps, text;
};
// A row's value equals its index, and FillMultiSampleList relies on that when it uses a value to
// index the row arrays. Values 2 to 5 stand for device levels 1 to 4.
constexpr MsRow MS_ROWS[] = {
    {0, 0, 1360}, {1, 0x40000, 79607}, {2, 0x400, 1361}, {3, 0x800, 1362}, {4, 0x1000, 1363}, {5, 0x2000, 100268},
};
constexpr uint32_t MS_ROW_COUNT = sizeof(MS_ROWS) / sizeof(MS_ROWS[0]);
constexpr uint32_t MS_VALUE_FXAA = 1;
constexpr uint32_t MS_MAX_LEVEL = 4;

// Interface size rows: text, size.
struct ScaleRow {
    uint32_t text;
    int32_t size;
};
// The size -1 passes through the list as the unsigned item value 0xFFFFFFFF, and OnNotify casts it
// back to a signed number.
constexpr ScaleRow SCALE_ROWS[] = {{1397, -1}, {1396, 0}, {1398, 1}, {1399, 2}, {79617, 3}, {79618, 4}};

// The quality presets by slider position.
struct QualityPreset {
    uint32_t terrain, reflections, texFilter, shadow, textureLod, postProcess;
};
// SelectCurrent works backwards from terrain, reflections and shadow quality to a position, so a
// change to these columns needs a matching change there.
constexpr QualityPreset QUALITY_PRESETS[] = {
    {1, 0, 0, 1, 1, 0},
    {2, 1, 0, 2, 0, 0},
    {3, 2, 0, 3, 0, 1},
    {3, 3, 1, 4, 0, 1},
};
constexpr uint32_t QUALITY_TOP = 3;

constexpr float LABEL_WIDTH = 300.0f, ROW_GAP = 5.0f;

// refreshStart and refreshCount mark a slice of m_refreshRates. The windowed entries have no size
// of their own and share the slice of one element at index 0.
struct DisplayEntry {
    uint32_t mode, style, width, height, refreshStart, refreshCount;
};

uint32_t Child(uint32_t frame, uint32_t code) { return FrameGetChild(frame, code); }

// Gives -1 for a list that does not exist, the same sign callers test for when nothing is
// selected.
int32_t Selection(uint32_t list) { return list ? CtlDropListGetSelection(list) : -1; }

// Takes a position in the list, not an item value; the two differ in the multisample and interface
// size lists.
void Select(uint32_t list, uint32_t index) { CtlSendMsg96(list, index); }

uint32_t Metric(uint32_t mode, uint32_t metric) { return GrDeviceGetModeMetric(nullptr, mode, metric); }

// Writes the value for both modes, so it still holds after a switch between window and full
// screen.
void SetBothModes(uint32_t metric, uint32_t value) {
    GrDeviceSetModeMetric(nullptr, GR_MODE_WINDOWED, metric, value);
    GrDeviceSetModeMetric(nullptr, GR_MODE_FULLSCREEN, metric, value);
}

// Treats the resolution, refresh and multisample lists as the wanted state and the device as the
// actual one. A selection leads to Apply, which sends only the differences to the device and
// returns result bits; ApplyChanges then commits, asks for confirmation or reverts. Revert puts
// the committed selections back into the lists and runs Apply again, so both directions share one
// path. The quality slider, interface size and DPI box take effect directly and have no part in
// this.
class CDlgOptGr : public CDlgOptPage {
public:
    void OnCreate(void* p1, uint32_t) override;
    void OnNotify(void* p1) override;
    void OnTimer(void*) override { Relayout(); }
    void OnUiScale(void*) override { Relayout(); }
    void OnScreenMetrics() { FillScaleList(); }
    // An input method of kind 3 takes multisampling from full screen (the frame driver sets
    // the metric): the list offers what is left.
    void OnImeLanguage(const FrameImeLanguageMsg* msg) {
        if (msg && msg->newLanguage == DLG_OPT_GR_IME_NO_MULTISAMPLE) FillMultiSampleList();
    }

private:
    void CreateControls();
    void BuildLayout();
    void Relayout();
    void ScheduleRelayout();
    void FillScaleList();
    void FillDisplayEntries();
    void FillRefreshList(uint32_t entryIndex);
    void FillMultiSampleList();
    void SelectCurrent();
    uint32_t Apply();
    void ApplyChanges(uint32_t result);
    void ApplyQuality(uint32_t position);
    void Commit();
    void Revert();

    // The list position of each table row. It means something only where m_msOffered is true,
    // since a row left out also holds 0.
    uint32_t m_msIndex[MS_ROW_COUNT] = {};
    bool m_msOffered[MS_ROW_COUNT] = {};
    // The rates of the entries one after another, with a 0 in front that stands for the default
    // rate.
    std::vector<uint32_t> m_refreshRates;
    // In the same order as the resolution list, so a list index is an index here. It is filled
    // once, at creation, which keeps the indexes saved in user data valid.
    std::vector<DisplayEntry> m_modes;
    bool m_relayoutPending = false;
};

// The controls come first because each later step looks them up. The slider gets its range before
// SelectCurrent sends it a value, and the entries must exist before one can be selected.
void CDlgOptGr::OnCreate(void*, uint32_t) {
    m_layout.SetFrame(m_frameId);
    CreateControls();
    FrameSubscribeMsg(m_frameId, FRAME_MSG_UI_SCALE);
    FrameSubscribeMsg(m_frameId, FRAME_MSG_SCREEN_METRICS);
    FrameSubscribeMsg(m_frameId, FRAME_MSG_IME_LANGUAGE);
    FrameSetTextStyle(Child(m_frameId, DLG_OPT_GR_HEADER), 8);
    CtlSliderSetRange(Child(m_frameId, DLG_OPT_GR_QUALITY), 0, QUALITY_TOP);
    FrameSendMsg(Child(m_frameId, DLG_OPT_GR_DPI), CTL_BTN_MSG_SET_CHECKED,
                 (void*)(uintptr_t)(PrGetFlag(UI_PREF_FLAG_DPI_SCALING) != 0), nullptr);
    FillMultiSampleList();
    FillScaleList();
    FillDisplayEntries();
    SelectCurrent();
    // The starting state counts as committed, so a refusal of the very first change has something
    // to go back to.
    Commit();
    BuildLayout();
}

void CDlgOptGr::CreateControls() {
    const uint32_t f = m_frameId;
    auto label = [f](uint32_t code, uint32_t text, const char16_t* name, uint32_t style = 0) {
        FrameCreate(f, style, code, CtlTextProc, (void*)TextCode(text), name);
    };
    auto drop = [f](uint32_t code, const char16_t* name) { FrameCreate(f, 0, code, UiCtlDropListProc, nullptr, name); };
    label(DLG_OPT_GR_HEADER, TEXT_HEADER, u"TxtHeader");
    label(DLG_OPT_GR_TXT_RESOLUTION, TEXT_RESOLUTION, u"TxtResolution");
    drop(DLG_OPT_GR_RESOLUTION, u"DropResolution");
    label(DLG_OPT_GR_TXT_REFRESH, TEXT_REFRESH, u"TxtRefresh");
    drop(DLG_OPT_GR_REFRESH, u"DropRefresh");
    label(DLG_OPT_GR_TXT_MULTISAMPLE, TEXT_MULTISAMPLE, u"TxtMultiSample");
    drop(DLG_OPT_GR_MULTISAMPLE, u"DropMultiSample");
    label(DLG_OPT_GR_TXT_SCALE, TEXT_SCALE, u"TxtScale");
    drop(DLG_OPT_GR_SCALE, u"DropScale");
    FrameCreate(f, CTL_BTN_STYLE_TOGGLE, DLG_OPT_GR_DPI, UiCtlBtnProc, (void*)TextCode(TEXT_DPI), u"ChkDpiScaling");
    label(DLG_OPT_GR_TXT_QUALITY, TEXT_QUALITY, u"TxtQualityLabel");
    label(DLG_OPT_GR_TXT_QUALITY_LOW, TEXT_QUALITY_LOW, u"TxtQualityLow");
    label(DLG_OPT_GR_TXT_QUALITY_HIGH, TEXT_QUALITY_HIGH, u"TxtQualityHigh", CTLTEXT_STYLE_RIGHT);
    // Created without a range; OnCreate sets 0 to QUALITY_TOP right afterwards.
    FrameCreate(f, 0, DLG_OPT_GR_QUALITY, UiCtlSliderProc, nullptr, u"SliderQuality");
    FrameCreate(f, 0, DLG_OPT_GR_ADVANCED, DlgOptGrAdvancedProc, nullptr, u"Advanced");
}

// A column of label and control rows (labels LABEL_WIDTH wide), the quality slider between
// its two end labels, then the advanced panel.
void CDlgOptGr::BuildLayout() {
    m_layout.Clear();
    const MathVec2 labelDims = {LABEL_WIDTH, 0.0f};
    m_layout.BeginColumn(3, 0, 1);
    m_layout.AddFrame(DLG_OPT_GR_HEADER, 3, 0, 1);
    m_layout.AddSpacer(ROW_GAP, 1, 0);
    const uint32_t rows[][2] = {
        {DLG_OPT_GR_TXT_RESOLUTION, DLG_OPT_GR_RESOLUTION},
        {DLG_OPT_GR_TXT_REFRESH, DLG_OPT_GR_REFRESH},
        {DLG_OPT_GR_TXT_MULTISAMPLE, DLG_OPT_GR_MULTISAMPLE},
        {DLG_OPT_GR_TXT_SCALE, DLG_OPT_GR_SCALE},
    };
    for (const auto& row : rows) {
        m_layout.BeginRow(3, 0, 1);
        // The fixed label width lines the controls up in one column whatever the length of the
        // texts.
        m_layout.AddFrame(row[0], 0, 1, 1)->SetDims(&labelDims, Ui::CLayout::DIMS_FIXED);
        m_layout.AddFrame(row[1], 3, 1, 1);
        m_layout.End();
        m_layout.AddSpacer(ROW_GAP, 1, 0);
    }
    m_layout.AddFrame(DLG_OPT_GR_DPI, 0, 0, 1);
    m_layout.AddSpacer(ROW_GAP, 1, 0);
    m_layout.BeginRow(3, 0, 1);
    m_layout.AddFrame(DLG_OPT_GR_TXT_QUALITY, 0, 1, 1)->SetDims(&labelDims, Ui::CLayout::DIMS_FIXED);
    // The right half of this row is a column of its own: the two end labels side by side, with the
    // slider beneath them.
    m_layout.BeginColumn(3, 0, 1);
    m_layout.BeginRow(3, 0, 1);
    m_layout.AddFrame(DLG_OPT_GR_TXT_QUALITY_LOW, 0, 0, 1);
    m_layout.AddFrame(DLG_OPT_GR_TXT_QUALITY_HIGH, 3, 0, 1);
    m_layout.End();
    m_layout.AddFrame(DLG_OPT_GR_QUALITY, 3, 0, 1);
    m_layout.End();
    m_layout.End();
    m_layout.AddSpacer(ROW_GAP * 3, 1, 0);
    m_layout.AddFrame(DLG_OPT_GR_ADVANCED, 3, 0, 1);
    m_layout.End();
    FrameRequestLayout(m_frameId);
}

// The flag is cleared before the rebuild, so a request that arrives from here on schedules a new
// one. Both the timer and a change of interface scale come through here.
void CDlgOptGr::Relayout() {
    m_relayoutPending = false;
    BuildLayout();
    FrameInvalidateLayout(m_frameId);
}

// Further requests before the timer fires are covered by the rebuild already on its way.
void CDlgOptGr::ScheduleRelayout() {
    if (m_relayoutPending) return;
    m_relayoutPending = true;
    FrameSetTimer(m_frameId, 0, 0.0f);
}

// Called at creation and again when the screen metrics change, because the window's size decides
// whether the list is enabled.
void CDlgOptGr::FillScaleList() {
    const uint32_t list = Child(m_frameId, DLG_OPT_GR_SCALE);
    if (!list) return;
    CtlDropListClear(list);
    const bool largest = !UiIsSteamDeck() && FeatureIsEnabled(FEATURE_LARGEST_FONTS);
    const int32_t current = FrameGetUiSize();
    uint32_t count = 0;
    for (const ScaleRow& row : SCALE_ROWS) {
        // The two largest sizes need the feature and are left out on Steam Deck. They are the last
        // rows, and count moves only for added rows, so it stays the position of the next item.
        if ((row.size == 3 || row.size == 4) && !largest) continue;
        CtlDropListAddItem(list, TextCode(row.text), (uint32_t)row.size);
        // If the size in use is one of the rows left out, nothing is selected here.
        if (row.size == current) Select(list, count);
        ++count;
    }
    const uint32_t mode = GrDeviceGetMode(nullptr);
    const UiMockDevice* mock = UiGetMockDevice();
    // The mode is checked before its metrics are read. Both dimensions must be above the minimum:
    // 1280 x 600 leaves the list disabled, 1280 x 720 enables it unless the mock device's flag is
    // set.
    const bool enable = mode < GR_MODES && Metric(mode, GR_METRIC_WIDTH) > UI_SIZE_MIN_WIDTH &&
                        Metric(mode, GR_METRIC_HEIGHT) > UI_SIZE_MIN_HEIGHT && !(mock && mock->uiSizeFlag);
    FrameEnable(list, enable);
}

// Entries 0 to 2 are the windowed styles; then one entry per full-screen size the device
// lists, with that size's refresh rates ascending and without repeats (a size listed at
// several colour depths names each rate more than once).
void CDlgOptGr::FillDisplayEntries() {
    m_modes.clear();
    m_refreshRates.clear();
    // Index 0 is kept for the windowed entries, whose refresh list then shows the single default
    // item.
    m_refreshRates.push_back(0);
    for (uint32_t style = 0; style < DLG_OPT_GR_WINDOWED_ENTRIES; ++style)
        m_modes.push_back({GR_MODE_WINDOWED, style, 0, 0, 0, 1});
    // Grouping by size gathers the rates of a size even when the device lists its modes scattered.
    std::map<std::pair<uint32_t, uint32_t>, std::vector<uint32_t>> sizes;
    const uint32_t interfaceId = GrDeviceGetInterface(nullptr);
    for (uint32_t index = 0; index < MAX_ENUMERATED_MODES; ++index) {
        uint32_t width, height, bits, refresh;
        if (!GrEnumModes(interfaceId, 0, index, &width, &height, &bits, &refresh)) break;
        // Skips this mode only; the loop goes on, as a later mode may still qualify.
        if (bits < MIN_COLOR_BITS || width < MIN_WIDTH || height < MIN_HEIGHT) continue;
        sizes[{width, height}].push_back(refresh);
    }
    // The map keeps sizes by width, then height.
    for (auto& [size, rates] : sizes) {
        // The sort has to come first because unique removes only neighbouring repeats: 144, 60, 60
        // becomes 60, 60, 144 and then 60, 144.
        std::sort(rates.begin(), rates.end());
        rates.erase(std::unique(rates.begin(), rates.end()), rates.end());
        // Read before the insert, so it points at the first rate about to be added. If the first
        // size has two rates, it gets start 1 and count 2, and the next size starts at 3.
        const uint32_t start = (uint32_t)m_refreshRates.size();
        m_refreshRates.insert(m_refreshRates.end(), rates.begin(), rates.end());
        m_modes.push_back({GR_MODE_FULLSCREEN, 0, size.first, size.second, start, (uint32_t)rates.size()});
    }
    const uint32_t list = Child(m_frameId, DLG_OPT_GR_RESOLUTION);
    CtlDropListClear(list);
    // Adds one item for each entry without skipping any, which keeps list positions and m_modes in
    // step.
    for (const DisplayEntry& e : m_modes) {
        if (e.mode == GR_MODE_WINDOWED) {
            CtlDropListAddItem(list, TextCode(TEXT_WINDOWED[e.style]), 0);
            continue;
        }
        // Two 32-bit numbers of up to 10 digits, the three characters between them and the
        // terminator take 24 places at most.
        char16_t size[32];
        StrPrintf(size, 32, u"%u x %u", e.width, e.height);
        CtlDropListAddItem(list, TextCodeFormat(TEXT_FULLSCREEN_SIZE, TEXT_PARAM_STR1, size, TEXT_PARAM_END), 0);
    }
}

// Shows the rates of one entry, item i being the rate at refreshStart + i. Apply uses the same sum
// to turn the selection back into a rate, so no item may be skipped here.
void CDlgOptGr::FillRefreshList(uint32_t entryIndex) {
    const uint32_t list = Child(m_frameId, DLG_OPT_GR_REFRESH);
    CtlDropListClear(list);
    ASSERT(entryIndex < m_modes.size());
    const DisplayEntry& e = m_modes[entryIndex];
    ASSERT_TEXT(e.refreshCount, "res.refreshCount");
    for (uint32_t i = 0; i < e.refreshCount; ++i) {
        const uint32_t rate = m_refreshRates[e.refreshStart + i];
        CtlDropListAddItem(list, rate ? TextCodeFormat(TEXT_REFRESH_RATE, TEXT_PARAM_NUM1, rate, TEXT_PARAM_END)
                                      : TextCode(TEXT_REFRESH_DEFAULT),
                           rate);
    }
    // The rates ascend, so this is the lowest one; callers that want another select it afterwards.
    Select(list, 0);
    // A windowed entry has nothing to choose, so its list is shown but disabled.
    FrameEnable(list, e.mode == GR_MODE_FULLSCREEN);
}

// The rows the device can do; the current level's row is selected, and a level the list does
// not offer (a device value past the table, a row the capabilities leave out) selects row 0.
void CDlgOptGr::FillMultiSampleList() {
    const uint32_t list = Child(m_frameId, DLG_OPT_GR_MULTISAMPLE);
    CtlDropListClear(list);
    const uint32_t mode = GrDeviceGetMode(nullptr);
    // Takes effect only while full screen is the current mode; in a window the device levels stay
    // on offer.
    const bool flagRow = Metric(GR_MODE_FULLSCREEN, GR_METRIC_FULLSCREEN_NO_MULTISAMPLE) != 0 &&
                         mode == GR_MODE_FULLSCREEN;
    const uint32_t caps = GrDeviceGetMetric(nullptr, GR_METRIC_CAPS);
    const bool postProcess = PrGetFlag(PREF_FLAG_POST_PROCESS) != 0;
    uint32_t count = 0;
    for (uint32_t r = 0; r < MS_ROW_COUNT; ++r) {
        const MsRow& row = MS_ROWS[r];
        // Reset on each filling, since a row offered last time may be left out now.
        m_msIndex[r] = 0;
        m_msOffered[r] = false;
        // A row needs its whole capability mask; row 0 has no mask and passes on any device.
        if (row.caps && (caps & row.caps) != row.caps) continue;
        if (flagRow && row.value >= 2) continue;
        // FXAA is part of post-processing, so the row is missing while the post-processing
        // preference is off.
        if (row.value == MS_VALUE_FXAA && !postProcess) continue;
        CtlDropListAddItem(list, TextCode(row.text), 0);
        // The item's value is set by a message of its own, addressed by the position the item has
        // just taken. Apply later reads this value, not the position.
        const CtlDropListValueMsg value = {count, row.value};
        FrameSendMsg(list, CTL_DROP_LIST_MSG_SET_VALUE, (void*)&value, nullptr);
        // If the device has only the bits 0x400 and 0x800 and post-processing is off, rows 0, 2
        // and 3 land at positions 0, 1 and 2.
        m_msIndex[r] = count++;
        m_msOffered[r] = true;
    }
    const uint32_t level = mode < GR_MODES ? Metric(mode, GR_METRIC_MULTISAMPLE) : 0;
    uint32_t row = 0;
    // Device level 2 is row 3; Apply reverses this with v - 1. FXAA is looked at only when the
    // device level is 0, so a real level takes precedence.
    if (level >= 1 && level <= MS_MAX_LEVEL) row = level + 1;
    else if (level == 0 && (PrGetPostProcessMask() & POST_FEATURE_FXAA)) row = MS_VALUE_FXAA;
    Select(list, m_msOffered[row] ? m_msIndex[row] : 0);
}

// Moves the controls to what the device and the preferences say now. It runs at creation and when
// the advanced panel reports a change.
void CDlgOptGr::SelectCurrent() {
    const uint32_t f = m_frameId;
    const uint32_t mode = GrDeviceGetMode(nullptr);
    // Entry 0, the first windowed style, remains when the mode is unknown or no entry matches the
    // device's size.
    uint32_t entry = 0;
    if (mode < GR_MODES) {
        const uint32_t style = Metric(mode, GR_METRIC_BORDERLESS);
        for (uint32_t i = 0; i < m_modes.size(); ++i) {
            const DisplayEntry& e = m_modes[i];
            if (e.mode != mode || e.style != style) continue;
            // Windowed entries carry no size, so only full-screen ones are compared by width and
            // height.
            if (e.mode == GR_MODE_FULLSCREEN &&
                (e.width != Metric(mode, GR_METRIC_WIDTH) || e.height != Metric(mode, GR_METRIC_HEIGHT)))
                continue;
            entry = i;
            break;
        }
    }
    Select(Child(f, DLG_OPT_GR_RESOLUTION), entry);
    // Refills the list and selects its first item, so it must run before the search for the
    // current rate, and that item stays selected if the rate is not listed.
    FillRefreshList(entry);
    if (mode < GR_MODES) {
        const uint32_t rate = Metric(mode, GR_METRIC_FULLSCREEN_REFRESH);
        const DisplayEntry& e = m_modes[entry];
        for (uint32_t i = 0; i < e.refreshCount; ++i)
            if (m_refreshRates[e.refreshStart + i] == rate) {
                Select(Child(f, DLG_OPT_GR_REFRESH), i);
                break;
            }
    }
    FillMultiSampleList();

    uint32_t terrain = PrGetEnum(PREF_ENUM_TERRAIN_QUALITY);
    if (terrain < 1 || terrain > 3) terrain = DLG_OPT_GR_TERRAIN_DEFAULT;
    uint32_t position = terrain - 1;
    // The two lowest presets have no post-processing, so if it is running the slider shows at
    // least position 2, even with terrain 1.
    if (position <= 1 && PostProcGetFlags()) position = 2;
    // Presets 2 and 3 share terrain 3; reflections 3 together with shadow quality 4 are what mark
    // the top one.
    if (PrGetEnum(PREF_ENUM_REFLECTIONS) == 3 && PrGetEnum(PREF_ENUM_SHADOW_QUALITY) == 4) position = QUALITY_TOP;
    FrameSendMsg(Child(f, DLG_OPT_GR_QUALITY), CTL_SLIDER_MSG_SET_VALUE, (void*)(uintptr_t)position, nullptr);
}

void CDlgOptGr::Commit() {
    for (uint32_t code : {DLG_OPT_GR_RESOLUTION, DLG_OPT_GR_REFRESH, DLG_OPT_GR_MULTISAMPLE}) {
        const uint32_t list = Child(m_frameId, code);
        // Stores list positions, not rates or levels. A list without a selection stores
        // 0xFFFFFFFF, which Revert's range checks turn into item 0.
        FrameSetUserData(list, (uintptr_t)(uint32_t)Selection(list));
    }
}

// Every metric is read before the first is set: a getter hands pending changes to the back
// end, which would otherwise be asked to validate half a change (a new width with the old
// height).
uint32_t CDlgOptGr::Apply() {
    const uint32_t f = m_frameId;
    const uint32_t mode = GrDeviceGetMode(nullptr);
    const uint32_t style = Metric(GR_MODE_WINDOWED, GR_METRIC_BORDERLESS);
    const uint32_t width = Metric(GR_MODE_FULLSCREEN, GR_METRIC_WIDTH);
    const uint32_t height = Metric(GR_MODE_FULLSCREEN, GR_METRIC_HEIGHT);
    const uint32_t refresh = Metric(GR_MODE_FULLSCREEN, GR_METRIC_FULLSCREEN_REFRESH);
    const uint32_t fullNoMultisample = Metric(GR_MODE_FULLSCREEN, GR_METRIC_FULLSCREEN_NO_MULTISAMPLE);
    const uint32_t msWindowed = Metric(GR_MODE_WINDOWED, GR_METRIC_MULTISAMPLE);
    const uint32_t msFull = Metric(GR_MODE_FULLSCREEN, GR_METRIC_MULTISAMPLE);

    // Collects the outcome: DLG_OPT_GR_CONFIRM for a change to full-screen size, rate or mode,
    // DLG_OPT_GR_REFUSED if the device rejects the whole. A new windowed style or multisample
    // level alone asks for no confirmation.
    uint32_t result = 0;
    const int32_t resIndex = Selection(Child(f, DLG_OPT_GR_RESOLUTION));
    ASSERT_TEXT(resIndex >= 0 && (uint32_t)resIndex < m_modes.size(), "resIndex != CTL_DROPLIST_INDEX_NULL");
    const DisplayEntry& e = m_modes[(uint32_t)resIndex];
    if (e.mode == GR_MODE_WINDOWED) {
        // The windowed entries come first in m_modes, in order of style, so the list index is the
        // style.
        const uint32_t newStyle = (uint32_t)resIndex < DLG_OPT_GR_WINDOWED_ENTRIES ? (uint32_t)resIndex : 0;
        if (newStyle != style) {
            GrDeviceSetModeMetric(nullptr, GR_MODE_WINDOWED, GR_METRIC_BORDERLESS, newStyle);
            PrSetValue(UI_PREF_VALUE_SCREEN_BORDERLESS, newStyle);
        }
    } else {
        // Width and height are compared one by one: going from 1920 x 1080 to 1920 x 1200 sets
        // only the height, but still asks for confirmation.
        if (width != e.width) {
            GrDeviceSetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_WIDTH, e.width);
            result |= DLG_OPT_GR_CONFIRM;
        }
        if (height != e.height) {
            GrDeviceSetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_HEIGHT, e.height);
            result |= DLG_OPT_GR_CONFIRM;
        }
        // The refresh list must already belong to the selected entry, because its index is applied
        // to that entry's slice. OnNotify refills it before calling here.
        const int32_t refreshIndex = Selection(Child(f, DLG_OPT_GR_REFRESH));
        ASSERT_TEXT(refreshIndex >= 0 && (uint32_t)refreshIndex < e.refreshCount,
                    "refreshIndex != CTL_DROPLIST_INDEX_NULL");
        const uint32_t rate = m_refreshRates[e.refreshStart + (uint32_t)refreshIndex];
        if (rate != refresh) {
            GrDeviceSetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_FULLSCREEN_REFRESH, rate);
            PrSetValue(UI_PREF_VALUE_REFRESH, rate);
            result |= DLG_OPT_GR_CONFIRM;
        }
    }
    const uint32_t msList = Child(f, DLG_OPT_GR_MULTISAMPLE);
    const int32_t msIndex = Selection(msList);
    ASSERT_TEXT(msIndex >= 0, "multiSampleIndex != CTL_DROPLIST_INDEX_NULL");
    const uint32_t v = CtlDropListGetItemValue(msList, (uint32_t)msIndex);
    // Item values 2 to 5 give levels 1 to 4. No multisampling (0) and FXAA (1) both give level 0,
    // since FXAA is handled further down as post-processing.
    const uint32_t level = v >= 2 && v <= 5 ? v - 1 : 0;
    // Compared with the level of the mode being entered. A difference is written to both modes,
    // but full screen is left out while its metric forbids multisampling.
    if (level != (e.mode == GR_MODE_WINDOWED ? msWindowed : msFull)) {
        GrDeviceSetModeMetric(nullptr, GR_MODE_WINDOWED, GR_METRIC_MULTISAMPLE, level);
        if (!fullNoMultisample) GrDeviceSetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_MULTISAMPLE, level);
        PrSetEnum(PREF_ENUM_MULTI_SAMPLE, level);
    }
    // Comes after the metrics, so the mode being entered already has its new size, rate and level.
    if (mode != e.mode) {
        GrDeviceSetMode(nullptr, e.mode);
        if (e.mode == GR_MODE_WINDOWED) PrSetFlag(PREF_FLAG_WINDOWED, 1);
        else result |= DLG_OPT_GR_CONFIRM;
    }
    // Leaves before the FXAA preference is touched, so a refused change does not alter
    // post-processing.
    if (!GrDeviceValidate(nullptr)) return result | DLG_OPT_GR_REFUSED;
    const uint32_t maskBefore = PrGetPostProcessMask();
    // Selecting any row other than FXAA clears the flag, so the two kinds of smoothing are not
    // chosen together. The mask is read before and after to see whether this made a difference.
    PrSetFlag(PREF_FLAG_POST_PROC_FXAA, v == MS_VALUE_FXAA);
    const uint32_t mask = PrGetPostProcessMask();
    // Only a running post-processing takes the new mask; one that is off stays off.
    if (mask != maskBefore && PostProcGetFlags()) {
        PostProcRelease();
        PostProcSetQuality(mask);
    }
    return result;
}

// Ends a change in one of three ways. Refusal is tested first, because a refused result may carry
// the confirm bit as well.
void CDlgOptGr::ApplyChanges(uint32_t result) {
    const uint32_t f = m_frameId;
    if (result & DLG_OPT_GR_REFUSED) {
        // The old state is restored before the message box is made, so the player reads it on a
        // display that works.
        Revert();
        if (!FrameIsValid(f)) return;  // the revert failed too and the program is ending
        if (uint32_t old = Child(f, DLG_OPT_GR_REFUSAL)) FrameDestroy(old);
        const uint32_t box = FrameCreate(f, DLG_MSG_STYLE_BTN_OK | DLG_MSG_STYLE_IMAGE_0 | FRAME_STYLE_POPUP,
                                         DLG_OPT_GR_REFUSAL, UiCtlMsgBoxProc, (void*)TextCode(TEXT_REFUSED), nullptr);
        FramePushClass(box, UiCtlDlgProc, 0);
        DlgMsgSetButtonText(box, DLG_MSG_CODE_BTN_OK, TextCode(TEXT_REFUSED_OK));
    } else if (result & DLG_OPT_GR_CONFIRM) {
        // A second change during a countdown replaces the box. Nothing is committed in between, so
        // a revert goes back to the last confirmed state, not to the intermediate one.
        if (uint32_t old = Child(f, DLG_OPT_GR_COUNTDOWN)) FrameDestroy(old);
        const uint32_t box =
            FrameCreate(f, FRAME_STYLE_POPUP, DLG_OPT_GR_COUNTDOWN, DlgTimeoutProc, (void*)TextCode(TEXT_CONFIRM), nullptr);
        FramePushClass(box, UiCtlDlgProc, 0);
        DlgMsgSetButtonText(box, DLG_MSG_CODE_BTN_NO, TextCode(TEXT_CONFIRM_REVERT));
        DlgMsgSetButtonText(box, DLG_MSG_CODE_BTN_YES, TextCode(TEXT_CONFIRM_KEEP));
        FrameSetTimer(box, DLG_OPT_GR_CONFIRM_SECONDS, 0.0f);
    } else {
        // No confirmation needed: the new selection becomes the one to go back to.
        Commit();
    }
}

// Back to what is in force: the committed entry, refresh rate and multisample row.
void CDlgOptGr::Revert() {
    const uint32_t f = m_frameId;
    const uint32_t resolution = Child(f, DLG_OPT_GR_RESOLUTION);
    const uint32_t entry = (uint32_t)FrameGetUserData(resolution);
    Select(resolution, entry < m_modes.size() ? entry : 0);
    // Refilling selects the first rate, so the committed rate has to be selected after this.
    FillRefreshList(entry < m_modes.size() ? entry : 0);
    const uint32_t refresh = Child(f, DLG_OPT_GR_REFRESH);
    // Despite the variable's name this is a position in the list, so it is checked against the
    // item count.
    const uint32_t rate = (uint32_t)FrameGetUserData(refresh);
    Select(refresh, rate < CtlDropListGetCount(refresh) ? rate : 0);
    const uint32_t ms = Child(f, DLG_OPT_GR_MULTISAMPLE);
    const uint32_t row = (uint32_t)FrameGetUserData(ms);
    Select(ms, row < CtlDropListGetCount(ms) ? row : 0);
    // A confirm bit in the result is ignored, since the player had this state before. A second
    // refusal leaves no state to fall back on, so the program shows a message and quits.
    if (!(Apply() & DLG_OPT_GR_REFUSED)) return;
    AlertShowMessage(ConstTxtEmbGet(TEXTEMB_VIDEO_REVERT_FAILED), URL_DRIVER_HELP);
    EventQuit();
}

void CDlgOptGr::ApplyQuality(uint32_t position) {
    // The position arrives as an unsigned number, so this one test also stops negative values
    // before they index the table.
    if (position > QUALITY_TOP) return;
    const QualityPreset& p = QUALITY_PRESETS[position];
    // Each setting is both applied to its module and stored as a preference. The terrain value
    // also serves as detail metric and shader quality, so position 2 puts 3 in all of them.
    MapSetPref(MAP_PREF_TEX_QUALITY, p.terrain);
    PrSetEnum(PREF_ENUM_TERRAIN_QUALITY, p.terrain);
    SetBothModes(GR_METRIC_DETAIL, p.terrain);
    PrSetEnum(PREF_ENUM_SHADER_QUALITY, p.terrain);
    MapSetPref(MAP_PREF_REFLECTIONS, p.reflections);
    PrSetEnum(PREF_ENUM_REFLECTIONS, p.reflections);
    SetBothModes(GR_METRIC_TEX_FILTER, p.texFilter);
    PrSetValue(UI_PREF_VALUE_TEX_FILTER_MODE, p.texFilter);
    PrSetFlag(PREF_FLAG_PLAYER_RESOLUTION, p.texFilter);
    AvShadowSetQuality(p.shadow);
    PrSetEnum(PREF_ENUM_SHADOW_QUALITY, p.shadow);
    SetBothModes(GR_METRIC_TEXTURE_DROP, p.textureLod);
    PrSetValue(PREF_VALUE_TEXTURE_LOD, p.textureLod);
    // Position 2 or 3 starts post-processing with the stored mask, and 0 or 1 releases it.
    if (p.postProcess) PostProcSetQuality(PrGetPostProcessMask());
    else PostProcRelease();
    PrSetFlag(PREF_FLAG_POST_PROCESS, p.postProcess);
}

void CDlgOptGr::OnNotify(void* p1) {
    const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
    if (!n) return;
    const uint32_t f = m_frameId;
    // This notice only schedules a relayout and returns, so it does not reach the cases below for
    // children coded under the countdown box.
    if (n->notifyId == 4 && n->childCode < DLG_OPT_GR_COUNTDOWN) {
        ScheduleRelayout();
        return;
    }
    switch (n->childCode) {
        case DLG_OPT_GR_ADVANCED:
            if (n->notifyId == DLG_OPT_GR_NOTIFY_CHANGED) SelectCurrent();
            break;
        case DLG_OPT_GR_RESOLUTION:
            if (n->notifyId != CTL_DROP_LIST_NOTIFY_SELECTION) break;
            // Must run before Apply, which would otherwise read a position in the previous entry's
            // rates. A new full-screen size therefore starts at its lowest rate.
            if (const int32_t i = Selection(Child(f, DLG_OPT_GR_RESOLUTION)); i >= 0) FillRefreshList((uint32_t)i);
            ApplyChanges(Apply());
            break;
        case DLG_OPT_GR_REFRESH:
            if (n->notifyId == CTL_DROP_LIST_NOTIFY_SELECTION) ApplyChanges(Apply());
            break;
        case DLG_OPT_GR_MULTISAMPLE:
            if (n->notifyId != CTL_DROP_LIST_NOTIFY_SELECTION) break;
            {
                const uint32_t result = Apply();
                ApplyChanges(result);
                // The advanced panel is refreshed because Apply may have changed the FXAA flag and
                // the post-processing mask. After a refusal nothing new is in force, and the frame
                // may be gone if the program is ending.
                if (!(result & DLG_OPT_GR_REFUSED) && FrameIsValid(f))
                    FrameSendMsg(Child(f, DLG_OPT_GR_ADVANCED), DLG_OPT_GR_MSG_REFRESH, nullptr, nullptr);
            }
            break;
        case DLG_OPT_GR_QUALITY:
            if (n->notifyId != CTL_SLIDER_NOTIFY_CHANGE) break;
            ApplyQuality((uint32_t)(uintptr_t)n->p1);
            // Called once after the preset has set the map preferences, then the advanced panel
            // reads the new values.
            MapApplyTerrainPrefs();
            FrameSendMsg(Child(f, DLG_OPT_GR_ADVANCED), DLG_OPT_GR_MSG_REFRESH, nullptr, nullptr);
            break;
        case DLG_OPT_GR_SCALE: {
            if (n->notifyId != CTL_DROP_LIST_NOTIFY_SELECTION) break;
            const uint32_t list = Child(f, DLG_OPT_GR_SCALE);
            const int32_t i = Selection(list);
            if (i < 0) break;
            const int32_t size = (int32_t)CtlDropListGetItemValue(list, (uint32_t)i);
            FrameSetUiSize(size);
            // Steam Deck keeps its interface size in a preference of its own, so the two sizes do
            // not overwrite each other.
            if (UiIsSteamDeck()) PrSetValue(PREF_VALUE_MOBILE_UI_SCALE, (uint32_t)size);
            else PrSetEnum(PREF_ENUM_UI_SCALE, (uint32_t)size);
            break;
        }
        case DLG_OPT_GR_DPI:
            if (n->notifyId != CTL_BTN_NOTIFY_CHECKED && n->notifyId != CTL_BTN_NOTIFY_UNCHECKED) break;
            {
                const bool checked = n->notifyId == CTL_BTN_NOTIFY_CHECKED;
                FrameSetDpi(checked, 0);
                PrSetFlag(UI_PREF_FLAG_DPI_SCALING, checked);
            }
            break;
        case DLG_OPT_GR_COUNTDOWN:
            // The new selection is committed only now, when the player keeps it; until then the
            // user data still holds the former one.
            if (n->notifyId == DLG_OPT_GR_NOTIFY_KEEP) Commit();
            else if (n->notifyId == DLG_OPT_GR_NOTIFY_REVERT) Revert();
            break;
        default: break;
    }
}

}  // namespace

void DlgOptGrProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_MEASURE:
            DlgOptPageMeasure(hdr, p1, p2);
            return;
        case FRAME_MSG_SCREEN_METRICS:
            // The cast holds because this procedure creates the frame's instance as a CDlgOptGr.
            // The message still goes on to the default procedure, with or without an instance.
            if (UiCtl* ctl = hdr->param && *hdr->param ? UiCtlInstanceGet(hdr) : nullptr)
                static_cast<CDlgOptGr*>(ctl)->OnScreenMetrics();
            FrameDefProc(hdr, p1, p2);
            return;
        case FRAME_MSG_IME_LANGUAGE:
            if (UiCtl* ctl = hdr->param && *hdr->param ? UiCtlInstanceGet(hdr) : nullptr)
                static_cast<CDlgOptGr*>(ctl)->OnImeLanguage((const FrameImeLanguageMsg*)p1);
            FrameDefProc(hdr, p1, p2);
            return;
        default: UiCtlInstance<CDlgOptGr>(hdr, p1, p2); return;
    }
}
