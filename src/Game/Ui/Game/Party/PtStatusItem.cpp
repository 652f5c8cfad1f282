// The status button's art: the background (index 2 for the open or pressed look, 1 at rest,
// 0 disabled), the picture of the flag's state from the button list and the highlight, each
// from the class's image lists, alive from the first item frame to the last.
#include "Game/Ui/Game/Party/PtStatusItem.h"

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlDropMenu.h"
#include "Game/Ui/Controls/UiTip.h"

namespace {

constexpr uint32_t ART_BACKGROUND = 293022;  // 64 x 64: three 24 x 24
constexpr uint32_t ART_BUTTONS = 301079;     // 256 x 64: twenty-one 22 x 22
constexpr uint32_t ART_HIGHLIGHT = 152636;   // one 32 x 32
constexpr uint32_t IMAGE_SET = 19, IMAGE_CLEAR = 20;
constexpr uint32_t TEXT_SET = 65933, TEXT_CLEAR = 68603;
constexpr uint32_t NOTE_PLAYER_FLAGS = 0x10000129;  // {party id, player row}
constexpr uint32_t TIP_PLACEMENT = 10, TIP_ALIGN = 5;
constexpr float SIDE = 23.0f;
// The menu and entries read their icon through a pointer.
constexpr uint32_t ICON_WORDS[] = {IMAGE_SET, IMAGE_CLEAR};

// One set of lists serves all frames of PtStatusItemProc. They are null outside the class's load
// and unload, which the asserts there and in Draw check.
HFrameImageList sm_backgroundImageList;
HFrameImageList sm_buttonImageList;
HFrameImageList sm_highlightImageList;

// Payload of NOTE_PLAYER_FLAGS; the receiver tests both the note and its row for null before
// reading them.
struct RowNote {
    uint32_t partyId;
    const PartyCliPlayer* row;
};

// Points into a static table, so the address stays valid after the call; PtStatusFill and the
// create handler pass it on as a button parameter.
const uint32_t* IconWord(bool set) { return &ICON_WORDS[set ? 0 : 1]; }

// Maps the requested kind of art to a list and an image index, then adds one image. The active and
// resting backgrounds both fall back to image 0 when the frame is disabled. Unknown kinds draw
// nothing.
void Draw(uint32_t frame, const FrameContentRequestMsg& request) {
    HFrameImageList list = nullptr;
    uint32_t image = 0;
    switch (request.kind) {
        case UI_CTL_DROP_MENU_ART_BACK_ACTIVE:
            list = sm_backgroundImageList, image = FrameIsEnabled(frame) ? 2 : 0;
            break;
        case UI_CTL_DROP_MENU_ART_BACK: list = sm_backgroundImageList, image = FrameIsEnabled(frame) ? 1 : 0; break;
        // The highlight list holds a single image, so the index stays 0.
        case UI_CTL_DROP_MENU_ART_GLOW: list = sm_highlightImageList; break;
        case UI_CTL_DROP_MENU_ART_ICON_ACTIVE:
        case UI_CTL_DROP_MENU_ART_ICON:
            // The icon index comes from the request, so anything but the two status images is
            // dropped before it can index the list. IMAGE_CLEAR (20) is the last of its 21 images.
            if (request.param != IMAGE_SET && request.param != IMAGE_CLEAR) return;
            list = sm_buttonImageList, image = request.param;
            break;
        default: return;
    }
    ASSERT_TEXT(list, "imageList");
    FrameContentAddImage(frame, &request.rect, list, image, request.layer, request.outModel);
}

uint32_t Button(uint32_t menu) {
    // Stays 0 if the menu does not supply a button, which Show takes as nothing to attach a tip
    // to.
    uint32_t button = 0;
    FrameSendMsg(menu, UI_CTL_DROP_MENU_MSG_GET_BUTTON, nullptr, &button);
    return button;
}

// Brings picture and tooltip in line with the flag as it is now. The flag is read once, so the two
// cannot disagree. Here the image number itself travels in the pointer argument, unlike the button
// parameter, which points to it.
void Show(uint32_t menu) {
    const bool set = PtStatusIsSet();
    FrameSendMsg(menu, UI_CTL_DROP_MENU_MSG_SET_ICON, (void*)(uintptr_t)PtStatusImage(set), nullptr);
    const uint32_t button = Button(menu);
    if (!button) return;
    const char16_t* coded = TextCode(set ? TEXT_SET : TEXT_CLEAR);
    uint32_t length = 0;
    while (coded[length]) ++length;
    // The size is in bytes and includes the terminator: a coded text of 5 units is passed as (5 +
    // 1) * 2 = 12 bytes.
    FrameSetTip(button, 0, UiTipProc, coded, (length + 1) * sizeof(char16_t));
    FrameSetTipPlacement(button, TIP_PLACEMENT, TIP_ALIGN, nullptr);
}

// Static because PtStatusButtonProc hands out its address as the base class's create parameter,
// and fills in buttonParam later, when a menu is created.
UiCtlDropMenuCreate s_menuCreate = {PtStatusItemProc, nullptr};

}  // namespace

