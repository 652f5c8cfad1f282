// The guild's event log, in arrival order.
#include "Base/Rtl/Log.h"
#include "Engine/Frame/Frame.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Guild/Cli/GuildCliInt.h"

// GUILD_EVENTS_MAX events fit, with indexes 0 to 4095. The next one is refused before anything is
// allocated.
bool GuildCliAddEvent(uint32_t value, const char16_t* text) {
    GuildCliContext* context = GuildCliGetContext();
    if (context->events.Count() >= GUILD_EVENTS_MAX) {
        LogMsg(LOG_ERROR, u"GuildCliRecv11F: event %u past %u events", value, GUILD_EVENTS_MAX);
        return false;
    }
    GuildCliEvent* event = new GuildCliEvent{};
    event->value = value;
    GuildCliCopy(event->text, text, GUILD_MEMBER_TEXT_CHARS);
    // Taken before Add, the count is the position the event is about to get: with 3 events stored,
    // the new one gets index 3.
    event->index = context->events.Count();
    context->events.Add(event);
    FrameBroadcastMsg(0x100000d3, event, nullptr);
    return true;
}

void GuildCliClearEvents(GuildCliContext* context) {
    // The array holds bare pointers, so the events are deleted before Free. Pointers from
    // GuildCliGetEvent dangle afterwards.
    for (uint32_t i = 0; i < context->events.Count(); ++i) delete context->events[i];
    context->events.Free();
}

const GuildCliEvent* GuildCliGetEvent(uint32_t index) {
    GuildCliContext* context = GuildCliGetContext();
    return index < context->events.Count() ? context->events[index] : nullptr;
}

uint32_t GuildCliGetEventCount() { return GuildCliGetContext()->events.Count(); }
