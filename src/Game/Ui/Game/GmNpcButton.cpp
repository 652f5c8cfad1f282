/*
 * Draws one dialogue choice and reports a finished click to its parent. Each frame owns a Button,
 * held in its parameter word, whose state bits for hovered and pressed drive the look: SetHovered
 * swaps icon, label style and background, while the pressed bit shifts the insets. Create makes
 * the label and at most one picture, either a skill image or a list icon, and Layout and Measure
 * place whichever exists. The two image lists are shared by all buttons and must be loaded with
 * the class before one is created.
 */
#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Game/Controls/GmCtlSkImage.h"
#include "Game/Ui/Game/GmNpc.h"

// A choice of the NPC dialogue: its icon by kind (or the skill it teaches) beside its label.
// A press and release of the left button over it is a click; the icon lists are the class's,
// alive from the first button to the last.

namespace {

constexpr uint32_t ICON_LARGE_ART = 144536;  // 26 images of 32 x 32 on 256 x 128
constexpr uint32_t ICON_SMALL_ART = 144537;  // 22 images of 16 x 16 on 128 x 64
constexpr uint32_t ICON_LARGE_COUNT = 26;
constexpr uint32_t ICON_SMALL_COUNT = 22;
constexpr uint32_t KIND_SKILL = 27;
constexpr uint32_t NO_ICON = 0xFF;
// The background: nine-part art of 32 x 32 cells.
constexpr uint32_t ART_BACK = 134696, ART_BACK_HOVERED = 134698;
constexpr uint32_t BACK_LAYER = 0;

HFrameImageList s_iconLargeImageList;
HFrameImageList s_iconSmallImageList;

// The plain looks in the table have even indices and the hovered ones follow them. The highest are
// large 24 and small 20, so index + 1 gives 25 and 21, the last images of lists of 26 and 22. A
// new entry must leave room for its hovered image.
struct Icon {
    bool large;
    uint32_t index;  // NO_ICON: none; the hovered look is the next index
};

// The icon of each kind 0-28; others have none.
constexpr Icon ICONS[] = {
    {true, 20},  {true, 12},  {true, 14},  {true, 2},   {true, 16},  {true, 8},   {true, 10},  {true, 6},
    {true, 22},  {true, 18},  {true, 24},  {false, 0},  {false, NO_ICON}, {false, 10}, {false, 12}, {false, 2},
    {true, 0},   {true, 2},   {false, 4},  {false, 20}, {false, 18}, {false, 6},  {false, 8},  {true, 4},
    {false, 10}, {false, 12}, {false, 14}, {false, NO_ICON}, {false, 16},
};

constexpr uint32_t STATE_HOVERED = 0x1;
constexpr uint32_t STATE_PRESSED = 0x2;
constexpr uint32_t LABEL_STYLE = 3;
constexpr uint32_t LABEL_STYLE_HOVERED = 5;
constexpr float ICON_GAP = 4.0f;

// What a click reports, plus the look. The default kind 29 is one past the end of ICONS, so a
// Button that Create has not yet filled in maps to no icon.
struct Button {
    uint32_t kind = 29;
    uint32_t choiceId = 0;
    uint32_t skillId = 0;
    uint32_t state = 0;
};

Button& Get(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "*hdr.param");
    return *(Button*)*hdr->param;
}

// The kind comes from the server's choice, so it is checked against the table before indexing; 29
// and above give no icon, and the button shows its label alone.
Icon IconOf(uint32_t kind) { return kind < std::size(ICONS) ? ICONS[kind] : Icon{false, NO_ICON}; }

// Works out the image from kind and hover state each time: kind 15 is small image 2, and 3 while
// hovered. Buttons without an icon child, such as those showing a skill, leave at the first test.
void ShowIcon(uint32_t frame, const Button& b) {
    const Icon icon = IconOf(b.kind);
    const uint32_t child = FrameGetChild(frame, GM_NPC_BUTTON_CHILD_ICON);
    if (!child || icon.index == NO_ICON) return;
    const uint32_t index = icon.index + ((b.state & STATE_HOVERED) ? 1 : 0);
    CtlImageListImage image = {icon.large ? s_iconLargeImageList : s_iconSmallImageList, index};
    if (image.list) FrameSendMsg(child, CTL_IMAGE_LIST_MSG_SET_IMAGE, &image, nullptr);
}

