/*
 * Shows one hint from its creation to its fade-out. OnCreate picks text and picture from the hint
 * record and leaves the frame transparent; the queue's activation message then fades it in and
 * starts its timer, and either the timer or the queue's leaving message fades it out and destroys
 * it. The layout depends on m_left, which OnPlaced updates from the hint's position on the screen.
 * Measuring and sizing both go through DockPicture, so the picture takes the same room in each.
 */
#include "Game/Ui/Game/GmHint.h"

#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTexture.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Net/Cli/Win32/Win32GcPlatform.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlHint.h"
#include "Game/Ui/Game/Controls/GmCtlSkImage.h"
#include "Game/Ui/UiFrameQueue.h"

namespace {

constexpr uint32_t TEXT_STYLE = 7;
constexpr uint32_t STYLE_TEXT = 0x300;
constexpr uint32_t STYLE_IMAGE = CTL_IMG_STYLE_FIT;
constexpr uint32_t TEXTURE_FLAGS = 16;
constexpr uint32_t LAYER_OP = 7, LAYER_FLAGS = 18, MATERIAL_FLAGS = 0x20003E0;
constexpr float IMAGE_SIDE = 96.0f, SKILL_SIDE = 64.0f, PICTURE_GAP = 4.0f;
constexpr float FADE_SECONDS = 1.0f;
constexpr uint32_t SUBJECT_NONE = 18;  // the subject before creation: names no slot

// Picture and gap on the frame's side of the screen, the text beside them.
constexpr uint32_t PLACE_PICTURE_LEFT = FRAME_PLACE_TOP | FRAME_PLACE_LEFT | FRAME_PLACE_CONSUME_WIDTH;
constexpr uint32_t PLACE_PICTURE_RIGHT = FRAME_PLACE_TOP | FRAME_PLACE_RIGHT | FRAME_PLACE_CONSUME_WIDTH;
constexpr uint32_t PLACE_TEXT = FRAME_PLACE_TOP | FRAME_PLACE_FILL_WIDTH;
constexpr uint32_t MEASURE_TEXT = FRAME_PLACE_TOP | FRAME_PLACE_LEFT | FRAME_PLACE_CONSUME_HEIGHT;

bool Given(const char16_t* text) { return text && text[0]; }

class CHint : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override;
    void OnPlaced(void* p1) override;
    void OnSized(void* p1) override;
    void OnTimer(void* p1) override;
    void Measure(FrameMeasureMsg* m) const;
    void Activated();
    // Answers 0 in hide and runs the hint's own fade, at whose end the frame is destroyed.
    void Leaving(uint32_t* hide) {
        if (hide) *hide = 0;
        FadeOut();
    }

private:
    void MakeSkill(uint32_t slot);
    void MakeImage(uint32_t fileId);
    // The timer is stopped first so that it cannot fire during the fade and start a second one.
    void FadeOut() {
        FrameKillTimer(m_frameId, GM_HINT_TIMER);
        FrameFadeOpacity(m_frameId, 1.0f, 0.0f, FADE_SECONDS, FRAME_FADE_DESTROY);
    }
    // The picture's frame and side, or 0.
    uint32_t Picture(float* side) const {
        // Each return sets the side through the comma expression and then yields the frame.
        // OnCreate makes at most one of the two pictures, so the order of the tests does not
        // matter.
        if (uint32_t image = FrameGetChild(m_frameId, GM_HINT_CHILD_IMAGE)) return *side = IMAGE_SIDE, image;
        if (uint32_t skill = FrameGetChild(m_frameId, GM_HINT_CHILD_SKILL)) return *side = SKILL_SIDE, skill;
        return *side = 0.0f, 0;
    }
    // Picture and gap taken off margins; occupied grows when measuring.
    void DockPicture(MathRect* margins, MathVec2* occupied) const;

    float m_duration = 0.0f;
    uint32_t m_subject = SUBJECT_NONE;
    bool m_left = true;
};

void CHint::OnCreate(void* p1, uint32_t) {
    // p1 points to the create parameter, which is itself the record's address, hence the double
    // indirection.
    const CharCliNoteHint* hint = p1 ? *(const CharCliNoteHint* const*)p1 : nullptr;
    ASSERT_TEXT(hint, "msg.createParam");
    m_subject = hint->w5;
    m_duration = hint->durationMs / 1000.0f;
    FrameSetTextStyle(m_frameId, TEXT_STYLE);

    // Chosen once, here: picking up or putting down the gamepad later does not change a hint that
    // already exists.
    const GmHintPick pick = GmHintChoose(*hint, GcPlatformIsSteamDeck(), FrameIsGamepadActive() != 0);
    const char16_t* text = pick.text;
    const uint32_t image = pick.image;

    // A skill subject never shows the image file, even with its slot empty.
    if (m_subject >= GM_HINT_SUBJECT_FIRST_SLOT && m_subject < GM_HINT_SUBJECT_FIRST_SLOT + GM_HINT_SUBJECT_SLOTS)
        MakeSkill(m_subject - GM_HINT_SUBJECT_FIRST_SLOT);
    else if (image)
        MakeImage(image);

    if (text) {
        const uint32_t child =
            FrameCreate(m_frameId, STYLE_TEXT, GM_HINT_CHILD_TEXT, CtlTextMlProc, (void*)text, nullptr);
        FrameSetMouseFlags(child, 0, 0xFFFFFFFF);
    }
    // Stays invisible until Activated fades it in, as the hint may have to wait its turn in the
    // queue.
    FrameSetOpacity(m_frameId, 0.0f);
}

