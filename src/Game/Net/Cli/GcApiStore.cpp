// The in-game store's requests: open, catalog, checkout and close; their results and the
// receivers of the store's replies.
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Game/Net/Cli/GcAuth.h"
#include "Game/Net/Cli/GcAuthCmd.h"
#include "Game/Net/Cli/GcConn.h"
#include "Game/Net/Cli/GcInternal.h"
#include "Game/Net/Cli/GcTrans.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Net/Cli/Win32/Win32GcPlatform.h"

namespace {

// Reads leading digits and stops at the first other character: "407" builds 4, 40, 407, and "12x"
// gives 12. Null, empty or non-digit text gives 0, which the checkout takes as no account id.
uint64_t GcParseDecimal(const char* text) {
    uint64_t value = 0;
    for (; text && *text >= '0' && *text <= '9'; ++text) value = value * 10 + (uint64_t)(*text - '0');
    return value;
}

// Store init and end: a request of the transaction id alone, a result of the error alone.
class GcTransShopSimple : public GcTrans {
public:
    // The kind given at submit picks the message here and the result below, so one class serves
    // both requests.
    void OnSendTrans() override {
        if (Kind() == GC_TRANS_SHOP_END) Gc::GcAuthCmdSendShopEnd(m_transId);
        else Gc::GcAuthCmdSendShopInit(m_transId);
    }
    // The payload is m_error itself, with no result structure around it.
    void OnPostEvent() override {
        GcApiPost(Kind() == GC_TRANS_SHOP_END ? NET_RESULT_SHOP_END : NET_RESULT_SHOP_INIT, &m_error, sizeof(m_error));
    }
};

// Gathers a catalog that arrives in pieces: each item reply appends to m_event, and the currency
// reply completes the transaction, which posts the whole.
class GcTransShopCatalog : public GcTrans {
public:
    void OnSendTrans() override { Gc::GcAuthCmdSendShopCatalog(m_transId); }
    void OnPostEvent() override {
        m_event.error = m_error;
        GcApiPost(NET_RESULT_SHOP_CATALOG, &m_event, sizeof(m_event));
    }

    NetShopCatalog m_event = {};
};

// Holds its own copy of the order, so the caller's arrays are not needed after the request
// returns. Only the first m_count entries of the two arrays are meaningful, and entry i of one
// belongs to entry i of the other.
class GcTransShopCheckout : public GcTrans {
public:
    // The order is charged to the platform's account: without its id (no Steam, or an id that
    // is not a number) there is no one to charge, and the checkout ends unsent.
    uint32_t Connect() override {
        if (m_steamId) return GcTrans::Connect();
        LogMsg(LOG_ERROR, u"NetGameClientShopCheckout: no platform account id; checkout not sent");
        // Completing with an error still leads to a normal checkout result, so the caller learns
        // of the refusal through the same path as any other outcome.
        Complete(NET_ERROR_NO_PLATFORM_ACCOUNT);
        return 1;
    }
    void OnSendTrans() override {
        Gc::GcAuthCmdSendShopCheckout(m_transId, m_steamId, m_currency, m_count, m_itemIds, m_quantities);
    }
    void OnPostEvent() override {
        m_event.error = m_error;
        GcApiPost(NET_RESULT_SHOP_CHECKOUT, &m_event, sizeof(m_event));
    }

    uint64_t m_steamId = 0;
    uint32_t m_currency = 0;
    uint32_t m_count = 0;
    uint32_t m_itemIds[NET_SHOP_ITEMS_MAX] = {};
    uint32_t m_quantities[NET_SHOP_ITEMS_MAX] = {};
    NetShopCheckoutResult m_event = {};
};

}  // namespace

// --- Receivers -----------------------------------------------------------------------------

namespace Gc {

// Only records the status; the transaction stays open, and the value goes out with the checkout
// result. A later status overwrites an earlier one.
void IGcApiAuth_RecvShopStatus(uint32_t transId, uint32_t status) {
    if (GcTrans* trans = GcTransFindWaiting(transId, GC_TRANS_SHOP_CHECKOUT))
        ((GcTransShopCheckout*)trans)->m_event.status = status;
}

// Ends the catalog, so the items must have been received before it. With none received, the result
// has a count of 0.
void IGcApiAuth_RecvShopCatalog(uint32_t transId, uint32_t currency) {
    GcTransShopCatalog* trans = (GcTransShopCatalog*)GcTransFindWaiting(transId, GC_TRANS_SHOP_CATALOG);
    if (!trans) return;
    trans->m_event.currency = currency;
    trans->Complete(0);
}

void IGcApiAuth_RecvShopItem(uint32_t transId, uint32_t item, const uint8_t bytes[16]) {
    GcTransShopCatalog* trans = (GcTransShopCatalog*)GcTransFindWaiting(transId, GC_TRANS_SHOP_CATALOG);
    if (!trans) return;
    NetShopCatalog* catalog = &trans->m_event;
    // Tested before the write, so the index stays in range. Exactly NET_SHOP_ITEMS_MAX items fit;
    // one more ends the catalog with an error.
    if (catalog->count == NET_SHOP_ITEMS_MAX) {
        trans->Complete(NET_ERROR_CATALOG_FULL);
        return;
    }
    catalog->values[catalog->count] = item;
    // Words are stored by position first, then by item: for the third item, with count at 2, bytes
    // 4 to 7 go to itemWords[1][2].
    for (uint32_t k = 0; k < 4; ++k) memcpy(&catalog->itemWords[k][catalog->count], bytes + 4 * k, sizeof(uint32_t));
    // Raised last, because values and itemWords both use the old count as their index.
    ++catalog->count;
}

}  // namespace Gc

// --- Requests ------------------------------------------------------------------------------

uint32_t NetGameClientShopInit() {
    return GcTransSubmit(new GcTransShopSimple, GC_TRANS_TYPE_ACCOUNT | GC_TRANS_SHOP_INIT);
}

uint32_t NetGameClientShopGetCatalog() {
    LogMsg(LOG_PERF, u"%S", "NetGameClientShopGetCatalog");
    return GcTransSubmit(new GcTransShopCatalog, GC_TRANS_TYPE_ACCOUNT | GC_TRANS_SHOP_CATALOG);
}

// Both arrays must hold count entries. The limit matters because the copies below go into arrays
// of NET_SHOP_ITEMS_MAX.
uint32_t NetGameClientShopCheckout(uint32_t count, const uint32_t* itemIds, const uint32_t* quantities,
                                   uint32_t currency) {
    ASSERT(count <= NET_SHOP_ITEMS_MAX);
    GcTransShopCheckout* trans = new GcTransShopCheckout;
    // A result of 0 is not rejected here; Connect handles it, so the caller still gets a
    // transaction id and a posted result.
    trans->m_steamId = GcParseDecimal(GcPlatformGetAccountId());
    trans->m_currency = currency;
    trans->m_count = count;
    // With no items the pointers are not touched and may be null; the request is submitted all the
    // same.
    if (count) {
        memcpy(trans->m_itemIds, itemIds, count * sizeof(uint32_t));
        memcpy(trans->m_quantities, quantities, count * sizeof(uint32_t));
    }
    return GcTransSubmit(trans, GC_TRANS_TYPE_ACCOUNT | GC_TRANS_SHOP_CHECKOUT);
}

// Shares its class with NetGameClientShopInit; only the kind passed here makes it a close.
uint32_t NetGameClientShopEnd() {
    return GcTransSubmit(new GcTransShopSimple, GC_TRANS_TYPE_ACCOUNT | GC_TRANS_SHOP_END);
}
