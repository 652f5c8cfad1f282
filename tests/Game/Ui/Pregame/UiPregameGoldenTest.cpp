#include "Game/Ui/Pregame/UiPregame.h"
#include "Game/Ui/Pregame/UiPregameTestHooks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/OsTestHooks.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/FrameDriver.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Main/MainCli.h"
#include "Game/Net/Cli/GcTestHooks.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "Game/Param/Param.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiTestHooks.h"
#include "Platform/Window/WindowSdlEvents.h"
#include "support/GameArchiveFolder.h"
#include "support/GoldenImage.h"
#include "support/InChild.h"
#include "support/MesaDriver.h"
#include "support/TempDir.h"

// The pre-game screen as the whole program shows it, headless: the character select over
// chapter 2's scene with two characters of the test archive's composite player, against
// goldens/PregameSelect.png (its README says how it was made).

namespace {

constexpr uint32_t PICTURE_W = 1024, PICTURE_H = 768, PICTURE_SCALE = 2;
constexpr uint32_t PREF_PREGAME_SCENE = 43;
constexpr uint32_t RENDER_TARGET_CAPS = 0x100000;
std::vector<uint32_t> s_picture;
HWindow s_window;
uint32_t s_frames, s_sinceShownMs;
NetCharacterEntry s_characters[2];
uint32_t s_state, s_slots, s_chapter;  // what the screen held when the picture was taken

// Two characters of race 0, profession 1, their summaries the appearance word alone.
NetCharacterEntry Character(const char16_t* name, uint32_t face) {
    NetCharacterEntry e = {};
    for (uint32_t i = 0; name[i] && i < NET_CHARACTER_NAME_CHARS; ++i) e.name[i] = name[i];
    const uint32_t appearance = CharCliAppearancePack(3, 1) | CharCliAppearancePack(6, face);
    e.summaryBytes = 8;
    memcpy(e.summary, &appearance, sizeof(appearance));
    return e;
}

// The account's list as the login leaves it, with no current character (a selected card's
// glow moves on the device's clock); the select screen reports the slots itself.
void OpenSelectWithTwo() {
    const uint32_t pregame = UiPregameGetFrame();
    if (!pregame) return;
    s_characters[0] = Character(u"Ada Ferrous", 0);
    s_characters[1] = Character(u"Brin Oakes", 1);
    PrSetValue(PREF_PREGAME_SCENE, 1);  // chapter 2's scene
    GcTestSetCharacters(2, s_characters, nullptr);
    // The cards keep their plain picture here; the rendered card has a golden of its own.
    HGrDevice device = FrameGetDevice();
    GrDeviceSetModeMetric(device, GrDeviceGetMode(device), GR_METRIC_CAPS,
                          GrDeviceGetMetric(device, GR_METRIC_CAPS) & ~RENDER_TARGET_CAPS);
    FrameSendMsg(pregame, PREGAME_MSG_LOGIN_DONE, nullptr, nullptr);
}

void PictureFrames(const EventRecord*, const void* payload) {
    ++s_frames;
    if (s_frames == 3) OpenSelectWithTwo();
    if (s_frames < 4) return;
    GrTextureTestFinishFiles();
    s_sinceShownMs += *(const uint32_t*)payload;
    // The select screen's cards fly in one after another on the frame clock: three seconds
    // settle them however slowly the frames come.
    if (s_sinceShownMs < 3000 || !s_picture.empty()) return;
    s_state = UiGetState();
    s_slots = UiPregameGetSlotCount();
    s_chapter = UiPregameGetSceneChapter();
    s_picture.resize(PICTURE_W * PICTURE_H);
    if (!GrDeviceReadBackBuffer(FrameGetDevice(), GR_FORMAT_ARGB8888, PICTURE_W, PICTURE_H, s_picture.data()))
        s_picture.clear();
    SdlEvents::WindowEvent(s_window, SDL_WINDOWEVENT_CLOSE);
}

void OnWindowCreated(HWindow window) {
    s_window = window;
    MesaKeepTheDriverLoaded();
    // A second of the screen in 60 steps, however long the frames take; then it holds still.
    UiPregameTestFixFrameTime(1.0f / 60.0f, 60);
    EventAddHandler(EVENT_FRAME, PictureFrames, 0);
}

}  // namespace

TEST(UiPregameGolden, SelectInChapterTwosSceneWithTwoCharacters) {
    EXPECT_IN_CHILD({
        SdlEvents::UseHeadlessDrivers();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        CTempDir folder;
        setenv("XDG_DATA_HOME", folder.Path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
        OsTestSetCommandLine(u"Tv");
        UseGameArchiveFolder(folder);
        ParamSetFlag(PARAM_FLAG_NO_DOWNLOAD, 1);
        UiTestSetWindowCreated(OnWindowCreated);
        EXPECT_EQ(ExeMain(MainCliStart, MainCliShutdown, EventQuit), 0);
        ASSERT_EQ(s_picture.size(), size_t(PICTURE_W * PICTURE_H)) << "no picture was read back";
        EXPECT_EQ(s_state, (uint32_t)UI_STATE_CHAR_SELECT);
        EXPECT_EQ(s_slots, 2u);
        EXPECT_EQ(s_chapter, 1u);
        constexpr uint32_t W = PICTURE_W / PICTURE_SCALE, H = PICTURE_H / PICTURE_SCALE;
        const std::vector<uint32_t> small = Golden::BoxScale(s_picture, PICTURE_W, PICTURE_H, PICTURE_SCALE);
        Golden::ExpectMatches(small, W, H, std::string(TV_GOLDEN_DIR) + "/PregameSelect.png", {3, 1, 48});
    });
}