// Party id 0 stands for the own party.
bool PtStatusIsSet() { return PartyCliGetPlayerFlag1(0, MissionCliGetPlayerId()) != 0; }
uint32_t PtStatusImage(bool set) { return set ? IMAGE_SET : IMAGE_CLEAR; }

void PtStatusFill(uint32_t menu) {
    const struct {
        uint32_t value;
        bool set;
        uint32_t text;
    } entries[] = {{PT_STATUS_VALUE_SET, true, TEXT_SET}, {PT_STATUS_VALUE_CLEAR, false, TEXT_CLEAR}};
    for (const auto& e : entries) {
        UiCtlDropMenuEntryRecord record = {e.value,
                                           {nullptr, PtStatusItemProc, (void*)IconWord(e.set), TextCode(e.text)}};
        // Each entry is sent before the next one's text is coded, so the two TextCode results are
        // never needed together.
        FrameSendMsg(menu, UI_CTL_DROP_MENU_MSG_ADD, &record, nullptr);
    }
}

// Only sends a request and leaves picture and tooltip alone; those change when NOTE_PLAYER_FLAGS
// reports the player's new state. Choosing the state already in force sends nothing.
void PtStatusChoose(uint32_t value) {
    const bool set = PtStatusIsSet();
    switch (value) {
        case PT_STATUS_VALUE_SET:
            if (!set) PartyCliSendPlayerValue(1);
            return;
        case PT_STATUS_VALUE_CLEAR:
            if (set) PartyCliSendPlayerValue(0);
            return;
        default: FATAL_SWITCH(value);
    }
}

// Load and unload manage the image lists and then still go on to the drop menu's button procedure.
// Drawing and measuring are answered here in full and return, so the base does not handle them as
// well.
void PtStatusItemProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_LOAD:
            ASSERT_TEXT(!sm_backgroundImageList, "!sm_backgroundImageList");
            sm_backgroundImageList = UiArtCreateImageList(0, 0, ART_BACKGROUND, {24, 24}, {64, 64}, 3);
            ASSERT_TEXT(!sm_buttonImageList, "!sm_buttonImageList");
            sm_buttonImageList = UiArtCreateImageList(0, 0, ART_BUTTONS, {22, 22}, {256, 64}, 21);
            ASSERT_TEXT(!sm_highlightImageList, "!sm_highlightImageList");
            sm_highlightImageList = UiArtCreateImageList(0, 0, ART_HIGHLIGHT, {32, 32}, {32, 32}, 1);
            break;
        case FRAME_MSG_CLASS_UNLOAD:
            ASSERT_TEXT(sm_backgroundImageList, "sm_backgroundImageList");
            UiArtReleaseImageList(&sm_backgroundImageList);
            ASSERT_TEXT(sm_buttonImageList, "sm_buttonImageList");
            UiArtReleaseImageList(&sm_buttonImageList);
            ASSERT_TEXT(sm_highlightImageList, "sm_highlightImageList");
            UiArtReleaseImageList(&sm_highlightImageList);
            break;
        case FRAME_MSG_CONTENT_REQUEST: Draw(hdr->frameId, *(const FrameContentRequestMsg*)p1); return;
        case FRAME_MSG_MEASURE: *((const FrameMeasureMsg*)p1)->result = {SIDE, SIDE}; return;
        default: break;
    }
    UiCtlDropMenuBtnProc(hdr, p1, p2);
}

void PtStatusButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: {
            FrameClassCreateMsg* msg = (FrameClassCreateMsg*)p1;
            *msg->baseProc = UiCtlDropMenuProc;
            *msg->baseCreateParam = &s_menuCreate;
            return;
        }
        case FRAME_MSG_CREATE:
            // Must be set before FrameDefProc passes the create message to the base, whose create
            // parameter is s_menuCreate. The structure is shared, so it is refreshed for each new
            // menu.
            s_menuCreate.buttonParam = (void*)IconWord(PtStatusIsSet());
            FrameDefProc(hdr, p1, p2);
            FrameSubscribeMsg(hdr->frameId, NOTE_PLAYER_FLAGS);
            // Comes after the base has handled the create message, because Show sends the menu
            // messages that the base answers.
            Show(hdr->frameId);
            return;
        case NOTE_PLAYER_FLAGS: {
            const RowNote* note = (const RowNote*)p1;
            // The notification can concern other players too; only the local player's row triggers
            // a refresh.
            if (note && note->row && note->row->playerId == MissionCliGetPlayerId()) Show(hdr->frameId);
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
