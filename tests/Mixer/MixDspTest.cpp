/*
 * Drives the mixer graph directly: each test makes a system, adds units to it and checks samples,
 * run counts or result codes, with the release of the system as its last check. ConnectNow makes
 * the unit it is called on read the unit it is given, so a pull works from the master group's head
 * down to the generators. MixTestPull returns interleaved stereo as 16-bit samples. Callbacks are
 * lambdas without captures, so they pass what they saw to the test through static variables.
 */
#include "Mixer/MixDsp.h"

#include <gtest/gtest.h>

#include <vector>

#include "Mixer/MixOutput.h"
#include "Mixer/MixResampler.h"
#include "Mixer/MixMem.h"
#include "Mixer/MixSystem.h"
#include "Mixer/MixTestUnits.h"

using namespace IMixer;

TEST(MixDsp, UnitReadByTwoOutputsRunsOncePerPass) {
    HMixSystem system = MixTestNrtSystem(256);
    DSPI* head = system->m_masterGroup->m_head;
    // One level per channel, then the run counter. The unit is given this object's address, so it
    // has to outlive the pulls.
    MixTestGenerator gen = {{0.25f}, 0};
    DSPI* g = MixTestUnit(system, 1, &gen, "shared");
    DSPI* a = MixTestUnit(system, 0, nullptr, "a");
    DSPI* b = MixTestUnit(system, 0, nullptr, "b");
    ASSERT_EQ(head->ConnectNow(a, true, nullptr, nullptr, true), MIX_OK);
    ASSERT_EQ(head->ConnectNow(b, true, nullptr, nullptr, true), MIX_OK);
    // Both a and b read g, which closes a diamond below the head. Its second reader must be served
    // from the run made for the first, or m_runs would be 2 after one pass.
    ASSERT_EQ(a->ConnectNow(g, true, nullptr, nullptr, true), MIX_OK);
    ASSERT_EQ(b->ConnectNow(g, true, nullptr, nullptr, true), MIX_OK);
    std::vector<int16_t> out = MixTestPull(system, 256);
    EXPECT_EQ(gen.m_runs, 1);
    // Both paths reach the group unit, each panned to the middle: 2 x 0.25 x sqrt(0.5).
    EXPECT_EQ(out[510], 11585);
    // Index 510 is the left sample of frame 255, the last of the block, and 511 the right. 2 x
    // 0.25 x 0.70711 = 0.35355, and times 32768 that gives 11585.
    EXPECT_EQ(out[511], 11585);
    MixTestPull(system, 256);
    EXPECT_EQ(gen.m_runs, 2);
    EXPECT_EQ(MixTestRelease(system), MIX_OK);
}

TEST(MixDsp, LevelsThatAreNotTheIdentityAreMixedNotPassedThrough) {
    HMixSystem system = MixTestNrtSystem(256);
    DSPI* head = system->m_masterGroup->m_head;
    MixTestGenerator gen = {{0.5f, 0.25f}, 0};
    DSPI* g = MixTestUnit(system, 2, &gen, "stereo");
    DSPConnectionI* c = nullptr;
    ASSERT_EQ(head->ConnectNow(g, true, nullptr, &c, true), MIX_OK);
    std::vector<int16_t> straight = MixTestPull(system, 256);
    // 0.5 x 32768 = 16384 and 0.25 x 32768 = 8192, each on its own side from the very first frame.
    EXPECT_EQ(straight[0], 16384);
    EXPECT_EQ(straight[1], 8192);
    // Each output takes only the other input. The matrix reads the same by rows and by columns.
    const float swap[4] = {0, 1, 1, 0};
    ASSERT_EQ(c->SetMatrix(swap, 2), MIX_OK);
    std::vector<int16_t> swapped = MixTestPull(system, 256);
    EXPECT_EQ(swapped[510], 8192);  // after the 64-sample ramp
    EXPECT_EQ(swapped[511], 16384);
    EXPECT_EQ(MixTestRelease(system), MIX_OK);
}

