/*
 * Checks the store's browsing pages: the category row and its tiles, the pictures that wait for
 * downloaded files, and the start page's promotion banner. Frames are created under the rig's
 * store frame and driven with broadcast prepare messages, store messages and direct mouse clicks.
 * What a click causes is read from the rig as a list of bus messages and a log of calls, while
 * tile order and picture sizes are read from the frames themselves. A newly created category page
 * has no tiles until time has been stepped, so the tests advance the springs before looking.
 */
#include "Game/Ui/Store/StoreBrowse.h"

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Const/ConstStore.h"
#include "Game/Ui/Store/StoreData.h"
#include "Game/Ui/Store/StoreMsg.h"
#include "Game/Ui/Store/StorePages.h"
#include "StoreRig.h"

// The category list with its tiles, the tiles' pictures and clicks, and the start page's
// banner and its click.

namespace {

void Prepare(float seconds) { IFrame::FrameBroadcast(FRAME_MSG_PREPARE, &seconds, nullptr); }

// Steps the list's springs long enough for any slide to end.
void Settle() {
    // Twenty steps of 0.1 make two seconds.
    for (int i = 0; i < 20; ++i) Prepare(0.1f);
}

// Walks the list's children in sibling order, so the result also shows the order of the tiles,
// which the sort test relies on.
std::vector<uint32_t> Tiles(uint32_t page) {
    const uint32_t list = CtlViewGetPage(FrameGetChild(page, STORE_CATEGORY_CHILD_VIEW));
    std::vector<uint32_t> entries;
    for (uint32_t tile = FrameGetRelated(list, FRAME_RELATION_CHILD_FIRST, 0); tile;
         tile = FrameGetRelated(list, FRAME_RELATION_CHILD_NEXT, tile)) {
        // Starts as "no entry", so a tile that does not answer the message shows up as that and
        // not as a leftover value.
        uint32_t entry = STORE_ENTRY_NONE;
        FrameSendMsg(tile, STORE_TILE_MSG_GET_ENTRY, nullptr, &entry);
        entries.push_back(entry);
    }
    return entries;
}

bool InCategory(const std::vector<uint32_t>& entries, uint32_t category) {
    for (uint32_t entry : entries)
        if (StoreEntryGetCategory(ConstStoreGet(entry)) != category) return false;
    // An empty list does not count, otherwise a page that never got its tiles would pass.
    return !entries.empty();
}

void Click(uint32_t frameId) {
    FrameMouseMsg click = {};
    IFrame::FrameSendRecord(IFrame::FrameFromId(frameId), FRAME_MSG_MOUSE_DOWN, &click, nullptr);
}

// The offered size is far larger than the pictures expected here, so the answer reflects the
// picture and not a lack of space. A picture still without its file gives 0.
MathVec2 Desired(uint32_t frameId) {
    MathVec2 size = {}, offered = {2048.0f, 2048.0f};
    FrameGetDesiredSize(&size, frameId, &offered);
    return size;
}

}  // namespace

TEST(StoreBrowse, SortKeysPutTheCheapEditionsFirstAndTheUnorderableLast) {
    // Low keys come first: entry 18 with key 0 goes ahead of entry 17 with key 19, and entries 20
    // and 26 go to the end with 99.
    const std::pair<uint32_t, uint32_t> keys[] = {{0, 2},   {17, 19}, {18, 0},  {20, 99}, {26, 99}, {31, 2},
                                                  {43, 48}, {55, 60}, {63, 1},  {67, 1},  {88, 24}, {99, 0}};
    for (const auto& [entry, key] : keys) EXPECT_EQ(StoreSortKey(entry), key) << entry;
    CStoreRig rig;
    for (uint32_t category : {0u, 1u}) {
        SCOPED_TRACE(category);
        // Set before the page is created, so that the row first comes in with this category.
        rig.category = category;
        const uint32_t page = FrameCreate(rig.store, 0, 1, StoreCategoryPageProc, nullptr, nullptr);
        Prepare(0.1f);  // the row comes in
        const std::vector<uint32_t> tiles = Tiles(page);
        ASSERT_TRUE(InCategory(tiles, category));
        // Keys can repeat, as entries 0 and 31 both have 2, so neighbours may be equal.
        for (size_t i = 1; i < tiles.size(); ++i) EXPECT_LE(StoreSortKey(tiles[i - 1]), StoreSortKey(tiles[i]));
        FrameDestroy(page);
    }
}

TEST(StoreBrowse, ACategorySwitchSlidesTheRowOutAndBackRefilled) {
    CStoreRig rig;
    const uint32_t page = FrameCreate(rig.store, 0, 1, StoreCategoryPageProc, nullptr, nullptr);
    EXPECT_TRUE(Tiles(page).empty());  // nothing before the row first comes in
    Settle();
    const std::vector<uint32_t> campaigns = Tiles(page);
    ASSERT_TRUE(InCategory(campaigns, 0));
    // The message only starts the slide. The old tiles stay until the row is out, and the new ones
    // are put in before it comes back.
    FrameBroadcastMsg(STORE_MSG_CATEGORY_CHANGED, StoreMsgParam(1), nullptr);
    EXPECT_EQ(Tiles(page), campaigns);  // still sliding out
    Settle();
    EXPECT_TRUE(InCategory(Tiles(page), 1));
    // Back and forth again before the row is out: only the category it comes back with changes.
    FrameBroadcastMsg(STORE_MSG_CATEGORY_CHANGED, StoreMsgParam(0), nullptr);
    // A step of 0.01 is too short for the row to get out, so the next message arrives in the
    // middle of the slide.
    Prepare(0.01f);
    FrameBroadcastMsg(STORE_MSG_CATEGORY_CHANGED, StoreMsgParam(1), nullptr);
    Settle();
    EXPECT_TRUE(InCategory(Tiles(page), 1));
}

