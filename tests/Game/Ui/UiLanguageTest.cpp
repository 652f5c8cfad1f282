#include "Game/Ui/UiLanguage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Os/Win32/OsSysInfo.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Text/Text.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Ui.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

using namespace FrameKit;

// The language rule under the UI states a stand-in game root answers, with the territories
// and the game-master flag as knobs.

namespace {

constexpr uint32_t TEXT = LANGUAGE_USE_TEXT, AUDIO = LANGUAGE_USE_AUDIO;

struct Languages {
    CFrameDriverHarness h;
    uint32_t state = UI_STATE_CHAR_SELECT;
    Languages() {
        g_fakeUi = {};
        g_fakeUiPrefs = {};
        UiLanguageReset();
        h.Frames().On(0, UI_MSG_GET_STATE, [this](const FrameMsgHdr*, void*, void* p2) { *(uint32_t*)p2 = state; });
        uint32_t game = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
        FrameSubscribeMsg(game, UI_MSG_GET_STATE);
        CallLogTake();
    }
    ~Languages() {
        UiLanguageReset();
        g_fakeUi = {};
        g_fakeUiPrefs = {};
    }
    // The calls to the other clients, without the recording frames' lines.
    std::vector<std::string> Told() {
        std::vector<std::string> out;
        for (const std::string& c : CallLogTake())
            if (c.rfind("Net", 0) == 0 || c.rfind("Mission", 0) == 0) out.push_back(c);
        return out;
    }
};

}  // namespace

// Rule by use, state, the installation's and the account's territory and the game master.
TEST(UiLanguage, Rule) {
    struct Case {
        uint32_t language, use, state;
        int32_t install;
        uint32_t account;
        bool gm;
        bool allowed;
        uint32_t reason;
    } cases[] = {
        {6, AUDIO, UI_STATE_CHAR_SELECT, 0, 0, true, false, UI_LANGUAGE_REASON_NOT_OFFERED},
        {7, TEXT, UI_STATE_CHAR_SELECT, 0, 0, true, false, UI_LANGUAGE_REASON_NOT_OFFERED},
        {18, TEXT, UI_STATE_CHAR_SELECT, 0, 0, true, false, UI_LANGUAGE_REASON_NOT_OFFERED},
        {0xFFFFFFFF, AUDIO, UI_STATE_CHAR_SELECT, 0, 0, false, false, UI_LANGUAGE_REASON_NOT_OFFERED},
        {0, AUDIO, UI_STATE_LOGIN, 5, 0, false, true, 0},
        {0, TEXT, UI_STATE_LOGIN, 5, 0, false, false, UI_LANGUAGE_REASON_NONE},
        {7, AUDIO, UI_STATE_NONE, 6, 0, false, true, 0},
        {3, TEXT, UI_STATE_LOGIN, 1, 5, false, true, 0},  // the login state reads no account
        {6, TEXT, UI_STATE_STORE, 0, 0, false, false, UI_LANGUAGE_REASON_STORE},
        {11, TEXT, UI_STATE_STORE, 0, 0, false, false, UI_LANGUAGE_REASON_STORE},
        {11, TEXT, UI_STATE_STORE, 0, 0, true, true, 0},
        {0, TEXT, UI_STATE_GAME, 0, 5, false, false, UI_LANGUAGE_REASON_ACCOUNT},
        {0, AUDIO, UI_STATE_GAME, 0, 6, false, true, 0},
        {2, AUDIO, UI_STATE_GAME, 0, 6, false, false, UI_LANGUAGE_REASON_ACCOUNT},
        {7, AUDIO, UI_STATE_GAME, 0, 1, false, false, UI_LANGUAGE_REASON_TERRITORY},
        {7, AUDIO, UI_STATE_GAME, 0, 1, true, true, 0},
        {17, TEXT, UI_STATE_GAME, 0, 1, false, true, 0},
    };
    Languages l;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "language " << c.language << " use " << c.use << " state " << c.state
                                        << " install " << c.install << " account " << c.account << " gm " << c.gm);
        l.state = c.state;
        g_fakeUi = {c.install, c.account, c.gm};
        uint32_t reason = 99;
        EXPECT_EQ(UiLanguageIsAllowed(c.language, c.use, &reason), c.allowed);
        if (!c.allowed) {
            EXPECT_EQ(reason, c.reason);
        }
    }
}

