/*
 * Three window procedures for 32 x 32 buttons that read the game through IGmCommander and send
 * orders back through it. Hero buttons are told their agent with GM_COMMANDER_MSG_SET_AGENT and
 * store it; pet buttons store none and ask their parent for the pet, its mode and the pending
 * target. A click sends an order without changing a stored game state: images and tooltips are
 * worked out from fresh reads when a button is drawn or refreshed. Image lists are shared by all
 * buttons of a kind and counted, so each create must be matched by one destroy.
 */
#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiTip.h"
#include "Game/Ui/Game/GmAgentCommander.h"
#include "Game/Ui/Game/GmCommanderReads.h"

// The commanders' buttons: a hero's three behaviours and its target lock, and a pet's three
// behaviours. Each draws one image of its art, centred, with the hover highlight over it.

namespace {

constexpr uint32_t ART_HERO_MODE = 265563, ART_HERO_TARGET = 265564, ART_PET_MODE = 283999, ART_HIGHLIGHT = 152636;
constexpr float SIDE = 32.0f;
constexpr uint32_t TEX_OP = 7, HIGHLIGHT_FORMAT = 0x100000, HIGHLIGHT_LAYER = 5, CONTENT_HOVER = 0x20;
// Indexed by behaviour, so a mode has to be checked against GM_COMMANDER_AI_MODES before it is
// used here.
constexpr uint32_t TEXT_MODE[GM_COMMANDER_AI_MODES] = {44156, 44157, 44158};
constexpr uint32_t TEXT_PET_MODE_1 = 58775, TEXT_PET_MODE_2 = 58776;
constexpr uint32_t TEXT_BUNDLE = 57912, TEXT_OUTPOST = 56288, TEXT_LOCKED = 56286, TEXT_CAN_LOCK = 56285,
                   TEXT_NO_TARGET = 56287, TEXT_NOT_CHARACTER = 704;
constexpr uint32_t UI_MSG_AGENT_CHAR_CREATED = 0x10000007, UI_MSG_SELECTION_CHANGED = 0x10000020,
                   UI_MSG_AGENT_BUNDLE_CHANGED = 0x10000031, UI_MSG_AGENT_BUNDLE_DROPPED = 0x10000032,
                   UI_MSG_HERO_BEHAVIOUR = 0x1000003A, UI_MSG_HERO_TARGET = 0x1000003F;
// Indices into the four images of s_heroTarget, chosen by TargetImage.
constexpr uint32_t IMAGE_DISABLED = 2, IMAGE_BUNDLE = 3, IMAGE_LOCKED = 1, IMAGE_FREE = 0;

// The art of each kind lives while a button of the kind does.
struct Art {
    uint32_t fileId;
    Coord2u artDims;
    uint32_t count;
    HFrameImageList list;
    uint32_t users;
};
// A sheet of 128 x 64 has room for eight 32 x 32 images, of which six are used: two for each
// behaviour, plain and selected.
Art s_heroMode = {ART_HERO_MODE, {128, 64}, 6, nullptr, 0};
Art s_heroTarget = {ART_HERO_TARGET, {128, 32}, 4, nullptr, 0};
Art s_petMode = {ART_PET_MODE, {128, 64}, 6, nullptr, 0};
Art s_highlight = {ART_HIGHLIGHT, {32, 32}, 1, nullptr, 0};

// The first user creates the list and later ones just count up. The format therefore matters on
// the first call alone, and all users of one art should pass the same.
void Acquire(Art& art, uint32_t format = 0) {
    if (art.users++) return;
    ASSERT_TEXT(!art.list, "!sm_buttonImageList");
    art.list = UiArtCreateImageList(format, TEX_OP, art.fileId, {32, 32}, art.artDims, art.count);
}
void Release(Art& art) {
    ASSERT_TEXT(art.users && art.list, "sm_buttonImageList");
    // The list is released with its last user; the next Acquire makes it again.
    if (--art.users) return;
    UiArtReleaseImageList(&art.list);
}

// The image centred as a 32 x 32 square, and the highlight while hovered.
void Draw(uint32_t frame, const FrameContentBuildMsg& m, const Art& art, uint32_t image) {
    const float cx = m.clientW / 2.0f, cy = m.clientH / 2.0f;
    const MathRect square = {cx - SIDE / 2.0f, cy - SIDE / 2.0f, cx + SIDE / 2.0f, cy + SIDE / 2.0f};
    if (art.list) FrameContentAddImage(frame, &square, art.list, image, 0, nullptr);
    // The highlight has its own layer and is added when that layer is being built and the mouse is
    // on the button. This is why the procedures invalidate on FRAME_MSG_MOUSE_FOCUS.
    if ((m.layers & CONTENT_HOVER) && FrameHasMouseFocus(frame) && s_highlight.list)
        FrameContentAddImage(frame, &square, s_highlight.list, 0, HIGHLIGHT_LAYER, nullptr);
}

// A null text removes the tooltip instead of leaving the old one in place.
void SetTip(uint32_t frame, const char16_t* coded) {
    if (coded)
        FrameSetTip(frame, 0, UiTipProc, coded, StrBytes(coded));
    else
        FrameClearTip(frame);
}

bool LeftClick(void* p1) { return p1 && ((const FrameMouseMsg*)p1)->button == FRAME_BUTTON_LEFT; }
// Reads one 32-bit word of a notification's payload, or 0 without a payload.
uint32_t Word(const void* p, uint32_t index) { return p ? ((const uint32_t*)p)[index] : 0; }

const char16_t* NameOr(const char16_t* name, uint32_t fallback) { return name ? name : TextCode(fallback); }
// The target's name, or "not a character" for other agents.
const char16_t* TargetName(uint32_t target) {
    return IGmCommander::ReadIsCharacter(target) ? NameOr(IGmCommander::ReadAgentName(target), TEXT_NOT_CHARACTER)
                                                 : TextCode(TEXT_NOT_CHARACTER);
}
// The lock tooltips shared by the hero's target lock and the pet's attack button.
const char16_t* LockTip(const char16_t* name, uint32_t locked) {
    // The name is copied before the reads and lookups that follow, so the format calls don't
    // depend on the caller's pointer staying valid. A lock wins over the current target: with a
    // lock on agent 7 and agent 9 selected, the tooltip names 7.
    Array<char16_t> kept;
    TextAppendCoded(&kept, name);
    const uint32_t target = IGmCommander::ReadCurrentTarget();
    if (locked)
        return TextCodeFormat(TEXT_LOCKED, TEXT_PARAM_CODED1, kept.Ptr(), TEXT_PARAM_CODED2, TargetName(locked),
                              TEXT_PARAM_END);
    if (IGmCommander::ReadIsAttackable(target))
        return TextCodeFormat(TEXT_CAN_LOCK, TEXT_PARAM_CODED1, kept.Ptr(), TEXT_PARAM_CODED2, TargetName(target),
                              TEXT_PARAM_END);
    return TextCodeFormat(TEXT_NO_TARGET, TEXT_PARAM_CODED1, kept.Ptr(), TEXT_PARAM_END);
}

// --- Hero behaviour ---

struct HeroMode {
    uint32_t frame, hero, mode;
};

void HeroModeTip(const HeroMode& b) {
    ASSERT_TEXT(b.mode < GM_COMMANDER_AI_MODES, "No valid case for switch variable 'm_aiMode'");
    SetTip(b.frame, TextCode(TEXT_MODE[b.mode]));
}

// --- Hero target lock ---

struct Target {
    uint32_t frame, hero;
};

// Outside MISSION_MAP_GAME, or for an unknown hero, the button is disabled. Otherwise one reason
// is enough: a bundle to drop, a lock to release or an attackable target to lock.
bool TargetEnabled(const Target& t) {
    IGmCommander::HeroState hero = {};
    if (IGmCommander::ReadMapType() != MISSION_MAP_GAME || !IGmCommander::ReadHero(t.hero, &hero)) return false;
    return IGmCommander::ReadBundle(t.hero) || hero.lockedTarget ||
           IGmCommander::ReadIsAttackable(IGmCommander::ReadCurrentTarget());
}

void TargetTip(const Target& t) {
    IGmCommander::HeroState hero = {};
    if (!t.hero || !IGmCommander::ReadHero(t.hero, &hero)) {
        FrameClearTip(t.frame);
        return;
    }
    // Copied into kept at once, because further names and texts are looked up before this one is
    // used.
    const char16_t* name = NameOr(IGmCommander::ReadAgentName(t.hero), TEXT_NOT_CHARACTER);
    Array<char16_t> kept;
    TextAppendCoded(&kept, name);
    // A held bundle is tested first, the same order as in TargetClick, so the tooltip tells what a
    // click would do.
    if (const uint32_t bundle = IGmCommander::ReadBundle(t.hero)) {
        SetTip(t.frame, TextCodeFormat(TEXT_BUNDLE, TEXT_PARAM_CODED1, kept.Ptr(), TEXT_PARAM_CODED2,
                                       NameOr(IGmCommander::ReadItemName(bundle), TEXT_NOT_CHARACTER), TEXT_PARAM_END));
    } else if (IGmCommander::ReadMapType() == MISSION_MAP_OUTPOST) {
        SetTip(t.frame, TextCodeFormat(TEXT_OUTPOST, TEXT_PARAM_CODED1, kept.Ptr(), TEXT_PARAM_END));
    } else {
        SetTip(t.frame, LockTip(kept.Ptr(), hero.lockedTarget));
    }
}

void TargetRefresh(const Target& t) {
    // The enabled state is set before the redraw is requested, since TargetImage picks the
    // disabled image from it.
    FrameEnable(t.frame, TargetEnabled(t));
    TargetTip(t);
    FrameInvalidate(t.frame);
}

uint32_t TargetImage(const Target& t) {
    // This comes before the hero is read: a disabled button may have no known hero, and the
    // assertion below would stop on it.
    if (!FrameIsEnabled(t.frame)) return IMAGE_DISABLED;
    IGmCommander::HeroState hero = {};
    const bool known = IGmCommander::ReadHero(t.hero, &hero);
    ASSERT_TEXT(known, "hero");
    if (IGmCommander::ReadBundle(t.hero)) return IMAGE_BUNDLE;
    return hero.lockedTarget ? IMAGE_LOCKED : IMAGE_FREE;
}

void TargetClick(const Target& t) {
    IGmCommander::HeroState hero = {};
    if (!IGmCommander::ReadHero(t.hero, &hero)) return;
    if (IGmCommander::ReadBundle(t.hero)) {
        // The bundle of the agent the player controls is dropped by a different order from that of
        // a hero.
        if (t.hero == IGmCommander::ReadControlledAgent())
            IGmCommander::SendDropBundle();
        else
            IGmCommander::SendDropHeroBundle(t.hero);
    } else {
        // A second click toggles: an existing lock is released by sending 0, whatever is selected
        // now.
        IGmCommander::SendLockTarget(t.hero, hero.lockedTarget ? 0 : IGmCommander::ReadCurrentTarget());
    }
    TargetRefresh(t);
}

// --- Pet behaviour ---

struct PetMode {
    uint32_t frame, mode;
};

// A question to the parent, answered through a pointer before the call returns. The answer stays 0
// when the parent writes none, which for GM_PET_COMMANDER_ASK_PET is taken as no pet.
uint32_t Ask(uint32_t frame, uint32_t question, uintptr_t p1 = 0) {
    uint32_t answer = 0;
    FrameNotifyParent(frame, question, (void*)p1, &answer);
    return answer;
}

void PetModeTip(const PetMode& b) {
    // Behaviours 1 and 2 have fixed texts. Behaviour 0 takes a target, so its tooltip depends on
    // the pet's lock and the current selection.
    if (b.mode == 1 || b.mode == 2) {
        SetTip(b.frame, TextCode(b.mode == 1 ? TEXT_PET_MODE_1 : TEXT_PET_MODE_2));
        return;
    }
    IGmCommander::PetState pet = {};
    const uint32_t agent = Ask(b.frame, GM_PET_COMMANDER_ASK_PET);
    if (!agent || !IGmCommander::ReadPet(agent, &pet)) {
        FrameClearTip(b.frame);
        return;
    }
    SetTip(b.frame, LockTip(NameOr(pet.name, TEXT_NOT_CHARACTER), pet.lockedTarget));
}

// The attack button's click without a target, or on the target the pet was already sent
// after, calls the pet back: it keeps its behaviour and drops the target.
void PetApply(const PetMode& b) {
    const uint32_t pet = Ask(b.frame, GM_PET_COMMANDER_ASK_PET);
    if (!pet) return;
    // Buttons 1 and 2 keep target 0, so they order their behaviour and release the target
    // together.
    uint32_t mode = b.mode, target = 0;
    if (b.mode == 0) {
        target = IGmCommander::ReadCurrentTarget();
        // With agent 57 selected and nothing pending, a click makes 57 pending and sends target 57
        // with mode 0. A second click finds 57 pending and sends target 0 with the mode the parent
        // reports.
        if (!target || target == Ask(b.frame, GM_PET_COMMANDER_ASK_PENDING)) {
            mode = Ask(b.frame, GM_PET_COMMANDER_ASK_MODE);
            ASSERT_TEXT(mode != GM_COMMANDER_AI_MODES, "petAiMode != CHAR_AI_MODES");
            target = 0;
        }
    }
    // A behaviour the pet never reported (or one past the three) is no order to send back.
    if (mode >= GM_COMMANDER_AI_MODES) {
        LogMsgA(LOG_ERROR, "Pet commander: pet %u has no behaviour to keep (%u)", pet, mode);
        return;
    }
    // The parent stores the pending target that the next click is compared with, so it is told of
    // a 0 too. The value travels in p2 itself, not behind a pointer.
    FrameNotifyParent(b.frame, GM_PET_COMMANDER_TELL_PENDING, nullptr, (void*)(uintptr_t)target);
    IGmCommander::SendLockTarget(pet, target);
    IGmCommander::SendAiMode(pet, mode);
}

void PetSelectionChanged(const PetMode& b) {
    ASSERT_TEXT(b.mode == 0, "m_aiMode == CHAR_AI_MODE_AGGRESSIVE");
    IGmCommander::PetState pet = {};
    const uint32_t agent = Ask(b.frame, GM_PET_COMMANDER_ASK_PET);
    // A locked pet keeps the button enabled even without an attackable selection, so that the pet
    // can still be called back.
    const bool locked = agent && IGmCommander::ReadPet(agent, &pet) && pet.lockedTarget;
    FrameEnable(b.frame, locked || IGmCommander::ReadIsAttackable(IGmCommander::ReadCurrentTarget()));
    PetModeTip(b);
    FrameInvalidate(b.frame);
}

// The frame's state, or null before creation and after Free; the procedures test for that before
// using it.
template <typename T>
T* Get(const FrameMsgHdr* hdr) {
    return hdr->param ? (T*)*hdr->param : nullptr;
}
template <typename T>
void Free(const FrameMsgHdr* hdr) {
    // The param is cleared so that a message arriving after the destroy finds null, not freed
    // memory.
    delete Get<T>(hdr);
    if (hdr->param) *hdr->param = 0;
}
uint32_t CreateMode(void* p1) {
    // The create message begins with a pointer to the creator's value, so there are two steps to
    // the mode. Either pointer being null gives mode 0.
    const uint32_t* mode = p1 ? *(const uint32_t* const*)p1 : nullptr;
    return mode ? *mode : 0;
}

}  // namespace

void GmAgentCommanderModeProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    HeroMode* b = Get<HeroMode>(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            // The state goes into the param before FrameDefProc runs, and both image lists are
            // taken before the first draw.
            b = new HeroMode{hdr->frameId, 0, CreateMode(p1)};
            *hdr->param = (uintptr_t)b;
            Acquire(s_heroMode);
            Acquire(s_highlight, HIGHLIGHT_FORMAT);
            HeroModeTip(*b);
            FrameSubscribeMsg(hdr->frameId, UI_MSG_HERO_BEHAVIOUR);
            break;
        case FRAME_MSG_DESTROY:
            // The lists are released if the create got as far as taking them; Release would stop
            // on an art without users.
            if (b) {
                Release(s_heroMode);
                Release(s_highlight);
            }
            Free<HeroMode>(hdr);
            break;
        case FRAME_MSG_MEASURE: *((const FrameMeasureMsg*)p1)->result = {SIDE, SIDE}; return;
        case FRAME_MSG_CONTENT_BUILD:
            if (b && p1) {
                IGmCommander::HeroState hero = {};
                const bool selected = IGmCommander::ReadHero(b->hero, &hero) && hero.aiMode == b->mode;
                // Two images for each behaviour: mode 1 uses image 2 when plain and 3 when it is
                // the hero's present behaviour. An unknown hero shows the plain one.
                Draw(hdr->frameId, *(const FrameContentBuildMsg*)p1, s_heroMode, 2 * b->mode + selected);
            }
            return;
        case FRAME_MSG_MOUSE_FOCUS: FrameInvalidate(hdr->frameId); break;
        case FRAME_MSG_MOUSE_DOWN:
            if (b && LeftClick(p1)) {
                IGmCommander::HeroState hero = {};
                // Nothing is redrawn here. The selected image moves when UI_MSG_HERO_BEHAVIOUR
                // reports the hero's change.
                if (IGmCommander::ReadHero(b->hero, &hero)) IGmCommander::SendAiMode(b->hero, b->mode);
            }
            break;
        case GM_COMMANDER_MSG_SET_AGENT:
            if (b && b->hero != (uint32_t)(uintptr_t)p1) {
                b->hero = (uint32_t)(uintptr_t)p1;
                FrameInvalidate(hdr->frameId);
            }
            return;
        case GM_COMMANDER_MSG_SET_MODE:
            // Checked on the full pointer-sized value, before the cast could cut a large number
            // down to a valid mode. The mode indexes both TEXT_MODE and the images.
            ASSERT_TEXT((uintptr_t)p1 < GM_COMMANDER_AI_MODES, "aiMode < CHAR_AI_MODES");
            if (b) {
                b->mode = (uint32_t)(uintptr_t)p1;
                HeroModeTip(*b);
                FrameInvalidate(hdr->frameId);
            }
            return;
        case UI_MSG_HERO_BEHAVIOUR:
            if (b && Word(p1, 0) == b->hero) FrameInvalidate(hdr->frameId);
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void GmAgentCommanderTargetProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Target* t = Get<Target>(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            t = new Target{hdr->frameId, 0};
            *hdr->param = (uintptr_t)t;
            Acquire(s_heroTarget);
            Acquire(s_highlight, HIGHLIGHT_FORMAT);
            // No hero is known yet, so this sets the starting state; GM_COMMANDER_MSG_SET_AGENT
            // refreshes it with the real one.
            FrameEnable(hdr->frameId, TargetEnabled(*t));
            TargetTip(*t);
            for (uint32_t msg : {UI_MSG_AGENT_CHAR_CREATED, UI_MSG_SELECTION_CHANGED, UI_MSG_AGENT_BUNDLE_CHANGED,
                                 UI_MSG_AGENT_BUNDLE_DROPPED, UI_MSG_HERO_TARGET})
                FrameSubscribeMsg(hdr->frameId, msg);
            break;
        case FRAME_MSG_DESTROY:
            if (t) {
                Release(s_heroTarget);
                Release(s_highlight);
            }
            Free<Target>(hdr);
            break;
        case FRAME_MSG_MEASURE: *((const FrameMeasureMsg*)p1)->result = {SIDE, SIDE}; return;
        case FRAME_MSG_CONTENT_BUILD:
            if (t && p1) {
                IGmCommander::HeroState hero = {};
                // TargetImage insists on a known hero unless the button is disabled, and this
                // condition repeats exactly that. An enabled button whose hero has gone draws
                // nothing until it is refreshed.
                if (IGmCommander::ReadHero(t->hero, &hero) || !FrameIsEnabled(hdr->frameId))
                    Draw(hdr->frameId, *(const FrameContentBuildMsg*)p1, s_heroTarget, TargetImage(*t));
            }
            return;
        case FRAME_MSG_MOUSE_FOCUS: FrameInvalidate(hdr->frameId); break;
        case FRAME_MSG_MOUSE_DOWN:
            if (t && LeftClick(p1)) TargetClick(*t);
            break;
        case GM_COMMANDER_MSG_SET_AGENT:
            if (t && t->hero != (uint32_t)(uintptr_t)p1) {
                t->hero = (uint32_t)(uintptr_t)p1;
                TargetRefresh(*t);
            }
            return;
        // The selection affects every target button, so there is no test of the hero here, unlike
        // the messages below.
        case UI_MSG_SELECTION_CHANGED:
            if (t) TargetRefresh(*t);
            return;
        case UI_MSG_AGENT_BUNDLE_CHANGED:
        case UI_MSG_AGENT_BUNDLE_DROPPED:
            if (t && Word(p1, 0) == t->hero) TargetRefresh(*t);
            return;
        case UI_MSG_HERO_TARGET:
            // In this message the hero is the second word; the bundle messages carry it in the
            // first.
            if (t && Word(p1, 1) == t->hero) TargetRefresh(*t);
            return;
        case UI_MSG_AGENT_CHAR_CREATED:
            if (t) {
                IGmCommander::HeroState hero = {};
                // The locked target's character has just been created, so its name may be readable
                // now. The tooltip is the one part that shows it, and no redraw is needed.
                if (IGmCommander::ReadHero(t->hero, &hero) && hero.lockedTarget &&
                    hero.lockedTarget == (uint32_t)(uintptr_t)p1)
                    TargetTip(*t);
            }
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void GmPetCommanderModeProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    PetMode* b = Get<PetMode>(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            b = new PetMode{hdr->frameId, CreateMode(p1)};
            ASSERT_TEXT(b->mode < GM_COMMANDER_AI_MODES, "m_aiMode < CHAR_AI_MODES");
            *hdr->param = (uintptr_t)b;
            Acquire(s_petMode);
            Acquire(s_highlight, HIGHLIGHT_FORMAT);
            PetModeTip(*b);
            // PetSelectionChanged asserts mode 0, so the other two buttons must not subscribe.
            if (b->mode == 0) FrameSubscribeMsg(hdr->frameId, UI_MSG_SELECTION_CHANGED);
            break;
        case FRAME_MSG_DESTROY:
            if (b) {
                Release(s_petMode);
                Release(s_highlight);
            }
            Free<PetMode>(hdr);
            break;
        case FRAME_MSG_MEASURE: *((const FrameMeasureMsg*)p1)->result = {SIDE, SIDE}; return;
        case FRAME_MSG_CONTENT_BUILD:
            if (b && p1) {
                Ask(hdr->frameId, GM_PET_COMMANDER_ASK_PENDING);
                const uint32_t mode = Ask(hdr->frameId, GM_PET_COMMANDER_ASK_MODE);
                // The parent's answer must be a real behaviour by the time the button is drawn;
                // GM_COMMANDER_AI_MODES is its sign for none.
                ASSERT_TEXT(mode != GM_COMMANDER_AI_MODES, "petAiMode != CHAR_AI_MODES");
                Draw(hdr->frameId, *(const FrameContentBuildMsg*)p1, s_petMode, 2 * b->mode + (mode == b->mode));
                // The tooltip is renewed with each build because this button subscribes to no
                // message about the pet itself: a redraw is when it catches up with the pet's name
                // and lock.
                PetModeTip(*b);
            }
            return;
        case FRAME_MSG_MOUSE_FOCUS: FrameInvalidate(hdr->frameId); break;
        case FRAME_MSG_MOUSE_DOWN:
            if (b && LeftClick(p1)) PetApply(*b);
            break;
        case GM_COMMANDER_MSG_SET_AGENT:
            // Handled like a left click: the order goes to the pet the parent names, and p1 is not
            // read.
            if (b) PetApply(*b);
            return;
        case UI_MSG_SELECTION_CHANGED:
            if (b) PetSelectionChanged(*b);
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