TEST(MixDsp, SilentFinishedAndInactiveInputsGiveSilence) {
    HMixSystem system = MixTestNrtSystem(256);
    DSPI* head = system->m_masterGroup->m_head;
    MixTestGenerator gen = {{0.5f}, 0};
    DSPI* g = MixTestUnit(system, 1, &gen, "g");
    ASSERT_EQ(head->ConnectNow(g, true, nullptr, nullptr, true), MIX_OK);
    // Shows that the graph sounds before any flag changes, so the zeros below can be put down to
    // the flags.
    EXPECT_NE(MixTestPull(system, 256)[100], 0);
    // Each flag is set alone and cleared again, so neither can hide behind the other.
    for (uint32_t flag : {DSPI_FINISHED, DSPI_DETACH_PENDING}) {
        g->m_flags |= flag;
        for (int16_t v : MixTestPull(system, 256)) ASSERT_EQ(v, 0);
        g->m_flags &= ~flag;
    }
    g->m_flags &= ~DSPI_ACTIVE;
    for (int16_t v : MixTestPull(system, 256)) ASSERT_EQ(v, 0);
    g->m_flags |= DSPI_ACTIVE;
    g->SetFinished(true, false);  // a producer's mark: applied at the next pass
    // The first pull after the mark still has sound at frame 50 (index 100); the second is silent
    // throughout.
    EXPECT_NE(MixTestPull(system, 256)[100], 0);
    for (int16_t v : MixTestPull(system, 256)) ASSERT_EQ(v, 0);
    EXPECT_EQ(MixTestRelease(system), MIX_OK);
}

TEST(MixDsp, ConnectionsThatCloseALoopAreRefused) {
    HMixSystem system = MixTestNrtSystem();
    DSPI* a = MixTestUnit(system, 0, nullptr, "a");
    DSPI* b = MixTestUnit(system, 0, nullptr, "b");
    DSPI* c = MixTestUnit(system, 0, nullptr, "c");
    static int s_reports;
    // The static outlives the test body, so a repeated run in the same process has to start again
    // from 0.
    s_reports = 0;
    system->m_debugCallback = [](SystemI*, int32_t kind, DSPI*, DSPI*) { s_reports += kind == 3; };
    ASSERT_EQ(a->ConnectNow(b, true, nullptr, nullptr, true), MIX_OK);
    ASSERT_EQ(b->ConnectNow(c, true, nullptr, nullptr, true), MIX_OK);
    // a reads b and b reads c, so c reading a would close the loop a, b, c, a. The next check is
    // the shortest loop, a unit reading itself.
    EXPECT_EQ(c->ConnectNow(a, true, nullptr, nullptr, true), MIX_ERR_DSP_CONNECTION);
    EXPECT_EQ(a->ConnectNow(a, true, nullptr, nullptr, true), MIX_ERR_DSP_CONNECTION);
    EXPECT_EQ(s_reports, 2);
    EXPECT_EQ(a->ConnectNow(system->m_soundCard, false, nullptr, nullptr, true), MIX_ERR_DSP_CONNECTION);
    // Queued, the loop test runs when the mixer carries the request out.
    EXPECT_EQ(c->Connect(a, nullptr), MIX_OK);
    system->FlushRequests(true);
    // MIX_OK from Connect only says that the request was queued. The refusal shows after the
    // flush, as an input that was never added and one more report.
    EXPECT_EQ(c->m_inputCount, 0);
    EXPECT_EQ(s_reports, 3);
    EXPECT_EQ(MixTestRelease(system), MIX_OK);
}

