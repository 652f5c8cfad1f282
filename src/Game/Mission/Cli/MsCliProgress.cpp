// Mission progress indicators: up to 32 bars with texts, a position and a fill that moves on
// by itself; the progress window reads them when it draws.
#include <algorithm>
#include <cstring>

#include "Engine/Frame/Frame.h"
#include "Game/Mission/Cli/MissionCliInt.h"

using namespace IMissionCli;

namespace {

constexpr uint32_t MS_PROGRESS_TEXT_UNITS = 122;

// Takes the 32 bits as a float without converting the number: 0x3F800000 becomes 1.0. memcpy does
// this without breaking the aliasing rules, which a pointer cast would.
float MsFloat(uint32_t bits) {
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

// The id is the slot number itself. Null covers both an id past the end of the vector and a slot
// whose bar was removed or not yet added.
MsProgressBar* MsFind(MissionCliContext* context, uint32_t id) {
    return id < context->progress.size() ? context->progress[id].get() : nullptr;
}

void MsNotify(uint32_t msgId, uint32_t id) { FrameBroadcastMsg(msgId, &id, nullptr); }

// value (an i8 widened), rate, fill and position, in wire order.
void MsReadState(CMsCliIn* in, MsProgressBar* bar) {
    // The cast keeps the low byte and its sign, so 0xFF on the wire becomes -1.
    bar->value = (int8_t)in->U32();
    bar->rate = MsFloat(in->U32());
    bar->fill = MsFloat(in->U32());
    bar->x = in->U32();
    bar->y = in->U32();
}

}  // namespace

// progressOrder borrows the bars that the slots own, so it is emptied before they are freed.
void IMissionCli::ProgressReset(MissionCliContext* context) {
    context->progressOrder.clear();
    for (std::unique_ptr<MsProgressBar>& slot : context->progress) slot.reset();
    context->progress.clear();
}

// Adds a bar under an id that must be free; a second add for the same id is refused and leaves the
// first bar as it was.
bool IMissionCli::OnProgressAdd(const void* record) {
    MissionCliContext* context = Get();
    CMsCliIn in(record);
    uint32_t id = in.U32();
    // This has to come before the resize below, which would otherwise take its size from whatever
    // id the message holds.
    if (id >= MS_PROGRESS_IDS) return Refuse("MissionCliRecv1A0", "indicator %u", id);
    if (MsFind(context, id)) return Refuse("MissionCliRecv1A0", "indicator %u exists", id);
    auto bar = std::make_unique<MsProgressBar>();
    bar->id = id;
    bar->text1 = in.Str(MS_PROGRESS_TEXT_UNITS);
    bar->text2 = in.Str(MS_PROGRESS_TEXT_UNITS);
    MsReadState(&in, bar.get());
    // Slots are made up to the id: id 5 on an empty vector gives six, with 0 to 4 null.
    if (id >= context->progress.size()) context->progress.resize(id + 1);
    // The plain pointer is taken before the move empties `bar`; the object itself stays where it
    // is.
    context->progressOrder.push_back(bar.get());
    context->progress[id] = std::move(bar);
    // Sent after the bar is in its slot, so a listener can read it with MissionCliProgressGet.
    MsNotify(MISSION_NOTIFY_PROGRESS_ADDED, id);
    return true;
}

bool IMissionCli::OnProgressRemove(const void* record) {
    MissionCliContext* context = Get();
    uint32_t id = CMsCliIn(record).U32();
    MsProgressBar* bar = MsFind(context, id);
    if (!bar) return Refuse("MissionCliRecv1A1", "no indicator %u", id);
    // The window lets go of the bar before it goes.
    MsNotify(MISSION_NOTIFY_PROGRESS_REMOVED, id);
    // The borrowed pointer must go before the slot frees the bar, or MissionCliProgressAdvance
    // would walk into freed memory.
    std::erase(context->progressOrder, bar);
    context->progress[id].reset();
    return true;
}

// Sets value, rate, fill and position together. The fill sent here replaces whatever
// MissionCliProgressAdvance had reached by itself.
bool IMissionCli::OnProgressUpdate(const void* record) {
    MissionCliContext* context = Get();
    CMsCliIn in(record);
    uint32_t id = in.U32();
    MsProgressBar* bar = MsFind(context, id);
    if (!bar) return Refuse("MissionCliRecv1A2", "no indicator %u", id);
    MsReadState(&in, bar);
    MsNotify(MISSION_NOTIFY_PROGRESS_CHANGED, id);
    return true;
}

// Assigning the texts can free the storage that an earlier MissionCliProgressGet pointed to, so a
// reader must fetch the bar again after the notification.
bool IMissionCli::OnProgressTexts(const void* record) {
    MissionCliContext* context = Get();
    CMsCliIn in(record);
    uint32_t id = in.U32();
    MsProgressBar* bar = MsFind(context, id);
    if (!bar) return Refuse("MissionCliRecv1A3", "no indicator %u", id);
    bar->text1 = in.Str(MS_PROGRESS_TEXT_UNITS);
    bar->text2 = in.Str(MS_PROGRESS_TEXT_UNITS);
    MsNotify(MISSION_NOTIFY_PROGRESS_CHANGED, id);
    return true;
}

// The text pointers belong to the bar and last until its texts change or it is removed. For an
// unknown id `out` is still cleared.
bool MissionCliProgressGet(uint32_t id, MissionCliProgress* out) {
    const MsProgressBar* bar = MsFind(Get(), id);
    *out = {};
    if (!bar) return false;
    out->id = bar->id;
    // An empty text is given as null, so callers test the pointer and not the length.
    out->text1 = bar->text1.empty() ? nullptr : bar->text1.c_str();
    out->text2 = bar->text2.empty() ? nullptr : bar->text2.c_str();
    out->value = bar->value;
    out->rate = bar->rate;
    out->fill = bar->fill;
    out->x = bar->x;
    out->y = bar->y;
    return true;
}

// Moves each bar on by its rate per second and holds it within 0 to 1. Fill 0.9 at rate 0.25 for
// 0.5 seconds gives 1.025, kept as 1.0; a negative rate drains towards 0.
void MissionCliProgressAdvance(float seconds) {
    for (MsProgressBar* bar : Get()->progressOrder) {
        float fill = bar->fill + seconds * bar->rate;
        bar->fill = fill > 1.0f ? 1.0f : fill < 0.0f ? 0.0f : fill;
    }
}
