#include "Game/Ui/Game/CharCreate/CrSex.h"

#include <gtest/gtest.h>

#include "Engine/Gr/Gr.h"
#include "support/FrameDriverHarness.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeDdi.h"

// The sex page's render targets on the recording back end: targets it accepts are kept, and a
// device whose checks fail leaves none, with a log line instead of an end of the program.

TEST(CrSexFallback, AcceptedTargetsAreKeptAndReleased) {
    CFrameDriverHarness h;
    ASSERT_TRUE(CrSexMakeTargets());
    EXPECT_NE(CrSexGetTargetMaterial(0), nullptr);
    EXPECT_NE(CrSexGetTarget(1), nullptr);
    CrSexReleaseTargets();
    EXPECT_EQ(CrSexGetTargetMaterial(0), nullptr);
}

TEST(CrSexFallback, ADeviceFailingItsChecksKeepsNoTargets) {
    CLogCapture log;
    CFrameDriverHarness h;
    // From here the back end refuses every buffer: passes into targets and the checks fail.
    g_fakeDdi.hook = [](uint32_t, uint32_t, const uint8_t*, uint32_t) { return (uint32_t)DDI_RESULT_FAILED; };
    EXPECT_FALSE(CrSexMakeTargets());
    g_fakeDdi.hook = nullptr;
    EXPECT_EQ(CrSexGetTargetMaterial(0), nullptr);
    EXPECT_EQ(CrSexGetTargetMaterial(1), nullptr);
    EXPECT_EQ(CrSexGetTarget(0), nullptr);
    EXPECT_TRUE(log.WaitFor("the sex page's render targets failed"));
}
