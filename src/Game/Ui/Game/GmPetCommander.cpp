/*
 * Runs a window for one pet, with a doll, a row of mode buttons, a status frame and two effect
 * frames. The window procedure keeps a heap-allocated Pet in the frame's class word from creation
 * to destruction, and the helpers work on that. Broadcasts about the pet update its mode or
 * pending target and redraw the buttons, which fetch the values through notifications that Answer
 * handles. The size is settled twice, by BuildLayout for measuring and by Layout for placing, so
 * the two must agree on the insets and proportions.
 */
#include <algorithm>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlLayout.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTitle.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Game/GmAgentCommander.h"
#include "Game/Ui/Game/GmAgentDoll.h"
#include "Game/Ui/Game/GmAgentStatus.h"
#include "Game/Ui/Game/GmCommanderReads.h"
#include "Game/Ui/Game/GmDoll.h"
#include "Game/Ui/Game/GmEffect.h"

// The pet commander: the window through which the player tells a pet whom to attack or how
// to behave. It mirrors the pet's behaviour and the target it was last sent after, which its
// buttons ask for.

namespace {

constexpr uint32_t TEXT_TITLE = 63271, TEXT_UNKNOWN = 704;
constexpr uint32_t MODE_STYLE = 0x100, DOLL_STYLE = 0x2000, EFFECTS_STYLE = 0x4100, STATUS_STYLE = 0xA0100,
                   EFFECTS_SMALL_STYLE = 0x6100;
constexpr uint32_t UI_MSG_PET_RENAMED = 0x100000AD, UI_MSG_PET_GONE = 0x1000004A, UI_MSG_PET_BEHAVIOUR = 0x1000004B,
                   UI_MSG_PET_TARGET = 0x1000004C;
constexpr uint32_t PLACE_LEFT_TOP = 148, PLACE_WIDE_TOP = 48;
constexpr uint32_t EDGE_BOTTOM = 1, EDGE_LEFT = 4, EDGE_TOP = 16;
// Marks a mode not yet read or reported, so that it cannot be mistaken for mode 0.
constexpr uint32_t MODE_UNKNOWN = 0xFFFFFFFF;
constexpr float ICON_SIDE = 26.0f, BELOW = 9.0f, EFFECTS_GAP = 3.0f;

// What the window asks for: the doll, a square as tall as the window, beside the three
// buttons at the size they measure over the agent status. The buttons' row takes the
// window's height less its two insets of 2 and the 20 the status keeps below it.
constexpr float DOLL_INSET = 3.0f, ROW_INSET = 2.0f, STATUS_ROOM = 20.0f, BUTTON_SIDE = 32.0f;
// 32 + 20 + 2 * 2 = 56. Layout goes the other way: a window 56 high less both insets and the
// status room gives buttons of 32.
constexpr float NATURAL_HEIGHT = BUTTON_SIDE + STATUS_ROOM + 2 * ROW_INSET;

struct Pet {
    uint32_t frame;
    // Set once at creation, 0 if no pet was given; incoming broadcasts are matched against it.
    uint32_t pet;
    uint32_t mode;  // MODE_UNKNOWN until known
    // Zero means none. While it is set, reported behaviours do not replace the mode.
    uint32_t pendingTarget;
    Ui::CLayout layout;  // answers the window's measure; the arrangement is Layout's
};

// Column of the buttons' row and the status, right of the doll; every node takes its size off
// what its group has left.
void BuildLayout(Pet& p) {
    Ui::CLayout& l = p.layout;
    l.SetFrame(p.frame);
    l.BeginRow(0, 0, 0);
    l.AddSpacer(DOLL_INSET, 0, 0);
    const MathVec2 doll = {NATURAL_HEIGHT, NATURAL_HEIGHT};
    // A fixed square of the natural height, so the doll asks for 56 by 56 whatever the frame
    // itself would measure.
    l.AddFrame(GM_PET_COMMANDER_CHILD_DOLL, 0, 0, 1)->SetDims(&doll, Ui::CLayout::DIMS_FIXED);
    l.BeginColumn(0, 0, 1);
    l.AddSpacer(ROW_INSET, 0, 0);
    l.BeginRow(0, 0, 1);
    for (uint32_t mode = 0; mode < GM_COMMANDER_AI_MODES; ++mode)
        l.AddFrame(GM_PET_COMMANDER_CHILD_MODE_FIRST + mode, 0, 0, 1);
    l.End();
    // The status is not a node of its own here; this spacer of 22 stands for it and the lower
    // inset. The column thus adds up to 2 + 32 + 22 = 56, the same as the doll.
    l.AddSpacer(STATUS_ROOM + ROW_INSET, 0, 0);
    l.End();
    l.End();
}

uint32_t Child(uint32_t frame, uint32_t code) { return FrameGetChild(frame, code); }

void UpdateTitle(const Pet& p) {
    IGmCommander::PetState state = {};
    Array<char16_t> name;
    // Falls back to the "unknown" text both when the pet cannot be read and when it has no name.
    TextAppendCoded(&name, IGmCommander::ReadPet(p.pet, &state) && state.name ? state.name : TextCode(TEXT_UNKNOWN));
    uint32_t number = 0;
    // The query carries the address of number, which is read straight after the broadcast, so a
    // listener must write its answer before the call returns. Without an answer the title shows 0.
    GmPetLevelQuery query = {p.pet, &number};
    FrameBroadcastMsg(UI_MSG_PET_LEVEL_QUERY, &query, nullptr);
    FrameSetTitle(p.frame, TextCodeFormat(TEXT_TITLE, TEXT_PARAM_NUM1, number, TEXT_PARAM_CODED1, name.Ptr(),
                                          TEXT_PARAM_END));
}

void RefreshButtons(const Pet& p) {
    // Invalidating is enough, since the buttons ask this window for the values they show.
    for (uint32_t mode = 0; mode < GM_COMMANDER_AI_MODES; ++mode)
        FrameInvalidate(Child(p.frame, GM_PET_COMMANDER_CHILD_MODE_FIRST + mode));
}

void Create(Pet& p) {
    const uint32_t frame = p.frame;
    // Each button gets the address of the loop counter as its create parameter, so it has to read
    // the mode while FrameCreate runs; the address is of no use afterwards.
    for (uint32_t mode = 0; mode < GM_COMMANDER_AI_MODES; ++mode)
        FrameCreate(frame, MODE_STYLE, GM_PET_COMMANDER_CHILD_MODE_FIRST + mode, GmPetCommanderModeProc, (void*)&mode,
                    nullptr);
    const uint32_t doll = FrameCreate(frame, DOLL_STYLE, GM_PET_COMMANDER_CHILD_DOLL, GmAgentDollProc, nullptr, nullptr);
    const GmDollCameraMsg camera = {0, 0, 14};
    FrameSendMsg(doll, AGENT_DOLL_MSG_SET_CAMERA_MODE, (void*)&camera, nullptr);
    FrameCreate(frame, EFFECTS_STYLE, GM_PET_COMMANDER_CHILD_EFFECTS, GmEffectProc, nullptr, nullptr);
    FrameCreate(frame, STATUS_STYLE, GM_PET_COMMANDER_CHILD_STATUS, GmAgentStatusProc, nullptr, nullptr);
    FrameCreate(frame, EFFECTS_SMALL_STYLE, GM_PET_COMMANDER_CHILD_EFFECTS_SMALL, GmEffectProc, nullptr, nullptr);
    // The pet id itself travels in the pointer argument, not the address of one.
    void* agent = (void*)(uintptr_t)p.pet;
    for (uint32_t code : {GM_PET_COMMANDER_CHILD_EFFECTS, GM_PET_COMMANDER_CHILD_STATUS,
                          GM_PET_COMMANDER_CHILD_EFFECTS_SMALL})
        FrameSendMsg(Child(frame, code), GM_COMMANDER_MSG_SET_AGENT, agent, nullptr);
    FrameSendMsg(doll, AGENT_DOLL_MSG_SET_AGENT, agent, nullptr);
    const GmDollPoseMsg pose = {3, 1};
    FrameSendMsg(doll, AGENT_DOLL_MSG_POSE, (void*)&pose, nullptr);
    UpdateTitle(p);
    // The server may have forgotten the pet before its window opened: the buttons then have
    // no behaviour to show until it reports one.
    IGmCommander::PetState state = {};
    // Until this read succeeds, a question about the mode is answered with MODE_UNKNOWN. If it
    // fails, that value stays until a behaviour broadcast replaces it.
    if (IGmCommander::ReadPet(p.pet, &state))
        p.mode = state.aiMode;
    else
        LogMsgA(LOG_ERROR, "Pet commander: no information on pet %u", p.pet);
}

FrameMarginsParams Square(float side) {
    return {FrameMarginsParams::INPUT_WIDTH | FrameMarginsParams::INPUT_HEIGHT, side, side, 0, 0, 0, 0};
}

// Places the children for the current size, taking the height as given. In a window 56 high the
// doll is a square of 56 after an inset of 3 at the left; the insets at top and bottom then leave
// 52, and the 20 for the status brings the buttons to 32. The effect frames are placed outside the
// window, under its lower edge.
void Layout(uint32_t frame, const FrameSizedMsg& m) {
    const float W = m.clientW;
    MathRect r = {0.0f, 0.0f, W, m.clientH};
    FrameInsetMargins(3.0f, EDGE_LEFT, &r);
    FrameMarginsParams doll = Square(r.y1 - r.y0);
    FrameSetMargins(Child(frame, GM_PET_COMMANDER_CHILD_DOLL), PLACE_LEFT_TOP, &r, &doll);
    FrameInsetMargins(2.0f, EDGE_BOTTOM | EDGE_TOP, &r);
    // A window lower than 24 would give a negative side, so it is held at zero.
    const float c = std::max(0.0f, r.y1 - r.y0 - 20.0f);
    // Placing the buttons works on r itself. Its horizontal edges are saved after the doll has
    // been placed and restored after the row, so the status starts under the first button again
    // and not behind the last.
    const float x0 = r.x0, x1 = r.x1;
    float last = 0.0f;
    for (uint32_t mode = 0; mode < GM_COMMANDER_AI_MODES; ++mode) {
        FrameMarginsParams button = Square(c);
        FrameSetMargins(Child(frame, GM_PET_COMMANDER_CHILD_MODE_FIRST + mode), PLACE_LEFT_TOP, &r, &button);
        // Read back from the parameters after placement, and used below in place of c to find the
        // top of the status.
        last = button.h;
    }
    r.x0 = x0;
    r.x1 = x1;
    // With buttons of 32 this takes 34 off the remaining 52 and leaves the status 18.
    FrameInsetMargins(last + 2.0f, EDGE_TOP, &r);
    FrameSetMargins(Child(frame, GM_PET_COMMANDER_CHILD_STATUS), PLACE_WIDE_TOP, &r, nullptr);
    const MathVec2 room = {W, 0.0f};
    const float side = ICON_SIDE;
    MathVec2 small = {}, large = {};
    const uint32_t smallFrame = Child(frame, GM_PET_COMMANDER_CHILD_EFFECTS_SMALL),
                   largeFrame = Child(frame, GM_PET_COMMANDER_CHILD_EFFECTS);
    // The icon side is sent before the desired sizes are asked for, so that the measurements can
    // reflect it.
    FrameSendMsg(smallFrame, GM_EFFECT_MSG_SET_ICON_SIDE, (void*)&side, nullptr);
    FrameSendMsg(largeFrame, GM_EFFECT_MSG_SET_ICON_SIDE, (void*)&side, nullptr);
    FrameGetDesiredSize(&small, smallFrame, &room);
    // Negative heights lie below the window's lower edge. If the small frame is 26 high it sits at
    // -35 with its top at -9; a large one of 52 then sits at -90 with its top at -38, a gap of 3
    // under the small one.
    const MathVec2 smallAt = {0.0f, -BELOW - small.y};
    FrameSetRect(smallFrame, &smallAt, &small);
    FrameGetDesiredSize(&large, largeFrame, &room);
    const MathVec2 largeAt = {0.0f, -BELOW - small.y - EFFECTS_GAP - large.y};
    FrameSetRect(largeFrame, &largeAt, &large);
}

// For the three questions p2 is the address to write the answer to, and a null one is skipped.
// Codes past the last mode button are ignored.
void Answer(Pet& p, const FrameNotifyMsg& n) {
    if (n.childCode >= GM_PET_COMMANDER_CHILD_MODE_FIRST + GM_COMMANDER_AI_MODES) return;
    uint32_t* answer = (uint32_t*)n.p2;
    switch (n.notifyId) {
        case GM_PET_COMMANDER_ASK_PET:
            if (answer) *answer = p.pet;
            break;
        case GM_PET_COMMANDER_ASK_MODE:
            // With a target pending and p1 set the answer is 0 instead of the stored mode. For
            // mode 2 and a pending target, a button passing p1 gets 0 and one passing null gets 2.
            if (answer) *answer = p.pendingTarget && n.p1 ? 0 : p.mode;
            break;
        case GM_PET_COMMANDER_ASK_PENDING:
            if (answer) *answer = p.pendingTarget;
            break;
        // Here p2 is the target id itself, not an address. The buttons are not redrawn for it.
        case GM_PET_COMMANDER_TELL_PENDING: p.pendingTarget = (uint32_t)(uintptr_t)n.p2; break;
        default: break;
    }
}

// Reads one word of a broadcast's payload; a null payload reads as 0.
uint32_t Word(const void* p, uint32_t index) { return p ? ((const uint32_t*)p)[index] : 0; }

// Registered one by one at creation; a further broadcast handled in the procedure needs an entry
// here too.
constexpr uint32_t SUBSCRIBED[] = {UI_MSG_PET_RENAMED, UI_MSG_PET_GONE, UI_MSG_PET_BEHAVIOUR, UI_MSG_PET_TARGET,
                                   UI_MSG_PET_COMMANDER_IS_OPEN};

}  // namespace

