#include "Game/Ui/Store/StoreDetails.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Const/ConstStore.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "Game/Ui/Store/StoreData.h"
#include "Game/Ui/Store/StoreFile.h"
#include "Game/Ui/Store/StoreMsg.h"
#include "Game/Ui/Store/StoreShopCart.h"
#include "support/CallLog.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessText.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/TempDir.h"
#include "support/fakes/FakeStoreReads.h"

// The details page: what its entry's state in the cart lets the player do, the sale prices it
// shows, the links of its description and the move to a regional variant.

namespace {

// A store stand-in answering for its cart, and the page under it, over an empty archive of
// its own (the art files the page asks for are not there).
class DetailsRig {
public:
    DetailsRig() {
        uint32_t error = 0;
        archive = ArchiveOpen(dir.Path16("Tv.dat").c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
        EXPECT_TRUE(archive);
        // The archive has to be the default before the page exists, since the page looks up its
        // art there.
        ArchiveSetDefault(archive);
        FrameTestWaitingTexts();
        frames.LogOnly({0xFFFF});  // no message has this id: the fakes' calls alone
        g_fakeStoreRegion = 1;
        g_fakeStoreTerritory = 0;
        NetShopCatalog catalog = {};
        catalog.currency = 1;
        for (uint32_t code = 1; code <= NET_SHOP_ITEMS; ++code) {
            catalog.values[catalog.count] = code;
            // Every code gets 9.98 in currency 1, so price never keeps an entry from being added,
            // and half of it is a round 4.99.
            catalog.itemWords[1][catalog.count++] = std::bit_cast<uint32_t>(9.98f);
        }
        EXPECT_TRUE(CartTakeCatalog(&cart, catalog));
        store = FrameCreate(1, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
        // Handler and subscription are in place before the page is created, so a request for the
        // cart is answered from the start.
        frames.On(0, STORE_MSG_GET_CART, [this](const FrameMsgHdr*, void*, void* p2) { *(CShopCart**)p2 = &cart; });
        FrameSubscribeMsg(store, STORE_MSG_GET_CART);
        page = FrameCreate(store, 0, 1, StoreDetailsProc, nullptr, nullptr);
        // Drops the calls made while setting up.
        CallLogTake();
    }
    ~DetailsRig() {
        // The frames go first, then the cached files, and the archive last, after it has stopped
        // being the default, so nothing still in use refers to a closed archive.
        FrameDestroy(store);
        StoreFileReleaseAll();
        ArchiveSetDefault(nullptr);
        HandleClose(HandleOf(archive));
        g_fakeStoreRegion = 1;
    }

    void Show(uint32_t entry) { FrameSendMsg(page, STORE_DETAILS_MSG_SHOW, StoreMsgParam(entry), nullptr); }
    uint32_t Child(uint32_t code) const { return FrameGetChild(page, code); }

    // Declared first and so destroyed last: the directory outlives the frames, and the
    // destructor's body has closed the archive file in it by then.
    CTempDir dir;
    HArchive archive = nullptr;
    CFrameHarness frames;
    CShopCart cart;
    uint32_t store = 0, page = 0;
};

}  // namespace

TEST(StoreDetails, TheCartDecidesWhatTheEntryOffers) {
    struct StatusCase {
        const char* name;
        uint32_t entry;
        uint32_t inCart;  // units of the entry already in the cart
        uint32_t filler;  // units of entry 15 beside it
        bool addable, statusShown;
    };
    // An entry that cannot be added loses its button and price in every case. The status text
    // appears only if the cart holds none of it: entry 16 beside 128 units shows the status, but
    // with one unit of its own already in the cart it does not.
    const StatusCase cases[] = {
        {"addable", 15, 0, 0, true, false},
        {"at its limit", 19, 26, 0, false, false},
        {"never orderable", 20, 0, 0, false, true},
        {"the cart holds more than 127 units", 16, 0, 128, false, true},
        {"in a full cart already", 16, 1, 128, false, false},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, so no quantities carry over from the one before.
        DetailsRig rig;
        if (c.filler) {
            CartAdd(&rig.cart, 15);
            CartSetQuantity(&rig.cart, 15, c.filler);
        }
        if (c.inCart) {
            CartAdd(&rig.cart, c.entry);
            CartSetQuantity(&rig.cart, c.entry, c.inCart);
        }
        rig.Show(c.entry);
        EXPECT_EQ(FrameIsEnabled(rig.Child(STORE_DETAILS_CHILD_ADD)), c.addable);
        EXPECT_EQ(FrameIsShown(rig.Child(STORE_DETAILS_CHILD_PRICE)), c.addable);
        EXPECT_EQ(FrameIsShown(rig.Child(STORE_DETAILS_CHILD_STATUS)), c.statusShown);
    }
}

TEST(StoreDetails, AddingPutsTheEntryInTheCartAndTellsThePane) {
    DetailsRig rig;
    uint32_t art = 0;
    rig.frames.On(0, FRAME_MSG_NOTIFY, [&art](const FrameMsgHdr*, void* p1, void*) {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        // The parent hears other notifications too, so the id and the data pointer are checked
        // before the record is read.
        if (n->notifyId == STORE_DETAILS_NOTIFY_ADDED && n->p2) art = ((const StoreDetailsAdded*)n->p2)->artFile;
    });
    rig.Show(19);
    CallLogTake();  // the art files asked of the download
    // Notification 7 from the add button stands for the player's click.
    FrameNotifyParent(rig.Child(STORE_DETAILS_CHILD_ADD), 7, nullptr, nullptr);
    EXPECT_EQ(CartGetQuantity(&rig.cart, 19), 1u);
    EXPECT_EQ(art, ConstStoreGet(19)->files[0]);
    EXPECT_EQ(CallLogText(CallLogTake()), "Click\n");
}

TEST(StoreDetails, TheEditionsSaleHalvesEntry63BesideItsFullPrice) {
    DetailsRig rig;
    // The flag is set before the entry is shown, so the page finds it when it works out the price.
    CartSetPromotionFlags(&rig.cart, 0x10);
    rig.Show(63);
    Array<char16_t> coded;
    CtlTextMlGetCodedText(rig.Child(STORE_DETAILS_CHILD_PRICE), &coded);
    // The price beside the sale is the catalogue's own 9.98. The table of known sale prices would
    // have given 9.99 for 4.99.
    EXPECT_EQ(FrameTestReadableText(coded.Ptr()), "78936{33142{\"9.98\"},33142{\"4.99\"}}");
}

TEST(StoreDetails, DescriptionLinksOpenTheirUrls) {
    struct LinkCase {
        uint32_t entry, link, territory;
        const char* opened;
    };
    // A link number has a meaning only within its entry. Entry 15's link 1 also depends on the
    // territory, opening 48 in territory 0 and 49 in 2, and entry 61's link 3 opens nothing.
    const LinkCase cases[] = {
        {15, 1, 0, "Url 48\n"}, {15, 1, 2, "Url 49\n"}, {58, 3, 0, "Url 46\n"},
        {61, 2, 0, "Url 40\n"}, {61, 3, 0, ""},         {88, 2, 0, "Url 51\n"},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entry << " link " << c.link);
        DetailsRig rig;
        // Set after the rig is built, because its constructor puts the territory back to 0.
        g_fakeStoreTerritory = c.territory;
        rig.Show(c.entry);
        CallLogTake();
        FrameNotifyParent(rig.Child(STORE_DETAILS_CHILD_DESCRIPTION), 8, StoreMsgParam(c.link), nullptr);
        EXPECT_EQ(CallLogText(CallLogTake()), c.opened);
    }
}

TEST(StoreDetails, ARegionChangeShowsTheEntrysVariant) {
    DetailsRig rig;
    g_fakeStoreRegion = 2;
    rig.Show(8);
    // Changing the region does nothing to the page by itself; the broadcast makes it look for the
    // variant again. Entry 8 becomes 11 in region 5.
    g_fakeStoreRegion = 5;
    FrameBroadcastMsg(STORE_MSG_ITEMS_REPLACED, nullptr, nullptr);
    FrameNotifyParent(rig.Child(STORE_DETAILS_CHILD_ADD), 7, nullptr, nullptr);  // adds what is shown
    EXPECT_EQ(CartGetQuantity(&rig.cart, 11), 1u);
    EXPECT_EQ(CartGetQuantity(&rig.cart, 8), 0u);
}
