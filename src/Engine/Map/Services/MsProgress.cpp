/*
 * Turns nested relative costs into one position: each Begin carves a range out of its parent's,
 * and the matching End jumps to that range's end, however much was reported inside.
 */
#include "Engine/Map/Services/MsProgress.h"

#include "Base/Rtl/Err.h"

void MsProgressInit(MsProgress* progress, MsProgressProc callback, void* userValue) {
    progress->m_callback = callback;
    progress->m_userValue = userValue;
    progress->m_position = 0.0f;
    progress->m_tasks.SetCount(0);
    progress->m_tasks.Add({0.0f, 1.0f});
}

void MsProgressBegin(MsProgress* progress, float cost) {
    ASSERT(cost <= 1.0f);
    ASSERT(progress->m_tasks.Count());
    const MsTask& top = *progress->m_tasks.Top();
    float start = progress->m_position;
    // Under {0, 0.5} at position 0, a cost of 0.5 gives {0, 0.25}.
    progress->m_tasks.Add({start, start + cost * (top.end - top.start)});
}

void MsProgressEnd(MsProgress* progress) {
    // The root task from MsProgressInit is never closed.
    ASSERT(progress->m_tasks.Count() > 1);
    progress->m_position = progress->m_tasks.Top()->end;
    progress->m_tasks.SetCount(progress->m_tasks.Count() - 1);
    if (progress->m_callback) progress->m_callback(progress->m_userValue, progress->m_position);
}