// Takes the slot from the controlled agent's skill bar as it is at creation; subject 8, for
// example, arrives here as slot 2. An empty slot creates no child, so Picture finds none and the
// text gets the full width.
void CHint::MakeSkill(uint32_t slot) {
    uint32_t skill = 0, copy = 0;
    CharCliSkillBarGetSlot(CharCliAgentGetControlled(), slot, &skill, &copy);
    if (!skill) return;
    const uint32_t icon = FrameCreate(m_frameId, 0, GM_HINT_CHILD_SKILL, GmCtlSkImageProc, nullptr, nullptr);
    FrameSetMouseFlags(icon, 0, 0xFFFFFFFF);
    FrameSendMsg(icon, GM_CTL_SK_IMAGE_MSG_SET_SKILL, (void*)(uintptr_t)skill, nullptr);
}

// A picture that cannot be made leaves the hint its text alone.
void CHint::MakeImage(uint32_t fileId) {
    char16_t path[3];
    MakeArchiveFilePath(fileId, path);
    HGrTexture texture = GrTextureCreateFromFile(path, TEXTURE_FLAGS);
    if (!texture) {
        LogMsgA(LOG_ERROR, "GmHint: no texture for image file %u; the hint shows its text alone", fileId);
        return;
    }
    const uint32_t op = LAYER_OP, flags = LAYER_FLAGS;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, MATERIAL_FLAGS, 0);
    // Closed before the material is checked, so the failure path below has no texture left to
    // release.
    HandleClose(HandleOf(texture));
    if (!material) {
        LogMsgA(LOG_ERROR, "GmHint: no material for image file %u; the hint shows its text alone", fileId);
        return;
    }
    const uint32_t child = FrameCreate(m_frameId, STYLE_IMAGE, GM_HINT_CHILD_IMAGE, CtlImgProc, nullptr, nullptr);
    const CtlImgImage picture = {material, {1.0f, 1.0f}, {0.0f, 0.0f}, {IMAGE_SIDE, IMAGE_SIDE}};
    FrameSendMsg(child, CTL_IMG_MSG_SET_IMAGE, (void*)&picture, nullptr);
    // Released only after the image control has been sent the material.
    HandleClose(HandleOf(material));
}

// Stopping the timer first makes a repeated activation start the time afresh. The timer covers the
// fade-in as well: a hint of 5000 ms gets 5 + 1 = 6 seconds.
void CHint::Activated() {
    FrameKillTimer(m_frameId, GM_HINT_TIMER);
    FrameFadeOpacity(m_frameId, 0.0f, 1.0f, FADE_SECONDS, 0);
    FrameSetTimer(m_frameId, GM_HINT_TIMER, m_duration + FADE_SECONDS);
    FrameBroadcastMsg(GM_HINT_MSG_HIGHLIGHT, (void*)(uintptr_t)m_subject, nullptr);
    FrameActivate(m_frameId);
}

void CHint::OnTimer(void* p1) {
    const FrameTimerMsg* t = (const FrameTimerMsg*)p1;
    if (!t || t->timerId != GM_HINT_TIMER) return;
    FadeOut();
    // Tells the parent that the shown hint is leaving, once the fade has begun; the frame itself
    // lives until the fade ends.
    FrameNotifyParent(m_frameId, UI_FRAME_QUEUE_NOTIFY_LEAVE_SHOWN, nullptr, nullptr);
}

// The picture stands on the side of the screen the hint is on.
void CHint::OnPlaced(void* p1) {
    const FramePlacedMsg* m = (const FramePlacedMsg*)p1;
    if (!m) return;
    // The placement is relative to the parent, so the centre is mapped to the screen before it is
    // compared with half the width of the root frame, frame 0. On a screen 1000 wide a centre at
    // 200 counts as left, and one at exactly 500 as right.
    const MathVec2 centre = {m->x + m->outerW / 2.0f, m->y + m->outerH / 2.0f};
    MathVec2 screen{}, root{};
    FrameMapPoint(&screen, FrameGetParent(m_frameId), &centre, 0);
    FrameGetPlacement(0, nullptr, &root, nullptr, nullptr);
    const bool left = screen.x < root.x / 2.0f;
    // Only a change of side asks for a new layout; most moves leave the picture where it is.
    if (left == m_left) return;
    m_left = left;
    FrameInvalidateLayout(m_frameId);
}

