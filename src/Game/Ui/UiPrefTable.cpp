#include "Game/Ui/Ui.h"
#include "Game/Ui/UiScreens.h"

// The preferences' value tables belong to the screens that use them: the login method to
// the login screens, the others to the game view.

namespace {

constexpr uint32_t UI_PREF_LAST_LOGIN_METHOD = 42;

}  // namespace

void UiPrefGetValueTable(uint32_t pref, const PrMapping** table, uint32_t* rows) {
    *table = nullptr;
    *rows = 0;
    if (pref == UI_PREF_LAST_LOGIN_METHOD) LoginPrefValueTable(pref, table, rows);
    else GmPrefValueTable(pref, table, rows);
}
