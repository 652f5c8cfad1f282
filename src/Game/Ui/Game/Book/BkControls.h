// The pieces every book body is made of: the page background that all pages derive from, the
// page holder that swaps a page in place, the page picture, the shadow strips of a turning
// sheet, the close/contents and page buttons, and the book's text classes. Game thread.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

struct FrameDragMsg;

constexpr float BK_PAGE_W = 256.0f, BK_PAGE_H = 450.0f;

// Clears every mouse-handling flag of a frame: presses and hovers pass it by to the frame
// under it. The book's sheets, holders and pages let presses through so that the body under
// them turns the pages; only their buttons and views take them.
void BkMouseOff(uint32_t frame);

// Page background (base of every page): BK_BACK_MSG_NO_PICTURE (p1 0 or 1) picks the left
// paper without a picture, BK_BACK_MSG_SIDE (p1 0 left, 1 right, 2 nothing) the side.
void BkPageBackProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t BK_BACK_MSG_NO_PICTURE = 85;
constexpr uint32_t BK_BACK_MSG_SIDE = 86;
constexpr uint32_t BK_SIDE_NONE = 2;
// The side a page background was given (BK_SIDE_NONE before any). Derived pages keep their
// own state in the user data's bits from BK_PAGE_DATA_SHIFT up.
uint32_t BkPageBackGetSide(uint32_t frame);
constexpr uint32_t BK_PAGE_DATA_SHIFT = 8;
// The paper a page background draws (BK_ART_FILES: none).
uint32_t BkPageBackArt(uint32_t bookType, uint32_t side, bool noPicture);

// Page holder: BK_HOLDER_MSG_SET with a BkHolderPage* replaces its child 0; messages from 85
// up go to the child, and the child's notifications from 7 up go to the holder's parent.
void BkPageHolderProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t BK_HOLDER_MSG_SET = 0x7FFFFFFF;
struct BkHolderPage {
    uint32_t style;
    FrameProc proc;
    void* param;
};

// Page picture: BK_IMAGE_MSG_SET with a BkPicture*.
void BkPageImageProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t BK_IMAGE_MSG_SET = 85;
struct BkPicture {
    uint32_t archive;  // 1: an archive file; 0: a composite picture
    uint32_t id;
    uint32_t mode;  // 0: 64 x 64, 1: 240 x 330, others nothing
    uint32_t grey;
};

// Shadow strips of art files 8 and 9; BK_SHADOW_MSG_MIRROR (p1) sets the mirror value the
// frames of a class share.
void BkShadowAProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void BkShadowBProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t BK_SHADOW_MSG_MIRROR = 85;

// Close (style BK_BTN_STYLE_CLOSE) or contents button, 64 x 36.
void BkBtnCloseProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t BK_BTN_STYLE_CLOSE = 0x1000000;
constexpr uint32_t BK_BTN_STYLE_TOC = 0x2000000;
// Page button, 22 x 22: BK_PAGE_BTN_MSG_STATE (0 to 3, 3 automatic) and BK_PAGE_BTN_MSG_ROW
// (0 to 4; 5 draws nothing).
void BkBtnPageProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t BK_PAGE_BTN_MSG_STATE = 96;
constexpr uint32_t BK_PAGE_BTN_MSG_ROW = 97;
constexpr uint32_t BK_PAGE_BTN_AUTO = 3;
constexpr uint32_t BK_PAGE_BTN_ROW_TAKEN = 3, BK_PAGE_BTN_ROW_INSERT = 4, BK_PAGE_BTN_ROW_SLOT = 2;
constexpr uint32_t BK_PAGE_BTN_ROW_NONE = 5;
// The image a button shows; -1: none.
int32_t BkBtnCloseImage(bool enabled, bool pushed, bool hovered);
int32_t BkBtnPageImage(uint32_t state, uint32_t row, bool enabled, bool pushed, bool hovered);

// The book's scroll bar (base the engine bar) and the scrolling view that uses it (base the
// engine view). The arrow image of a bar part (1 and 2) while pressed or not; -1 for the
// other parts, which draw art of their own.
void BkScrollBarProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void BkViewProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int32_t BkScrollImage(uint32_t part, bool pressed);

// A drag source's cursor while its drag moves: the drop cursor while the target accepts,
// the refused cursor and art while it refuses.
void BkDragFeedback(uint32_t frame, const FrameDragMsg* m);

// Text classes with the book's fixed text styles.
void BkTextStyle12Proc(const FrameMsgHdr* hdr, void* p1, void* p2);
void BkTextStyle13Proc(const FrameMsgHdr* hdr, void* p1, void* p2);
void BkTextStyle14Proc(const FrameMsgHdr* hdr, void* p1, void* p2);
// Multi-line body text, style 12, taking no mouse input.
void BkTextMlProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// Shows a coded text from the server's page data: its parameters stay literal, so another
// player's words never become markup. Null or empty clears the text.
void BkTextSetPageText(uint32_t frame, const char16_t* codedText);
