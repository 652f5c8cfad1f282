// A store stand-in for the page tests: an empty archive of the test's own (the art the pages
// ask for is missing until Arrive writes it), the frame harness with the fakes' calls alone
// logged, a cart priced by a catalogue in currency 1, and frame 0 answering the pages' store
// questions (the cart, the shown category) and recording what goes over the store bus.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <utility>
#include <vector>

#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "Game/Ui/Store/StoreData.h"
#include "Game/Ui/Store/StoreFile.h"
#include "Game/Ui/Store/StoreMsg.h"
#include "Game/Ui/Store/StoreShopCart.h"
#include "support/CallLog.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/TempDir.h"
#include "support/fakes/FakeStoreReads.h"

// An empty archive of the test's own made the default for the object's life; declared before
// the frame harness, it outlives the pages that ask it for art.
class CStoreTestArchive {
public:
    CStoreTestArchive() {
        uint32_t error = 0;
        archive = ArchiveOpen(dir.Path16("Tv.dat").c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
        EXPECT_TRUE(archive);
        ArchiveSetDefault(archive);
    }
    ~CStoreTestArchive() {
        StoreFileReleaseAll();
        ArchiveSetDefault(nullptr);
        HandleClose(HandleOf(archive));
    }
    CStoreTestArchive(const CStoreTestArchive&) = delete;
    CStoreTestArchive& operator=(const CStoreTestArchive&) = delete;

    CTempDir dir;
    HArchive archive = nullptr;
};

class CStoreRig {
public:
    static constexpr int STORE_CLASS = 0;

    explicit CStoreRig(float price = 9.98f) {
        FrameTestWaitingTexts();
        frames.LogOnly({0xFFFF});  // no message has this id: the fakes' calls alone
        g_fakeStoreRegion = 1;
        g_fakeStoreTerritory = 0;
        NetShopCatalog catalog = {};
        catalog.currency = 1;
        for (uint32_t code = 1; code <= NET_SHOP_ITEMS; ++code) {
            catalog.values[catalog.count] = code;
            catalog.itemWords[1][catalog.count++] = std::bit_cast<uint32_t>(price);
        }
        EXPECT_TRUE(CartTakeCatalog(&cart, catalog));
        store = FrameCreate(1, 0, 0, CFrameHarness::Proc(STORE_CLASS), nullptr, nullptr);
        frames.On(STORE_CLASS, STORE_MSG_GET_CART, [this](const FrameMsgHdr*, void*, void* p2) { *(CShopCart**)p2 = &cart; });
        frames.On(STORE_CLASS, STORE_MSG_GET_CATEGORY,
                  [this](const FrameMsgHdr*, void*, void* p2) { *(uint32_t*)p2 = category; });
        for (uint32_t msg : {STORE_MSG_SET_CATEGORY, STORE_MSG_ITEM_SHOW_DETAILS})
            frames.On(STORE_CLASS, msg, [this, msg](const FrameMsgHdr*, void* p1, void*) {
                bus.push_back((msg == STORE_MSG_SET_CATEGORY ? "category " : "details ") +
                              std::to_string(StoreMsgValue(p1)));
            });
        for (uint32_t msg : {STORE_MSG_GET_CART, STORE_MSG_GET_CATEGORY, STORE_MSG_SET_CATEGORY, STORE_MSG_ITEM_SHOW_DETAILS})
            FrameSubscribeMsg(store, msg);
        CallLogTake();
    }
    ~CStoreRig() {
        FrameDestroy(store);
        g_fakeStoreRegion = 1;
        g_fakeStoreTerritory = 0;
    }
    CStoreRig(const CStoreRig&) = delete;
    CStoreRig& operator=(const CStoreRig&) = delete;

    // The download delivers a file.
    static void Arrive(uint32_t fileId) {
        char16_t path[3];
        MakeArchiveFilePath(fileId, path);
        uint32_t error = 0;
        HFile file = FileOpen(path, FILE_OPEN_WRITE, &error);
        ASSERT_TRUE(file);
        const uint8_t bytes[] = {1, 2, 3};
        FileWrite(file, bytes, sizeof(bytes));
        HandleClose(HandleOf(file));
    }
    // What went over the bus since the last call.
    std::vector<std::string> TakeBus() { return std::exchange(bus, {}); }
    std::string Calls() { return CallLogText(CallLogTake()); }

    CStoreTestArchive archive;
    CFrameHarness frames;
    CShopCart cart;
    uint32_t category = 0;
    uint32_t store = 0;
    std::vector<std::string> bus;
};
