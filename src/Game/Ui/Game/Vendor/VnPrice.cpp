// A merchant's prices.
#include "Game/Ui/Game/Vendor/VnPrice.h"

#include <cmath>

#include "Base/Rtl/Log.h"

namespace {

constexpr uint32_t DATA_FLAG_STACKING = 0x80000;
constexpr uint32_t MAX_SINGLE = 10, MAX_STACKING = 250;
constexpr float FACTOR_LOWEST = -0.5f;

}  // namespace

uint64_t VnBuyUnitPrice(uint32_t value, float factor) {
    if (std::isnan(factor) || factor < FACTOR_LOWEST) {
        // From the server's record: a rounding of a negative price would have no meaning.
        LogMsg(LOG_ERROR, u"VnPrice: price factor out of range; priced with 1.0");
        factor = 1.0f;
    }
    const double price = std::round(2.0 * (double)value * (double)factor);
    // Value 0 at an infinite factor gives NaN, which no integer holds: it costs nothing, as
    // value 0 does at any other factor.
    if (!(price > 0.0)) {
        if (std::isnan(price))
            LogMsg(LOG_ERROR, u"VnPrice: value %u at price factor %f has no price; priced 0", value, (double)factor);
        return 0;
    }
    if (price >= (double)VN_PRICE_MAX) return VN_PRICE_MAX;
    return (uint64_t)price;
}

uint32_t VnBuyMaxQuantity(uint64_t unitPrice, uint32_t gold, uint32_t dataFlags) {
    uint64_t max = unitPrice ? gold / unitPrice : 0xFFFFFFFFull;
    if (!max) max = 1;
    const uint32_t cap = dataFlags & DATA_FLAG_STACKING ? MAX_STACKING : MAX_SINGLE;
    return max > cap ? cap : (uint32_t)max;
}

bool VnBuyAffordable(uint64_t unitPrice, uint32_t quantity, uint32_t gold, uint32_t* total) {
    // Compared by division: unit x quantity may not fit in 64 bits.
    if (quantity && unitPrice > (uint64_t)gold / quantity) return false;
    *total = (uint32_t)(unitPrice * quantity);
    return true;
}
