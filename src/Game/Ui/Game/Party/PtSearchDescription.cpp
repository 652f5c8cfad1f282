// The advert row of the party search window: the description field (at most 32 characters)
// and the search type list in the display order of the types. It follows the own advert
// when told to resynchronise.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlDropList.h"
#include "Game/Ui/Controls/UiCtlEdit.h"
#include "Game/Ui/Game/Party/PtSearchInternal.h"
#include "Game/Ui/Game/Party/PtSearchRules.h"
#include "Game/Ui/Game/Party/PtUtil.h"

namespace {

// Builds an edit field and a drop list under one frame and keeps no copy of their contents: text,
// length and type are read from the two children when a message asks for them. A confirmed text or
// a chosen type goes up to the parent as a notification, and the parent can fetch the values
// through Handle. Values come in through Resync, which copies them from the own advert held by the
// party client or falls back to defaults.
constexpr uint32_t EDIT_STYLE = 0x20000, LIST_STYLE = 0x2300;
constexpr uint32_t TEXT_HINT = 57316;
// Stands in when the list has no selection and when a type has no place in the display order.
constexpr uint32_t DEFAULT_TYPE = 1;

class CPtSearchDescription : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        const uint32_t edit =
            FrameCreate(m_frameId, EDIT_STYLE, PT_SEARCH_DESCRIPTION_CHILD_EDIT, UiCtlEditProc, nullptr, nullptr);
        FrameSendMsg(edit, CTL_EDIT_MSG_SET_MAX_CHARS, (void*)(uintptr_t)PARTY_SEARCH_TEXT_UNITS, nullptr);
        FrameSendMsg(edit, CTL_EDIT_MSG_SET_HINT, (void*)TextCode(TEXT_HINT), nullptr);
        const uint32_t list =
            FrameCreate(m_frameId, LIST_STYLE, PT_SEARCH_DESCRIPTION_CHILD_TYPE, UiCtlDropListProc, nullptr, nullptr);
        // Items go in by display order and carry the type as their value, so an item's index
        // equals its order. SelectType selects by that index and Type reads the value back; both
        // break if another item is put in between.
        for (uint32_t order = 0; order < PT_SEARCH_TYPES; ++order) {
            const uint32_t type = PtSearchTypeByOrder(order);
            CtlDropListAddItem(list, TextCode(PtSearchTypeGetText(type)), type);
        }
        // Has to come after the list is filled, because it selects one of the items.
        Resync(false);
    }

    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (!n) return;
        if (n->childCode == PT_SEARCH_DESCRIPTION_CHILD_EDIT && n->notifyId == CTL_EDIT_NOTIFY_ENTER)
            FrameNotifyParent(m_frameId, PT_SEARCH_DESCRIPTION_NOTIFY_CONFIRMED, nullptr, nullptr);
        else if (n->childCode == PT_SEARCH_DESCRIPTION_CHILD_TYPE && n->notifyId == CTL_DROP_LIST_NOTIFY_SELECTION)
            FrameNotifyParent(m_frameId, PT_SEARCH_DESCRIPTION_NOTIFY_TYPE, (void*)(uintptr_t)Type(), nullptr);
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        MathRect r = {0.0f, 0.0f, m->clientW, m->clientH};
        // Both calls work on the same rectangle, the list first, so the edit gets the width the
        // list leaves.
        FrameSetMargins(FrameGetChild(m_frameId, PT_SEARCH_DESCRIPTION_CHILD_TYPE), 0x86, &r, nullptr);
        FrameSetMargins(FrameGetChild(m_frameId, PT_SEARCH_DESCRIPTION_CHILD_EDIT), 0x22, &r, nullptr);
    }

    void Handle(uint32_t msgId, void* p1, void* p2) {
        switch (msgId) {
            case PT_SEARCH_DESCRIPTION_MSG_TEXT:
                // p1 is the room in the caller's buffer, counted with the terminator.
                ASSERT_TEXT(p2, "description");
                CtlEditGetText(Edit(), (uint32_t)(uintptr_t)p1, (char16_t*)p2);
                break;
            case PT_SEARCH_DESCRIPTION_MSG_LENGTH: {
                ASSERT_TEXT(p2, "length");
                // Zeroed, with one unit more than the longest text, so StrLen finds an end even
                // for a full or empty field.
                char16_t text[PARTY_SEARCH_TEXT_UNITS + 1] = {};
                CtlEditGetText(Edit(), PARTY_SEARCH_TEXT_UNITS + 1, text);
                *(uint32_t*)p2 = StrLen(text);
                break;
            }
            case PT_SEARCH_DESCRIPTION_MSG_TYPE:
                ASSERT_TEXT(p2, "mode");
                *(uint32_t*)p2 = Type();
                break;
            case PT_SEARCH_DESCRIPTION_MSG_RESYNC: Resync(p1 != nullptr); break;
            default: break;
        }
    }

private:
    uint32_t Edit() const { return FrameGetChild(m_frameId, PT_SEARCH_DESCRIPTION_CHILD_EDIT); }
    uint32_t List() const { return FrameGetChild(m_frameId, PT_SEARCH_DESCRIPTION_CHILD_TYPE); }

    uint32_t Type() const {
        const int32_t index = CtlDropListGetSelection(List());
        return index < 0 ? DEFAULT_TYPE : CtlDropListGetItemValue(List(), (uint32_t)index);
    }

    // Takes a type, not an index. A type without an order (below 0) selects the entry of
    // DEFAULT_TYPE instead.
    void SelectType(uint32_t type) {
        const int32_t order = PtSearchTypeGetOrder(type);
        FrameSendMsg(List(), CTL_DROP_LIST_MSG_SELECT,
                     (void*)(intptr_t)(order < 0 ? PtSearchTypeGetOrder(DEFAULT_TYPE) : order), nullptr);
    }

    // With an own advert the type follows it in both cases, and the text is the advert's or, with
    // clear, empty. Without one, clear resets both fields, while a plain call leaves the typed
    // text alone and sets a type just when none is selected.
    void Resync(bool clear) {
        const PartyCliSearchParty* own = PartyCliSearchGet(PartyCliSearchGetOwnId());
        // The id is tested too, so id 0 counts as having no advert whatever the lookup returned
        // for it.
        if (own && PartyCliSearchGetOwnId()) {
            CtlEditSetText(Edit(), clear ? u"" : own->text);
            SelectType(PtSearchType(*own));
            return;
        }
        if (clear) {
            CtlEditSetText(Edit(), u"");
            SelectType(DEFAULT_TYPE);
        } else if (CtlDropListGetSelection(List()) < 0) {
            SelectType(DEFAULT_TYPE);
        }
    }
};

}  // namespace

void PtSearchDescription(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Its own messages first: a handler may end the frame, and the header with it.
    if (hdr->param && *hdr->param) static_cast<CPtSearchDescription*>((UiCtl*)*hdr->param)->Handle(hdr->msgId, p1, p2);
    UiCtlInstance<CPtSearchDescription>(hdr, p1, p2);
}
