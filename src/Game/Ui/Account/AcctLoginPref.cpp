#include "Base/Rtl/Err.h"
#include "Game/Ui/UiScreens.h"

// The login screens' stored login methods (the rows the login screens define).

namespace {

constexpr uint32_t ACCT_PREF_LAST_LOGIN_METHOD = 42;
constexpr PrMapping ACCT_MAP_LOGIN_METHOD[] = {{0, 0}, {1, 1}, {2, 2}};

}  // namespace

void LoginPrefValueTable(uint32_t pref, const PrMapping** table, uint32_t* rows) {
    *table = nullptr;
    *rows = 0;
    if (pref != ACCT_PREF_LAST_LOGIN_METHOD) return;
    *table = ACCT_MAP_LOGIN_METHOD;
    *rows = (uint32_t)arrsize(ACCT_MAP_LOGIN_METHOD);
}
