/*
 * Shows a name text and a profession and level text side by side and keeps them current for one
 * agent or player. Setting either one clears both texts, stores the ids in the record behind the
 * frame's class word and reads name, level and professions from the client state. Subscribed UI
 * messages that name the label's agent then refresh just the part they concern. While the label is
 * suppressed these refreshes are skipped, and showing it again catches up with a full one. Callers
 * may also write either text directly, which leaves the stored ids as they are.
 */
#include "Game/Ui/Game/Controls/GmPosseLabel.h"

#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Const/ConstChar.h"
#include "Game/Gadget/Cli/GadgetCli.h"
#include "Game/Item/Cli/ItemCli.h"

namespace {

// Stops the refreshes only; it neither hides the frame nor empties the texts already shown.
constexpr uint32_t FLAG_SUPPRESSED = 0x1;
constexpr uint32_t AGENT_TYPE_CHARACTER = 219;
constexpr uint32_t AGENT_TYPE_GADGET = 512;
constexpr uint32_t AGENT_TYPE_ITEM = 1024;
constexpr uint32_t ITEM_NAME_FLAGS = 255;
constexpr uint32_t TEXT_EMPTY = 1;
// This text and TEXT_BOTH serve with and without a level; without one, the number parameter is
// simply not passed.
constexpr uint32_t TEXT_PRIMARY = 825;
constexpr uint32_t TEXT_BOTH = 826;
constexpr uint32_t TEXT_LEVEL_ONLY = 705;
constexpr uint32_t PLACEMENT = 134;
constexpr float GAP = 6.0f;

enum : uint32_t {
    UI_MSG_AGENT_CHAR_CREATED = 0x10000007,
    UI_MSG_AGENT_LEVEL = 0x10000014,
    UI_MSG_AGENT_PROFESSIONS = 0x1000001d,
    UI_MSG_PLAYER_NAME_CHANGED = 0x1000001e,
};

// An id of 0 means none. For a player both ids are set, and the player id then takes precedence in
// naming.
struct Label {
    uint32_t frame = 0;
    uint32_t agent = 0;
    uint32_t player = 0;
    uint32_t flags = 0;
};

Label& Get(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "*hdr.param");
    return *(Label*)*hdr->param;
}

// Runs f on the texts that exist; the name child is missing under GM_POSSE_LABEL_STYLE_NO_NAME.
template <typename F>
void ForTexts(uint32_t frame, F f) {
    for (uint32_t code : {GM_POSSE_LABEL_CHILD_NAME, GM_POSSE_LABEL_CHILD_PROFESSIONS})
        if (uint32_t child = FrameGetChild(frame, code)) f(child);
}

// A player id or the style settles it before the agent's type is asked for, so such a label counts
// as a character whatever type its agent reports.
bool IsCharacter(const Label& l) {
    return l.player || FrameTestStyles(l.frame, GM_POSSE_LABEL_STYLE_CHARACTER) ||
           AvGetType(l.agent) == AGENT_TYPE_CHARACTER;
}

// Picks the name's source in the order player, character, gadget, item. Coded names must go
// through the coded setter and the others through the plain one. A missing or empty name leaves
// the text untouched, so a change of agent has to clear it first.
void RefreshName(const Label& l) {
    if (l.flags & FLAG_SUPPRESSED) return;
    const uint32_t child = FrameGetChild(l.frame, GM_POSSE_LABEL_CHILD_NAME);
    if (!child) return;
    const char16_t* name = nullptr;
    if (l.player) {
        // The player's name as the server sent it, shown as it stands: the client's coded
        // form of it would be read as markup, and shown as plain text its codes show too.
        name = CharCliPlayerGetPlainName(l.player);
    } else if (IsCharacter(l)) {
        // A character's name is the client's coded text (the server's name, or a text of the
        // tables for creatures): shown as plain text its codes show as stray characters.
        const char16_t* coded = CharCliAgentGetName(l.agent);
        if (coded && coded[0]) CtlTextMlSetCodedText(child, coded);
        return;
    } else if (AvGetType(l.agent) == AGENT_TYPE_GADGET) {
        name = GadgetCliGetName(l.agent);
    } else if (AvGetType(l.agent) == AGENT_TYPE_ITEM) {
        // The item's name comes from the item table: coded text of our own data.
        const ItemCliNameRef ref = {AvItemGetItemId(l.agent), ITEM_NAME_FLAGS, 0};
        const char16_t* coded = ItemCliGetName(ref);
        if (coded && coded[0]) CtlTextMlSetCodedText(child, coded);
        return;
    }
    if (name && name[0]) CtlTextMlSetPlainText(child, name);
}

