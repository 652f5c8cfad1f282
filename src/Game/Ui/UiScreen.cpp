#include "Game/Ui/UiScreen.h"

#include <string>
#include <vector>

#include "Base/Os/Win32/Os.h"
#include "Base/Os/Win32/OsFile.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Frame/FrameCursor.h"
#include "Engine/Frame/FrameDriver.h"
#include "Engine/Gr/Ddi/GrMode.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/Img/ImgFile.h"
#include "Engine/Gr/Img/ImgFormat.h"
#include "Engine/Map/Map.h"
#include "Engine/Model/Model.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AgentView.h"
#include "Game/AgentView/AvShadow.h"
#include "Game/Comm/CommCli.h"
#include "Game/Param/Param.h"

// The shot is taken from the frame drawn after the key, so the key's own frame is never
// in it; what the shot changes for its frame is put back as soon as it is written.

namespace {

constexpr char16_t SCREEN_FOLDER[] = u"Screens";
constexpr char16_t SCREEN_PATTERN[] = u"tv???.???";
constexpr uint32_t SCREEN_NUMBERS = 1000;  // 001 to 999
constexpr uint32_t SCREEN_CHAT = 10;       // the chat's system lines
// The shot's frame at full detail: the full-detail textures, the best ground textures and
// reflections, and shadows of at least the quality that shows every agent's own.
constexpr uint32_t SCREEN_TEXTURE_DETAIL = 0;
constexpr uint32_t SCREEN_MAP_PREF_VALUE = 3;
constexpr uint32_t SCREEN_SHADOW_QUALITY_MIN = 3;

bool s_waitComplete;
bool s_uiHidden;
uint32_t s_textureDetail;
uint32_t s_reflections;
uint32_t s_terrainQuality;
uint32_t s_shadowQuality;

std::u16string ScreenFolder() {
    char16_t base[1024];
    OsGetUserDataDir(1024, base);
    std::u16string folder = base;
    if (!folder.empty() && folder.back() != u'/') folder += u'/';
    return folder + SCREEN_FOLDER;
}

// The number of a name the pattern matched: "tv" and three digits before a three-character
// extension. The names come from the disk, so anything else is passed over.
bool ScreenNumberOf(const char16_t* name, uint32_t* number) {
    const std::u16string n = name;
    if (n.size() != 9 || n[0] != u't' || n[1] != u'v' || n[5] != u'.') return false;
    uint32_t value = 0;
    for (uint32_t i = 2; i < 5; ++i) {
        if (n[i] < u'0' || n[i] > u'9') return false;
        value = value * 10 + (uint32_t)(n[i] - u'0');
    }
    *number = value;
    return true;
}

void ScreenSetTextureDetail(HGrDevice device, uint32_t value) {
    for (uint32_t mode : {GR_MODE_FULLSCREEN, GR_MODE_WINDOWED})
        GrDeviceSetModeMetric(device, mode, GR_METRIC_TEXTURE_DROP, value);
}

bool ScreenWrite(const std::u16string& path, const Array<uint8_t>& bytes) {
    uint32_t error = 0;
    HFile file = FileOpen(path.c_str(), FILE_OPEN_WRITE, &error);
    if (!file) {
        LogMsg(LOG_ERROR, u"UI: the screenshot %s cannot be written (error %u).", path.c_str(), error);
        return false;
    }
    FileWrite(file, bytes.Ptr(), bytes.Count());
    HandleClose(HandleOf(file));
    return true;
}

// The back buffer as JPEG, or as BMP with the switch or when the JPEG fails; true when a
// file was written, *path then naming it.
bool ScreenSave(HGrDevice device, std::u16string* path) {
    const uint32_t width = GrDeviceGetMetric(device, GR_METRIC_WIDTH);
    const uint32_t height = GrDeviceGetMetric(device, GR_METRIC_HEIGHT);
    if (!width || !height) return false;
    std::vector<uint32_t> pixels((size_t)width * height);
    if (!GrDeviceReadBackBuffer(device, GR_FORMAT_ARGB8888, width, height, pixels.data())) return false;
    const Coord2u dims = {width, height};
    Array<uint8_t> bytes;
    if (!ParamGetFlag(PARAM_FLAG_BMP)) {
        const uint8_t* bits = (const uint8_t*)pixels.data();
        if (ImgJpegWrite(&bits, nullptr, GR_FORMAT_XRGB8888, dims, 1, &bytes)) return ScreenWrite(*path, bytes);
    }
    path->replace(path->size() - 3, 3, u"bmp");
    // The BMP writer takes no alpha: RGB 888, byte for byte the colour of each pixel.
    std::vector<uint8_t> rgb((size_t)width * height * 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        rgb[i * 3 + 0] = (uint8_t)pixels[i];
        rgb[i * 3 + 1] = (uint8_t)(pixels[i] >> 8);
        rgb[i * 3 + 2] = (uint8_t)(pixels[i] >> 16);
    }
    const uint8_t* bits = rgb.data();
    bytes.SetCount(0);
    if (!ImgBmpWriteBmp(&bits, nullptr, GR_FORMAT_RGB888, dims, 1, &bytes)) return false;
    return ScreenWrite(*path, bytes);
}

}  // namespace