TEST(StoreBrowse, ATileOfTheOtherCategorySwitchesFirstThenShowsItsDetails) {
    CStoreRig rig;
    const uint32_t tile = FrameCreate(rig.store, 0, 1, StoreProductTileProc, StoreMsgParam(19), nullptr);
    rig.Calls();  // its picture asked of the download
    Click(tile);
    // The category has to change before the details are shown, and the exact comparison checks
    // that order. Entry 19 belongs to category 1, while the rig starts in category 0.
    EXPECT_EQ(rig.TakeBus(), (std::vector<std::string>{"category 1", "details 19"}));
    EXPECT_EQ(rig.Calls(), "Click\n");
    // The details it showed mark it; another entry's take the mark away.
    EXPECT_TRUE(FrameGetChild(tile, STORE_TILE_CHILD_MARK));
    FrameBroadcastMsg(STORE_MSG_ITEM_SHOW_DETAILS, StoreMsgParam(15), nullptr);
    EXPECT_FALSE(FrameGetChild(tile, STORE_TILE_CHILD_MARK));
}

TEST(StoreBrowse, AMissingPictureWaitsForItsFile) {
    CStoreRig rig;
    const uint32_t entry = 54, file = ConstStoreGet(entry)->files[0];
    const uint32_t tile = FrameCreate(rig.store, 0, 1, StoreProductTileProc, StoreMsgParam(entry), nullptr);
    const uint32_t picture = FrameGetChild(tile, STORE_TILE_CHILD_PICTURE);
    EXPECT_EQ(Desired(picture).x, 0.0f);
    // The file is present before either notice is sent. The picture staying at 0 after the notice
    // for file + 1 therefore shows that it waits for its own file's number and does not look again
    // on just any notice.
    CStoreRig::Arrive(file);
    FrameBroadcastMsg(STORE_MSG_FILE_READY, StoreMsgParam(file + 1), nullptr);  // another file
    EXPECT_EQ(Desired(picture).x, 0.0f);
    FrameBroadcastMsg(STORE_MSG_FILE_READY, StoreMsgParam(file), nullptr);
    EXPECT_EQ(Desired(picture).x, 230.0f);  // entry 54's square
    EXPECT_EQ(Desired(picture).y, 230.0f);
}

TEST(StoreBrowse, ThePromotionFlagsChooseTheBannerAndWhatItsClickOpens) {
    struct BannerCase {
        uint32_t flags, banner;
        std::vector<std::string> opened;
    };
    const BannerCase cases[] = {
        {0, 12, {}},
        {0x8 | 0x20, 4, {"category 1", "details 73"}},
        {0x100, 10, {}},
    };
    for (const BannerCase& c : cases) {
        SCOPED_TRACE(c.flags);
        CStoreRig rig;
        // The flags go into the cart before the page is created, since the page takes its banner
        // from them.
        CartSetPromotionFlags(&rig.cart, c.flags);
        EXPECT_EQ(StoreStartBannerIndex(c.flags), c.banner);
        const uint32_t page = FrameCreate(rig.store, 0, 1, StoreStartPageProc, nullptr, nullptr);
        const uint32_t banner = FrameGetChild(page, STORE_START_CHILD_BANNER);
        const bool hasPicture = StoreBannerGet(c.banner).picture != 0;
        // The expected height follows from the banner table, so the same check covers banners with
        // and without a picture.
        EXPECT_EQ(Desired(FrameGetChild(banner, STORE_BANNER_CHILD_PICTURE)).y, hasPicture ? 256.0f : 0.0f);
        rig.Calls();
        Click(banner);
        EXPECT_EQ(rig.TakeBus(), c.opened);
        // The click sounds even where the banner opens nothing.
        EXPECT_EQ(rig.Calls(), "Click\n");
    }
}

TEST(StoreBrowse, TheBannerWithoutPictureStillShowsItsTextsAndMoreButton) {
    CStoreRig rig;
    // Created directly with its index, so no promotion flags are involved in choosing it.
    const uint32_t banner = FrameCreate(rig.store, 0, 1, StorePromoBannerProc, StoreMsgParam(3), nullptr);
    EXPECT_EQ(Desired(FrameGetChild(banner, STORE_BANNER_CHILD_PICTURE)).y, 0.0f);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(banner, STORE_BANNER_CHILD_TITLE)));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(banner, STORE_BANNER_CHILD_BODY)));
    EXPECT_TRUE(FrameGetChild(banner, STORE_BANNER_CHILD_MORE));
}
