// The clock sweep's least body: times only, no geometry.
#include "Game/Ui/Game/Clock/GmClock.h"

#include <algorithm>

#include "Base/Rtl/Err.h"

struct GmClock {
    float elapsed = 0.0f;
    float total = 0.0f;
};

GmClock* GmClockCreate(float total) { return new GmClock{0.0f, total}; }

void GmClockDestroy(GmClock* clock) { delete clock; }

HGrModel GmClockSetRect(GmClock*, const float*) { return nullptr; }

void GmClockSet(GmClock* clock, float elapsed, float total) {
    ASSERT_TEXT(elapsed <= total, "elapsedSeconds <= seconds");
    clock->elapsed = elapsed;
    clock->total = total;
}

bool GmClockAdvance(GmClock* clock, float seconds) {
    clock->elapsed = std::min(clock->elapsed + seconds, clock->total);
    return clock->elapsed < clock->total;
}

float GmClockGetElapsed(const GmClock* clock) { return clock->elapsed; }
float GmClockGetTotal(const GmClock* clock) { return clock->total; }
