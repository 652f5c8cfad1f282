// One entry of a skill list group: a skill in one of three looks, with its tooltip, its
// highlight and its drag onto bars and slots.
#include <algorithm>
#include <string>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameCursor.h"
#include "Engine/Frame/FrameDriver.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Ui/Game/Controls/GmCtlSelection.h"
#include "Game/Ui/Game/Controls/GmCtlSkImage.h"
#include "Game/Ui/Game/GmCtlSkListGroup.h"
#include "Game/Ui/Game/GmCtlSkStat.h"
#include "Game/Ui/Game/GmSkHelpers.h"
#include "Game/Ui/Game/GmSkSlot.h"
#include "Game/Ui/Game/GmTipSkill.h"

namespace {

constexpr float ENTRY_LARGE_SIDE = 84.0f, ENTRY_SMALL_SIDE = 44.0f, ENTRY_ROW_HEIGHT = 26.0f;
constexpr float ENTRY_DRAG_SIDE = 56.0f;
constexpr float ENTRY_COLUMN_WIDTH = 35.0f;
constexpr uint32_t ENTRY_NAME_STYLE = 0x80100, ENTRY_NAME_TEXT_STYLE = 0;
constexpr uint32_t ENTRY_TAG_STYLE = 0x88100, ENTRY_TAG_TEXT_STYLE = 2;
constexpr uint32_t ENTRY_STAT_STYLE = 0x100;
constexpr uint32_t ENTRY_COLOR_RESTRICTED = 0xFFB932E6, ENTRY_COLOR_ELITE = 0xFFE6B932;
constexpr uint32_t TEXT_TAG_A = 903, TEXT_TAG_B = 904, TEXT_NAME_WITH_TAG = 31485;
constexpr uint32_t ENTRY_STYLE_NO_SELECT = GM_CTL_SKILL_LIST_GROUP_STYLE_NO_SELECT;
constexpr uint32_t ENTRY_TAGS = GM_CTL_SK_LIST_ENTRY_FLAG_TAG_A | GM_CTL_SK_LIST_ENTRY_FLAG_TAG_B;

// State of one entry frame. Skill and flags are set at creation and do not change afterwards;
// user, view mode and name arrive later by message. Regroup moves the frame, so all of it survives
// a change of sort method.
struct Entry {
    uint32_t frameId = 0;
    uint32_t skillId = 0;
    uint32_t flags = 0;
    uint32_t userId = 0;
    // Empty until the first FRAME_MSG_TEXT_RESOLVED. GET_NAME hands it out for sorting, so it
    // holds the plain name without the tag that the label may show.
    std::u16string name;
    uint32_t viewMode = GM_CTL_SKILL_LIST_VIEW_NONE;
};

void Tell(uint32_t frame, uint32_t code, uint32_t msg, uintptr_t value) {
    if (uint32_t child = FrameGetChild(frame, code)) FrameSendMsg(child, msg, (void*)value, nullptr);
}

// A greyed entry with a tag shows the tag in its own label instead of the costs; an entry
// that is tagged but not greyed names the tag beside its name.
bool ShowsTagLabel(const Entry& e) { return (e.flags & ENTRY_TAGS) && (e.flags & GM_CTL_SK_LIST_ENTRY_FLAG_GREY); }
// Tag A wins when both bits are set. Call it only with a tag present, since flags without one
// would give the text of tag B.
uint32_t TagText(uint32_t flags) { return (flags & GM_CTL_SK_LIST_ENTRY_FLAG_TAG_A) ? TEXT_TAG_A : TEXT_TAG_B; }

// Only the details view has this label, so in the other views there is nothing to do. The name may
// resolve before or after the label is made, which is why both BuildDetails and OnTextResolved
// call this.
void RefreshName(const Entry& e) {
    const uint32_t label = FrameGetChild(e.frameId, GM_CTL_SKILL_LIST_ENTRY_CHILD_NAME);
    if (!label) return;
    if ((e.flags & ENTRY_TAGS) && !(e.flags & GM_CTL_SK_LIST_ENTRY_FLAG_GREY))
        CtlTextSetCodedText(label, TextCodeFormat(TEXT_NAME_WITH_TAG, TEXT_PARAM_STR1, e.name.c_str(),
                                                  TEXT_PARAM_CODED1, TextCode(TagText(e.flags)), TEXT_PARAM_END));
    else
        CtlTextSetText(label, e.name.c_str());
}

// The record carries the user id as it is now, so a new user needs another call. Without a user
// the tip is asked for the range of power instead of one agent's.
void InstallTip(const Entry& e) {
    TipSkillMsgCreate record = {e.skillId, 0, e.userId ? GM_TIP_SKILL_POWER_AGENT : GM_TIP_SKILL_POWER_RANGE, e.userId,
                                0};
    FrameSetTip(e.frameId, 0, GmTipSkillProc, &record, sizeof(record));
}

void PlaceTip(const Entry& e) {
    const MathVec2 none = {0.0f, 0.0f};
    if (e.viewMode != GM_CTL_SKILL_LIST_VIEW_DETAILS) {
        FrameSetTipPlacement(e.frameId, 12, 3, &none);
        return;
    }
    // A row's tip goes to the side of the screen with more room.
    MathVec2 size = {}, rootSize = {}, centre = {};
    FrameGetPlacement(e.frameId, nullptr, &size, nullptr, nullptr);
    FrameGetPlacement(0, nullptr, &rootSize, nullptr, nullptr);
    const MathVec2 middle = {size.x * 0.5f, size.y * 0.5f};
    FrameMapPoint(&centre, e.frameId, &middle, 0);
    // On a root 1000 wide, a row centred at 700 takes the first placement and one centred at 300
    // the second; exactly 500 also takes the second. The result depends on where the row is, so
    // FRAME_MSG_PLACED asks again.
    if (centre.x > rootSize.x * 0.5f) FrameSetTipPlacement(e.frameId, 3, 12, &none);
    else FrameSetTipPlacement(e.frameId, 5, 10, &none);
}

// The image shows the skill, veiled when the character cannot use it and greyed by flag.
void FillImage(uint32_t image, const Entry& e) {
    FrameSendMsg(image, GM_CTL_SK_IMAGE_MSG_SHOW_UNUSABLE, (void*)(uintptr_t)!GmSkIsSkillUsable(e.skillId), nullptr);
    FrameSendMsg(image, GM_CTL_SK_IMAGE_MSG_SET_DESATURATED, (void*)(uintptr_t)(e.flags & GM_CTL_SK_LIST_ENTRY_FLAG_GREY),
                 nullptr);
    FrameSendMsg(image, GM_CTL_SK_IMAGE_MSG_SET_SKILL, (void*)(uintptr_t)e.skillId, nullptr);
}

void BuildDetails(const Entry& e) {
    const uint32_t frame = e.frameId;
    // Dereferenced without a test because creation asserts that the skill id is non-zero and below
    // SKILLS.
    const ConstSkill& row = *ConstSkillGet(e.skillId);
    const uint32_t selection =
        FrameCreate(frame, 0, GM_CTL_SKILL_LIST_ENTRY_CHILD_SELECTION, GmCtlSelectionProc, nullptr, nullptr);
    // Puts the highlight behind the image and texts of the row, which share its area.
    FrameSetDepthLayer(selection, -1);
    const uint32_t name = FrameCreate(frame, ENTRY_NAME_STYLE, GM_CTL_SKILL_LIST_ENTRY_CHILD_NAME, CtlTextProc, nullptr,
                                      nullptr);
    FrameSetTextStyle(name, ENTRY_NAME_TEXT_STYLE);
    if (row.flags & (SKILLFLAG_RESTRICTED | SKILLFLAG_ELITE)) {
        // A skill with both flags gets the restricted colour. The message carries a pointer to
        // this local, so it has to be read during the call.
        uint32_t color = (row.flags & SKILLFLAG_RESTRICTED) ? ENTRY_COLOR_RESTRICTED : ENTRY_COLOR_ELITE;
        CtlSendMsg89(name, (uintptr_t)&color);
    }
    // A row has either the tag or the stats, never both. LayoutDetails relies on this and decides
    // by whether the tag child exists.
    if (ShowsTagLabel(e)) {
        const uint32_t tag = FrameCreate(frame, ENTRY_TAG_STYLE, GM_CTL_SKILL_LIST_ENTRY_CHILD_TAG, CtlTextProc,
                                         (void*)TextCode(TagText(e.flags)), nullptr);
        FrameSetTextStyle(tag, ENTRY_TAG_TEXT_STYLE);
    } else {
        uint32_t stats[4];
        GmCtlSkCardGetStats(row, stats);
        // The four stats use consecutive child codes starting at ENTRY_CHILD_COST, so the order of
        // the array and of the codes must agree. A stat of 0 gets no child, and the layout deals
        // with the gap.
        for (uint32_t i = 0; i < 4; ++i) {
            if (!stats[i]) continue;
            GmCtlSkStatCreate create = {e.skillId, stats[i]};
            const uint32_t stat = FrameCreate(frame, ENTRY_STAT_STYLE, GM_CTL_SKILL_LIST_ENTRY_CHILD_COST + i,
                                              GmCtlSkStatProc, &create, nullptr);
            FrameSetMouseFlags(stat, 0, 0xFFFFFFFF);
        }
    }
    RefreshName(e);
}

void SetViewMode(Entry* e, uint32_t mode) {
    ASSERT_TEXT(mode < SKILL_LIST_VIEW_MODES, "m_viewMode");
    // An entry moved by a regroup is given the same mode again; returning here keeps its children
    // instead of building them anew.
    if (mode == e->viewMode) return;
    e->viewMode = mode;
    // Every child goes, since the views do not share a set of them. The loop asks for the first
    // child each time, so it never steps on from a frame it has just destroyed.
    const uint32_t frame = e->frameId;
    while (uint32_t child = FrameGetRelated(frame, FRAME_RELATION_CHILD_FIRST, 0)) FrameDestroy(child);
    const uint32_t image = FrameCreate(frame, 0, GM_CTL_SKILL_LIST_ENTRY_CHILD_IMAGE, GmCtlSkImageProc, nullptr, nullptr);
    // Taking the mouse flags off the image leaves presses and hovering to the entry frame, which
    // handles them.
    FrameSetMouseFlags(image, 0, 0xFFFFFFFF);
    FillImage(image, *e);
    if (mode == GM_CTL_SKILL_LIST_VIEW_DETAILS) BuildDetails(*e);
    // The tip's placement depends on the view mode, so it has to follow even though the frame has
    // not moved.
    PlaceTip(*e);
    FrameRequestLayout(frame);
}

// Icons are fixed squares, while a row takes the offered width at a fixed height. An entry that
// has not yet been given a view mode measures zero.
void Measure(const Entry& e, const FrameMeasureMsg* m) {
    if (!m || !m->result) return;
    switch (e.viewMode) {
    case GM_CTL_SKILL_LIST_VIEW_LARGE: *m->result = {ENTRY_LARGE_SIDE, ENTRY_LARGE_SIDE}; return;
    case GM_CTL_SKILL_LIST_VIEW_SMALL: *m->result = {ENTRY_SMALL_SIDE, ENTRY_SMALL_SIDE}; return;
    case GM_CTL_SKILL_LIST_VIEW_DETAILS: *m->result = {m->availW, ENTRY_ROW_HEIGHT}; return;
    default: *m->result = {0.0f, 0.0f}; return;
    }
}

// Whether the entry has that child: a row is laid out over a thousand times in a regroup, so
// each child is looked up once.
bool Place(uint32_t frame, uint32_t code, uint32_t flags, MathRect* r, FrameMarginsParams* params) {
    const uint32_t child = FrameGetChild(frame, code);
    if (child) FrameSetMargins(child, flags, r, params);
    return child != 0;
}

void LayoutDetails(uint32_t frame, MathRect r) {
    FrameInsetMargins(1.0f, FRAME_PLACE_BOTTOM, &r);
    Place(frame, GM_CTL_SKILL_LIST_ENTRY_CHILD_SELECTION, 0x60, &r, nullptr);
    FrameInsetMargins(1.0f, FRAME_PLACE_LEFT, &r);
    // A row 26 high loses 1 at the bottom, which leaves 25, and 2 more give an image 23 square.
    // The lower limit of 0 keeps a very flat row from asking for a negative size.
    const float side = std::max(0.0f, r.y1 - r.y0 - 2.0f);
    FrameMarginsParams square = {FrameMarginsParams::INPUT_WIDTH | FrameMarginsParams::INPUT_HEIGHT, side, side, 0.0f,
                                 0.0f, 0.0f, 0.0f};
    Place(frame, GM_CTL_SKILL_LIST_ENTRY_CHILD_IMAGE, 0x86, &r, &square);
    FrameInsetMargins(2.0f, FRAME_PLACE_RIGHT, &r);
    // The 8 units from the top are meant for the tag alone, so the rectangle is kept to undo them.
    const MathRect keep = r;
    FrameInsetMargins(8.0f, FRAME_PLACE_TOP, &r);
    if (Place(frame, GM_CTL_SKILL_LIST_ENTRY_CHILD_TAG, 0x98, &r, nullptr)) {
        // Only the vertical range is put back. The width the tag has taken stays taken, so the
        // name cannot run into it.
        r.y0 = keep.y0;
        r.y1 = keep.y1;
    } else {
        r = keep;
        // Columns are filled from the right: recharge, activation, cost. With all three missing, 3
        // x 35 = 105 units still stay free at the right.
        FrameMarginsParams column = {FrameMarginsParams::INPUT_MAX_WIDTH, ENTRY_COLUMN_WIDTH, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        for (uint32_t code : {GM_CTL_SKILL_LIST_ENTRY_CHILD_RECHARGE, GM_CTL_SKILL_LIST_ENTRY_CHILD_ACTIVATION,
                              GM_CTL_SKILL_LIST_ENTRY_CHILD_COST}) {
            // A missing stat keeps its column, so the columns line up from row to row.
            if (!Place(frame, code, 0x8A, &r, &column)) FrameInsetMargins(ENTRY_COLUMN_WIDTH, FRAME_PLACE_RIGHT, &r);
        }
        // Unlike the three columns before it, a missing extra stat reserves nothing, and the name
        // gets that room.
        Place(frame, GM_CTL_SKILL_LIST_ENTRY_CHILD_EXTRA, 0x8A, &r, &column);
    }
    FrameInsetMargins(3.0f, FRAME_PLACE_LEFT, &r);
    FrameInsetMargins(5.0f, FRAME_PLACE_RIGHT, &r);
    FrameInsetMargins(8.0f, FRAME_PLACE_TOP, &r);
    // Placed last, because the name takes what the image and the columns or tag have left over.
    Place(frame, GM_CTL_SKILL_LIST_ENTRY_CHILD_NAME, 0x94, &r, nullptr);
}

void Layout(const Entry& e, const FrameSizedMsg* sized) {
    if (!sized) return;
    MathRect r = {0.0f, 0.0f, sized->clientW, sized->clientH};
    if (e.viewMode == GM_CTL_SKILL_LIST_VIEW_DETAILS) {
        LayoutDetails(e.frameId, r);
    } else if (e.viewMode < GM_CTL_SKILL_LIST_VIEW_DETAILS) {
        // With 2 units off at the edges, the image is 80 wide in an 84 unit entry and 40 in a 44
        // unit one.
        FrameInsetMargins(2.0f, FRAME_PLACE_EDGE_FLAGS, &r);
        Place(e.frameId, GM_CTL_SKILL_LIST_ENTRY_CHILD_IMAGE, 0x60, &r, nullptr);
    }
}

// The icon views have no selection child, so there the image's drop target look marks the selected
// entry. Before a view mode is set neither branch applies and nothing is sent.
void SetSelectedLook(const Entry& e, bool on) {
    if (e.viewMode < GM_CTL_SKILL_LIST_VIEW_DETAILS)
        Tell(e.frameId, GM_CTL_SKILL_LIST_ENTRY_CHILD_IMAGE, GM_CTL_SK_IMAGE_MSG_SHOW_DROP_TARGET, on);
    else if (e.viewMode == GM_CTL_SKILL_LIST_VIEW_DETAILS)
        Tell(e.frameId, GM_CTL_SKILL_LIST_ENTRY_CHILD_SELECTION, GM_CTL_SELECTION_MSG_SET_SELECTED, on);
}

void SetHoverLook(const Entry& e, bool on) {
    if (e.viewMode < GM_CTL_SKILL_LIST_VIEW_DETAILS)
        Tell(e.frameId, GM_CTL_SKILL_LIST_ENTRY_CHILD_IMAGE, GM_CTL_SK_IMAGE_MSG_SHOW_HOVER, on);
    else if (e.viewMode == GM_CTL_SKILL_LIST_VIEW_DETAILS)
        Tell(e.frameId, GM_CTL_SKILL_LIST_ENTRY_CHILD_SELECTION, GM_CTL_SELECTION_MSG_SET_HOVER, on);
}

void OnPress(const Entry& e, const FrameMouseMsg* m) {
    if (!m || m->button != FRAME_BUTTON_LEFT) return;
    // Copied to a local because the notifications below may destroy this entry, and e with it.
    // After each of them the frame id is tested before e is read again.
    const uint32_t frame = e.frameId;
    FrameNotifyParent(frame, GM_CTL_SKILL_LIST_ENTRY_NOTIFY_SELECT, nullptr, nullptr);
    // The owner may have rebuilt the list while answering.
    if (!FrameIsValid(frame) || FrameIsDestroying(frame)) return;
    // Starts at 0, so a parent that does not answer means no drag.
    uint32_t allowed = 0;
    FrameNotifyParent(frame, GM_CTL_SKILL_LIST_ENTRY_NOTIFY_DRAG_ALLOWED, nullptr, &allowed);
    if (!allowed || !FrameIsValid(frame) || FrameIsDestroying(frame)) return;
    // The default size, kept when the parent leaves the question unanswered.
    MathVec2 size = {ENTRY_DRAG_SIDE, ENTRY_DRAG_SIDE};
    FrameNotifyParent(frame, GM_CTL_SKILL_LIST_ENTRY_NOTIFY_DRAG_SIZE, nullptr, &size);
    if (!FrameIsValid(frame) || FrameIsDestroying(frame)) return;
    // The image is held at its centre: at the default 56 units, 28 from each side.
    const MathVec2 grab = {size.x / 2.0f, size.y / 2.0f};
    const uint32_t image = FrameCreateDragFrame(0, GmCtlSkImageProc, nullptr, &size, &grab);
    FillImage(image, e);
    GmSkSlotDrag drag = {e.skillId, e.userId, CHAR_SKILL_HOTKEYS};
    FrameBeginDrag(frame, m->button, 0, MOUSE_OP_DRAG_SKILL, &drag, sizeof(drag));
}

void OnTextResolved(Entry* e, const FrameTextResolvedMsg* m) {
    if (!m || !m->text) return;
    // The same name again (an entry kept across a regroup) leaves the label and place as they are.
    if (!m->tag && e->name == m->text) return;
    // Stored before the resort is requested, as sorting reads names back through GET_NAME.
    e->name = m->text;
    RefreshName(*e);
    // Only an answer with tag 0, the one Create uses, asks for a new place. Any other tag
    // refreshes the label and leaves the order alone.
    if (!m->tag) FrameNotifyParent(e->frameId, GM_CTL_SKILL_LIST_ENTRY_NOTIFY_RESORT, nullptr, nullptr);
}

// The text comes back as FRAME_MSG_TEXT_RESOLVED carrying the same tag, so the caller cannot count
// on the name being there on return.
void RequestName(const Entry& e, uint32_t tag) {
    FrameTextSetString(e.frameId, TextCode(ConstSkillGet(e.skillId)->nameText), tag);
}

// Makes no children: the entry stays bare until its first SET_VIEW_MODE.
void Create(Entry* e) {
    RequestName(*e, 0);
    InstallTip(*e);
    FrameSubscribeMsg(e->frameId, FRAME_MSG_UI_SCALE);
}

}  // namespace

void GmCtlSkListEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Entry* e = hdr->param ? (Entry*)*hdr->param : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!e, "!obj");
        // p1 points to the create parameter, which is itself a pointer to the record, hence the
        // two steps. A null p1 ends in the assert below.
        const GmCtlSkListEntryRec* rec = p1 ? *(const GmCtlSkListEntryRec* const*)p1 : nullptr;
        ASSERT_TEXT(rec && rec->skillId && rec->skillId < SKILLS, "m_skillId");
        e = new Entry;
        e->frameId = hdr->frameId;
        e->skillId = rec->skillId;
        e->flags = rec->flags;
        *hdr->param = (uintptr_t)e;
        Create(e);
        break;
    }
    case FRAME_MSG_DESTROY:
        // e still holds the old address after this, so the second switch must not handle this
        // message.
        delete e;
        *hdr->param = 0;
        break;
    default: break;
    }
    if (!e) {
        FrameDefProc(hdr, p1, p2);
        return;
    }
    switch (hdr->msgId) {
    case FRAME_MSG_MOUSE_DOWN: OnPress(*e, (const FrameMouseMsg*)p1); break;
    case FRAME_MSG_MOUSE_FOCUS: SetHoverLook(*e, p1 != nullptr); break;
    case FRAME_MSG_DRAG_END: FrameDestroyDragFrame(); break;
    case FRAME_MSG_PLACED: PlaceTip(*e); break;
    case FRAME_MSG_SIZED: Layout(*e, (const FrameSizedMsg*)p1); break;
    case FRAME_MSG_MEASURE: Measure(*e, (const FrameMeasureMsg*)p1); return;
    case FRAME_MSG_TEXT_RESOLVED: OnTextResolved(e, (const FrameTextResolvedMsg*)p1); return;
    case FRAME_MSG_UI_SCALE:
        if (const FrameUiScaleMsg* scale = (const FrameUiScaleMsg*)p1) RequestName(*e, scale->flag);
        break;
    case CTL_FRAME_LIST_ITEM_MSG_DESELECT: SetSelectedLook(*e, false); return;
    case CTL_FRAME_LIST_ITEM_MSG_SELECT:
        // Only selecting tests the style; taking the look off is harmless when it was never on.
        if (!FrameTestStyles(hdr->frameId, ENTRY_STYLE_NO_SELECT)) SetSelectedLook(*e, true);
        return;
    case GM_CTL_SKILL_LIST_ENTRY_MSG_GET_NAME:
        // The terminating zero is copied too, so an empty name gives a count of 1, not 0.
        ASSERT_TEXT(p2, "decodedText");
        ((Array<char16_t>*)p2)->Copy(e->name.c_str(), (uint32_t)e->name.size() + 1);
        return;
    case GM_CTL_SKILL_LIST_ENTRY_MSG_GET_ENTRY:
        ASSERT_TEXT(p2, "entry");
        *(GmCtlSkListEntryRec*)p2 = {e->skillId, e->flags};
        return;
    case GM_CTL_SKILL_LIST_ENTRY_MSG_SET_USER:
        // An unchanged user leaves the tip alone, which saves installing it again.
        if ((uint32_t)(uintptr_t)p1 != e->userId) {
            e->userId = (uint32_t)(uintptr_t)p1;
            InstallTip(*e);
        }
        return;
    case GM_CTL_SKILL_LIST_ENTRY_MSG_SET_VIEW_MODE: SetViewMode(e, (uint32_t)(uintptr_t)p1); return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
