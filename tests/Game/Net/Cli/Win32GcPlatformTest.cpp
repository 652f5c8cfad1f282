/*
 * Tests the client's Steam glue, once without a Steam library and otherwise against a fake one
 * that has adjustable knobs and records its calls. Most tests hold a SteamRunning, which prepares
 * the fake, loads the glue and shuts it down at the end of the scope. Answers from Steam are
 * queued as callback records and reach the glue only when Pump runs; the outcome is then read from
 * s_results, s_inputKinds or the fake's counters. A log queue has to be created before the load
 * whose lines a test wants to see.
 */
#include "Game/Net/Cli/Win32/Win32GcPlatform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Os/Win32/OsInput.h"
#include "Base/Os/Win32/OsInputTypes.h"
#include "Base/Rtl/Log.h"
#include "Platform/Steam/Steam.h"
#include "Platform/Steam/SteamTestHooks.h"
#include "support/CallLog.h"

namespace {

// The lines, and the severity of each in the same order when asked for.
std::vector<std::string> ReadLog(LogQueue* queue, std::vector<uint32_t>* severities = nullptr) {
    // Reading also destroys the queue, so a LogQueue can be passed here only once and must not be
    // used afterwards.
    std::vector<std::string> lines;
    uint32_t severity;
    while (const char16_t* text = LogQueueRead(queue, &severity)) {
        lines.push_back(CallLogUtf8(text));
        if (severities) severities->push_back(severity);
    }
    LogQueueDestroy(queue);
    return lines;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines) {
        if (l == line) return true;
    }
    return false;
}

// What the result function was given: the ticket text, "(null)" for none.
std::vector<std::string> s_results;
// A null ticket is the glue's way to report failure. It is stored as the text "(null)" because a
// std::string cannot be built from a null pointer.
void OnResult(const GcPlatformEvent* event, void*) {
    EXPECT_EQ(event->type, 0u);
    s_results.push_back(event->ticket ? event->ticket : "(null)");
}

std::vector<uint32_t> s_inputKinds;
void OnInput(void*, const OsInputEvent* event) { s_inputKinds.push_back(event->kind); }

// The fake Steam client running the game, loaded into the glue.
struct SteamRunning {
    // The reset comes before the knobs, which it would otherwise undo, and the knobs come before
    // the load, which reads them. The result lists are emptied here too, since they outlive a
    // test.
    explicit SteamRunning(bool active = true) {
        SteamSelect("fake");
        SteamFakeReset();
        SteamFakeKnobs* knobs = SteamFakeGetKnobs();
        knobs->steamId = 76561197960287930ull;
        knobs->personaName = "Gabe";
        knobs->appId = 480;
        knobs->active = active;
        s_results.clear();
        s_inputKinds.clear();
        bool failed = true;
        loaded = GcPlatformLoad(&failed, OnResult, nullptr);
        EXPECT_FALSE(failed);
    }
    // Runs even when a failed ASSERT leaves the test early, so the next test does not start with
    // the glue still loaded.
    ~SteamRunning() { GcPlatformShutdown(); }
    int loaded;
};

// The count is the size the record claims; a negative one means the true size of the bytes.
// Claiming more than is there lets a test send a size that the record cannot hold. The bytes
// themselves must fit into ticketData.
void QueueTicket(uint32_t ticket, uint32_t result, std::vector<uint8_t> bytes, int32_t count = -1) {
    SteamWebTicketRecord record{};
    record.ticket = ticket;
    record.result = result;
    record.ticketBytes = count < 0 ? (int32_t)bytes.size() : count;
    std::copy(bytes.begin(), bytes.end(), record.ticketData);
    SteamFakeQueueCallback(STEAM_CALLBACK_WEB_TICKET, &record, sizeof(record));
}

// An input broadcast is what makes the glue take up the queued callbacks, tickets as well as
// keyboard events. OnInput notes the input events that come out of it.
void Pump() { OsInputBroadcast(OnInput, nullptr); }

