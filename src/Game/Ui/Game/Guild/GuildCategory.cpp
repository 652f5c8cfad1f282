/*
 * Builds the shared body of a guild category and keeps its children in step with the remembered
 * fold state. CreateParts must run first, because it stores the bit that the fold tests shift by.
 * SetExtras then adds or drops the hint and invite box, and ApplyFold comes last. Header
 * notifications change the mask and the body together, while list notifications are passed up to
 * the parent. Sizing and measuring share one placement routine, so the wanted height agrees with
 * the layout.
 */
#include "Game/Ui/Game/Guild/GuildCategory.h"

#include <initializer_list>

#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtlGroupHeader.h"
#include "Game/Ui/Game/Guild/GuildInvite.h"
#include "Game/Ui/Game/Guild/GuildRoster.h"

namespace {

constexpr uint32_t PART_STYLE = 0x300;  // header, invite box and hint report their wanted size
constexpr uint32_t LIST_STYLE = 0x200;
constexpr uint32_t HINT_TEXT_FLAGS = 16;

}  // namespace

void GuildCategory::CreateParts(uint32_t bit, const char16_t* title, CtlFrameListSortProc after) {
    m_bit = bit;
    FrameCreate(m_frameId, PART_STYLE, GUILD_CATEGORY_CHILD_HEADER, UiCtlGroupHeaderProc, (void*)title, nullptr);
    const uint32_t list = FrameCreate(m_frameId, LIST_STYLE, GUILD_CATEGORY_CHILD_LIST, CtlFrameListSelectProc, nullptr, nullptr);
    FrameSetMouseFlags(list, 0, ~0u);
    CtlFrameListSetSortHandler(list, after);
}

void GuildCategory::ApplyFold() {
    // A new header is left as created when the category is open. Only a folded one needs the
    // message, whose null p1 means closed.
    if (IsOpen()) return;
    FrameSendMsg(FrameGetChild(m_frameId, GUILD_CATEGORY_CHILD_HEADER), UI_CTL_GROUP_HEADER_MSG_SET_OPEN, nullptr, nullptr);
    ShowBody(false);
}

void GuildCategory::OnNotify(void* p1) {
    const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
    if (n->childCode == GUILD_CATEGORY_CHILD_HEADER && n->notifyId == UI_CTL_GROUP_HEADER_NOTIFY_OPEN) {
        uint32_t& mask = CollapsedMask();
        // Only this category's bit changes, so the others sharing the mask keep their state. With
        // m_bit 2, folding turns 0b001 into 0b101 and opening turns it back. The bit must stay
        // below 32.
        mask = n->p1 ? mask & ~(1u << m_bit) : mask | (1u << m_bit);
        ShowBody(n->p1 != nullptr);
        return;
    }
    if (n->childCode != GUILD_CATEGORY_CHILD_LIST) return;
    // Copied to a local because the notifications below can end this object, after which m_frameId
    // may not be read.
    const uint32_t frame = m_frameId;
    if (n->notifyId == CTL_FRAME_LIST_NOTIFY_ITEM) {
        const FrameNotifyMsg* item = (const FrameNotifyMsg*)n->p1;
        if (item && item->notifyId == GUILD_CATEGORY_NOTIFY_ACTIVATED)
            FrameNotifyParent(frame, GUILD_CATEGORY_NOTIFY_ACTIVATED, nullptr, nullptr);
    } else if (n->notifyId == CTL_FRAME_LIST_NOTIFY_SELECTED) {
        // The page may clear the other categories' selections, which can end this one.
        FrameNotifyParent(frame, GUILD_CATEGORY_NOTIFY_SELECTING, nullptr, nullptr);
        // SELECTING goes first so that the page can clear other selections before it hears of the
        // new one. SELECTED follows only if this frame survived that.
        if (FrameIsValid(frame) && !FrameIsDestroying(frame))
            FrameNotifyParent(frame, GUILD_CATEGORY_NOTIFY_SELECTED, n->p1, nullptr);
    }
}

void GuildCategory::OnSized(void* p1) {
    const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
    MathRect rect = {0.0f, 0.0f, m->clientW, m->clientH};
    GuildCategoryPlace(m_frameId, &rect, nullptr);
}

void GuildCategory::OnMeasure(void* p1) {
    const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
    if (!m->result) return;
    MathRect rect = {0.0f, 0.0f, m->availW, m->availH};
    MathVec2 occupied = {0.0f, 0.0f};
    // A dry run of the placement in OnSized: the full available width is claimed, and the height
    // is whatever the parts occupied.
    GuildCategoryPlace(m_frameId, &rect, &occupied);
    *m->result = {m->availW, occupied.y};
}

void GuildCategory::SetTitle(const char16_t* coded) {
    FrameSendMsg(FrameGetChild(m_frameId, GUILD_CATEGORY_CHILD_HEADER), UI_CTL_GROUP_HEADER_MSG_SET_NAME, (void*)coded,
                 nullptr);
}

void GuildCategory::SetExtras(uint32_t hintText, bool inviteShown, uint32_t inviteType) {
    const bool open = IsOpen();
    uint32_t hint = FrameGetChild(m_frameId, GUILD_CATEGORY_CHILD_HINT);
    if (!hintText) {
        FrameDestroy(hint);
    } else {
        if (!hint) {
            hint = FrameCreate(m_frameId, PART_STYLE, GUILD_CATEGORY_CHILD_HINT, CtlTextMlProc, nullptr, nullptr);
            CtlTextMlSetFlags(hint, HINT_TEXT_FLAGS);
            // A part made while the category is folded has to start hidden, or it would show under
            // a closed header.
            FrameShow(hint, open);
        }
        CtlTextMlSetCodedText(hint, TextCode(hintText));
    }
    const uint32_t invite = FrameGetChild(m_frameId, GUILD_CATEGORY_CHILD_INVITE);
    if (!inviteShown) {
        FrameDestroy(invite);
    } else if (!invite) {
        // An existing box is left alone, so a repeated call does not disturb a name being typed.
        // inviteType therefore counts only when the box is made.
        const uint32_t made = FrameCreate(m_frameId, PART_STYLE, GUILD_CATEGORY_CHILD_INVITE, GuildInviteEditProc,
                                          (void*)(uintptr_t)inviteType, nullptr);
        FrameShow(made, open);
    }
    FrameInvalidateLayout(m_frameId);
}

uint32_t GuildCategory::List() const { return FrameGetChild(m_frameId, GUILD_CATEGORY_CHILD_LIST); }

void GuildCategory::SelectFirst(uint32_t* key) {
    const uint32_t list = List();
    uint32_t first = 0, code = 0;
    // An empty list leaves first at 0, so nothing is selected and the key becomes 0.
    CtlFrameListGetItem(list, CTL_FRAME_LIST_FIRST, 0, &first, &code);
    if (first) CtlFrameListSelect(list, code);
    if (key) *key = first ? code : 0;
}

bool GuildCategory::IsOpen() { return !(CollapsedMask() & (1u << m_bit)); }

void GuildCategory::ShowBody(bool shown) {
    // The header is left out, since it must stay visible to open the category again. The hint and
    // invite box may not exist and are then skipped.
    for (uint32_t child : {GUILD_CATEGORY_CHILD_INVITE, GUILD_CATEGORY_CHILD_LIST, GUILD_CATEGORY_CHILD_HINT})
        if (uint32_t frame = FrameGetChild(m_frameId, child)) FrameShow(frame, shown);
    FrameInvalidateLayout(m_frameId);
}