// Copies the three numbers and passes the text on to the label; the choice itself may be gone
// after the create message.
void Create(uint32_t frame, Button& b, const GmNpcChoice& choice) {
    b.kind = choice.kind;
    b.choiceId = choice.choiceId;
    b.skillId = choice.skillId;
    const uint32_t label = FrameCreate(frame, 0, GM_NPC_BUTTON_CHILD_LABEL, CtlTextMlProc, nullptr, nullptr);
    FrameSetTextStyle(label, LABEL_STYLE);
    FrameSetMouseFlags(label, 0, 0xFFFFFFFF);
    if (choice.text) CtlTextMlSetCodedText(label, choice.text);
    // The early return keeps skill image and icon exclusive, which IconFrame and IconSize count on
    // when they look for the skill first.
    if (b.kind == KIND_SKILL) {
        const uint32_t skill = FrameCreate(frame, 0, GM_NPC_BUTTON_CHILD_SKILL, GmCtlSkImageProc, nullptr, nullptr);
        FrameSendMsg(skill, GM_CTL_SK_IMAGE_MSG_SET_SKILL, (void*)(uintptr_t)b.skillId, nullptr);
        return;
    }
    const Icon icon = IconOf(b.kind);
    if (icon.index == NO_ICON) return;
    CtlImageListImage image = {icon.large ? s_iconLargeImageList : s_iconSmallImageList, icon.index};
    // Without a loaded list there is no icon child, and the layout closes up as for a kind with no
    // icon.
    if (image.list) FrameCreate(frame, 0, GM_NPC_BUTTON_CHILD_ICON, CtlImageListProc, &image, nullptr);
}

// The skill image is held to a fixed 32 x 32, whatever size it would ask for. A list icon gives
// its own size, and a button without either gives zero.
MathVec2 IconSize(uint32_t frame) {
    if (FrameGetChild(frame, GM_NPC_BUTTON_CHILD_SKILL)) return {32.0f, 32.0f};
    MathVec2 size = {0.0f, 0.0f};
    if (uint32_t icon = FrameGetChild(frame, GM_NPC_BUTTON_CHILD_ICON)) FrameGetDesiredSize(&size, icon, nullptr);
    return size;
}

uint32_t IconFrame(uint32_t frame) {
    if (uint32_t skill = FrameGetChild(frame, GM_NPC_BUTTON_CHILD_SKILL)) return skill;
    return FrameGetChild(frame, GM_NPC_BUTTON_CHILD_ICON);
}

// The picture sits at the left, centred in height, and the label takes the rest. With a 16 x 16
// icon in a client 100 x 32 the icon is at y = 8 and the label starts at x = 20, 80 wide. Without
// a picture the label starts at 0.
void Layout(uint32_t frame, const FrameSizedMsg& m) {
    float x = 0.0f;
    if (uint32_t icon = IconFrame(frame)) {
        const MathVec2 size = IconSize(frame);
        const MathVec2 at = {0.0f, (m.clientH - size.y) * 0.5f};
        FrameSetRect(icon, &at, &size);
        x = size.x + ICON_GAP;
    }
    if (uint32_t label = FrameGetChild(frame, GM_NPC_BUTTON_CHILD_LABEL)) {
        const MathVec2 at = {x, 0.0f};
        const MathVec2 size = {std::max(m.clientW - x, 0.0f), m.clientH};
        FrameSetRect(label, &at, &size);
    }
}

void Measure(uint32_t frame, const FrameMeasureMsg& m) {
    if (!m.result) return;
    // Without a picture the button is still at least 16 high. With one, the picture's height is
    // the minimum instead: a 16 x 16 icon beside a label of 90 x 14 gives 110 x 16.
    MathVec2 icon = {0.0f, 16.0f};
    float x = 0.0f;
    if (IconFrame(frame)) {
        icon = IconSize(frame);
        x = icon.x + ICON_GAP;
    }
    MathVec2 label = {0.0f, 0.0f};
    if (uint32_t child = FrameGetChild(frame, GM_NPC_BUTTON_CHILD_LABEL)) {
        // The label is measured in the width Layout will leave it, so that wrapped lines count in
        // the height; the clamp keeps a very narrow button from asking with a negative width.
        const MathVec2 max = {std::max(m.availW - x, 0.0f), m.availH};
        FrameGetDesiredSize(&label, child, &max);
    }
    *m.result = {x + label.x, std::max(icon.y, label.y)};
}

// A repeated state returns early, which spares needless redraws. The final invalidate is for the
// button's own background, whose art is chosen by the hovered bit; the children are updated one by
// one before it.
void SetHovered(uint32_t frame, Button& b, bool hovered) {
    if (hovered == ((b.state & STATE_HOVERED) != 0)) return;
    b.state = hovered ? (b.state | STATE_HOVERED) : (b.state & ~STATE_HOVERED);
    ShowIcon(frame, b);
    if (uint32_t skill = FrameGetChild(frame, GM_NPC_BUTTON_CHILD_SKILL))
        FrameSendMsg(skill, GM_CTL_SK_IMAGE_MSG_SHOW_HOVER, (void*)(uintptr_t)hovered, nullptr);
    if (uint32_t label = FrameGetChild(frame, GM_NPC_BUTTON_CHILD_LABEL))
        FrameSetTextStyle(label, hovered ? LABEL_STYLE_HOVERED : LABEL_STYLE);
    FrameInvalidate(frame);
}

