// The tabard's emblem editor: every emblem a guild may choose, in two rows that scroll sideways,
// one of them selected.
#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Rand.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTexture.h"
#include "Game/Const/ConstColor.h"
#include "Game/Const/ConstGuild.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/Vendor/VnGuildTabard.h"

namespace {

// Builds a two-row list of 64 x 64 entries, one per valid emblem, inside a view that scrolls
// sideways, and keeps m_selected in step with the entry marked as selected. A press on an entry
// travels through the list as a wrapped notice to the editor, which moves the selection and tells
// its own parent. The random and read messages move the selection too, then scroll to it, but send
// no notice. The entries share two image lists made when their class loads; an emblem's texture is
// loaded the first time an entry for it is created.
constexpr uint32_t VIEW_STYLE = CTL_VIEW_STYLE_PAGE_BOTTOM | CTL_VIEW_STYLE_SCROLL_ON_BOTTOM;
constexpr float SIDE = 64.0f;
// The cell art: the empty cell, the hovered one and the selection frame, 64 x 64 each.
constexpr uint32_t ART_CELLS = 61201, CELL_IMAGES = 3, IMAGE_CELL = 0, IMAGE_SELECTED = 2;
constexpr uint32_t EMBLEM_TEXTURE_FLAGS = GR_TEXTURE_ENABLE_MODIFICATION | GR_TEXTURE_NO_DETAIL_REDUCTION;
// The emblems show in the brightest white of the guild colours, whatever the design's colour.
constexpr ConstColorGuild EMBLEM_SHOWN_COLOR = {15, 15};
constexpr uint32_t SCROLL_TIMER = 1;
constexpr float SCROLL_POLL_SECONDS = 0.1f;
constexpr uint32_t MSG_GET_SELECTED = 0x7F00;  // -, int32_t* (the tests' and the page's getter)

HFrameImageList s_cells = nullptr, s_emblems = nullptr;
bool s_emblemLoaded[GUILD_EMBLEMS] = {};

// Emblem i's image slot is i: the slots are taken in order when the list is made.
void LoadEmblem(uint32_t emblem) {
    // Each entry calls this on creation. The flag is set before the work, so a second entry for
    // the same emblem returns here and uses the slot already filled.
    if (s_emblemLoaded[emblem]) return;
    s_emblemLoaded[emblem] = true;
    const uint32_t file = *ConstGuildGetEmblemFileId(emblem);
    ASSERT_TEXT(file, "fileId");
    char16_t path[3];
    MakeArchiveFilePath(file, path);
    HGrTexture texture = GrTextureCreateFromFile(path, EMBLEM_TEXTURE_FLAGS);
    ConstColorTransform tint;
    ConstColorGuildGet(EMBLEM_SHOWN_COLOR, &tint);
    GrTextureAdjustColor(texture, tint.c[0], tint.c[1], tint.c[2], tint.c[3], tint.c[4]);
    FrameImageListSetImage(s_emblems, emblem, texture, {0, 0}, 0, 0);
    HandleClose(HandleOf(texture));
}

// Two rows: the first half (rounded down) on top, the rest below, both from the left.
uint32_t TopRow(uint32_t count) { return count / 2; }
// With 7 emblems the top row holds 3 and the bottom row 4, so index 4 lands in the bottom row's
// second column, at (64, 64) measured from the top left.
MathVec2 EntryPos(uint32_t index, uint32_t count) {
    const uint32_t top = TopRow(count);
    return index < top ? MathVec2{(float)index * SIDE, 0.0f} : MathVec2{(float)(index - top) * SIDE, SIDE};
}

void PlaceEntries(const Array<uint32_t>* items, void* args) {
    const FrameSizedMsg* sized = (const FrameSizedMsg*)args;
    const MathVec2 size = {SIDE, SIDE};
    for (uint32_t i = 0; i < items->Count(); ++i) {
        const MathVec2 top = EntryPos(i, items->Count());
        // With a client height of 128 the top row goes to y 64 and the bottom row to y 0.
        const MathVec2 at = {top.x, sized->clientH - top.y - SIDE};  // placement counts from the bottom
        if (FrameIsValid((*items)[i])) FrameSetRect((*items)[i], &at, &size);
    }
}

// The longer row sets the width: 7 entries need 4 columns, so 256 wide and 128 high. An empty list
// measures zero both ways.
void MeasureEntries(const Array<uint32_t>* items, void* args) {
    const FrameMeasureMsg* m = (const FrameMeasureMsg*)args;
    const uint32_t count = items->Count(), top = TopRow(count);
    *m->result = {(float)std::max(top, count - top) * SIDE, count ? (count > 1 ? 2.0f : 1.0f) * SIDE : 0.0f};
}

class CVnGuildTabardEmblemEntry {
public:
    CVnGuildTabardEmblemEntry(uint32_t frameId, void* createParam)
        : m_frameId(frameId), m_emblem((uint32_t)(uintptr_t)createParam) {
        // The index picks a slot in s_emblems and a flag in s_emblemLoaded, so it has to be in
        // range before the create message loads the emblem.
        ASSERT_TEXT(m_emblem < ConstGuildGetValidEmblemCount(), "index < ConstGuildGetValidEmblemCount()");
    }