TEST(MixDsp, GraphDeeperThanTheLevelBuffersIsRefused) {
    HMixSystem system = MixTestNrtSystem(64);
    DSPI* parent = system->m_masterGroup->m_head;
    // The head already stands at level 2, so chain[0] lands on level 3 and chain[i] on level 3 +
    // i.
    ASSERT_EQ(parent->m_level, 2);
    std::vector<DSPI*> chain;
    MIX_RESULT r = MIX_OK;
    // The limit of 200 ends the loop even if no link is ever refused; the check on r then fails.
    while (r == MIX_OK && chain.size() < 200) {
        DSPI* unit = MixTestUnit(system, 0, nullptr, "link");
        r = parent->ConnectNow(unit, true, nullptr, nullptr, true);
        chain.push_back(unit);
        // The parent moves down only after a link that worked, so it ends as the deepest linked
        // unit while the last entry of the chain is the refused one.
        if (r == MIX_OK) parent = unit;
    }
    EXPECT_EQ(r, MIX_ERR_DSP_CONNECTION);
    EXPECT_EQ(parent->m_level, DSP_MAX_LEVELS - 1);
    MixTestPull(system, 64);  // the deepest chain still mixes
    // A floating chain too deep for the place it would join is refused as a whole.
    DSPI* top = MixTestUnit(system, 0, nullptr, "top");
    DSPI* below = MixTestUnit(system, 0, nullptr, "below");
    ASSERT_EQ(top->ConnectNow(below, true, nullptr, nullptr, true), MIX_OK);
    // This entry is at level 3 + DSP_MAX_LEVELS - 5, two below the limit. top alone would still
    // fit at DSP_MAX_LEVELS - 1, but below would land on DSP_MAX_LEVELS.
    EXPECT_EQ(chain[DSP_MAX_LEVELS - 5]->ConnectNow(top, true, nullptr, nullptr, true), MIX_ERR_DSP_CONNECTION);
    EXPECT_EQ(MixTestRelease(system), MIX_OK);
}

TEST(MixDsp, PlayDefaultsAndParametersAreClamped) {
    HMixSystem system = MixTestNrtSystem();
    static MIX_DSP_PARAM s_params[2] = {{0, 10, 5, "gain", "dB", "the gain"}, {-1, 1, 0, "pan", "", nullptr}};
    static float s_last;
    MIX_DSP_DESC desc = {};
    strcpy(desc.m_name, "params");
    desc.m_paramCount = 2;
    desc.m_params = s_params;
    desc.m_setParam = [](MIX_DSP_CALL_STATE*, int32_t, float v) -> MIX_RESULT {
        s_last = v;
        return MIX_OK;
    };
    desc.m_getParam = [](MIX_DSP_CALL_STATE*, int32_t, float* v, char* text) -> MIX_RESULT {
        *v = s_last;
        // The callback is told no buffer size, so its 30 characters have to be cut by GetParam
        // before they reach the caller.
        strcpy(text, "value text longer than sixteen");
        return MIX_OK;
    };
    DSPI* unit = nullptr;
    ASSERT_EQ(system->CreateDsp(&desc, &unit), MIX_OK);
    // The two indexes just outside a list of two parameters.
    for (int32_t bad : {-1, 2}) {
        EXPECT_EQ(unit->SetParam(bad, 1), MIX_ERR_BAD_PARAM);
        EXPECT_EQ(unit->GetParam(bad, nullptr, nullptr, 0), MIX_ERR_BAD_PARAM);
        EXPECT_EQ(unit->ParamInfo(bad, nullptr, nullptr, nullptr, 0, nullptr, nullptr), MIX_ERR_BAD_PARAM);
    }
    EXPECT_EQ(unit->SetParam(0, 99), MIX_OK);
    EXPECT_EQ(s_last, 10);
    // NaN compares false with both limits, so plain comparisons would let it through. It has to
    // arrive as 0, which is also this parameter's minimum.
    EXPECT_EQ(unit->SetParam(0, NAN), MIX_OK);
    EXPECT_EQ(s_last, 0);
    char text[64];
    // The fill shows where writing stopped: text[16] is still an x, so neither a character nor a
    // closing 0 was put there.
    memset(text, 'x', sizeof text);
    float value = -1;
    EXPECT_EQ(unit->GetParam(0, &value, text, 64), MIX_OK);
    EXPECT_EQ(std::string(text, 17), "value text longex");  // 16 characters at most
    // The rate passes as given, while volume 2 becomes 1, pan -3 becomes -1 and priority 300
    // becomes 256.
    ASSERT_EQ(unit->SetPlayDefaults(22050, 2.0f, -3.0f, 300), MIX_OK);
    float f, v, p;
    int32_t prio;
    unit->GetPlayDefaults(&f, &v, &p, &prio);
    EXPECT_EQ(f, 22050);
    EXPECT_EQ(v, 1.0f);
    EXPECT_EQ(p, -1.0f);
    EXPECT_EQ(prio, 256);
    unit->Destroy(true);
    MIX_DSP_DESC wide = {};
    wide.m_channels = 3;  // more than the stereo output has
    EXPECT_EQ(system->CreateDsp(&wide, &unit), MIX_ERR_TOO_MANY_CHANNELS);
    // m_channels stays 3 for all three calls, so the category alone decides which error comes
    // back.
    wide.m_category = 2;
    EXPECT_EQ(system->CreateDsp(&wide, &unit), MIX_ERR_FORMAT);
    wide.m_category = 9;
    EXPECT_EQ(system->CreateDsp(&wide, &unit), MIX_ERR_BAD_PARAM);
    EXPECT_EQ(MixTestRelease(system), MIX_OK);
}

