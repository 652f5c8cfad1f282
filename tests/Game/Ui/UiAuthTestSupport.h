// What the game UI's tests against the fake authentication server share: the client's
// start as the program makes it, connected to the fake, with the real UI below it.
#pragma once

#include <cstdint>

#include "Base/Rtl/Prop.h"
#include "Base/Rtl/TimeTestHooks.h"
#include "Engine/Frame/FrameTestHooks.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Modules/GameModules.h"
#include "Game/Net/Cli/GcTestSupport.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiContext.h"
#include "Game/Ui/UiDistrict.h"
#include "Game/Ui/UiGame.h"
#include "Game/Ui/UiLanguage.h"

// The first mission the game can connect to (UI_DISTRICT_MISSION_NONE: none).
inline uint32_t ServedMission() {
    for (uint32_t m = 0; m < UI_DISTRICT_MISSION_NONE; ++m)
        if (UiGameGetConnectKind(m) != UI_CONNECT_KIND_NONE) return m;
    return UI_DISTRICT_MISSION_NONE;
}

// The network client connected to the fake authentication server on a clock that moves only
// by the test's steps (from `now`), the frame core, preferences, mission client and UI
// context. In a child process: the client keeps per-process state.
struct UiAuthSession {
    GcTest::Archive archive;
    PropContext* context = nullptr;
    FakeGcServer auth{GcTest::SERVER_SEED, FAKE_GC_AUTH};

    explicit UiAuthSession(uint32_t now) {
        // The game modules' slots in a context of the game thread, as the program's start
        // makes them: the mission client keeps its state there.
        GameModulesRegisterSlots();
        context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
        PropContextSet(context);
        TimeTestSetProcessMs(true, now);
        GcTest::Start(auth, auth.Port(), 1);
        GcTest::Connect(&auth);
        FrameTestCoreStart();
        UiLanguageRegisterTextFiles();
        PrSetMappingProc(UiPrefGetValueTable);
        PrInitialize();
        MissionCliStartup();
        UiContextCreate();
    }
    ~UiAuthSession() {
        UiContextDestroy();
        MissionCliShutdown();
        FrameTestCoreStop();
        TimeTestSetProcessMs(false, 0);
        NetGameClientShutdown();
        PropContextDestroy(context);
    }
};
