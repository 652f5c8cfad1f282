#include "Game/Ui/UiDevice.h"

#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/Ddi/GrDdi.h"
#include "Game/Param/Param.h"
#include "Game/Pref/Pref.h"

// The device is described for both display modes before the first validation, so that a
// fallback only has to change what it gives up on. The back end decides what it accepts: a
// refused mode fails the validation and the next, plainer one is tried.

namespace {

const char16_t UI_WINDOW_TITLE[] = u"Torvane Corvald";

constexpr UiMockDevice UI_MOCK_DEVICES[] = {
    {u"SteamDeck", 1280, 800, 96, 2, 1, 0},
};

// The full-screen size used when the stored one is not offered, or the start keys were held.
constexpr uint32_t UI_DEFAULT_SCREEN_X = 800;
constexpr uint32_t UI_DEFAULT_SCREEN_Y = 600;
constexpr uint32_t UI_SCREEN_COLOR_BITS = 24;
constexpr uint32_t UI_METRIC_TEXTURE_FILTER = 12;  // forced texture filtering

// The last resorts, each tried in full screen at the display's own refresh rate.
struct UiFallbackMode {
    uint32_t width, height, colorBits;
};
constexpr UiFallbackMode UI_FALLBACK_MODES[] = {
    {1024, 768, 32}, {1024, 768, 16}, {800, 600, 32}, {800, 600, 16}, {640, 480, 16},
};

// Video-card tables: {vendor, first device id, last device id}.
struct UiCardRange {
    uint32_t vendor, first, last;
};
// Cards that cannot draw the game as it is meant.
constexpr UiCardRange UI_CARDS_REFUSED[] = {
    {0x10de, 0x0020, 0x0020}, {0x10de, 0x0028, 0x002d}, {0x10de, 0x002e, 0x002f}, {0x10de, 0x00a0, 0x00a0},
    {0x5333, 0x8a26, 0x8a26}, {0x5333, 0x8d04, 0x8d04},
};
// Cards that may draw it badly: the player is told once per card.
constexpr UiCardRange UI_CARDS_WARNED[] = {
    {0x1002, 0x4337, 0x4337}, {0x1002, 0x4c59, 0x4c5a}, {0x1002, 0x4c57, 0x4c57}, {0x1002, 0x5159, 0x515a},
    {0x1002, 0x5144, 0x5144}, {0x1002, 0x5157, 0x5157}, {0x8086, 0x7800, 0x7800}, {0x8086, 0x7120, 0x712a},
    {0x8086, 0x1132, 0x1132}, {0x8086, 0x2562, 0x2562}, {0x8086, 0x3582, 0x3582}, {0x8086, 0x2572, 0x2572},
    {0x10de, 0x0100, 0x010f}, {0x10de, 0x0110, 0x011f}, {0x10de, 0x0150, 0x015f},
};

template <size_t N>
bool UiCardListed(const UiCardRange (&table)[N], uint32_t vendor, uint32_t device) {
    for (const UiCardRange& row : table)
        if (row.vendor == vendor && device >= row.first && device <= row.last) return true;
    return false;
}

// The full-screen size and refresh: the stored size when adapter 0 offers it at 24 bits
// (with the stored refresh only when that size offers it), else 800 x 600 at the default
// refresh.
void UiChooseScreenMode(uint32_t interfaceId, bool resetVideo, uint32_t* width, uint32_t* height,
                        uint32_t* refresh) {
    const uint32_t wantX = PrGetValue(PREF_VALUE_SCREEN_SIZE_X);
    const uint32_t wantY = PrGetValue(UI_PREF_VALUE_SCREEN_SIZE_Y);
    const uint32_t wantRefresh = PrGetValue(UI_PREF_VALUE_REFRESH);
    bool offered = false, refreshOffered = false;
    uint32_t w, h, bits, rate;
    for (uint32_t mode = 0; GrEnumModes(interfaceId, 0, mode, &w, &h, &bits, &rate); ++mode) {
        if (w != wantX || h != wantY || bits != UI_SCREEN_COLOR_BITS) continue;
        offered = true;
        if (rate == wantRefresh) refreshOffered = true;
    }
    if (!offered || resetVideo) {
        *width = UI_DEFAULT_SCREEN_X;
        *height = UI_DEFAULT_SCREEN_Y;
        *refresh = 0;
        return;
    }
    *width = wantX;
    *height = wantY;
    *refresh = refreshOffered ? wantRefresh : 0;
}

void UiSetModeMetric(HGrDevice device, uint32_t mode, uint32_t metric, uint32_t value) {
    GrDeviceSetModeMetric(device, mode, metric, value);
}

// What both modes share: gamma, vertical sync, multisampling, shader quality, filtering.
void UiDescribeMode(HGrDevice device, uint32_t mode) {
    UiSetModeMetric(device, mode, GR_METRIC_GAMMA, PrGetValue(UI_PREF_VALUE_FULLSCREEN_GAMMA));
    UiSetModeMetric(device, mode, GR_METRIC_VSYNC, PrGetFlag(PREF_FLAG_VERTICAL_SYNC));
    UiSetModeMetric(device, mode, GR_METRIC_MULTISAMPLE, PrGetEnum(PREF_ENUM_MULTI_SAMPLE));
    UiSetModeMetric(device, mode, GR_METRIC_DETAIL, PrGetEnum(PREF_ENUM_SHADER_QUALITY));
    UiSetModeMetric(device, mode, UI_METRIC_TEXTURE_FILTER, PrGetValue(UI_PREF_VALUE_TEX_FILTER_MODE));
}

bool UiValidateMode(HGrDevice device, uint32_t mode) {
    GrDeviceSetMode(device, mode);
    return GrDeviceValidate(device);
}

}  // namespace