bool UiScreenMakePath(uint32_t chars, char16_t* path) {
    ASSERT_TEXT(chars && path, "path");
    path[0] = 0;
    const std::u16string folder = ScreenFolder();
    if (!OsCreateDirectory(folder.c_str())) {
        const uint32_t attributes = OsGetFileAttributes(folder.c_str());
        if (attributes == OS_INVALID_FILE_ATTRIBUTES || !(attributes & OS_FILE_ATTRIBUTE_DIRECTORY)) {
            LogMsg(LOG_ERROR, u"UI: the screenshot folder %s cannot be made.", folder.c_str());
            return false;
        }
    }
    bool used[SCREEN_NUMBERS] = {};
    uint32_t largest = 0;
    OsFindData data;
    const std::u16string pattern = folder + u"/" + SCREEN_PATTERN;
    if (HOsFind find = OsFindFirstFile(pattern.c_str(), &data)) {
        do {
            uint32_t number;
            if (!ScreenNumberOf(data.name, &number)) continue;
            if (number > largest) largest = number;
            used[number] = true;
        } while (OsFindNextFile(find, &data));
        OsFindClose(find);
    }
    uint32_t candidate = largest + 1;
    if (candidate >= SCREEN_NUMBERS) {
        candidate = 0;
        for (uint32_t n = 1; n < SCREEN_NUMBERS && !candidate; ++n)
            if (!used[n]) candidate = n;
        if (!candidate) return false;
    }
    char16_t name[16] = u"tv000.jpg";
    name[2] = (char16_t)(u'0' + candidate / 100);
    name[3] = (char16_t)(u'0' + candidate / 10 % 10);
    name[4] = (char16_t)(u'0' + candidate % 10);
    const std::u16string full = folder + u"/" + name;
    if (full.size() + 1 > chars) return false;
    StrCopy(path, full.c_str(), chars);
    return true;
}

bool UiScreenIsWaiting() { return s_waitComplete; }

void UiScreenPrepare(bool keepUi) {
    if (s_waitComplete) return;
    if (!keepUi) {
        FrameShowHideable(false);
        AvSuspendAll();
        s_uiHidden = true;
    }
    // The pointer is no part of the picture, and a model seen from afar still moves in it.
    FrameShowCursor(false);
    ModelForceAnimate(1);
    s_reflections = MapGetPref(MAP_PREF_REFLECTIONS);
    s_terrainQuality = MapGetPref(MAP_PREF_TEX_QUALITY);
    s_shadowQuality = AvShadowGetQuality();
    MapSetPref(MAP_PREF_TEX_QUALITY, SCREEN_MAP_PREF_VALUE);
    MapSetPref(MAP_PREF_REFLECTIONS, SCREEN_MAP_PREF_VALUE);
    if (s_shadowQuality < SCREEN_SHADOW_QUALITY_MIN) AvShadowSetQuality(SCREEN_SHADOW_QUALITY_MIN);
    if (HGrDevice device = FrameGetDevice()) {
        s_textureDetail = GrDeviceGetMetric(device, GR_METRIC_TEXTURE_DROP);
        ScreenSetTextureDetail(device, SCREEN_TEXTURE_DETAIL);
    }
    MapApplyTerrainPrefs();
    s_waitComplete = true;
}

void UiScreenCapture() {
    ASSERT_TEXT(s_waitComplete, "s_waitComplete");
    HGrDevice device = FrameGetDevice();
    char16_t chosen[1024];
    if (!UiScreenMakePath(1024, chosen)) {
        CommCliShowCodedMessage(SCREEN_CHAT, TextCode(UI_SCREEN_TEXT_NO_NAME));
    } else if (device) {
        std::u16string path = chosen;
        if (ScreenSave(device, &path))
            CommCliShowCodedMessage(SCREEN_CHAT, TextCodeFormat(UI_SCREEN_TEXT_SAVED, TEXT_PARAM_STR1, path.c_str(),
                                                                TEXT_PARAM_END));
    }
    if (s_uiHidden) {
        FrameShowHideable(true);
        AvResumeAll();
        s_uiHidden = false;
    }
    FrameShowCursor(true);
    ModelForceAnimate(0);
    MapSetPref(MAP_PREF_TEX_QUALITY, s_terrainQuality);
    MapSetPref(MAP_PREF_REFLECTIONS, s_reflections);
    AvShadowSetQuality(s_shadowQuality);
    if (device) ScreenSetTextureDetail(device, s_textureDetail);
    MapApplyTerrainPrefs();
    s_waitComplete = false;
}
