// The message box: a modal popup showing a marked-up message text, optionally an image on
// its left, one to three answer buttons along its bottom edge and optionally a check box.
// It reports the answer to its parent as a notification and then closes itself. It is made
// only of other controls and keeps no object of its own: its state is its children and its
// style word. Game windows derive a class from DlgMsgProc to give the buttons and the text
// their own look (DLG_MSG_QUERY_CLASSES). Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameImageList.h"

// The class procedure (base CtlDefDlgProc; it makes the frame modal and a popup). Its create
// parameter is the coded message text or null.
void DlgMsgProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The process-wide image list of the boxes' images (fatal for null: "imageList"). The box
// module keeps a duplicate of the handle (the caller keeps its own) and closes it at the
// shutdown event.
void DlgMsgSetImageList(HFrameImageList imageList);
// Closes the kept list at once (nothing without one): its pages are the device's, so an
// owner that ends the device before the shutdown event lets it go first. Later boxes show
// no image.
void DlgMsgDropImageList();

// Styles (the box's style word).
constexpr uint32_t DLG_MSG_STYLE_BTN_CANCEL = 0x1000;
constexpr uint32_t DLG_MSG_STYLE_BTN_CHECK = 0x2000;  // a check box below the text
constexpr uint32_t DLG_MSG_STYLE_BTN_NO = 0x4000;     // with YES
constexpr uint32_t DLG_MSG_STYLE_BTN_OK = 0x8000;
constexpr uint32_t DLG_MSG_STYLE_BTN_YES = 0x10000;   // with NO
constexpr uint32_t DLG_MSG_STYLE_IMAGE_2 = 0x20000;
constexpr uint32_t DLG_MSG_STYLE_IMAGE_1 = 0x40000;
constexpr uint32_t DLG_MSG_STYLE_IMAGE_0 = 0x80000;
constexpr uint32_t DLG_MSG_STYLE_KEEP_OPEN = 0x100000;  // not destroyed after an answer
constexpr uint32_t DLG_MSG_STYLE_WIDE = 0x400000;       // measured from a width of 560, not 360
constexpr uint32_t DLG_MSG_STYLE_IMAGES = DLG_MSG_STYLE_IMAGE_0 | DLG_MSG_STYLE_IMAGE_1 | DLG_MSG_STYLE_IMAGE_2;

// Child codes.
enum : uint32_t {
    DLG_MSG_CODE_IMAGE = 0,
    DLG_MSG_CODE_TEXT = 1,  // a scrolling view whose page is a marked-up text control
    DLG_MSG_CODE_BTN_CANCEL = 2,
    DLG_MSG_CODE_BTN_CHECK = 3,
    DLG_MSG_CODE_BTN_NO = 4,
    DLG_MSG_CODE_BTN_OK = 5,
    DLG_MSG_CODE_BTN_YES = 6,
};

// The answer to DLG_MSG_QUERY_CLASSES (zeroed before it is asked): procedures pushed onto
// every button (the check box included) and onto the text view.
struct DlgMsgClasses {
    FrameProc buttonProc;
    FrameProc textProc;
};

enum : uint32_t {
    DLG_MSG_QUERY_CLASSES = 85,    // -, DlgMsgClasses* (answered by a derived class only)
    DLG_MSG_GET_CHECKED = 86,      // -, uint32_t* (needs DLG_MSG_STYLE_BTN_CHECK)
    DLG_MSG_SET_TEXT = 87,         // coded text, -
    DLG_MSG_SET_CANCEL_TEXT = 88,  // coded text, -
    DLG_MSG_SET_CHECKED = 89,      // checked, - (needs DLG_MSG_STYLE_BTN_CHECK; no notification)
    DLG_MSG_SET_CHECK_TEXT = 90,   // coded text, -
    DLG_MSG_SET_NO_TEXT = 91,      // coded text, -
    DLG_MSG_SET_OK_TEXT = 92,      // coded text, -
    DLG_MSG_SET_YES_TEXT = 93,     // coded text, -
    DLG_MSG_SET_IMAGE = 94,        // const CtlImgImage*, - (ignored without the image child)
};

// Notifications to the parent (p2 null). All but CHECK are followed by the box's end unless
// it has DLG_MSG_STYLE_KEEP_OPEN or the parent destroyed it already.
enum : uint32_t {
    DLG_MSG_NOTIFY_ANCHOR = 7,  // p1 the anchor id of the text
    DLG_MSG_NOTIFY_CANCEL = 8,
    DLG_MSG_NOTIFY_CHECK = 9,   // p1 1 checked, 0 unchecked
    DLG_MSG_NOTIFY_NO = 10,
    DLG_MSG_NOTIFY_OK = 11,
    DLG_MSG_NOTIFY_YES = 12,
};

// The label of a button child (codes 2 to 6); nothing when the box lacks it.
void DlgMsgSetButtonText(uint32_t frameId, uint32_t childCode, const char16_t* codedText);
