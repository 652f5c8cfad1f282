#include "Game/Ui/UiInterfaceState.h"

#include <gtest/gtest.h>

// The chain the store and account screens walk: forward with the way back recorded, back
// along it, and a page swapped in the middle of it.

namespace {

constexpr uint32_t A = 0, B = 1, C = 2, D = 3;

}  // namespace

TEST(UiInterfaceState, StartsWithoutLinks) {
    UiInterfaceState s(4, B);
    EXPECT_EQ(s.GetState(), B);
    EXPECT_EQ(s.GetNextState(), UI_INTERFACE_STATE_NONE);
    EXPECT_EQ(s.GetParentState(), UI_INTERFACE_STATE_NONE);
    EXPECT_TRUE(s.ValidateState(3));
    EXPECT_FALSE(s.ValidateState(4));
    EXPECT_FALSE(s.ValidateState(UI_INTERFACE_STATE_NONE));
    EXPECT_EQ(UiInterfaceState(25).GetState(), UI_INTERFACE_STATE_NONE);
}

// Forward, back and forward again returns to the same page.
TEST(UiInterfaceState, NextRecordsTheWayBack) {
    UiInterfaceState s(4, A);
    s.SetNextState(B);
    EXPECT_EQ(s.GoToNextState(), B);
    EXPECT_EQ(s.GetParentState(), A);
    EXPECT_EQ(s.GoToParent(), A);
    EXPECT_EQ(s.GetNextState(), B);
    EXPECT_EQ(s.GoToNextState(), B);
}

// A -> B, then C replaces B: C's parent is A, A's next is C, back leads to A.
TEST(UiInterfaceState, SetStateSwapsAPageInPlace) {
    UiInterfaceState s(4, A);
    s.SetNextState(B);
    s.GoToNextState();
    EXPECT_TRUE(s.SetState(C));
    EXPECT_EQ(s.GetState(), C);
    EXPECT_EQ(s.GetParentState(), A);
    EXPECT_EQ(s.GoToParent(), A);
    EXPECT_EQ(s.GetNextState(), C);
}

TEST(UiInterfaceState, SetStateToTheCurrentStateChangesNothing) {
    UiInterfaceState s(4, A);
    s.SetNextState(B);
    s.GoToNextState();
    EXPECT_FALSE(s.SetState(B));
    EXPECT_EQ(s.GetState(), B);
    EXPECT_EQ(s.GetParentState(), A);
}

// Without a parent the swapped-in page gets none and no "next" is written anywhere.
TEST(UiInterfaceState, SetStateWithoutParentWritesNoNext) {
    UiInterfaceState s(4, A);
    s.SetParentStateOf(C, D);  // stale link that the swap must overwrite
    EXPECT_TRUE(s.SetState(C));
    EXPECT_EQ(s.GetParentState(), UI_INTERFACE_STATE_NONE);
    s.SetCurrent(D);
    EXPECT_EQ(s.GetNextState(), UI_INTERFACE_STATE_NONE);
}

TEST(UiInterfaceStateDeathTest, MisuseIsFatal) {
    EXPECT_DEATH(UiInterfaceState(4, 4), "Assertion: ValidateState\\(newState\\)\n");
    UiInterfaceState none(25);
    EXPECT_DEATH(none.GetNextState(), "Assertion: ValidateState\\(fromState\\)\n");
    EXPECT_DEATH(none.GoToNextState(), "Assertion: ValidateState\\(fromState\\)\n");
    UiInterfaceState s(4, A);
    // "next" never set: the way-back link is written on state -1.
    EXPECT_DEATH(s.GoToNextState(), "Assertion: ValidateState\\(fromState\\)\n");
    EXPECT_DEATH(s.SetNextState(A), "Assertion: fromState != toState\n");
    EXPECT_DEATH(s.SetParentStateOf(B, B), "Assertion: fromState != toState\n");
    EXPECT_DEATH(s.GoToParent(), "Assertion: ValidateState\\(newState\\)\n");
    EXPECT_DEATH(s.SetCurrent(9), "Assertion: ValidateState\\(newState\\)\n");
}
