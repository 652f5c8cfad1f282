// The vendor item entry: one item as its picture, its coded name, a selection mark and, in the
// detail variant, its description. Every item row of the vendor lists and every page's detail
// box is one; a page's own entry derives from CVnItem and overrides the refresh, the name flags
// and the tooltip. The entry frame owns its controller. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Frame/Frame.h"

// The item picture, the item tooltips and the gold figures belong to the game view's module,
// which sits above the vendor windows: the program hands them in at its start. Without them
// an entry's picture and a page's gold are empty frames and no tooltip is installed.
struct VnItemControls {
    FrameProc image;     // takes VN_ITEM_IMAGE_MSG_* and a VnItemImageParams create parameter
    FrameProc tip;       // the tooltip class, created with a VnItemTipParams
    FrameProc gold;      // takes VN_GOLD_MSG_SET_AMOUNT
    FrameProc stackTip;  // the tooltip that counts batches, created with a VnItemStackTipParams
};
void VnSetItemControls(const VnItemControls* controls);
const VnItemControls& VnGetItemControls();

// What the entries say to those controls (the program checks that they are the controls' own).
struct VnItemImageParams {
    uint32_t flags, variant, id, kind;
};
struct VnItemImageSet {
    uint32_t variant, id, kind;
};
struct VnItemTipParams {
    uint32_t id, detail, kind;
};
struct VnItemStackTipParams {
    uint32_t id, batch, detail;
};
constexpr uint32_t VN_ITEM_IMAGE_MSG_SET_FLAGS = 88;  // p1 flag word
constexpr uint32_t VN_ITEM_IMAGE_MSG_SET_ITEM = 90;   // p1 -> VnItemImageSet
constexpr uint32_t VN_ITEM_IMAGE_FLAG_NO_BACKGROUND = 0x2, VN_ITEM_IMAGE_FLAG_MARK = 0x40;
constexpr uint32_t VN_GOLD_MSG_SET_AMOUNT = 85;  // p1 = amount
constexpr uint32_t VN_GOLD_STYLE_CARRIED = 0x8000, VN_GOLD_STYLE_SHOW_AFFORDABILITY = 0x20000;

// Style bits of the entry frame.
constexpr uint32_t VN_ITEM_STYLE_DETAIL = 0x1000;  // the description, the name in text style 7
constexpr uint32_t VN_ITEM_STYLE_FORM = 0x2000;    // applies "VnItem" / "VnItem-Detail"

enum : uint32_t {
    VN_ITEM_CHILD_IMAGE = 0,
    VN_ITEM_CHILD_SELECTION = 1,
    VN_ITEM_CHILD_DESC = 2,
    VN_ITEM_CHILD_NAME = 3,
};

enum : uint32_t {
    VN_ITEM_MSG_DESELECT = 85,
    VN_ITEM_MSG_SELECT = 86,
    VN_ITEM_MSG_CLEAR = 87,
    VN_ITEM_MSG_GET_INFO = 88,      // p2 -> u32 item id
    VN_ITEM_MSG_GET_ID = 89,        // p2 -> u32 item id
    VN_ITEM_MSG_SET_ITEM = 90,      // p1 -> u32 item id
    VN_ITEM_MSG_SET_COUNT = 91,     // p1 = count
    VN_ITEM_MSG_GET_QUANTITY = 92,  // p2 -> u32: a page entry's chosen quantity
};
// To the parent: 8 a click (asks to be selected), 9 a double click.
constexpr uint32_t VN_ITEM_NOTIFY_CLICK = 8, VN_ITEM_NOTIFY_DOUBLE_CLICK = 9;
constexpr uint32_t VN_ITEM_NAME_FLAGS = 77, VN_ITEM_NAME_FLAGS_COUNTED = 79;

// The item data changed (payload word 0: item id), and an item's icon was reloaded (p1: id).
constexpr uint32_t UI_MSG_VENDOR_ITEM_CHANGED = 0x10000106;
constexpr uint32_t UI_MSG_VENDOR_ITEM_ICON = 0x10000177;

class CVnItem {
public:
    CVnItem(uint32_t frameId, uint32_t style) : m_frameId(frameId), m_style(style) {}
    virtual ~CVnItem() = default;
    CVnItem(const CVnItem&) = delete;
    CVnItem& operator=(const CVnItem&) = delete;

    // The name flags the refresh asks for (prepared as 77 or 79).
    virtual void GetShowFlags(uint32_t* flags);
    // Updates the picture's flags, the name and (detail variant) the description; reset: a
    // new item was set.
    virtual void Refresh(bool reset);
    virtual void InstallTooltip();

    // Builds the children; the entry's form is applied when its style asks for it and form
    // is not null (a derived entry passes its own form, or null to apply it itself).
    void Create(const uint32_t* itemId, const char16_t* form);
    void SetItem(uint32_t itemId);
    // The messages every entry handles; false for one it does not.
    bool Msg(const FrameMsgHdr* hdr, void* p1, void* p2);

    uint32_t FrameId() const { return m_frameId; }
    uint32_t ItemId() const { return m_itemId; }
    bool IsDetail() const { return (m_style & VN_ITEM_STYLE_DETAIL) != 0; }

protected:
    uint32_t m_frameId;
    uint32_t m_style;
    uint32_t m_itemId = 0;
    uint32_t m_count = 0;
};

// The entry's procedure: FRAME_MSG_CREATE makes a CVnItem unless a derived procedure stored
// its own controller first (VnItemAttach). Derived procedures pass on what they do not handle.
void VnItemProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// A derived entry's controller, stored on its frame before VnItemProc sees FRAME_MSG_CREATE.
void VnItemAttach(const FrameMsgHdr* hdr, CVnItem* item);
CVnItem* VnItemGet(const FrameMsgHdr* hdr);

uint32_t VnItemGetItemId(uint32_t frameId);
// A coded text kept past the next name built (null: empty).
void VnCopyCodedText(Array<char16_t>* out, const char16_t* codedText);
// A page entry's chosen quantity (its message 92).
uint32_t VnItemGetQuantity(uint32_t frameId);