TEST(MixDsp, DialogUserValueAndResamplerSources) {
    HMixSystem system = MixTestNrtSystem();
    static void* s_window;
    static int32_t s_show;
    MIX_DSP_DESC desc = {};
    strcpy(desc.m_name, "dialog");
    desc.m_dialog = [](MIX_DSP_CALL_STATE* state, void* window, int32_t show) -> MIX_RESULT {
        s_window = window;
        s_show = show;
        // ShowDialog returning MIX_OK therefore also proves that the state handed to the callback
        // names its unit.
        return state->m_unit ? MIX_OK : MIX_ERR_INTERNAL;
    };
    DSPI* withDialog = nullptr;
    DSPI* plain = MixTestUnit(system, 1, nullptr, "plain");
    ASSERT_EQ(system->CreateDsp(&desc, &withDialog), MIX_OK);
    int window = 0;
    EXPECT_EQ(withDialog->ShowDialog(&window, true), MIX_OK);
    EXPECT_EQ(s_window, &window);
    EXPECT_EQ(s_show, 1);
    EXPECT_EQ(withDialog->ShowDialog(nullptr, false), MIX_OK);
    EXPECT_EQ(s_show, 0);
    EXPECT_EQ(plain->ShowDialog(&window, true), MIX_ERR_UNSUPPORTED);

    // Starts as a non-null pointer, so reading nullptr back proves that GetUserValue wrote it.
    void* value = &window;
    EXPECT_EQ(plain->GetUserValue(&value), MIX_OK);
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(plain->SetUserValue(&s_show), MIX_OK);
    EXPECT_EQ(plain->GetUserValue(&value), MIX_OK);
    EXPECT_EQ(value, &s_show);
    EXPECT_EQ(plain->GetUserValue(nullptr), MIX_ERR_BAD_PARAM);

    // A resampler reads its own source callback; only the input resampler takes a unit.
    MIX_DSP_DESC r = {};
    strcpy(r.m_name, "resampler");
    DSPResampler* own = MIX_NEW(DSPResampler);
    ASSERT_NE(own, nullptr);
    // Built by hand instead of through CreateDsp, so the system is filled in here before Setup
    // runs.
    own->m_system = system;
    ASSERT_EQ(own->Setup(&r), MIX_OK);
    r.m_category = MIX_DSP_CAT_RESAMPLER;
    DSPI* unit = nullptr;
    ASSERT_EQ(system->CreateDsp(&r, &unit), MIX_OK);
    // CreateDsp hands back a plain DSPI; the cast checks that the category really produced a
    // resampler.
    DSPResampler* input = dynamic_cast<DSPResampler*>(unit);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(own->ConnectSource(plain, nullptr), MIX_ERR_DSP_CONNECTION);
    EXPECT_EQ(input->ConnectSource(plain, nullptr), MIX_OK);
    // Neither count can be -1, so a call that wrote nothing would show.
    int32_t inputs[2] = {-1, -1};
    ASSERT_EQ(own->InputCount(&inputs[0], true), MIX_OK);
    ASSERT_EQ(input->InputCount(&inputs[1], true), MIX_OK);
    EXPECT_EQ(inputs[0], 0);
    EXPECT_EQ(inputs[1], 1);
    own->Destroy(true);
    input->Destroy(true);
    withDialog->Destroy(true);
    EXPECT_EQ(MixTestRelease(system), MIX_OK);
}