    static void ClassMsg(const FrameMsgHdr* hdr, void*, void*) {
        switch (hdr->msgId) {
            case FRAME_MSG_CLASS_LOAD: {
                ASSERT_TEXT(!s_cells, "sm_layoutImgList");
                s_cells = UiArtCreateImageList(0, 7, ART_CELLS, {64, 64}, {256, 64}, CELL_IMAGES);
                ASSERT_TEXT(!s_emblems, "sm_emblemImgList");
                s_emblems = FrameImageListCreateEmpty(0, 7, 0, {64, 64});
                // One slot per emblem, in order, so that the emblem number can serve as the image
                // number. LoadEmblem puts the pictures in later.
                for (uint32_t i = 0; i < ConstGuildGetEmblemCount(); ++i) FrameImageListAllocImage(s_emblems);
                // The image list is new, so flags left from an earlier load of the class would
                // make LoadEmblem return early and leave the slots without their pictures.
                std::fill(std::begin(s_emblemLoaded), std::end(s_emblemLoaded), false);
                return;
            }
            case FRAME_MSG_CLASS_UNLOAD:
                UiArtReleaseImageList(&s_cells);
                if (s_emblems) HandleClose(HandleOf(s_emblems));
                s_emblems = nullptr;
                return;
            default: return;
        }
    }

    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        switch (hdr->msgId) {
            case FRAME_MSG_CREATE: LoadEmblem(m_emblem); break;
            case FRAME_MSG_MOUSE_DOWN:
                if (const FrameMouseMsg* m = (const FrameMouseMsg*)p1; m && m->button == FRAME_BUTTON_LEFT)
                    FrameNotifyParent(m_frameId, VN_TABARD_EMBLEM_ENTRY_NOTIFY_CLICK, nullptr, nullptr);
                return;
            case VN_TABARD_EMBLEM_ENTRY_MSG_SELECT:
                m_selected = p1 != nullptr;
                FrameInvalidate(m_frameId);
                return;
            case FRAME_MSG_CONTENT_REQUEST: {
                const FrameContentRequestMsg* request = (const FrameContentRequestMsg*)p1;
                if (request->kind != 0) break;
                FrameContentAddImage(m_frameId, &request->rect, s_cells, IMAGE_CELL, request->layer, request->outModel);
                FrameContentAddImage(m_frameId, &request->rect, s_emblems, m_emblem, request->layer, nullptr);
                if (m_selected)
                    FrameContentAddImage(m_frameId, &request->rect, s_cells, IMAGE_SELECTED, request->layer, nullptr);
                return;
            }
            default: break;
        }
        FrameDefProc(hdr, p1, p2);
    }

private:
    uint32_t m_frameId;
    uint32_t m_emblem;
    bool m_selected = false;
};

class CVnGuildTabardEmblem {
public:
    // Takes the cape's emblem as it stands; Create passes it through Select, which turns an index
    // out of range into -1. Without a cape, emblem 0 is the starting selection.
    CVnGuildTabardEmblem(uint32_t frameId, void* createParam) : m_frameId(frameId) {
        if (const uint32_t* cape = (const uint32_t*)createParam) m_selected = (int32_t)cape[VN_TABARD_EMBLEM];
    }

    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        switch (hdr->msgId) {
            case FRAME_MSG_CREATE: Create(); break;
            case VN_TABARD_EDITOR_MSG_RANDOMIZE:
                // With no selection, -1 becomes the largest unsigned value, which equals no emblem
                // index, so the draw is taken as it comes.
                Select((int32_t)VnGuildTabardRandomEmblem(RandUnsigned(), (uint32_t)m_selected, Count()));
                ScrollToSelection();
                return;
            case VN_TABARD_EDITOR_MSG_WRITE:
                ASSERT_TEXT(p2, "tabard");
                ((uint32_t*)p2)[VN_TABARD_EMBLEM] = (uint32_t)m_selected;
                return;
            case VN_TABARD_EDITOR_MSG_READ:
                ASSERT_TEXT(p1, "tabard");
                Select((int32_t)((const uint32_t*)p1)[VN_TABARD_EMBLEM]);
                ScrollToSelection();
                return;
            case MSG_GET_SELECTED:
                if (p1) *(int32_t*)p1 = m_selected;
                return;
            case FRAME_MSG_TIMER: ScrollToSelection(); return;
            case FRAME_MSG_NOTIFY:
                // The list's notice carries the entry's own notice in p1, so a click is checked
                // twice: the list's code and notice id here, the entry's notice id in OnEntry.
                if (const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1; n && n->childCode == VN_TABARD_EMBLEM_CHILD_LIST &&
                                                                         n->notifyId == CTL_FRAME_LIST_NOTIFY_ITEM && n->p1)
                    OnEntry(*(const FrameNotifyMsg*)n->p1);
                return;
            default: break;
        }
        FrameDefProc(hdr, p1, p2);
    }