// The struct is on the stack, so the parent must read it during the notification.
void Click(uint32_t frame, const Button& b) {
    GmNpcClick click = {b.kind, b.choiceId, b.skillId};
    FrameNotifyParent(frame, GM_NPC_BUTTON_NOTIFY_CLICK, &click, nullptr);
}

}  // namespace

void GmNpcButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_LOAD:
            // Both sheets have room for 32 cells (8 x 4), more than the counts given here. The
            // lists have to exist before FRAME_MSG_CREATE, since Create copies the handle into the
            // icon's create parameter.
            s_iconLargeImageList = UiArtCreateImageList(19, 7, ICON_LARGE_ART, {32, 32}, {256, 128}, ICON_LARGE_COUNT);
            s_iconSmallImageList = UiArtCreateImageList(19, 7, ICON_SMALL_ART, {16, 16}, {128, 64}, ICON_SMALL_COUNT);
            return;
        case FRAME_MSG_CLASS_UNLOAD:
            UiArtReleaseImageList(&s_iconLargeImageList);
            UiArtReleaseImageList(&s_iconSmallImageList);
            return;
        case FRAME_MSG_CREATE: {
            ASSERT_TEXT(hdr->param && !*hdr->param, "!*hdr.param");
            const GmNpcChoice* choice = p1 ? *(const GmNpcChoice* const*)p1 : nullptr;
            ASSERT_TEXT(choice, "msg.createParam");
            Button* b = new Button;
            *hdr->param = (uintptr_t)b;
            Create(hdr->frameId, *b, *choice);
            break;
        }
        case FRAME_MSG_DESTROY:
            delete &Get(hdr);
            *hdr->param = 0;
            break;
        case FRAME_MSG_MOUSE_DOWN: {
            const FrameMouseMsg* mouse = (const FrameMouseMsg*)p1;
            if (mouse && mouse->button == FRAME_BUTTON_LEFT) {
                Get(hdr).state |= STATE_PRESSED;
                // The insets depend on the pressed bit, so the layout has to be redone as well as
                // the drawing.
                FrameInvalidateLayout(hdr->frameId);
                FrameInvalidate(hdr->frameId);
            }
            break;
        }
        case FRAME_MSG_MOUSE_UP: {
            const FrameMouseMsg* mouse = (const FrameMouseMsg*)p1;
            Button& b = Get(hdr);
            // A release counts only if the press began on this button. The bit is cleared wherever
            // the mouse is released, so dragging off the button cancels the click.
            if (mouse && mouse->button == FRAME_BUTTON_LEFT && (b.state & STATE_PRESSED)) {
                b.state &= ~STATE_PRESSED;
                FrameInvalidateLayout(hdr->frameId);
                FrameInvalidate(hdr->frameId);
                // Comes last because the parent may react by closing the window; b is not read
                // after it.
                if (mouse->over) Click(hdr->frameId, b);
            }
            break;
        }
        // A non-null p1 means that the mouse has come over the button, null that it has left.
        case FRAME_MSG_MOUSE_FOCUS: SetHovered(hdr->frameId, Get(hdr), p1 != nullptr); break;
        case FRAME_MSG_GET_INSETS:
            if (p2) {
                // left, bottom, right, top: a pressed button's face sinks towards the bottom right
                float* insets = (float*)p2;
                const bool pressed = Get(hdr).state & STATE_PRESSED;
                const float pressedInsets[4] = {5.0f, 3.0f, 3.0f, 5.0f};
                // Pressed and plain insets add up to the same 8 in each direction (5 + 3 and 4 +
                // 4), so the client area keeps its size and only moves one unit right and one
                // down.
                for (uint32_t i = 0; i < 4; ++i) insets[i] = pressed ? pressedInsets[i] : 4.0f;
                return;
            }
            break;
        case FRAME_MSG_SIZED: Layout(hdr->frameId, *(const FrameSizedMsg*)p1); break;
        case FRAME_MSG_MEASURE: Measure(hdr->frameId, *(const FrameMeasureMsg*)p1); return;
        case FRAME_MSG_CONTENT_BUILD: {
            // The background: the lit nine-part art while hovered, the plain one otherwise.
            const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
            // Tests the bit of the background's layer, 1 for layer 0, so the art is added only
            // when that layer is being rebuilt.
            if (m && (m->layers & 1u << BACK_LAYER)) {
                const UiArtPath art(Get(hdr).state & STATE_HOVERED ? ART_BACK_HOVERED : ART_BACK);
                FrameContentAddArtGrid(hdr->frameId, &m->outer, art.path, {32, 32}, 7, 0, BACK_LAYER, nullptr);
            }
            break;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