const UiMockDevice* UiFindMockDevice(const char16_t* name) {
    if (!name || !name[0]) return nullptr;
    for (const UiMockDevice& mock : UI_MOCK_DEVICES)
        if (!StrCmpI(mock.name, name)) return &mock;
    return nullptr;
}

const UiMockDevice* UiGetMockDevice() { return UiFindMockDevice(ParamGetString(PARAM_STRING_MOCK)); }

bool UiCreateDevice(HGrDevice* out, bool resetVideo, const UiMockDevice* mock) {
    HGrDevice device = GrDeviceCreate(ParamGetFlag(PARAM_FLAG_GLES) ? (uint32_t)GR_INTERFACE_GLES3 : 0, 0, nullptr);
    *out = device;
    if (!device) return false;

    uint32_t screenX, screenY, refresh;
    UiChooseScreenMode(GrDeviceGetInterface(device), resetVideo, &screenX, &screenY, &refresh);
    UiSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WINDOW_X, PrGetValue(UI_PREF_VALUE_WINDOW_POS_X));
    UiSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WINDOW_Y, PrGetValue(UI_PREF_VALUE_WINDOW_POS_Y));
    UiSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, mock ? mock->width : PrGetValue(UI_PREF_VALUE_WINDOW_SIZE_X));
    UiSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT,
                    mock ? mock->height : PrGetValue(UI_PREF_VALUE_WINDOW_SIZE_Y));
    UiSetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_WIDTH, screenX);
    UiSetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_HEIGHT, screenY);
    UiSetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_FULLSCREEN_REFRESH, refresh);
    UiSetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_COLOR_BITS, UI_SCREEN_COLOR_BITS);
    UiDescribeMode(device, GR_MODE_WINDOWED);
    UiDescribeMode(device, GR_MODE_FULLSCREEN);
    GrDeviceSetTitle(device, UI_WINDOW_TITLE);

    const bool fullscreen = ParamGetFlag(PARAM_FLAG_MCE) ||
                            (!mock && !PrGetFlag(PREF_FLAG_WINDOWED) && !ParamGetFlag(PARAM_FLAG_WINDOWED));
    if (fullscreen) {
        if (UiValidateMode(device, GR_MODE_FULLSCREEN)) return true;
    } else {
        // The old "windowed full screen" setting became the borderless style once.
        if (PrGetFlag(UI_PREF_FLAG_WINDOWED_FULLSCREEN)) {
            PrSetValue(UI_PREF_VALUE_SCREEN_BORDERLESS, 2);
            PrSetFlag(UI_PREF_FLAG_WINDOWED_FULLSCREEN, 0);
        }
        UiSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_BORDERLESS, PrGetValue(UI_PREF_VALUE_SCREEN_BORDERLESS));
        if (UiValidateMode(device, GR_MODE_WINDOWED)) return true;
    }

    UiSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_MULTISAMPLE, 0);
    UiSetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_MULTISAMPLE, 0);
    UiSetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_FULLSCREEN_REFRESH, 0);
    for (const UiFallbackMode& mode : UI_FALLBACK_MODES) {
        UiSetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_WIDTH, mode.width);
        UiSetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_HEIGHT, mode.height);
        UiSetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_COLOR_BITS, mode.colorBits);
        if (UiValidateMode(device, GR_MODE_FULLSCREEN)) return true;
    }
    LogMsg(LOG_ERROR, u"No display mode could be set up for the graphics device.");
    return false;
}

UiVideoCardVerdict UiCheckVideoCard(uint32_t vendor, uint32_t device) {
    if (UiCardListed(UI_CARDS_REFUSED, vendor, device)) return UI_VIDEO_CARD_REFUSED;
    if (device == PrGetValue(UI_PREF_VALUE_LAST_DEVICE)) return UI_VIDEO_CARD_OK;
    PrSetValue(UI_PREF_VALUE_LAST_DEVICE, device);
    return UiCardListed(UI_CARDS_WARNED, vendor, device) ? UI_VIDEO_CARD_WARNED : UI_VIDEO_CARD_OK;
}

bool UiIsSteamDeck() { return false; }
