/*
 * Keeps a current state and, for each state, a next and a parent link in an array indexed by state
 * number. The setters edit links, while SetState and the GoTo methods move along them and check a
 * state before it becomes current. A current state has to be set before links are read or
 * followed.
 */
#include "Game/Ui/UiInterfaceState.h"

#include "Base/Rtl/Err.h"

// The assertion texts name the operation's two ends the same way in every call, so a crash
// report says which end was out of range whatever the caller called it.

UiInterfaceState::UiInterfaceState(uint32_t count) {
    if (!count) return;
    m_links.SetCountExact(count);
    for (uint32_t i = 0; i < count; ++i) m_links[i] = {UI_INTERFACE_STATE_NONE, UI_INTERFACE_STATE_NONE};
}

UiInterfaceState::UiInterfaceState(uint32_t count, uint32_t initialState) : UiInterfaceState(count) {
    SetCurrent(initialState);
}

const UiInterfaceState::Links& UiInterfaceState::LinksOf(uint32_t fromState) const {
    ASSERT(ValidateState(fromState));
    return m_links[fromState];
}

// With no current state, LinksOf asserts, since UI_INTERFACE_STATE_NONE lies beyond the array.
uint32_t UiInterfaceState::GetNextState() const { return LinksOf(m_current).next; }

uint32_t UiInterfaceState::GetParentState() const { return LinksOf(m_current).parent; }

void UiInterfaceState::SetNextState(uint32_t toState) { SetNextStateOf(m_current, toState); }

void UiInterfaceState::SetNextStateOf(uint32_t fromState, uint32_t toState) {
    ASSERT(ValidateState(fromState));
    ASSERT(fromState != toState);
    m_links[fromState].next = toState;
}

void UiInterfaceState::SetParentStateOf(uint32_t fromState, uint32_t toState) {
    ASSERT(ValidateState(fromState));
    ASSERT(fromState != toState);
    m_links[fromState].parent = toState;
}

void UiInterfaceState::SetCurrent(uint32_t newState) {
    ASSERT(ValidateState(newState));
    m_current = newState;
}

bool UiInterfaceState::SetState(uint32_t toState) {
    if (toState == m_current) return false;
    const uint32_t parent = LinksOf(m_current).parent;
    // With parent 0, current 1 and toState 2, state 0's next becomes 2 and state 2's parent 0;
    // state 1 keeps its links. Without a parent, only toState's parent link is written, as none.
    if (ValidateState(parent)) SetNextStateOf(parent, toState);
    SetParentStateOf(toState, parent);
    m_current = toState;
    return true;
}

uint32_t UiInterfaceState::GoToNextState() {
    const uint32_t from = m_current;
    const uint32_t newState = LinksOf(from).next;
    // Replaces any parent the next state had, so GoToParent comes back to the state being left.
    SetParentStateOf(newState, from);
    ASSERT(ValidateState(newState));
    m_current = newState;
    return newState;
}

uint32_t UiInterfaceState::GoToParent() {
    const uint32_t newState = LinksOf(m_current).parent;
    ASSERT(ValidateState(newState));
    m_current = newState;
    return newState;
}
