// The progress tracker of a map load or bloat: a stack of nested tasks, each a range of
// the whole [0, 1], and a callback told the position whenever a task ends. One owner at a
// time; game thread in the client, any one thread while the download layer bloats.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"

typedef void (*MsProgressProc)(void* userValue, float fraction);

struct MsTask {
    float start;
    float end;
};

struct MsProgress {
    MsProgressProc m_callback;
    void* m_userValue;
    float m_position;  // where the next sub-task starts
    Array<MsTask> m_tasks{32};
};

// One task {0, 1} at position 0. The callback may be null.
void MsProgressInit(MsProgress* progress, MsProgressProc callback, void* userValue);
// Begin: a sub-task taking `cost` (at most 1, "cost <= 1.0f") of the top task's range,
// starting at the position. End: closes it ("m_tasks.Count() > 1"), moves the position to
// its end and tells the callback.
void MsProgressBegin(MsProgress* progress, float cost);
void MsProgressEnd(MsProgress* progress);

// The names other map components call these by.
inline void MsProgressPush(MsProgress* progress, float cost) { MsProgressBegin(progress, cost); }
inline void MsProgressPop(MsProgress* progress) { MsProgressEnd(progress); }