private:
    static uint32_t Count() { return ConstGuildGetValidEmblemCount(); }
    uint32_t View() const { return FrameGetChild(m_frameId, VN_TABARD_EMBLEM_CHILD_LIST); }
    // Gives 0 for -1 or an index out of range, which lets Select pass m_selected unchecked and
    // skip the message when there is no entry.
    uint32_t Entry(int32_t emblem) const {
        if (emblem < 0 || (uint32_t)emblem >= Count()) return 0;
        uint32_t entry = 0;
        FrameSendMsg(CtlViewGetPage(View()), CTL_FRAME_LIST_MSG_GET_FRAME_ID, (void*)(uintptr_t)emblem, &entry);
        return entry;
    }

    void Create() {
        const uint32_t view = FrameCreate(m_frameId, VIEW_STYLE, VN_TABARD_EMBLEM_CHILD_LIST, UiCtlViewProc, nullptr, u"Emblems");
        CtlViewSetPage(view, 0, CtlFrameListProc, nullptr);
        const uint32_t list = CtlViewGetPage(view);
        FrameSendMsg(list, CTL_FRAME_LIST_MSG_SET_PLACE_PROC, (void*)PlaceEntries, nullptr);
        FrameSendMsg(list, CTL_FRAME_LIST_MSG_SET_MEASURE_PROC, (void*)MeasureEntries, nullptr);
        // The item code is the emblem index: Entry looks entries up by it and OnEntry reads it
        // back from the click.
        for (uint32_t emblem = 0; emblem < Count(); ++emblem)
            CtlFrameListAddItem(list, 0, emblem, VnGuildTabardEmblemEntryProc, (void*)(uintptr_t)emblem);
        FrameApplyForm(m_frameId, u"VnGuildTabardEmblem");
        const int32_t selected = m_selected;
        // Cleared first so that Select has no old entry to unmark and only marks the starting one.
        m_selected = -1;
        Select(selected);
        // The list has no size until its first layout: wait for it before scrolling.
        FrameSetTimer(m_frameId, SCROLL_TIMER, SCROLL_POLL_SECONDS);
    }

    // The old entry is unmarked before the new one is marked, so choosing the same emblem again
    // leaves it marked, and two entries are not left marked together.
    void Select(int32_t emblem) {
        if (emblem < 0 || (uint32_t)emblem >= Count()) emblem = -1;
        if (const uint32_t old = Entry(m_selected)) FrameSendMsg(old, VN_TABARD_EMBLEM_ENTRY_MSG_SELECT, nullptr, nullptr);
        m_selected = emblem;
        if (const uint32_t entry = Entry(m_selected))
            FrameSendMsg(entry, VN_TABARD_EMBLEM_ENTRY_MSG_SELECT, (void*)1, nullptr);
    }

    void ScrollToSelection() {
        CtlViewScrollData data = {};
        CtlViewGetScrollData2(View(), &data);
        // A page size of 0 means the view has not been laid out yet, so the timer is set again and
        // its message leads back here.
        if (!data.pageSize) {
            FrameSetTimer(m_frameId, SCROLL_TIMER, SCROLL_POLL_SECONDS);
            return;
        }
        // Both rows share their columns, so only x matters: emblem 5 of 7 sits in the bottom row's
        // third column and scrolls to 128. With no selection the view stays where it is.
        if (m_selected >= 0) CtlViewSetScroll2(View(), (uint32_t)EntryPos((uint32_t)m_selected, Count()).x);
    }

    void OnEntry(const FrameNotifyMsg& inner) {
        if (inner.notifyId != VN_TABARD_EMBLEM_ENTRY_NOTIFY_CLICK) return;
        ASSERT_TEXT(inner.childCode < Count(), "index < ConstGuildGetValidEmblemCount()");
        Select((int32_t)inner.childCode);
        FrameNotifyParent(m_frameId, VN_TABARD_EDITOR_NOTIFY_CHANGED, nullptr, nullptr);
    }

    uint32_t m_frameId;
    int32_t m_selected = 0;
};

}  // namespace

int32_t VnGuildTabardEmblemGetSelected(uint32_t frameId) {
    int32_t selected = -1;
    // The class is checked first because another class could give message 0x7F00 a different
    // meaning; for such a frame, or frame 0, the starting -1 is returned.
    if (frameId && FrameHasClass(frameId, VnGuildTabardEmblemProc)) FrameSendMsg(frameId, MSG_GET_SELECTED, &selected, nullptr);
    return selected;
}

void VnGuildTabardEmblemEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    CtlInstance<CVnGuildTabardEmblemEntry>::Proc(hdr, p1, p2);
}

void VnGuildTabardEmblemProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    CtlInstance<CVnGuildTabardEmblem>::Proc(hdr, p1, p2);
}