// A stored language out of range (a damaged or foreign preference block) is no language:
// the start falls back to the first allowed one instead of failing.
TEST(UiLanguage, StartFallsBackFromAStoredLanguageOutOfRange) {
    Languages l;
    g_fakeUiPrefs.values[PREF_VALUE_LANGUAGE] = 40;
    g_fakeUiPrefs.values[PREF_VALUE_LANGUAGE_AUDIO] = 6;  // not offered for audio
    UiLanguageStart();
    EXPECT_EQ(UiLanguageGet(TEXT), 0u);
    EXPECT_EQ(UiLanguageGet(AUDIO), 0u);
    EXPECT_EQ(g_fakeUiPrefs.values[PREF_VALUE_LANGUAGE], 0u);
}

TEST(UiLanguage, StartKeepsAnAllowedStoredLanguageAndTellsTheClients) {
    Languages l;
    g_fakeUiPrefs.values[PREF_VALUE_LANGUAGE] = 3;
    g_fakeUiPrefs.flags[PREF_FLAG_LANGUAGE_AUDIO_MATCH_TEXT] = 1;
    UiLanguageStart();
    EXPECT_EQ(UiLanguageGet(TEXT), 3u);
    EXPECT_EQ(UiLanguageGet(AUDIO), 3u);
    EXPECT_EQ(TextGetLanguage(), 3u);
    EXPECT_EQ(l.Told(), (std::vector<std::string>{"NetLanguage(3)", "MissionLanguage(3)", "MissionAudio(3)"}));
}

// Installations of territories 5 and 6 accept no text language at the start.
TEST(UiLanguage, RestrictedInstallationKeepsNoTextLanguage) {
    Languages l;
    l.state = UI_STATE_NONE;
    g_fakeUi.installTerritory = 5;
    UiLanguageStart();
    EXPECT_EQ(UiLanguageGet(TEXT), UI_LANGUAGE_NONE);
    EXPECT_EQ(UiLanguageGet(AUDIO), 0u);
}

// The alternate-language key shows English over another primary, the alternate over
// English, and its release returns to the primary.
TEST(UiLanguage, AlternateKeyOverridesUntilReleased) {
    Languages l;
    UiLanguageSet(2, TEXT);
    UiLanguageShowAlternate();
    EXPECT_EQ(UiLanguageGetCurrent(TEXT), 0u);
    EXPECT_EQ(UiLanguageGet(TEXT), 2u);
    EXPECT_EQ(TextGetLanguage(), 0u);
    UiLanguageReleaseOverrides();
    EXPECT_EQ(UiLanguageGetCurrent(TEXT), 2u);
    EXPECT_EQ(TextGetLanguage(), 2u);

    UiLanguageSet(0, TEXT);
    UiLanguageShowAlternate();
    uint32_t alternate = UiLanguageGetAlternate();
    EXPECT_EQ(UiLanguageGetCurrent(TEXT), alternate == 0 ? 0u : alternate);
    UiLanguageReleaseOverrides();
    EXPECT_EQ(UiLanguageGetCurrent(TEXT), 0u);
}

// An account of a restricted territory refuses every text language; the alternate is then
// the system's language all the same.
TEST(UiLanguage, AlternateOfARestrictedAccountIsTheSystemLanguage) {
    Languages l;
    g_fakeUi.accountTerritory = 6;
    EXPECT_EQ(UiLanguageGetAlternate(), OsGetUserLanguage());
}

TEST(UiLanguageDeath, RefusesLanguagesPastTheTables) {
    EXPECT_DEATH(UiLanguageSet(18, TEXT), "ValidateLanguage");
    EXPECT_DEATH(UiLanguageGet(2), "LANGUAGE_USES");
}