TEST(GcPlatform, WithoutSteamEveryQueryAnswersNo) {
    // With no provider selected the load returns 0 but also sets failed to false: the absence of
    // Steam is an answer, not a failure.
    SteamSelect(nullptr);
    EXPECT_STREQ(SteamGetProviderName(), "absent");
    LogQueue* log = LogQueueCreate(0);
    bool failed = true;
    EXPECT_EQ(GcPlatformLoad(&failed, OnResult, nullptr), 0);
    EXPECT_FALSE(failed);
    // A library that is not installed is the usual case here: no error.
    std::vector<uint32_t> severities;
    const std::vector<std::string> lines = ReadLog(log, &severities);
    ASSERT_TRUE(Has(lines, "Failed to load steam .dll 'libsteam_api.so' err=126"));
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_LT(severities[i], (uint32_t)LOG_ERROR) << lines[i];
    EXPECT_FALSE(GcPlatformIsSteamDeck());
    EXPECT_FALSE(GcPlatformIsActive());
    EXPECT_STREQ(GcPlatformGetAccountId(), "");
    GcPlatformCancelWebTicket();  // nothing to cancel
    OsInputRect rect{0, 0, 100, 20};
    EXPECT_EQ(OsInputOskShow(&rect), 0u);  // no keyboard provider
    GcClientDescription description;
    GcPlatformGetDescription(&description);
    EXPECT_EQ(std::u16string(description.platformName), u"Windows");
    EXPECT_EQ(std::u16string(description.clientText), u"Tv/38092.0 (Win32)");
    EXPECT_GT(description.logicalProcessors, 0u);
    EXPECT_GT(description.physicalMemoryMb, 0u);
    EXPECT_EQ(std::u16string(GcPlatformGetName()), u"Steam");
    GcPlatformShutdown();
}

// The library loads but its initialization fails, so the glue has to undo both steps itself, with
// one shutdown and one unload. The calls pointer shows the fake's running counters; reading
// unloads again after GcPlatformShutdown proves that nothing is unloaded twice.
TEST(GcPlatform, AClientThatDoesNotRunTheGameIsUnloadedAgain) {
    SteamSelect("fake");
    SteamFakeReset();
    SteamFakeGetKnobs()->initResult = 1;
    LogQueue* log = LogQueueCreate(0);
    bool failed = true;
    EXPECT_EQ(GcPlatformLoad(&failed, OnResult, nullptr), 0);
    EXPECT_TRUE(Has(ReadLog(log), "Failed to initialize Steam - TV probably not launched from Steam"));
    const SteamFakeCalls* calls = SteamFakeGetCalls();
    EXPECT_EQ(calls->loads, 1u);
    EXPECT_EQ(calls->shutdowns, 1u);
    EXPECT_EQ(calls->unloads, 1u);
    EXPECT_STREQ(GcPlatformGetAccountId(), "");
    GcPlatformShutdown();
    EXPECT_EQ(calls->unloads, 1u);
}

TEST(GcPlatform, LoadNamesTheAccountAndTheDeck) {
    // The queue exists before SteamRunning so that it catches the lines of the load. The inner
    // scope ends the glue before the shutdown and unload counts are checked.
    LogQueue* log = LogQueueCreate(0);
    {
        SteamRunning steam;
        EXPECT_EQ(steam.loaded, 1);
        std::vector<std::string> lines = ReadLog(log);
        // The short form holds the low 32 bits of the 64-bit id: 76561197960287930 -
        // 76561197960265728 = 22202.
        EXPECT_TRUE(Has(lines, "Steam Account Id [U:1:22202] (76561197960287930)"));
        EXPECT_TRUE(Has(lines, "User Gabe; Steam App Id 480"));
        EXPECT_STREQ(GcPlatformGetAccountId(), "76561197960287930");
        EXPECT_FALSE(GcPlatformIsSteamDeck());
        // The knob changes after the load, so the answer has to follow the client's present state
        // and not one remembered from loading.
        SteamFakeGetKnobs()->steamDeck = true;
        EXPECT_TRUE(GcPlatformIsSteamDeck());
        GcClientDescription description;
        GcPlatformGetDescription(&description);
        EXPECT_EQ(std::u16string(description.platformName), u"Steam Deck");
    }
    const SteamFakeCalls* calls = SteamFakeGetCalls();
    EXPECT_EQ(calls->shutdowns, 1u);
    EXPECT_EQ(calls->unloads, 1u);
    EXPECT_STREQ(GcPlatformGetAccountId(), "");
}