// Chooses the text by what is known. A primary alone uses TEXT_PRIMARY, and any secondary uses
// TEXT_BOTH. With neither, level 20 gives the level-only text and level -1 the empty one. The
// suppressed flag is not tested here, so GM_POSSE_LABEL_MSG_SET_PROFESSIONS writes even while
// refreshes are off.
void SetProfessions(uint32_t frame, const GmPosseLabelProfessions& p) {
    const uint32_t child = FrameGetChild(frame, GM_POSSE_LABEL_CHILD_PROFESSIONS);
    if (!child) return;
    const char16_t* text;
    // A level of -1 turns into a huge number here, but the branches below use it only when the
    // level is not -1.
    const uint32_t level = (uint32_t)p.level;
    if (!p.secondary) {
        if (p.primary) {
            const char16_t* primary = TextCode(ConstCharGetProfessionAbbrev(p.primary));
            text = p.level == -1 ? TextCodeFormat(TEXT_PRIMARY, TEXT_PARAM_CODED1, primary, TEXT_PARAM_END)
                                 : TextCodeFormat(TEXT_PRIMARY, TEXT_PARAM_CODED1, primary, TEXT_PARAM_NUM1, level,
                                                  TEXT_PARAM_END);
        } else {
            text = p.level == -1 ? TextCode(TEXT_EMPTY)
                                 : TextCodeFormat(TEXT_LEVEL_ONLY, TEXT_PARAM_NUM1, level, TEXT_PARAM_END);
        }
    } else {
        // Both abbreviations are needed at once in the format call, so the first gets a buffer of
        // its own before TextCode is called for the second.
        Array<char16_t> primary;
        TextCodeToBuffer(&primary, ConstCharGetProfessionAbbrev(p.primary));
        const char16_t* secondary = TextCode(ConstCharGetProfessionAbbrev(p.secondary));
        text = p.level == -1 ? TextCodeFormat(TEXT_BOTH, TEXT_PARAM_CODED1, primary.Ptr(), TEXT_PARAM_CODED2,
                                              secondary, TEXT_PARAM_END)
                             : TextCodeFormat(TEXT_BOTH, TEXT_PARAM_CODED1, primary.Ptr(), TEXT_PARAM_CODED2,
                                              secondary, TEXT_PARAM_NUM1, level, TEXT_PARAM_END);
    }
    CtlTextMlSetCodedText(child, text);
}

void RefreshProfessions(const Label& l) {
    if (l.flags & FLAG_SUPPRESSED) return;
    const uint32_t child = FrameGetChild(l.frame, GM_POSSE_LABEL_CHILD_PROFESSIONS);
    if (!child) return;
    // Gadgets and items have no professions, so the text is emptied rather than left with an
    // earlier agent's.
    if (!IsCharacter(l)) {
        CtlTextMlSetCodedText(child, TextCode(TEXT_EMPTY));
        return;
    }
    // Level -1 stays in place under the no-level style, and SetProfessions then omits the number.
    GmPosseLabelProfessions p = {0, 0, -1};
    if (!FrameTestStyles(l.frame, GM_POSSE_LABEL_STYLE_NO_LEVEL)) p.level = (int32_t)AvCharGetLevel(l.agent);
    AvCharGetProfessions(l.agent, &p.primary, &p.secondary);
    SetProfessions(l.frame, p);
}

