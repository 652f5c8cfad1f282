/*
 * Answers questions about unlock kinds from one constant table indexed by kind. The lookup by
 * feature searches both columns, the count adds up both, and the name uses the first alone.
 */
#include "Game/Ui/UiAccountFeature.h"

#include "Base/Rtl/Err.h"
#include "Game/Account/Cli/AcctCli.h"
#include "Game/Const/ConstStore.h"

namespace {

constexpr uint32_t NO_FEATURE = 0;

// By kind: its features, NO_FEATURE where a kind has one. The first names the kind.
constexpr uint32_t KIND_FEATURES[UI_ACCOUNT_UNLOCK_KINDS][2] = {
    {5, NO_FEATURE},
    {36, NO_FEATURE},
    {4, NO_FEATURE},
    {2, 44},
    {3, 45},
};

}  // namespace

uint32_t UiAccountFeatureGetUnlockKind(uint32_t feature) {
    // Without this test feature 0 would match the empty second column of kind 0.
    if (feature == NO_FEATURE) return UI_ACCOUNT_UNLOCK_NONE;
    for (uint32_t kind = 0; kind < UI_ACCOUNT_UNLOCK_KINDS; ++kind)
        if (KIND_FEATURES[kind][0] == feature || KIND_FEATURES[kind][1] == feature) return kind;
    return UI_ACCOUNT_UNLOCK_NONE;
}

uint32_t UiAccountFeatureGetUnlockCount(uint32_t kind) {
    ASSERT_TEXT(kind < UI_ACCOUNT_UNLOCK_KINDS, "kind < UI_ACCOUNT_UNLOCK_KINDS");
    uint32_t count = 0;
    // Kind 3 adds what is left of features 2 and 44; kind 0 has feature 5 alone.
    for (uint32_t feature : KIND_FEATURES[kind])
        if (feature != NO_FEATURE) count += AcctCliFeatureGetRemaining(feature);
    return count;
}

uint32_t UiAccountFeatureGetUnlockName(uint32_t kind) {
    ASSERT_TEXT(kind < UI_ACCOUNT_UNLOCK_KINDS, "kind < UI_ACCOUNT_UNLOCK_KINDS");
    return ConstAccountGetFeatureName(KIND_FEATURES[kind][0]);
}
