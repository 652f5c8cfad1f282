// The trader quote protocol both quote pages drive: a price is asked for one item, held until
// it is used or cancelled, and the trade is sent at that price. A held or awaited quote is
// cancelled with the server whenever the page resets or closes. The sell page also asks for
// the prices of many items at once, in requests of at most 16 ids, newest first.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"

// The quote notifications: a price list {service, n, n ids, n prices} and a quote {item, price}.
constexpr uint32_t UI_MSG_VENDOR_PRICE_LIST = 0x100000b9;
constexpr uint32_t UI_MSG_VENDOR_QUOTE = 0x100000bd;

constexpr uint32_t VN_QUOTE_IDS_MAX = 16;  // ids in one request, each way

// The trader's batch size from the service record; 0 would price nothing and is taken as 1.
uint32_t VnTradeBatchSize(uint32_t recordValue);

class CVnQuote {
public:
    enum State : uint32_t { HAVE_QUOTE, IDLE, TRADING, REQUESTING, CREATING };

    // The service is CHAR_TRANSACTION_TRADE_BUY or CHAR_TRANSACTION_TRADE_SELL.
    explicit CVnQuote(uint32_t service);
    ~CVnQuote();  // cancels a held or awaited quote
    CVnQuote(const CVnQuote&) = delete;
    CVnQuote& operator=(const CVnQuote&) = delete;

    State GetState() const { return m_state; }
    uint32_t Item() const { return m_item; }
    uint32_t Price() const { return m_price; }

    void Created() {
        if (m_state == CREATING) m_state = IDLE;
    }
    // Asks the price of one item (wanted on the buy page, given on the sell page); idle only.
    bool Request(uint32_t itemId);
    // A quote from the server: taken only while awaited, for the item asked about.
    bool TakeQuote(uint32_t itemId, uint32_t price);
    // Sends the trade at the quoted price; only while a quote is held.
    bool Trade();
    // The trade's result arrived: back to idle, nothing to cancel.
    void Traded() { Forget(); }
    // Cancels a held or awaited quote with the server, then idle with no quote.
    void Reset();

private:
    void Forget();

    uint32_t m_service;
    State m_state = CREATING;
    uint32_t m_item = 0;
    uint32_t m_price = 0;
};

// The sell page's price requests: items added as they are listed, dropped as they leave,
// sent as price-list requests of at most 16 ids taken from the newest end.
class CVnPriceRequests {
public:
    void Add(uint32_t itemId) { m_pending.Add(itemId); }
    void Drop(uint32_t itemId);  // the last pending id takes its place
    uint32_t Count() const { return m_pending.Count(); }
    void SendAll(uint32_t service);

private:
    Array<uint32_t> m_pending{64};
};
