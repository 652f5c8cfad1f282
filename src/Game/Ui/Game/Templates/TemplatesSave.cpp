// The save window: the build to save, the name box matched against the store, and saving.
#include "Game/Ui/Game/Templates/TemplatesSave.h"

#include <string>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtlEdit.h"
#include "Game/Ui/Game/Templates/TemplatesHelpers.h"
#include "Game/Ui/Game/Templates/TemplatesKit.h"
#include "Game/Ui/Game/Templates/TemplatesLoad.h"
#include "Game/Ui/Game/Templates/TemplatesReads.h"
#include "Game/Ui/Game/Templates/TemplatesSummary.h"

using namespace ITemplatesReads;

namespace {

// Lets the player name a build and write it to the template store. The build comes from the
// opening parameter or from an agent: skills are read at once, while equipment is requested and
// arrives later by message, and until then saving stays off. The name box and the list drive each
// other: typing selects the matching entry, and selecting an entry fills or clears the box, with a
// flag to keep the two from looping. UpdateButtons and UpdateSummary derive what is shown from
// that state. Saving closes the window, and the result goes to the chat.
constexpr uint32_t TYPE_NONE = ACCOUNT_TEMPLATE_TYPES;
constexpr uint32_t SUMMARY_STYLE = 0x1100, EDIT_STYLE = 0x40100, LABEL_STYLE = 0x100, LABEL_COLOR = 0xFFFFEAB8;
constexpr uint32_t TEXT_NAME_LABEL = 50801, TEXT_NO_CAPTION = 3;
constexpr uint32_t TEXT_SAVED = 50529, TEXT_NOT_WRITTEN = 54103, TEXT_BAD_NAME = 54104, TEXT_HERO_LEFT = 55528;
constexpr uint32_t TEXT_CAPTION_SKILLS = 58904, TEXT_CAPTION_EQUIP = 58903;
// The layout call in TemplatesSaveProc gives the length of this list as a literal 3, so the two
// must change together.
constexpr uint32_t LEFT_BUTTONS[] = {TEMPLATES_SAVE_CHILD_CLOSE, TEMPLATES_SAVE_CHILD_SAVE, TEMPLATES_SAVE_CHILD_OPEN};

// One per window: allocated on FRAME_MSG_CREATE, kept in the frame's param and freed on
// FRAME_MSG_DESTROY. type decides which of equip and skill is in use.
struct Save {
    uint32_t frameId = 0;
    uint32_t source = 0;        // 0 when none or once the hero left
    // A copy, so that HeroLeft can still name the hero after source has been set to 0.
    std::u16string sourceName;  // coded
    // Starts one past the last valid type, a value Create's range check rejects.
    uint32_t type = TYPE_NONE;
    // True once the build is filled in; it never goes back to false. Only equipment taken from an
    // agent leaves Create without it.
    bool ready = false;
    bool settingName = false;  // the window changes the name box itself
    AccountTemplateDataEquip equip = {};
    AccountTemplateDataSkill skill = {};
};

// Null before creation and after destruction, which is why the message handlers test it.
Save* Get(const FrameMsgHdr* hdr) { return hdr->param ? (Save*)*hdr->param : nullptr; }
uint32_t Child(const Save& w, uint32_t code) { return FrameGetChild(w.frameId, code); }

// Looks only at the build the type uses; the other one stays at its empty initial value.
bool Valid(const Save& w) {
    return w.type == ACCOUNT_TEMPLATE_TYPE_SKILL ? TemplatesSkillsIsValid(w.skill) : TemplatesEquipmentIsValid(w.equip);
}

std::u16string Typed(const Save& w) { return TemplatesKitEditText(Child(w, TEMPLATES_SAVE_CHILD_NAME)); }

// The flag covers just the change notice sent while CtlEditSetText runs. Without it, OnNotify
// would take the window's own text for typing and call MatchName in the middle of handling a
// selection.
void SetName(Save& w, const char16_t* text) {
    w.settingName = true;
    CtlEditSetText(Child(w, TEMPLATES_SAVE_CHILD_NAME), text);
    w.settingName = false;
}

void UpdateButtons(const Save& w) {
    const uint32_t save = Child(w, TEMPLATES_SAVE_CHILD_SAVE), open = Child(w, TEMPLATES_SAVE_CHILD_OPEN);
    // Stays false until the build is ready, so a window waiting for equipment shows Save,
    // disabled, and not Open.
    bool folder = false;
    if (w.ready) {
        const TemplatesListSelection s = TemplatesKitSelection(Child(w, TEMPLATES_SAVE_CHILD_LIST));
        // Save and Open take turns. A selection of {0, 1}, which MatchName makes for a new name,
        // still counts as a template and keeps Save shown.
        folder = !s.isTemplate;
        if (folder) TemplatesKitLabel(open, TemplatesKitOpenText(s));
    }
    FrameShow(save, !folder);
    FrameShow(open, folder);
    FrameEnable(save, w.ready && Valid(w) && !Typed(w).empty());
    // Swapping the buttons or giving Open another text changes the button row, so it has to be
    // laid out again.
    FrameInvalidateLayout(w.frameId);
}

void UpdateSummary(const Save& w) {
    const uint32_t summary = Child(w, TEMPLATES_SAVE_CHILD_SUMMARY);
    const std::u16string typed = Typed(w);
    // A typed name wins, then the agent's name put into a text chosen by type, and last the
    // neutral text. Once the hero has left, source is 0 and the second choice drops out.
    const char16_t* caption =
        !typed.empty() ? TemplatesKitLiteral(typed)
        : w.source ? TextCodeFormat(w.type == ACCOUNT_TEMPLATE_TYPE_SKILL ? TEXT_CAPTION_SKILLS : TEXT_CAPTION_EQUIP,
                                    TEXT_PARAM_CODED1, w.sourceName.c_str(), TEXT_PARAM_END)
                   : TextCode(TEXT_NO_CAPTION);
    FrameSendMsg(summary, TEMPLATES_SUMMARY_MSG_SET_CAPTION, (void*)caption, nullptr);
    // Without a build there is nothing to point to: the summary gets null here and not the still
    // empty equip.
    if (!w.ready) FrameSendMsg(summary, TEMPLATES_SUMMARY_MSG_SHOW_STORED, nullptr, nullptr);
    else if (w.type == ACCOUNT_TEMPLATE_TYPE_SKILL)
        FrameSendMsg(summary, TEMPLATES_SUMMARY_MSG_SHOW_SKILLS, (void*)&w.skill, nullptr);
    else FrameSendMsg(summary, TEMPLATES_SUMMARY_MSG_SHOW_EQUIP, (void*)&w.equip, nullptr);
}

// The list is given the address of a local, so it must take the values during the call. Id 0 is
// used in two ways: {0, 1} for a name no template has, {0, 0} for a typed "..\".
void Select(const Save& w, uint32_t id, uint32_t isTemplate) {
    TemplatesListSelection s = {id, isTemplate};
    FrameSendMsg(Child(w, TEMPLATES_SAVE_CHILD_LIST), TEMPLATES_LIST_MSG_SELECT, &s, nullptr);
}

// The typed name means what the store would take it for: a folder of the shown one when it
// ends in a backslash, else a template of that name (or none).
void MatchName(Save& w) {
    std::u16string typed = Typed(w);
    const std::u16string path = TemplatesKitPath(Child(w, TEMPLATES_SAVE_CHILD_LIST));
    std::u16string name;
    // With "builds\" shown, typing "war\" drops the last backslash and looks for the folder war
    // inside builds. If it is found, the box is emptied and Open replaces Save, so Enter then
    // opens the folder.
    if (!typed.empty() && typed.back() == u'\\') {
        typed.pop_back();
        // One level at a time: "a\b\" becomes "a\b", which still holds a backslash, so no folder
        // is looked up.
        const uint32_t folder = TemplatesKitJoin(path, typed, &name) && typed.find(u'\\') == std::u16string::npos
                                    ? StoreFindFolder(w.type, name.c_str())
                                    : 0;
        if (folder) {
            Select(w, folder, 0);
            SetName(w, u"");
        } else if (typed == u"..") {
            Select(w, 0, 0);
            SetName(w, u"");
        } else {
            return;
        }
    } else {
        // A name that cannot be joined to the path counts as no match, like an unused one. Either
        // way the typed text stays in the box.
        const uint32_t id = TemplatesKitJoin(path, typed, &name) ? StoreFindTemplate(w.type, name.c_str()) : 0;
        Select(w, id, 1);
    }
    // Needed even if the selection did not change: going from one unused name to another still
    // alters the caption and whether the box is empty.
    UpdateButtons(w);
    UpdateSummary(w);
}

// The chat line depends on error alone: 3 reports saved, 2 not written, and any other value a bad
// name. The bool the store returns is not used.
void DoSave(Save& w) {
    const std::u16string typed = Typed(w);
    ASSERT_TEXT(!typed.empty(), "templateName[0]");
    std::u16string name;
    uint32_t error = 1;  // a name the store's paths cannot hold is a bad name
    if (TemplatesKitJoin(TemplatesKitPath(Child(w, TEMPLATES_SAVE_CHILD_LIST)), typed, &name) && w.ready && Valid(w)) {
        // Set to the saved value before the call, so the store has to write error only when
        // something goes wrong.
        error = 3;
        if (w.type == ACCOUNT_TEMPLATE_TYPE_SKILL) StoreSaveSkills(name.c_str(), w.skill, &error);
        else StoreSaveEquipment(name.c_str(), w.equip, &error);
    }
    const uint32_t text = error == 3 ? TEXT_SAVED : error == 2 ? TEXT_NOT_WRITTEN : TEXT_BAD_NAME;
    const std::u16string typeName = TemplatesGetTypeName(0, w.type);
    ShowChat(TextCodeFormat(text, TEXT_PARAM_CODED1, typeName.c_str(), TEXT_PARAM_STR2, name.c_str(), TEXT_PARAM_END));
}

// Settles the build first, then makes the children, and only then updates them, since
// UpdateButtons and UpdateSummary send messages to the list, the box and the summary.
void Create(Save& w, const TemplatesOpenSave* param) {
    ASSERT_TEXT(param, "createParam");
    w.type = param->type;
    w.source = param->agentId;
    ASSERT_TEXT(w.type < TYPE_NONE, "m_templateType < ACCOUNT_TEMPLATE_TYPES");
    if (w.source) {
        const char16_t* name = ReadAgentName(w.source);
        ASSERT_TEXT(name, "sourceAgentCodedName");
        w.sourceName = name;
        if (w.type == ACCOUNT_TEMPLATE_TYPE_EQUIP) {
            // With no inventory nothing is requested, so ready stays false and Save stays
            // disabled.
            if (const uint32_t inventory = ReadAgentInventory(w.source)) RequestEquipSpec(inventory);
        } else {
            TemplatesSkillsFromAgent(w.source, &w.skill);
            w.ready = true;
        }
    } else {
        // Copied by value; the opening parameter need not outlive the creation.
        if (w.type == ACCOUNT_TEMPLATE_TYPE_SKILL) w.skill = param->skill;
        else w.equip = param->equip;
        w.ready = true;
    }
    TemplatesKitButton(w.frameId, TEMPLATES_BUTTON_STYLE, TEMPLATES_SAVE_CHILD_CLOSE, TEMPLATES_TEXT_CLOSE);
    TemplatesKitButton(w.frameId, TEMPLATES_BUTTON_STYLE, TEMPLATES_SAVE_CHILD_OPEN, TEMPLATES_TEXT_OPEN);
    TemplatesKitButton(w.frameId, TEMPLATES_BUTTON_STYLE, TEMPLATES_SAVE_CHILD_SAVE, TEMPLATES_TEXT_SAVE);
    TemplatesKitButton(w.frameId, TEMPLATES_BUTTON_STYLE, TEMPLATES_SAVE_CHILD_REFRESH, TEMPLATES_TEXT_REFRESH);
    const uint32_t edit =
        FrameCreate(w.frameId, EDIT_STYLE, TEMPLATES_SAVE_CHILD_NAME, UiCtlEditProc, nullptr, nullptr);
    // Limits the typed part only. The shown folder's path is put before it later, so the joined
    // name can still be too long and the result of TemplatesKitJoin has to be checked.
    FrameSendMsg(edit, CTL_EDIT_MSG_SET_MAX_CHARS, (void*)(uintptr_t)TEMPLATES_PATH_CHARS, nullptr);
    const uint32_t list = FrameCreate(w.frameId, 0, TEMPLATES_SAVE_CHILD_LIST, TemplatesListProc, nullptr, nullptr);
    FrameSendMsg(list, TEMPLATES_LIST_MSG_SET_TYPE, (void*)(uintptr_t)w.type, nullptr);
    FrameCreate(w.frameId, SUMMARY_STYLE, TEMPLATES_SAVE_CHILD_SUMMARY, TemplatesSummaryProc, nullptr, nullptr);
    const uint32_t label = FrameCreate(w.frameId, LABEL_STYLE, TEMPLATES_SAVE_CHILD_LABEL, CtlTextProc,
                                       (void*)TextCode(TEXT_NAME_LABEL), nullptr);
    uint32_t color = LABEL_COLOR;
    FrameSendMsg(label, CTL_TEXT_MSG_SET_COLOR, &color, nullptr);
    UpdateButtons(w);
    UpdateSummary(w);
    // Subscribed after the children exist, because the handlers of both messages update them.
    FrameSubscribeMsg(w.frameId, UI_MSG_EQUIP_SPEC_READY);
    FrameSubscribeMsg(w.frameId, UI_MSG_HERO_REMOVED);
    TemplatesKitDefaultSize(w.frameId, TEMPLATES_SAVE_CHILD_SUMMARY);
}

// The message may name any inventory, so the first test drops those of other agents. It also drops
// a repeated answer, which would replace a build already shown, and one that comes after the hero
// left.
void SpecReady(Save& w, uint32_t inventory) {
    if (w.ready || w.type != ACCOUNT_TEMPLATE_TYPE_EQUIP || !w.source || inventory != ReadAgentInventory(w.source))
        return;
    AccountTemplateDataEquip described = {};
    const bool equipValid = ReadEquipSpec(inventory, &described);
    ASSERT_TEXT(equipValid, "equipValid");
    // The server's description is not yet in template form; only the converted copy is kept for
    // the summary and for saving.
    TemplatesEquipmentFromDescription(described, &w.equip);
    w.ready = true;
    UpdateButtons(w);
    UpdateSummary(w);
}

// Clearing source makes SpecReady ignore a late answer. A build that was already read stays in the
// window and can still be saved; the notice appears only if the equipment never came.
void HeroLeft(Save& w) {
    w.source = 0;
    if (!w.ready)
        TemplatesKitHeroNotice(w.frameId, TEMPLATES_SAVE_CHILD_NOTICE,
                               TextCodeFormat(TEXT_HERO_LEFT, TEXT_PARAM_CODED1, w.sourceName.c_str(), TEXT_PARAM_END));
    FrameSendMsg(Child(w, TEMPLATES_SAVE_CHILD_LIST), TEMPLATES_LIST_MSG_SET_AGENT, nullptr, nullptr);
    UpdateButtons(w);
}

// A selection with id 0 leaves the box alone. MatchName selects {0, 1} while the player types a
// new name, and clearing the box then would wipe out the typing.
void OnListSelected(Save& w, const TemplatesListSelection* s) {
    if (s && s->isTemplate && s->id) {
        const char16_t* name = ReadTemplateName(s->id);
        SetName(w, name ? name : u"");
    } else if (s && !s->isTemplate && s->id) {
        SetName(w, u"");
    }
    UpdateButtons(w);
    UpdateSummary(w);
}

void OnNotify(Save& w, const FrameNotifyMsg& n) {
    const uint32_t list = Child(w, TEMPLATES_SAVE_CHILD_LIST);
    const bool click = n.notifyId == CTL_BTN_NOTIFY_CLICK;
    switch (n.childCode) {
        case TEMPLATES_SAVE_CHILD_CLOSE:
            if (click) FrameDestroy(w.frameId);
            return;
        case TEMPLATES_SAVE_CHILD_OPEN:
            if (!click) return;
            FrameSendMsg(list, TEMPLATES_LIST_MSG_ENTER, nullptr, nullptr);
            // Entering a folder changes the selection, so the choice between Save and Open is made
            // again.
            UpdateButtons(w);
            return;
        case TEMPLATES_SAVE_CHILD_SAVE:
            if (!click) return;
            DoSave(w);
            // Closes whatever the store answered. The destroy message deletes w, so nothing may
            // use it after this call.
            FrameDestroy(w.frameId);
            return;
        case TEMPLATES_SAVE_CHILD_REFRESH:
            if (click) FrameSendMsg(list, TEMPLATES_LIST_MSG_REFRESH, nullptr, nullptr);
            return;
        case TEMPLATES_SAVE_CHILD_NAME:
            if (n.notifyId == CTL_EDIT_NOTIFY_CHANGED && !w.settingName) {
                MatchName(w);
            } else if (n.notifyId == CTL_EDIT_NOTIFY_ENTER) {
                const uint32_t save = Child(w, TEMPLATES_SAVE_CHILD_SAVE);
                // Enter presses whichever of the two buttons UpdateButtons left visible, so a
                // selected folder is opened and a name is saved.
                TemplatesKitClick(FrameIsShown(save) ? save : Child(w, TEMPLATES_SAVE_CHILD_OPEN));
            } else if (n.notifyId == CTL_EDIT_NOTIFY_ESCAPE && FrameHasKeyFocus(n.frameId)) {
                FrameSetKeyFocus(0);
            }
            return;
        case TEMPLATES_SAVE_CHILD_LIST:
            if (n.notifyId == TEMPLATES_LIST_NOTIFY_DESELECTED) {
                UpdateButtons(w);
                UpdateSummary(w);
            } else if (n.notifyId == TEMPLATES_LIST_NOTIFY_ACTIVATED) {
                // Takes the way of the Save button, so the window also closes afterwards.
                TemplatesKitClick(Child(w, TEMPLATES_SAVE_CHILD_SAVE));
            } else if (n.notifyId == TEMPLATES_LIST_NOTIFY_SELECTED) {
                OnListSelected(w, (const TemplatesListSelection*)n.p1);
            }
            return;
        default: return;
    }
}

}  // namespace

