// The UI root's graphics device: the device and its game window made from the stored
// display settings through a chain of ever plainer modes, the mock device profiles, and the
// video cards that are refused or warned about. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Gr/Gr.h"

// A device the game pretends to run on: its window size, DPI and interface size.
struct UiMockDevice {
    const char16_t* name;
    uint32_t width;
    uint32_t height;
    uint32_t dpi;
    int32_t uiSize;
    uint32_t uiSizeFlag;
    uint32_t reserved;
};

// The profile of that name, compared ignoring case; null for null, an empty or an unknown
// name.
const UiMockDevice* UiFindMockDevice(const char16_t* name);
// The profile the "mock" switch names; null without one.
const UiMockDevice* UiGetMockDevice();

// Creates the device (OpenGL ES 3 with the "gles" switch, else the chosen back end) and
// validates the first mode it accepts: the stored mode (full screen at the stored size, or
// the stored window), then full screen at 1024 x 768, 800 x 600 and 640 x 480 with fewer
// colour bits. resetVideo ignores the stored screen size. False when there is no device or
// every mode was refused; *device is then whatever was made (null or a device the caller
// closes).
bool UiCreateDevice(HGrDevice* device, bool resetVideo, const UiMockDevice* mock);

// What the video-card tables say of a card (PCI vendor and device ids).
enum UiVideoCardVerdict : uint32_t {
    UI_VIDEO_CARD_OK,
    UI_VIDEO_CARD_REFUSED,  // asked about on every start
    UI_VIDEO_CARD_WARNED,   // asked about once per card
};
// A refused card is refused always; any other card seen for the first time (its device id
// differs from the "LastDevice" preference) is stored there, and warned about when a row of
// the warned tables names it.
UiVideoCardVerdict UiCheckVideoCard(uint32_t vendor, uint32_t device);

// The game never runs on a Steam Deck here: there is no such machine to ask.
bool UiIsSteamDeck();

// The preferences the UI root reads and stores for the display (indexes of the preference
// tables), and the device metrics of the adapter's PCI ids.
enum UiPref : uint32_t {
    UI_PREF_FLAG_WINDOWED_FULLSCREEN = 83,
    UI_PREF_FLAG_ENABLE_GAMEPAD = 93,
    UI_PREF_FLAG_DPI_SCALING = 94,
    UI_PREF_VALUE_FULLSCREEN_GAMMA = 8,
    UI_PREF_VALUE_LAST_DEVICE = 12,
    UI_PREF_VALUE_REFRESH = 13,
    UI_PREF_VALUE_SCREEN_SIZE_Y = 15,
    UI_PREF_VALUE_TEX_FILTER_MODE = 22,
    UI_PREF_VALUE_WINDOW_POS_X = 29,
    UI_PREF_VALUE_WINDOW_POS_Y = 30,
    UI_PREF_VALUE_WINDOW_SIZE_X = 31,
    UI_PREF_VALUE_WINDOW_SIZE_Y = 32,
    UI_PREF_VALUE_SCREEN_BORDERLESS = 37,
};
constexpr uint32_t UI_METRIC_DEVICE_ID = 17;
constexpr uint32_t UI_METRIC_VENDOR_ID = 18;