// With occupied null it places the picture, otherwise it only measures. Either way margins comes
// back reduced for the text: an image in a hint 300 wide takes 96 + 4 and leaves 200.
void CHint::DockPicture(MathRect* margins, MathVec2* occupied) const {
    float side = 0.0f;
    const uint32_t picture = Picture(&side);
    if (!picture) return;
    FrameMarginsParams params = {};
    // The side is forced through the mask, so the size the picture itself would ask for plays no
    // part.
    params.inputMask = FrameMarginsParams::INPUT_WIDTH | FrameMarginsParams::INPUT_HEIGHT;
    params.width = params.height = side;
    const uint32_t place = m_left ? PLACE_PICTURE_LEFT : PLACE_PICTURE_RIGHT;
    const uint32_t edge = (m_left ? FRAME_PLACE_LEFT : FRAME_PLACE_RIGHT) | FRAME_PLACE_CONSUME_WIDTH;
    if (occupied) {
        FrameMeasureMargins(picture, place, margins, occupied, &params);
        FrameInsetMarginsMeasure(PICTURE_GAP, edge, margins, occupied);
    } else {
        FrameSetMargins(picture, place, margins, &params);
        FrameInsetMargins(PICTURE_GAP, edge, margins);
    }
}

void CHint::OnSized(void* p1) {
    const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
    if (!m) return;
    MathRect margins = {0.0f, 0.0f, m->clientW, m->clientH};
    DockPicture(&margins, nullptr);
    if (const uint32_t text = FrameGetChild(m_frameId, GM_HINT_CHILD_TEXT))
        FrameSetMargins(text, PLACE_TEXT, &margins, nullptr);
}

void CHint::Measure(FrameMeasureMsg* m) const {
    if (!m || !m->result) return;
    // The second value is the lower edge, put far below the frame so that text higher than availH
    // can still be measured at its full height. OnSized uses the real height instead.
    MathRect margins = {0.0f, -10000.0f, m->availW, m->availH};
    MathVec2 picture = {};
    DockPicture(&margins, &picture);
    // Measured apart from the picture because the two stand side by side: widths add up and the
    // greater height wins. A picture part of 100 by 96 with text of 150 by 40 gives 250 by 96.
    MathVec2 text = {};
    if (const uint32_t child = FrameGetChild(m_frameId, GM_HINT_CHILD_TEXT))
        FrameMeasureMargins(child, MEASURE_TEXT, &margins, &text, nullptr);
    *m->result = {picture.x + text.x, std::max(picture.y, text.y)};
}

}  // namespace

// Image and text are replaced independently, so a hint with a handheld image but no handheld text
// shows that image with the plain text. The gamepad test comes last, which is what lets it win.
GmHintPick GmHintChoose(const CharCliNoteHint& hint, bool steamDeck, bool gamepad) {
    GmHintPick pick = {hint.text1, hint.w2};
    if (steamDeck) {
        if (hint.w3) pick.image = hint.w3;
        if (Given(hint.text2)) pick.text = hint.text2;
    }
    if (gamepad) {
        if (hint.w4) pick.image = hint.w4;
        if (Given(hint.text3)) pick.text = hint.text3;
    }
    return pick;
}

void GmHintProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        // Sets up the class before there is an instance, so it returns without reaching
        // UiCtlInstance.
        case FRAME_MSG_CLASS_CREATE: {
            FrameClassCreateMsg* m = (FrameClassCreateMsg*)p1;
            *m->style |= 0x20;  // a top-level panel of its own
            *m->baseProc = UiCtlHintProc;
            return;
        }
        case FRAME_MSG_MEASURE:
            // The default handling runs first, so that the size from CHint::Measure is the one
            // that stands.
            FrameDefProc(hdr, p1, p2);
            if (hdr->param && *hdr->param) static_cast<CHint*>(UiCtlInstanceGet(hdr))->Measure((FrameMeasureMsg*)p1);
            return;
        default: break;
    }
    // The queue's two messages are acted on here and still passed on below. The test on param
    // keeps them from an instance that does not exist yet.
    if (hdr->param && *hdr->param) {
        CHint* ctl = static_cast<CHint*>(UiCtlInstanceGet(hdr));
        if (hdr->msgId == UI_FRAME_QUEUE_MSG_ACTIVATED) ctl->Activated();
        else if (hdr->msgId == UI_FRAME_QUEUE_MSG_LEAVING) ctl->Leaving((uint32_t*)p2);
    }
    UiCtlInstance<CHint>(hdr, p1, p2);
}
