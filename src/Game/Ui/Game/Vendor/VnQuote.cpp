// The trader quote protocol over the character client's quote and trade requests.
#include "Game/Ui/Game/Vendor/VnQuote.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Game/Ui/Game/Vendor/VnReads.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"

// Takes one trader quote from request to trade, and sends bulk price requests in batches. CVnQuote
// refuses requests until Created or Reset makes it idle; Request, TakeQuote and Trade then follow
// in that order, each returning false in any other state. Reset and the destructor cancel an open
// quote, while Traded just forgets it. CVnPriceRequests works apart from that state, gathering ids
// until SendAll empties it.
uint32_t VnTradeBatchSize(uint32_t recordValue) {
    if (recordValue) return recordValue;
    // The server's record: the size divides stacks, so none would price and sell nothing.
    LogMsg(LOG_ERROR, u"VnQuote: trader batch size 0; taken as 1");
    return 1;
}

CVnQuote::CVnQuote(uint32_t service) : m_service(service) {
    ASSERT(service == CHAR_TRANSACTION_TRADE_BUY || service == CHAR_TRANSACTION_TRADE_SELL);
}

CVnQuote::~CVnQuote() {
    if (m_state == HAVE_QUOTE || m_state == REQUESTING) IVnReads::SendQuoteCancel(m_service);
}

bool CVnQuote::Request(uint32_t itemId) {
    if (m_state != IDLE || !itemId) return false;
    if (m_service == CHAR_TRANSACTION_TRADE_BUY) IVnReads::SendQuoteRequest(m_service, 0, 0, nullptr, 1, &itemId);
    else IVnReads::SendQuoteRequest(m_service, 0, 1, &itemId, 0, nullptr);
    m_item = itemId;
    m_state = REQUESTING;
    return true;
}

bool CVnQuote::TakeQuote(uint32_t itemId, uint32_t price) {
    // An answer that arrives after a reset, or for another item, is dropped here.
    if (m_state != REQUESTING || itemId != m_item) return false;
    m_price = price;
    m_state = HAVE_QUOTE;
    return true;
}

bool CVnQuote::Trade() {
    if (m_state != HAVE_QUOTE || !m_item) return false;
    if (m_service == CHAR_TRANSACTION_TRADE_BUY)
        IVnReads::SendTransaction(m_service, m_price, 0, nullptr, 0, 1, &m_item);
    else IVnReads::SendTransaction(m_service, 0, 1, &m_item, m_price, 0, nullptr);
    m_state = TRADING;
    return true;
}

void CVnQuote::Reset() {
    // While trading, the quote is already used, so no cancel is sent.
    if (m_state == HAVE_QUOTE || m_state == REQUESTING) IVnReads::SendQuoteCancel(m_service);
    Forget();
}

void CVnQuote::Forget() {
    m_state = IDLE;
    m_item = 0;
    m_price = 0;
}

void CVnPriceRequests::Drop(uint32_t itemId) {
    for (uint32_t i = 0; i < m_pending.Count(); ++i)
        if (m_pending[i] == itemId) {
            // Only the first match goes; an id added twice stays pending once.
            m_pending.RemoveSwap(i);
            return;
        }
}

void CVnPriceRequests::SendAll(uint32_t service) {
    // With 40 pending, the requests carry entries 39 to 24, 23 to 8, then 7 to 0.
    while (const uint32_t count = m_pending.Count()) {
        const uint32_t take = count < VN_QUOTE_IDS_MAX ? count : VN_QUOTE_IDS_MAX;
        // The newest first: the ids are taken from the end, last one first.
        uint32_t ids[VN_QUOTE_IDS_MAX];
        for (uint32_t i = 0; i < take; ++i) ids[i] = m_pending[count - 1 - i];
        m_pending.SetCount(count - take);
        IVnReads::SendQuoteRequest(service, 1, take, ids, 0, nullptr);
    }
}
