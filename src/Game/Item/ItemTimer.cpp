// The item timer: a list of pending events sorted by due time riding on one agent timer.
#include "Game/Item/ItemTimer.h"

#include "Base/Rtl/Err.h"
#include "Engine/Agent/AgApi.h"

namespace {

// Arms the engine timer for the first pending event, or takes it out of the queue.
void ItemTimerArm(ItemTimer* timer) {
    if (timer->m_first) {
        AgentTimerSetSync(timer, timer->m_first->due);
    } else {
        timer->Unlink();
    }
}

}  // namespace

ItemTimer::~ItemTimer() {
    while (Node* node = m_first) {
        m_first = node->next;
        delete node;
    }
    Unlink();
}

void ItemTimer::OnTimer() {
    Node* node = m_first;
    ASSERT_TEXT(node, "node");
    m_first = node->next;
    ItemTimerArm(this);
    const uint32_t eventId = node->eventId, parameter = node->parameter;
    delete node;
    Fire(eventId, parameter);  // may destroy the timer
}

void ItemTimerAdd(ItemTimer* timer, uint32_t eventId, uint32_t delayMs, uint32_t parameter) {
    if (!delayMs) {
        timer->Fire(eventId, parameter);
        return;
    }
    ItemTimer::Node* node = new ItemTimer::Node{AgentGetTime() + delayMs, eventId, parameter, nullptr};
    ItemTimer::Node** at = &timer->m_first;
    while (*at && (*at)->due < node->due) at = &(*at)->next;
    node->next = *at;
    *at = node;
    if (timer->m_first == node) ItemTimerArm(timer);
}

void ItemTimerRemove(ItemTimer* timer, uint32_t eventId) {
    ItemTimer::Node** at = &timer->m_first;
    while (*at && (*at)->eventId != eventId) at = &(*at)->next;
    ItemTimer::Node* node = *at;
    if (!node) return;
    *at = node->next;
    if (at == &timer->m_first) ItemTimerArm(timer);
    const uint32_t parameter = node->parameter;
    delete node;
    timer->Removed(eventId, parameter);
}

void ItemTimerRemoveAll(ItemTimer* timer) {
    while (ItemTimer::Node* node = timer->m_first) {
        timer->m_first = node->next;
        const uint32_t eventId = node->eventId, parameter = node->parameter;
        delete node;
        timer->Removed(eventId, parameter);
    }
    timer->Unlink();
}
