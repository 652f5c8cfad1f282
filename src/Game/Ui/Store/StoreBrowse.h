// What the store's browsing pages are built from: the category list (a row of product tiles
// that slides out and back when the category changes), the product tile, the promotion
// banner of the start page, and a small image showing a region of an art file. Interactive
// thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The mission client's word that it stored new values; the category list refreshes on it.
constexpr uint32_t UI_MSG_MISSION_INFO_UPDATED = 0x10000006;

// --- The category list (StoreCategory.cpp) -----------------------------------------------------

// Child 0 is a view whose header is the category's heading and whose page is the frame list
// of the category's offered tiles, in StoreSortKey order. It asks its category of the store
// at creation and follows STORE_MSG_CATEGORY_CHANGED; each frame (FRAME_MSG_PREPARE) moves
// the row on its spring.
void StoreCategoryPageProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : uint32_t { STORE_CATEGORY_CHILD_VIEW = 0 };
enum : uint32_t { STORE_HEADING_CHILD_TEXT = 0, STORE_HEADING_CHILD_IMAGE = 1 };
// To the heading: p1 a category (its name fades in) or STORE_CATEGORY_NONE (it fades out).
enum : uint32_t { STORE_HEADING_MSG_SHOW = 85 };
constexpr uint32_t STORE_CATEGORY_NONE = 2;
constexpr uint32_t STORE_CATEGORY_TEXT_CAMPAIGNS = 32943, STORE_CATEGORY_TEXT_UPGRADES = 32944;
// Where a tile sorts in a category list: smaller first, equal keys keep their order.
uint32_t StoreSortKey(uint32_t entry);

// --- The product tile (StoreCategory.cpp) -----------------------------------------------------

// The create parameter is its entry. A plain click opens the entry's category and shows its
// details.
void StoreProductTileProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t {
    STORE_TILE_CHILD_PICTURE = 0,
    STORE_TILE_CHILD_NAME = 1,
    STORE_TILE_CHILD_MARK = 2,
    STORE_TILE_CHILD_FRAME = 3,
};
enum : uint32_t {
    STORE_TILE_MSG_GET_ENTRY = 85,  // -, uint32_t* the tile's entry
    STORE_TILE_MSG_MARK = 86,       // p1 the selected entry: marks the tile when it is its own
};
// Tiles of the start page: no frame image and no selection mark.
constexpr uint32_t STORE_TILE_STYLE_PLAIN = 0x2000;
// The part of the 256 x 256 art an entry's picture covers.
struct StoreTileArea {
    uint32_t w, h;
};
StoreTileArea StoreTileGetArea(uint32_t entry);

// --- The promotion banner (StoreBanner.cpp) ----------------------------------------------------

// The create parameter is the banner index (below STORE_BANNERS); a plain click notifies the
// parent STORE_BANNER_NOTIFY_CLICK with the index.
void StorePromoBannerProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t STORE_BANNERS = 22;
constexpr uint32_t STORE_BANNER_NOTIFY_CLICK = 7;
enum : uint32_t {
    STORE_BANNER_CHILD_PICTURE = 0,
    STORE_BANNER_CHILD_MORE = 1,
    STORE_BANNER_CHILD_EDGE_LEFT = 2,
    STORE_BANNER_CHILD_EDGE_RIGHT = 3,
    STORE_BANNER_CHILD_TITLE = 4,
    STORE_BANNER_CHILD_BODY = 5,
};
struct StoreBanner {
    uint32_t picture;  // archive file, 0: none
    uint32_t title;    // text ids, 0: none
    uint32_t body;
    uint32_t textStyle;
    uint32_t color;
    bool more;
};
const StoreBanner& StoreBannerGet(uint32_t index);  // fatal past the table

// --- Art images (StoreBanner.cpp) -------------------------------------------------------------

// A frame showing the region {0, 0, w, h} of an art file of artW x artH pixels, at its
// natural size w x h; file 0 shows nothing. STORE_ART_MSG_SET replaces the record.
struct StoreArtImage {
    uint32_t file;
    uint32_t artW, artH;
    uint32_t w, h;
};
void StoreArtImageProc(const FrameMsgHdr* hdr, void* p1, void* p2);  // create parameter const StoreArtImage*
enum : uint32_t { STORE_ART_MSG_SET = 85 };                          // p1 const StoreArtImage*
uint32_t StoreArtImageCreate(uint32_t parent, uint32_t style, uint32_t code, const StoreArtImage& image,
                             const char16_t* name = nullptr);