// Cases that return keep their message from FrameDefProc; creation, destruction, sizing and
// unknown messages go on to it.
void TemplatesSaveProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Save* w = Get(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            ASSERT_TEXT(!w, "!*hdr.param");
            w = new Save;
            *hdr->param = (uintptr_t)w;
            w->frameId = hdr->frameId;
            // p1 points to the pointer to the opening parameter, hence the double indirection. A
            // null p1 becomes a null param, which Create asserts on.
            Create(*w, p1 ? *(const TemplatesOpenSave* const*)p1 : nullptr);
            break;
        case FRAME_MSG_DESTROY:
            delete w;
            // Reset so that Get returns null, not the freed window, for a message that comes
            // later.
            if (hdr->param) *hdr->param = 0;
            break;
        case FRAME_MSG_NOTIFY:
            if (w) OnNotify(*w, *(const FrameNotifyMsg*)p1);
            return;
        case FRAME_MSG_SIZED:
            if (w) {
                const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
                const TemplatesKitParts parts = {LEFT_BUTTONS,
                                                 3,
                                                 TEMPLATES_SAVE_CHILD_REFRESH,
                                                 TEMPLATES_SAVE_CHILD_LABEL,
                                                 TEMPLATES_SAVE_CHILD_NAME,
                                                 TEMPLATES_SAVE_CHILD_SUMMARY,
                                                 TEMPLATES_SAVE_CHILD_LIST,
                                                 TEMPLATES_SAVE_CHILD_NOTICE};
                TemplatesKitLayout(w->frameId, parts, m->clientW, m->clientH);
            }
            break;
        case UI_MSG_EQUIP_SPEC_READY:
            if (w && p1) SpecReady(*w, *(const uint32_t*)p1);
            return;
        case UI_MSG_HERO_REMOVED:
            // The second word of the message is compared with the agent. Testing source first
            // keeps a window without an agent, whose source is 0, from matching a 0 there.
            if (w && w->source && p1 && ((const uint32_t*)p1)[1] == w->source) HeroLeft(*w);
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