// Cases that return keep the message from FrameDefProc, while those that break pass it on. Since
// the class word is empty before creation and after destruction, the other cases test p before
// using it.
void GmPetCommanderProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Pet* p = hdr->param ? (Pet*)*hdr->param : nullptr;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            const uint32_t* pet = p1 ? *(const uint32_t* const*)p1 : nullptr;
            p = new Pet{hdr->frameId, pet ? *pet : 0, MODE_UNKNOWN, 0, {}};
            *hdr->param = (uintptr_t)p;
            // The Pet is already in the class word at this point, so a child that asks for
            // something while being created gets an answer.
            Create(*p);
            BuildLayout(*p);
            for (uint32_t msg : SUBSCRIBED) FrameSubscribeMsg(hdr->frameId, msg);
            // Sent last, when the window is subscribed and can already answer listeners that ask
            // whether it is open.
            FrameBroadcastMsg(UI_MSG_PET_COMMANDER_OPENED, (void*)(uintptr_t)p->pet, nullptr);
            break;
        }
        case FRAME_MSG_DESTROY:
            delete p;
            // Clearing the word makes a message arriving after the delete find null and not a
            // freed Pet.
            if (hdr->param) *hdr->param = 0;
            break;
        case FRAME_MSG_CLOSE_QUERY:
            if (p) FrameBroadcastMsg(UI_MSG_PET_COMMANDER_CLOSED, (void*)(uintptr_t)p->pet, nullptr);
            break;
        case FRAME_MSG_SIZED:
            if (p && p1) Layout(hdr->frameId, *(const FrameSizedMsg*)p1);
            return;
        case FRAME_MSG_MEASURE:
            if (p && p1) {
                p->layout.MeasureInto((const FrameMeasureMsg*)p1);
                return;
            }
            break;
        case FRAME_MSG_NOTIFY:
            if (p && p1) {
                Answer(*p, *(const FrameNotifyMsg*)p1);
                return;
            }
            break;
        case GM_COMMANDER_MSG_SET_AGENT:
            // In this window the message acts as a question: it leaves the pet unchanged and
            // writes its id to p2.
            if (p && p2) *(uint32_t*)p2 = p->pet;
            return;
        case UI_MSG_PET_GONE:
            // This broadcast carries the pet id in p1 itself, whereas the behaviour and target
            // ones point at two words, the pet and the value.
            if (p && (uint32_t)(uintptr_t)p1 == p->pet) FrameDestroy(hdr->frameId);
            return;
        case UI_MSG_PET_BEHAVIOUR:
            if (p && Word(p1, 0) == p->pet) {
                // A behaviour reported while a target is pending is not stored, though the buttons
                // are redrawn either way.
                if (!p->pendingTarget) p->mode = Word(p1, 1);
                RefreshButtons(*p);
            }
            return;
        case UI_MSG_PET_TARGET:
            if (p && Word(p1, 0) == p->pet) {
                // A value of 0 clears the pending target, after which the stored mode is given out
                // again.
                p->pendingTarget = Word(p1, 1);
                RefreshButtons(*p);
            }
            return;
        case UI_MSG_PET_RENAMED:
            if (p && (uint32_t)(uintptr_t)p1 == p->pet) UpdateTitle(*p);
            return;
        case UI_MSG_PET_COMMANDER_IS_OPEN:
            // Written on a match alone, so the asker must set its variable to 0 first; windows for
            // other pets leave it untouched.
            if (p && p2 && (uint32_t)(uintptr_t)p1 == p->pet) *(uint32_t*)p2 = 1;
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