// Both ids must go: a player id left behind would win over a newly set agent in RefreshName and
// IsCharacter. The flags stay, so a suppressed label remains suppressed.
void Clear(Label& l) {
    l.agent = 0;
    l.player = 0;
    ForTexts(l.frame, [](uint32_t child) { CtlTextMlSetPlainText(child, u""); });
}

void Refresh(const Label& l) {
    RefreshName(l);
    RefreshProfessions(l);
}

// A child that does not exist measures 0 by 0, which lets Measure do without a special case.
MathVec2 Desired(uint32_t child) {
    MathVec2 size = {0.0f, 0.0f};
    const MathVec2 unbounded = {0.0f, 0.0f};  // the frame system reads the limits: never null
    if (child) FrameGetDesiredSize(&size, child, &unbounded);
    return size;
}

// The professions are placed first, and the margins then narrowed from them by GAP for the name,
// so the order matters. The box is shifted by one unit with its height kept: a client height of 20
// gives -1 to 19.
void Layout(uint32_t frame, const FrameSizedMsg& m) {
    MathRect margins = {0.0f, -1.0f, m.clientW, m.clientH - 1.0f};
    if (uint32_t professions = FrameGetChild(frame, GM_POSSE_LABEL_CHILD_PROFESSIONS)) {
        FrameSetMargins(professions, PLACEMENT, &margins, nullptr);
        FrameInsetMargins(GAP, FRAME_PLACE_LEFT, &margins);
    }
    if (uint32_t name = FrameGetChild(frame, GM_POSSE_LABEL_CHILD_NAME))
        FrameSetMargins(name, PLACEMENT, &margins, nullptr);
}

// The widths add up and the larger height counts: a name of 80 x 14 beside professions of 40 x 12
// asks for 126 x 14. GAP is included even when one of the texts is empty or missing.
void Measure(uint32_t frame, const FrameMeasureMsg& m) {
    if (!m.result) return;
    const MathVec2 name = Desired(FrameGetChild(frame, GM_POSSE_LABEL_CHILD_NAME));
    const MathVec2 professions = Desired(FrameGetChild(frame, GM_POSSE_LABEL_CHILD_PROFESSIONS));
    *m.result = {name.x + GAP + professions.x, std::max(name.y, professions.y)};
}

// The record goes into the class word before the children are made, so that a message arriving in
// the meantime already finds it. The no-name and dim styles are read only here; changing them
// later has no effect.
void Create(const FrameMsgHdr* hdr) {
    const uint32_t frame = hdr->frameId;
    Label* l = new Label;
    l->frame = frame;
    *hdr->param = (uintptr_t)l;
    FrameCreate(frame, 0, GM_POSSE_LABEL_CHILD_PROFESSIONS, CtlTextMlProc, nullptr, nullptr);
    if (!FrameTestStyles(frame, GM_POSSE_LABEL_STYLE_NO_NAME))
        FrameCreate(frame, 0, GM_POSSE_LABEL_CHILD_NAME, CtlTextMlProc, nullptr, nullptr);
    if (FrameTestStyles(frame, GM_POSSE_LABEL_STYLE_DIM)) FrameSetOpacity(frame, 0.5f);
    // The label takes no mouse input of its own.
    FrameSetMouseFlags(frame, 0, 0xFFFFFFFF);
    for (uint32_t msg : {UI_MSG_AGENT_CHAR_CREATED, UI_MSG_AGENT_LEVEL, UI_MSG_AGENT_PROFESSIONS, UI_MSG_PLAYER_NAME_CHANGED})
        FrameSubscribeMsg(frame, msg);
}

// The agent a UI notification names: its first word, or the value itself.
uint32_t AgentOf(uint32_t msgId, void* p1) {
    // This message carries the agent id in the pointer value itself, so it must not be
    // dereferenced; the other three point to it.
    if (msgId == UI_MSG_AGENT_CHAR_CREATED) return (uint32_t)(uintptr_t)p1;
    return p1 ? *(const uint32_t*)p1 : 0;
}

}  // namespace

void GmPosseLabelProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            ASSERT_TEXT(hdr->param && !*hdr->param, "!*hdr.param");
            Create(hdr);
            break;
        case FRAME_MSG_DESTROY:
            delete &Get(hdr);
            *hdr->param = 0;
            break;
        case FRAME_MSG_SIZED: Layout(hdr->frameId, *(const FrameSizedMsg*)p1); break;
        case FRAME_MSG_MEASURE: Measure(hdr->frameId, *(const FrameMeasureMsg*)p1); return;
        case GM_POSSE_LABEL_MSG_SET_AGENT: {
            Label& l = Get(hdr);
            // Must come before the new id is stored, as it resets both ids, and before the
            // refresh, which would keep the old name if the new agent has none.
            Clear(l);
            l.agent = (uint32_t)(uintptr_t)p1;
            Refresh(l);
            return;
        }
        case GM_POSSE_LABEL_MSG_SET_COLOR:
            ForTexts(hdr->frameId, [p1](uint32_t child) { CtlTextMlSetColor(child, (const uint32_t*)p1); });
            return;
        case GM_POSSE_LABEL_MSG_SHOW: {
            Label& l = Get(hdr);
            // The old state is read before the flag changes, because only the step from suppressed
            // to shown needs a refresh. The agent or its data may have changed in between.
            const bool wasSuppressed = l.flags & FLAG_SUPPRESSED;
            l.flags = p1 ? (l.flags & ~FLAG_SUPPRESSED) : (l.flags | FLAG_SUPPRESSED);
            if (wasSuppressed && p1) Refresh(l);
            return;
        }
        case GM_POSSE_LABEL_MSG_SET_FLAGS:
            ForTexts(hdr->frameId, [p1](uint32_t child) { CtlTextMlSetFlags(child, (uint32_t)(uintptr_t)p1); });
            return;
        case GM_POSSE_LABEL_MSG_SET_PLAYER: {
            Label& l = Get(hdr);
            Clear(l);
            l.player = (uint32_t)(uintptr_t)p1;
            // Looked up once here: the UI messages are matched by agent id, and level and
            // professions are read through it.
            l.agent = CharCliPlayerGetAgentId(l.player);
            Refresh(l);
            return;
        }
        // Written straight to the child; a later refresh that finds a name replaces it.
        case GM_POSSE_LABEL_MSG_SET_NAME:
            if (uint32_t name = FrameGetChild(hdr->frameId, GM_POSSE_LABEL_CHILD_NAME))
                CtlTextMlSetCodedText(name, (const char16_t*)p1);
            return;
        case GM_POSSE_LABEL_MSG_SET_PROFESSIONS:
            if (p1) SetProfessions(hdr->frameId, *(const GmPosseLabelProfessions*)p1);
            return;
        case GM_POSSE_LABEL_MSG_SET_STYLE:
            ForTexts(hdr->frameId, [p1](uint32_t child) { FrameSetTextStyle(child, (uint32_t)(uintptr_t)p1); });
            return;
        case UI_MSG_AGENT_CHAR_CREATED:
        case UI_MSG_AGENT_LEVEL:
        case UI_MSG_AGENT_PROFESSIONS:
        case UI_MSG_PLAYER_NAME_CHANGED: {
            Label& l = Get(hdr);
            // The test for an agent comes first because AgentOf gives 0 for a null pointer, which
            // would otherwise match an empty label.
            if (!l.agent || AgentOf(hdr->msgId, p1) != l.agent) return;
            // A newly created character may change everything, while the other messages touch one
            // text each.
            if (hdr->msgId == UI_MSG_AGENT_CHAR_CREATED) Refresh(l);
            else if (hdr->msgId == UI_MSG_PLAYER_NAME_CHANGED) RefreshName(l);
            else RefreshProfessions(l);
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
