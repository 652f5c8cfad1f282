// The browser's entries: a folder (or "..") and a template, which greys itself when it cannot
// be read or applied to the list's target agent. Each draws its icon and highlight and shows
// its name as literal text in a child line.
#include <algorithm>
#include <string>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Account/AcctTemplate.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Game/Templates/TemplatesHelpers.h"
#include "Game/Ui/Game/Templates/TemplatesList.h"
#include "Game/Ui/Game/Templates/TemplatesReads.h"
#include "Game/Ui/Game/Templates/TemplatesSummary.h"

using namespace ITemplatesReads;

namespace {

// Runs a list entry, folder or template, through one shared procedure; two thin wrappers choose
// the kind and its icon list. The entry's record is allocated at create, kept in the frame's
// parameter slot and freed at destroy. Selection messages from the list recolour the name, while
// an agent message, a changed template or a change of secondary professions leads to a recheck.
// The recheck renews the tooltip, works out the error flag again and, when the flag flips,
// recolours the name and tells the parent.
constexpr uint32_t CHILD_TEXT = 0;
constexpr uint32_t TEXT_LITERAL = 8;
constexpr uint32_t ART_ICONS = 283991;
constexpr uint32_t ICON_FOLDER = 0, ICON_PARENT = 1, ICON_TEMPLATE = 2;
constexpr uint32_t LAYER_ICON = 5;
constexpr float ICON_SIDE = 16.0f, ICON_TOP = 4.0f, TEXT_LEFT = 20.0f, MIN_HEIGHT = 20.0f;
constexpr uint32_t COLOR_SELECTED = 0xFFFFEAB8, COLOR_NORMAL = 0xFFF0F0F0;
constexpr uint32_t COLOR_ERROR_SELECTED = 0xFFB4B4B4, COLOR_ERROR = 0xFFA0A0A0;
constexpr float TIP_MIN_WIDTH = 250.0f;
constexpr uint32_t TIP_PLACE_WIDE = 3, TIP_PLACE_NARROW = 5, TIP_ALIGN = 10;

// Filled when the frame class loads and released when it unloads, so the entries of a class share
// one list. While a list is null, Build leaves out the icon and still draws the highlight.
HFrameImageList s_folderIcons, s_templateIcons;

struct Entry {
    uint32_t frameId = 0;
    bool folder = false;
    bool selected = false;
    bool hovered = false;
    uint32_t id = 0;  // directory id (0 for ".."), or template id
    uint32_t agent = 0;
    // 0 or 1, written by Recheck. Folders keep 0, because they return early on an agent message
    // and do not subscribe to the two notifications.
    uint32_t error = 0;
    bool wide = false;  // as wide as the tooltip's offset
};

// Null until the create message has stored the record and again after destroy, so handlers that
// can run outside that span test it.
Entry* Get(const FrameMsgHdr* hdr) { return hdr->param ? (Entry*)*hdr->param : nullptr; }

// The full name behind the entry: a folder's whole path, or the template's name. A template that
// has no name in the store gives an empty string, not a null pointer.
std::u16string Decoded(const Entry& e) {
    if (e.folder) return e.id ? StoreFolderPath(e.id) : u"..";
    const char16_t* name = ReadTemplateName(e.id);
    return name ? name : u"";
}

// Cuts a folder's path to its last part: for a\b the last backslash is at 1, so substr(2) leaves
// b. A path without a backslash, the ".." entry and template names are shown whole.
std::u16string Shown(const Entry& e) {
    if (!e.folder || !e.id) return Decoded(e);
    const std::u16string path = Decoded(e);
    const size_t cut = path.rfind(u'\\');
    return cut == std::u16string::npos ? path : path.substr(cut + 1);
}

void UpdateText(const Entry& e) {
    const uint32_t text = FrameGetChild(e.frameId, CHILD_TEXT);
    if (!text) return;
    // Folders are not greyed, whatever the error field holds; selection then picks the brighter
    // colour of either pair.
    const bool grey = !e.folder && e.error;
    uint32_t color =
        grey ? (e.selected ? COLOR_ERROR_SELECTED : COLOR_ERROR) : (e.selected ? COLOR_SELECTED : COLOR_NORMAL);
    FrameSendMsg(text, CTL_TEXT_MSG_SET_COLOR, &color, nullptr);
    // The name travels as a string parameter of a literal format, so characters in it that look
    // like text codes are not interpreted.
    CtlTextSetCodedText(text, TextCodeFormat(TEXT_LITERAL, TEXT_PARAM_STR1, Shown(e).c_str(), TEXT_PARAM_END));
    FrameInvalidate(e.frameId);
}

// The sideways offset of 250 is passed for wide entries alone; narrow ones use the other placement
// and no offset.
void PlaceTip(const Entry& e) {
    const MathVec2 offset = {TIP_MIN_WIDTH, 0.0f};
    FrameSetTipPlacement(e.frameId, e.wide ? TIP_PLACE_WIDE : TIP_PLACE_NARROW, TIP_ALIGN, e.wide ? &offset : nullptr);
}

// Whether the template cannot be read or applied to the target; no target, no flag.
uint32_t Check(const Entry& e) {
    // Without a target there is nothing to fail against, so even an unreadable template stays
    // unflagged until an agent is set.
    if (!e.agent) return 0;
    uint32_t readError = 3;
    if (ReadTemplateType(e.id) == ACCOUNT_TEMPLATE_TYPE_SKILL) {
        AccountTemplateDataSkill data = {};
        // The read comes first in the condition, so data that failed to load is not tested against
        // the agent. A failed read and a failed check both give 1; readError itself is not looked
        // at.
        return ReadTemplateSkills(e.id, &data, &readError) && TemplatesSkillsCanApply(e.agent, data, nullptr) ? 0 : 1;
    }
    // Whatever is not a skill template is read as equipment.
    AccountTemplateDataEquip data = {};
    return ReadTemplateEquipment(e.id, &data, &readError) && TemplatesEquipmentCanApply(e.agent, data, nullptr, nullptr)
               ? 0
               : 1;
}

void Recheck(Entry& e) {
    // The tooltip is renewed before the early return below, since its parameter carries the agent:
    // a new target with the same verdict still needs a new tooltip.
    const TemplatesTipCreate tip = {e.id, e.agent};
    FrameSetTip(e.frameId, 0, TemplatesTipProc, &tip, sizeof(tip));
    PlaceTip(e);
    const uint32_t error = Check(e);
    if (error == e.error) return;
    e.error = error;
    UpdateText(e);
    // The parent hears only of a flip, not of every recheck; its grouping of fitting and greyed
    // templates depends on this flag.
    FrameNotifyParent(e.frameId, TEMPLATES_ENTRY_NOTIFY_ERROR_CHANGED, nullptr, nullptr);
}

void SetSelected(Entry& e, bool on) {
    // Select and deselect must alternate: a second select without a deselect between them asserts,
    // and so does the reverse.
    ASSERT_TEXT(e.selected != on, on ? "!m_selected" : "m_selected");
    e.selected = on;
    UpdateText(e);
}

void Build(const Entry& e, const FrameContentBuildMsg& m) {
    // The shift binds tighter than the &, so this tests bit 5 (value 32) of the layer mask and
    // skips builds that do not concern the icon layer.
    if (!(m.layers & 1u << LAYER_ICON)) return;
    // Placed from the clientH edge: at the minimum height of 20 the icon spans 0 to 16, and in a
    // taller entry it keeps its distance of 4 from that edge.
    const MathRect icon = {0.0f, m.clientH - ICON_TOP - ICON_SIDE, ICON_SIDE, m.clientH - ICON_TOP};
    const HFrameImageList list = e.folder ? s_folderIcons : s_templateIcons;
    if (list)
        FrameContentAddImage(e.frameId, &icon, list, e.folder ? (e.id ? ICON_FOLDER : ICON_PARENT) : ICON_TEMPLATE,
                             LAYER_ICON, nullptr);
    UiArtAddHighlight(e.frameId, &m.outer, LAYER_ICON, e.selected, e.hovered, nullptr);
}

// Takes the icon column off the width before asking the text and adds it back after. With 100
// available the text may use 80; if it wants 60 by 14, the entry measures 80 by 20, the minimum
// height.
MathVec2 Measure(const Entry& e, float availW) {
    MathVec2 size = {};
    if (const uint32_t text = FrameGetChild(e.frameId, CHILD_TEXT)) {
        const MathVec2 limit = {std::max(availW - TEXT_LEFT, 0.0f), 0.0f};
        FrameGetDesiredSize(&size, text, &limit);
    }
    return {size.x + TEXT_LEFT, std::max(size.y, MIN_HEIGHT)};
}

// Cases that return keep the message from FrameDefProc, those that break pass it on. The class
// load and unload cases work on the icon list and need no entry record.
void EntryProc(const FrameMsgHdr* hdr, void* p1, void* p2, bool folder, HFrameImageList* icons) {
    Entry* e = Get(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_LOAD: *icons = UiArtCreateImageList(17, 7, ART_ICONS, {16, 16}, {64, 16}, 3); return;
        case FRAME_MSG_CLASS_UNLOAD: UiArtReleaseImageList(icons); return;
        case FRAME_MSG_CREATE: {
            ASSERT_TEXT(!e, "!*hdr.param");
            e = new Entry;
            *hdr->param = (uintptr_t)e;
            e->frameId = hdr->frameId;
            e->folder = folder;
            // p1 points to the slot holding the create parameter, which is the id itself. No
            // parameter gives 0, which for a folder means "..".
            e->id = p1 ? (uint32_t) * (const uintptr_t*)p1 : 0;
            const uint32_t text = FrameCreate(hdr->frameId, 0, CHILD_TEXT, CtlTextProc, nullptr, nullptr);
            FrameSetMouseFlags(text, 0, 0xFFFFFFFF);
            // A template's flag can change with the store or with the target's professions; a
            // folder has no flag to refresh.
            if (!folder) {
                FrameSubscribeMsg(hdr->frameId, UI_MSG_TEMPLATE_CHANGED);
                FrameSubscribeMsg(hdr->frameId, UI_MSG_SECONDARY_PROFESSIONS);
            }
            UpdateText(*e);
            break;
        }
        case FRAME_MSG_DESTROY:
            delete e;
            if (hdr->param) *hdr->param = 0;
            break;
        case FRAME_MSG_CONTENT_BUILD:
            if (e) Build(*e, *(const FrameContentBuildMsg*)p1);
            break;
        case FRAME_MSG_GET_INSETS:
            if (p2) {
                const float insets[4] = {1.0f, 0.0f, 1.0f, 2.0f};
                std::copy(insets, insets + 4, (float*)p2);
            }
            return;
        case FRAME_MSG_MOUSE_FOCUS:
            if (e && e->hovered != (p1 != nullptr)) {
                e->hovered = p1 != nullptr;
                FrameInvalidate(e->frameId);
            }
            break;
        case FRAME_MSG_MOUSE_DOWN: {
            const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
            if (!e || !m || m->button != FRAME_BUTTON_LEFT) break;
            // Selecting may make the parent destroy this entry, so the id is held in a local and e
            // is not used after the first notification. Activation follows only if the frame still
            // lives.
            const uint32_t frame = hdr->frameId;
            FrameNotifyParent(frame, CTL_FRAME_LIST_ITEM_NOTIFY_SELECT, nullptr, nullptr);
            if ((m->source & FRAME_POINTER_DOUBLE_CLICK) && FrameIsValid(frame) && !FrameIsDestroying(frame))
                FrameNotifyParent(frame, TEMPLATES_ENTRY_NOTIFY_ACTIVATE, nullptr, nullptr);
            return;
        }
        case FRAME_MSG_SIZED:
            if (e && !folder) {
                // A width of exactly 250 already counts as wide. The tooltip is placed again only
                // when the entry crosses that width, not at every resize.
                const bool wide = ((const FrameSizedMsg*)p1)->clientW >= TIP_MIN_WIDTH;
                if (wide != e->wide) {
                    e->wide = wide;
                    PlaceTip(*e);
                }
            }
            if (const uint32_t text = e ? FrameGetChild(e->frameId, CHILD_TEXT) : 0) {
                const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
                const MathVec2 at = {TEXT_LEFT, 0.0f}, size = {std::max(m->clientW - TEXT_LEFT, 0.0f), m->clientH};
                FrameSetRect(text, &at, &size);
            }
            break;
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            if (e && m && m->result) {
                *m->result = Measure(*e, m->availW > 0.0f ? m->availW : 1.0e6f);
                return;
            }
            break;
        }
        case CTL_FRAME_LIST_ITEM_MSG_DESELECT:
        case CTL_FRAME_LIST_ITEM_MSG_SELECT:
            ASSERT_TEXT(e, "ptr");
            SetSelected(*e, hdr->msgId == CTL_FRAME_LIST_ITEM_MSG_SELECT);
            return;
        case TEMPLATES_ENTRY_MSG_IS_DIRECTORY:
            ASSERT_TEXT(e && p2, "ptr");
            *(uint32_t*)p2 = folder ? 1 : 0;
            return;
        case TEMPLATES_ENTRY_MSG_GET_DECODED:
            ASSERT_TEXT(e && p2, "ptr");
            *(std::u16string*)p2 = Decoded(*e);
            return;
        case TEMPLATES_ENTRY_MSG_GET_ERROR:
            ASSERT_TEXT(e && p2, "ptr");
            *(uint32_t*)p2 = folder ? e->id : e->error;
            return;
        case TEMPLATES_ENTRY_MSG_SET_AGENT:
            ASSERT_TEXT(e, "ptr");
            if (folder) return;
            e->agent = (uint32_t)(uintptr_t)p1;
            Recheck(*e);  // also for the same agent: a new entry installs its tooltip here
            return;
        case UI_MSG_TEMPLATE_CHANGED:
            // Here p1 is the template id itself, while the profession message below passes a
            // pointer to an agent id.
            if (e && (uint32_t)(uintptr_t)p1 == e->id) Recheck(*e);
            return;
        case UI_MSG_SECONDARY_PROFESSIONS:
            // An entry without a target ignores the message, as its flag cannot depend on any
            // agent.
            if (e && p1 && e->agent && *(const uint32_t*)p1 == e->agent) Recheck(*e);
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

}  // namespace

void TemplatesListDirectoryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    EntryProc(hdr, p1, p2, true, &s_folderIcons);
}

void TemplatesListTemplateProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    EntryProc(hdr, p1, p2, false, &s_templateIcons);
}
