/*
 * Drives frame timers by hand and checks when they expire, in what order, and how they react to
 * changes made while an advance is running. A handler on the harness turns each expiry into a
 * piece of text, so one string comparison covers advance number, frame, timer and elapsed time
 * together. Each scenario starts from a new harness, because the expected strings spell out frame
 * ids 2 and 3.
 */
#include "Engine/Frame/Frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Engine/Frame/FrameInternal.h"
#include "support/FrameHarness.h"

namespace {

constexpr int A = 0;

uint32_t Make() { return FrameCreate(0, 0, 0, CFrameHarness::Proc(A), nullptr, nullptr); }

// Records each expiry as "<advance>:<frame>/<timer>@<elapsed>" and runs `then` after it.
struct TimerLog {
    explicit TimerLog(CFrameHarness& h) {
        // The handler captures this, so the log must stay at its address for as long as timers can
        // fire.
        h.On(A, FRAME_MSG_TIMER, [this](const FrameMsgHdr* hdr, void* p1, void*) {
            const FrameTimerMsg* m = (const FrameTimerMsg*)p1;
            char text[64];
            // One decimal hides the rounding of summed float steps, such as three of 0.4 shown as
            // 1.2.
            snprintf(text, sizeof(text), "%d:%u/%u@%.1f ", advance, hdr->frameId, m->timerId, m->elapsed);
            log += text;
            if (then) then(hdr->frameId, m->timerId);
        });
    }
    void Advance(int times, float seconds) {
        for (int i = 0; i < times; ++i) {
            // Counted before the timers run, so expiries of the first advance carry 1.
            ++advance;
            IFrame::FrameTimersAdvance(seconds);
        }
    }
    int advance = 0;
    std::string log;
    std::function<void(uint32_t frame, uint32_t timer)> then;
};

}  // namespace

TEST(FrameTimer, FiresOnceItsTimeHasPassed) {
    struct Case {
        float seconds;
        const char* want;
    };
    const Case cases[] = {
        {0.0f, "1:2/9@0.4 "},  // due at once: the first advance
        {1.0f, "3:2/9@1.2 "},
        {0.8f, "2:2/9@0.8 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        CFrameHarness h;
        TimerLog t(h);
        FrameSetTimer(Make(), 9, c.seconds);
        t.Advance(5, 0.4f);
        EXPECT_EQ(t.log, c.want) << "one-shot";
    }
}

TEST(FrameTimer, OrderIsMostRecentFirstAndKillRemovesEveryCopy) {
    CFrameHarness h;
    TimerLog t(h);
    uint32_t a = Make(), b = Make();
    FrameSetTimer(a, 1, 0);
    FrameSetTimer(b, 2, 0);
    FrameSetTimer(a, 3, 0);
    FrameSetTimer(a, 3, 0);  // a second timer with the same id
    t.Advance(1, 0.1f);
    // Timers go frame by frame: b was armed between a's timers, yet comes after all of them.
    EXPECT_EQ(t.log, "1:2/3@0.1 1:2/3@0.1 1:2/1@0.1 1:3/2@0.1 ");
    t.log.clear();
    FrameSetTimer(a, 4, 0);
    FrameSetTimer(a, 4, 0);
    FrameKillTimer(a, 4);
    FrameKillTimer(a, 5);  // none armed: not an error
    t.Advance(1, 0.1f);
    EXPECT_EQ(t.log, "");
}

TEST(FrameTimer, HandlersMayArmKillAndDestroy) {
    struct Case {
        const char* name;
        std::function<void(uint32_t frame, uint32_t timer)> then;
        const char* want;
    };
    // Frame 2 has timers 1 (0 s) and 2 (0.75 s), frame 3 timer 7 (0.5 s); frame 2 armed
    // last, so it goes first. Ticks of 0.5 s.
    const Case cases[] = {
        {"re-armed with 0 s: fires at the next advance, not this one",
         [](uint32_t frame, uint32_t timer) {
             if (timer == 1) FrameSetTimer(frame, 1, 0);
         },
         "1:2/1@0.5 1:3/7@0.5 2:2/1@0.5 2:2/2@1.0 "},
        {"the frame destroys itself: its other timers die, other frames' fire",
         [](uint32_t frame, uint32_t) { FrameDestroy(frame); }, "1:2/1@0.5 1:3/7@0.5 "},
        {"a frame not yet visited gets a timer: it moves ahead and sits out this advance",
         [](uint32_t frame, uint32_t) {
             // Frame 3 misses the first advance entirely, so timer 7 reports 0.5 at the second
             // one, not 1.0.
             if (frame == 2) FrameSetTimer(3, 8, 0);
         },
         "1:2/1@0.5 2:3/8@0.5 2:3/7@0.5 2:2/2@1.0 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFrameHarness h;
        TimerLog t(h);
        // Creation order matters: a becomes frame 2 and b frame 3, the numbers the handlers and
        // expected strings use.
        uint32_t a = Make(), b = Make();
        FrameSetTimer(b, 7, 0.5f);
        FrameSetTimer(a, 2, 0.75f);
        FrameSetTimer(a, 1, 0);
        t.then = c.then;
        t.Advance(2, 0.5f);
        EXPECT_EQ(t.log, c.want);
    }
}

TEST(FrameTimerDeathTest, DurationsMustBeFiniteAndNotNegative) {
    // NAN compares false with everything, so it fails the same lower-bound check as a negative
    // value.
    const float bad[] = {-0.001f, NAN};
    for (float seconds : bad)
        EXPECT_DEATH(
            {
                CFrameHarness h;
                FrameSetTimer(Make(), 1, seconds);
            },
            "Assertion: seconds >= 0\n");
    // Infinity passes the lower bound and is stopped by the upper one.
    EXPECT_DEATH(
        {
            CFrameHarness h;
            FrameSetTimer(Make(), 1, INFINITY);
        },
        "Assertion: seconds < \\(float\\)HUGE_VAL\n");
}