// The fake numbers its ticket handles from 1 after a reset, and the queued answers name these
// handles. Only an answer to the handle of the latest open request may reach OnResult.
TEST(GcPlatform, TicketsBecomeHexTextAndOnlyThePendingOneCounts) {
    SteamRunning steam;
    GcPlatformRequestWebTicket();
    const SteamFakeCalls* calls = SteamFakeGetCalls();
    EXPECT_STREQ(calls->lastIdentity, "auth");
    QueueTicket(1, STEAM_RESULT_OK, {0x00, 0xAB, 0x10});
    Pump();
    // Each byte becomes two lowercase hex digits with leading zeros kept, so 00 AB 10 gives
    // "00ab10".
    EXPECT_EQ(s_results, (std::vector<std::string>{"00ab10"}));
    EXPECT_STREQ(GcPlatformGetWebTicket(), "00ab10");

    GcPlatformRequestWebTicket();                  // handle 2
    EXPECT_EQ(GcPlatformGetWebTicket(), nullptr);  // the last text went with the new request
    GcPlatformRequestWebTicket();                  // handle 3 cancels 2
    EXPECT_EQ(calls->lastCancelled, 2u);
    // Three answers are delivered in one pump but only one result may follow. The answer for 2 is
    // dropped because 3 replaced it, the failure for 3 ends the request with a null ticket, and
    // the later success for 3 finds nothing open.
    QueueTicket(2, STEAM_RESULT_OK, {0x01});
    QueueTicket(3, 2, {});                    // a failed answer
    QueueTicket(3, STEAM_RESULT_OK, {0x02});  // nothing is pending any more
    Pump();
    EXPECT_EQ(s_results, (std::vector<std::string>{"00ab10", "(null)"}));

    GcPlatformRequestWebTicket();  // handle 4, with a size past the record
    // The record claims one byte more than the maximum. The glue must answer with a null ticket
    // instead of reading that many bytes.
    QueueTicket(4, STEAM_RESULT_OK, {0x01}, STEAM_TICKET_MAX_BYTES + 1);
    Pump();
    SteamFakeRefuseTickets(true);
    GcPlatformRequestWebTicket();  // refused: answered at once
    EXPECT_EQ(s_results, (std::vector<std::string>{"00ab10", "(null)", "(null)", "(null)"}));

    SteamFakeRefuseTickets(false);
    // The refused request used up no handle, so this one gets 5, the number the cancel has to
    // name.
    GcPlatformRequestWebTicket();  // handle 5, left pending for the cancel
    uint32_t cancels = calls->cancels;
    GcPlatformCancelWebTicket();
    EXPECT_EQ(calls->cancels, cancels + 1);
    EXPECT_EQ(calls->lastCancelled, 5u);
}

TEST(GcPlatform, TheFloatingKeyboardShowsOnceAndItsDismissalIsAnInputEvent) {
    SteamRunning steam;
    const SteamFakeCalls* calls = SteamFakeGetCalls();
    // The rectangle comes in as edges and goes to Steam as a rounded position and size: 10.4
    // becomes 10, 20.6 becomes 21, the width is 110.4 - 10.4 = 100 and the height 50.6 - 20.6 =
    // 30.
    OsInputRect rect{10.4f, 20.6f, 110.4f, 50.6f};
    EXPECT_EQ(OsInputOskShow(&rect), 1u);
    EXPECT_EQ(OsInputOskShow(&rect), 1u);
    EXPECT_EQ(calls->keyboardShows, 1u);
    EXPECT_EQ(calls->keyboardMode, 0u);
    EXPECT_EQ(std::vector<int32_t>(calls->keyboardRect, calls->keyboardRect + 4),
              (std::vector<int32_t>{10, 21, 100, 30}));

    uint8_t none = 0;
    SteamFakeQueueCallback(STEAM_CALLBACK_KEYBOARD_DISMISSED, &none, 1);
    Pump();
    EXPECT_EQ(s_inputKinds, (std::vector<uint32_t>{OS_INPUT_KIND_TEXT_INPUT_CLOSED}));
    EXPECT_EQ(OsInputOskShow(&rect), 1u);  // dismissed, so shown anew
    EXPECT_EQ(calls->keyboardShows, 2u);
    // Only the first hide reaches Steam; the second finds no keyboard showing and is dropped,
    // which leaves one dismissal.
    OsInputOskHide();
    OsInputOskHide();
    EXPECT_EQ(calls->keyboardDismissals, 1u);
}

TEST(GcPlatform, TheGlueIsActiveAsTheClientReports) {
    for (bool active : {true, false}) {
        SteamRunning steam(active);
        EXPECT_EQ(GcPlatformIsActive(), active);
    }
    EXPECT_FALSE(GcPlatformIsActive());  // unloaded
}

// Showing the keyboard must fail before the fake is asked at all, hence the zero count as well as
// the 0 result.
TEST(GcPlatform, AnInactiveClientOffersNoKeyboard) {
    SteamRunning steam(false);
    OsInputRect rect{0, 0, 10, 10};
    EXPECT_EQ(OsInputOskShow(&rect), 0u);
    EXPECT_EQ(SteamFakeGetCalls()->keyboardShows, 0u);
}

// Unlike the queries, which answer no without Steam, the ticket calls demand a loaded glue and
// assert. EXPECT_DEATH runs them in a process of their own, so the test program goes on.
TEST(GcPlatformDeathTest, TicketsNeedSteam) {
    SteamSelect(nullptr);
    EXPECT_DEATH(GcPlatformRequestWebTicket(), "Assertion: s_steamManager\n");
    EXPECT_DEATH(GcPlatformGetWebTicket(), "Assertion: s_steamManager\n");
}

}  // namespace
