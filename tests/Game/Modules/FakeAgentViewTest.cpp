/*
 * Calls the fake agent view and fake composite functions directly and compares the text each call
 * leaves in the shared call log with the expected lines. Each test takes the log at its start, so
 * older lines do not count, and again after its calls. The answers come from the global structs
 * g_fakeAgentView and g_fakeComposite, which a test fills before the calls that read them.
 */
#include "support/fakes/FakeAgentView.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Game/AgentView/AgentView.h"
#include "support/CallLog.h"
#include "support/fakes/FakeComposite.h"

// The recording agent views write what later tests compare: pinned here once.

namespace {

// The deferred callback is a plain function without captures, so its count has to live outside the
// test.
int s_deferredRuns;

void CountDeferredRun() { ++s_deferredRuns; }

TEST(FakeAgentView, EachCallIsWrittenWithItsArguments) {
    CallLogTake();
    AvPosition point = {1.5f, -2.0f, 3, 0};
    const uint32_t ids[] = {10, 11};
    const float place[] = {1, 2, 3}, facing[] = {0, 1};
    AvCharDamage(5, 7, -12.5f, 3, 1);
    AvFlagSet(2, &point);
    AvCharKnockDown(9, NAN);
    AvCharPlayVoice(4, u"A/b", 0x10000);
    AvMannequinSet(1, 77, 2, ids, ids, ids);
    AvMannequinPlace(1, place, facing);
    AvCharDeferred(CountDeferredRun);
    g_fakeAgentView.modeBits = 0x5;
    // The answer is the masked bits, not 0 or 1: 0x5 & 0x4 is 0x4.
    EXPECT_EQ(AvManagerTestMode(0x4), 0x4u);
    AvSelectSetManual(8);
    EXPECT_EQ(AvSelectGetManual(), 8u);
    EXPECT_EQ(CallLogText(CallLogTake()),
              CallLogText({"AvCharDamage(5,7,-12.5,3,1)", "AvFlagSet(2,{1.5,-2,3})", "AvCharKnockDown(9,nan)",
                           "AvCharPlayVoice(4,A/b,65536)", "AvMannequinSet(1,77,2,[10 11],[10 11],[10 11])",
                           "AvMannequinPlace(1,{1,2,3},{0,1})", "AvCharDeferred()", "AvManagerTestMode(4)",
                           "AvSelectSetManual(8)", "AvSelectGetManual()"}));
    EXPECT_EQ(s_deferredRuns, 0);  // later in the frame, not at once
    FakeAgentViewRunDeferred();
    EXPECT_EQ(s_deferredRuns, 1);
}

TEST(FakeComposite, EachCallIsWrittenAndAnsweredFromTheKnobs) {
    CallLogTake();
    g_fakeComposite.summaryResult = 1;
    g_fakeComposite.summary.appearance = 0x1234;
    g_fakeComposite.files = {5, 6};
    CpsSummary summary;
    EXPECT_EQ(CpsPlayerGetSummary(nullptr, &summary), 1u);
    EXPECT_EQ(summary.appearance, 0x1234u);
    const uint32_t ids[] = {30, 31};
    Array<uint32_t> files;
    CpsAddManifestFiles(2, ids, &files);
    CpsAddAllManifestFiles(&files);
    // Both calls append to the same array, so the knob's 5 and 6 come twice.
    EXPECT_EQ(std::vector<uint32_t>(files.Ptr(), files.Ptr() + files.Count()), (std::vector<uint32_t>{5, 6, 5, 6}));
    CpsBlitTabard(nullptr, 256, 3, nullptr);
    EXPECT_EQ(CallLogText(CallLogTake()), CallLogText({"CpsPlayerGetSummary(null)", "CpsAddManifestFiles(2,[30 31])",
                                                       "CpsAddAllManifestFiles()", "CpsBlitTabard(null,256,3,null)"}));
    // The knobs are global and would otherwise carry over to later tests in the same process.
    g_fakeComposite = {};
}

}  // namespace
