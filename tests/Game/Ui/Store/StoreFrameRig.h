// The store frame on its real page machine and pages for the tests of its flows: the shop
// transactions, sounds and art requests logged by the fakes, the back end's results handed
// in as the event loop delivers them, and the parent that hears the store close.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "Game/Ui/Store/Store.h"
#include "Game/Ui/Store/StoreData.h"
#include "Game/Ui/Store/StoreMsg.h"
#include "Game/Ui/Store/StoreShopCart.h"
#include "support/CallLog.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/fakes/FakeStoreReads.h"
#include "support/fakes/FakeStoreServices.h"
#include "StoreRig.h"

constexpr int PARENT_CLASS = 0, NAV_CLASS = 1, BOX_CLASS = 2;
constexpr uint32_t UNLOGGED = 0xFFFF;  // no message has this id
constexpr uint32_t ENTRY = 15;         // a campaign offered in region 1

inline NetShopCatalog PricedCatalog() {
    NetShopCatalog catalog = {};
    catalog.currency = 1;
    for (uint32_t code = 1; code <= NET_SHOP_ITEMS; ++code) {
        catalog.values[catalog.count] = code;
        catalog.itemWords[1][catalog.count++] = std::bit_cast<uint32_t>(4.99f);
    }
    return catalog;
}

inline NetShopCheckoutResult CheckoutResult(uint32_t error, uint32_t currency) {
    NetShopCheckoutResult result = {};
    result.error = error;
    memcpy(result.reserved, &currency, sizeof(currency));  // word 2
    return result;
}

class StoreRig {
public:
    explicit StoreRig(uint32_t showPromotion = 0) {
        g_fakeStoreRegion = 1;
        FrameTestWaitingTexts();
        frames.LogOnly({UNLOGGED});  // the fakes' calls alone
        CallLogTake();
        parent = FrameCreate(1, 0, 0, CFrameHarness::Proc(PARENT_CLASS), nullptr, nullptr);
        frames.On(PARENT_CLASS, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->frameId == store && n->notifyId == STORE_NOTIFY_CLOSED) closed = true;
        });
        StoreOpenRecord open = {0, 0, showPromotion};
        store = FrameCreate(parent, 0, 4, StoreFrameProc, &open, nullptr);
        frames.On(NAV_CLASS, STORE_NAV_MSG_READY,
                  [this](const FrameMsgHdr*, void* p1, void*) { navReady.push_back(StoreMsgValue(p1)); });
    }

    void Net(uint32_t code, const void* payload, uint32_t bytes) {
        FrameAppEventMsg event = {code, 0, bytes, payload};
        IFrame::FrameBroadcast(FRAME_MSG_APP_EVENT, &event, nullptr);
    }
    void Init(uint32_t error) { Net(NET_RESULT_SHOP_INIT, &error, sizeof(error)); }
    void Catalog(const NetShopCatalog& catalog) { Net(NET_RESULT_SHOP_CATALOG, &catalog, sizeof(catalog)); }
    void Checkout(const NetShopCheckoutResult& result) { Net(NET_RESULT_SHOP_CHECKOUT, &result, sizeof(result)); }
    // Up to the start page, the navigation bar's messages recorded.
    void Open() {
        Init(0);
        Catalog(PricedCatalog());
        FramePushClass(Child(STORE_CHILD_NAV_BAR), CFrameHarness::Proc(NAV_CLASS), 0);
        CallLogTake();
    }

    uint32_t Child(uint32_t code) const { return FrameGetChild(store, code); }
    // A page shows while it exists and is enabled: the machine disables the rows it hides.
    bool Shown(uint32_t code) const { return Child(code) && FrameIsEnabled(Child(code)); }
    // A child's notification; a box the fake error box did not make is made here.
    void Notify(uint32_t code, uint32_t id, uint32_t p1 = 0) {
        uint32_t child = Child(code);
        if (!child) child = FrameCreate(store, 0, code, CFrameHarness::Proc(BOX_CLASS), nullptr, nullptr);
        FrameNotifyParent(child, id, StoreMsgParam(p1), nullptr);
    }
    CShopCart* Cart() {
        CShopCart* cart = nullptr;
        FrameBroadcastMsg(STORE_MSG_GET_CART, nullptr, &cart);
        return cart;
    }
    // The fakes' calls but the pages' art requests.
    std::string Calls() {
        std::vector<std::string> calls = CallLogTake();
        std::erase_if(calls, [](const std::string& call) { return call.starts_with("Download"); });
        return CallLogText(calls);
    }
    std::string Box(uint32_t child, uint32_t kind, uint32_t code) {
        return "ErrorShow(" + std::to_string(store) + "," + std::to_string(child) + "," + std::to_string(kind) + "," +
               std::to_string(code) + ")\n";
    }

    CStoreTestArchive archive;  // the pages ask it for art
    CFrameHarness frames;
    uint32_t parent = 0, store = 0;
    std::vector<uint32_t> navReady;
    bool closed = false;
};

