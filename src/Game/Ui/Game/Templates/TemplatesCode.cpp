// The code window: capturing or decoding the build, its buttons, and the chat link.
#include "Game/Ui/Game/Templates/TemplatesCode.h"

#include <string>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtlEdit.h"
#include "Game/Ui/Game/Templates/TemplatesHelpers.h"
#include "Game/Ui/Game/Templates/TemplatesKit.h"
#include "Game/Ui/Game/Templates/TemplatesLoad.h"
#include "Game/Ui/Game/Templates/TemplatesReads.h"
#include "Game/Ui/Game/Templates/TemplatesSave.h"
#include "Game/Ui/Game/Templates/TemplatesStorageMenu.h"
#include "Game/Ui/Game/Templates/TemplatesSummary.h"

using namespace ITemplatesReads;

namespace {

// One past the last real type, so the assert in Create rejects an unset type and an out-of-range
// one alike.
constexpr uint32_t TYPE_NONE = ACCOUNT_TEMPLATE_TYPES;
constexpr uint32_t BUTTON_STYLE = 0x40300, CODE_STYLE = 0x300, NAME_STYLE = 0x20300, SUMMARY_STYLE = 0x300;
constexpr uint32_t LABEL_STYLE = 0x20300;
constexpr uint32_t TEXT_APPLY = 50491, TEXT_CHAT = 59954, TEXT_CODE_LABEL = 59956, TEXT_NAME_LABEL = 50801;
constexpr uint32_t TEXT_OWN_EQUIP = 59955, TEXT_OWN_SKILLS = 44160;
constexpr uint32_t TEXT_CAPTION_SKILLS = 58904, TEXT_CAPTION_EQUIP = 58903;
// ShowCode sets the window title under the first value, and the text-resolved handler compares the
// message's tag with the second. They must stay equal for the title to reach the name box.
constexpr uint32_t TITLE_TAG = 5, TEXT_KIND_TITLE = 5;
// The sized handler passes this array with a literal count of 4, so a button added here needs that
// count changed too.
constexpr uint32_t LEFT_BUTTONS[] = {TEMPLATES_CODE_CHILD_CLOSE, TEMPLATES_CODE_CHILD_APPLY, TEMPLATES_CODE_CHILD_SAVE,
                                     TEMPLATES_CODE_CHILD_CHAT};

// One per window, allocated at create, kept in the frame's parameter slot and deleted at destroy.
// Only the build that matches type, equip or skill, is meaningful.
struct Code {
    uint32_t frameId = 0;
    AccountTemplateDataEquip equip = {};
    AccountTemplateDataSkill skill = {};
    std::u16string sourceName;  // coded
    // The agent whose build is captured, or 0 when the window was opened with a code and a title
    // instead.
    uint32_t source = 0;
    // Set once a build has been captured or a code parsed. Until then UpdateSummary sends
    // SHOW_STORED instead of a build.
    bool ready = false;
    // The last verdict given to UpdateButtons; the apply, save and chat clicks check it again
    // before acting.
    bool valid = false;
    bool settingCode = false;  // the window fills the code box itself
    uint32_t type = TYPE_NONE;
};

Code* Get(const FrameMsgHdr* hdr) { return hdr->param ? (Code*)*hdr->param : nullptr; }
uint32_t Child(const Code& w, uint32_t code) { return FrameGetChild(w.frameId, code); }

bool InRange(const Code& w) {
    return w.type == ACCOUNT_TEMPLATE_TYPE_SKILL ? TemplatesSkillsIsValid(w.skill) : TemplatesEquipmentIsValid(w.equip);
}

// Records the verdict and sets the three buttons from it. A false verdict also clears both builds,
// so what a failed decode left behind cannot be shown, applied or saved.
void UpdateButtons(Code& w, bool valid) {
    w.valid = valid;
    if (!valid) {
        w.skill = {};
        w.equip = {};
    }
    bool apply = false;
    if (valid) {
        const uint32_t own = ReadControlledAgent();
        // The agent is tested first because both checks assert a nonzero target. A locked party
        // holds back skill builds only; equipment does not ask for it.
        apply = w.type == ACCOUNT_TEMPLATE_TYPE_SKILL
                    ? own && TemplatesSkillsCanApply(own, w.skill, nullptr) && !ReadPartyLocked()
                    : own && TemplatesEquipmentCanApply(own, w.equip, nullptr, nullptr);
    }
    FrameEnable(Child(w, TEMPLATES_CODE_CHILD_APPLY), apply);
    FrameEnable(Child(w, TEMPLATES_CODE_CHILD_SAVE), valid);
    // The link reads "[name;code]", so a valid code with an empty name box still leaves the chat
    // button disabled.
    FrameEnable(Child(w, TEMPLATES_CODE_CHILD_CHAT),
                valid && !TemplatesKitEditText(Child(w, TEMPLATES_CODE_CHILD_NAME)).empty());
}

// Sends the summary child the caption, when there is a source agent, and then the build of the
// window's type. While an equipment capture is still awaited, ready is false and no build is sent.
void UpdateSummary(const Code& w) {
    const uint32_t summary = Child(w, TEMPLATES_CODE_CHILD_SUMMARY);
    if (w.source) {
        const char16_t* caption =
            TextCodeFormat(w.type == ACCOUNT_TEMPLATE_TYPE_SKILL ? TEXT_CAPTION_SKILLS : TEXT_CAPTION_EQUIP,
                           TEXT_PARAM_CODED1, w.sourceName.c_str(), TEXT_PARAM_END);
        FrameSendMsg(summary, TEMPLATES_SUMMARY_MSG_SET_CAPTION, (void*)caption, nullptr);
    }
    if (!w.ready) FrameSendMsg(summary, TEMPLATES_SUMMARY_MSG_SHOW_STORED, nullptr, nullptr);
    else if (w.type == ACCOUNT_TEMPLATE_TYPE_SKILL)
        FrameSendMsg(summary, TEMPLATES_SUMMARY_MSG_SHOW_SKILLS, (void*)&w.skill, nullptr);
    else FrameSendMsg(summary, TEMPLATES_SUMMARY_MSG_SHOW_EQUIP, (void*)&w.equip, nullptr);
    FrameInvalidate(w.frameId);
}

// The data as code text; empty for data out of range (never encoded).
std::u16string Encode(const Code& w, bool storedSkills) {
    if (!InRange(w)) return u"";
    Array<char16_t> code;
    if (w.type == ACCOUNT_TEMPLATE_TYPE_EQUIP) {
        AcctTemplateEncodeEquipment(w.equip, &code);
    } else {
        // The skills are converted in a copy, so making a link does not alter the build that the
        // window shows and applies.
        AccountTemplateDataSkill data = w.skill;
        if (storedSkills)
            for (uint32_t& skill : data.skill) skill = TemplatesSkillStoredForm(skill);
        AcctTemplateEncodeSkillsText(data, &code);
    }
    // An encoder that wrote nothing leaves a count of 0, which becomes an empty string without
    // touching the array's pointer.
    return code.Count() ? code.Ptr() : u"";
}

// Goes from build to text, the reverse of Parse, and is used after a capture from an agent.
void ShowCode(Code& w) {
    // While this flag is up OnNotify ignores change notices, so filling the box here cannot start
    // a Parse over the build being shown.
    w.settingCode = true;
    CtlEditSetText(Child(w, TEMPLATES_CODE_CHILD_CODE), Encode(w, false).c_str());
    w.settingCode = false;
    // Only the own character's build names the window. The title's text, once resolved, comes back
    // to the proc and is put into the name box.
    if (w.source && w.source == ReadControlledAgent())
        FrameTextSetString(w.frameId,
                           TextCodeFormat(w.type == ACCOUNT_TEMPLATE_TYPE_EQUIP ? TEXT_OWN_EQUIP : TEXT_OWN_SKILLS,
                                          TEXT_PARAM_CODED1, w.sourceName.c_str(), TEXT_PARAM_END),
                           TITLE_TAG);
    UpdateButtons(w, InRange(w));
}

// Reads the code box into the build and refreshes everything that depends on it. It also serves
// when only the name or the party lock has changed, since it ends in the same button update.
void Parse(Code& w) {
    const std::u16string text = TemplatesKitEditText(Child(w, TEMPLATES_CODE_CHILD_CODE));
    uint32_t error = 3;
    bool valid = w.type == ACCOUNT_TEMPLATE_TYPE_SKILL ? AcctTemplateDecodeSkills(text.c_str(), &w.skill, &error)
                                                       : AcctTemplateDecodeEquipment(text.c_str(), &w.equip, &error);
    // A code can decode and still carry ids or ranks outside the tables, so the range check has
    // the last word.
    valid = valid && InRange(w);
    // The buttons come before the summary: for a bad code UpdateButtons clears the build, and the
    // summary then shows the empty one rather than a half-decoded one. ready must also be set
    // first, or the summary would be sent SHOW_STORED.
    UpdateButtons(w, valid);
    w.ready = true;
    UpdateSummary(w);
}

// Encodes with skills in their stored form, unlike the code box, which shows them as they are. The
// link is a local string, so a receiver has to copy what it wants to keep after the broadcast.
void ChatLink(const Code& w) {
    const std::u16string code = Encode(w, true);
    const std::u16string name = TemplatesKitEditText(Child(w, TEMPLATES_CODE_CHILD_NAME));
    const std::u16string link = u"[" + name + u";" + code + u"]";
    FrameBroadcastMsg(UI_MSG_CHAT_INSERT, (void*)link.c_str(), nullptr);
}

void OpenSave(const Code& w) {
    // Starts zeroed and receives only the build of the window's type, so the other one reaches the
    // save window empty.
    TemplatesOpenSave open = {};
    open.type = w.type;
    if (w.type == ACCOUNT_TEMPLATE_TYPE_SKILL) open.skill = w.skill;
    else open.equip = w.equip;
    FrameBroadcastMsg(UI_MSG_TEMPLATES_OPEN_SAVE, &open, nullptr);
}

// Builds the children, then fills them in one of two ways: from the agent in agentId, or, when
// that is 0, from the code and title in the parameter. The children must exist first, because
// every later step finds them by their code.
void Create(Code& w, const TemplatesOpenCode* param) {
    ASSERT_TEXT(param, "createParam");
    w.type = param->type;
    w.source = param->agentId;
    ASSERT_TEXT(w.type < TYPE_NONE, "m_templateType < ACCOUNT_TEMPLATE_TYPES");
    if (w.source) {
        const char16_t* name = ReadAgentName(w.source);
        ASSERT_TEXT(name, "sourceAgentCodedName");
        w.sourceName = name;
    }
    TemplatesKitButton(w.frameId, BUTTON_STYLE, TEMPLATES_CODE_CHILD_CLOSE, TEMPLATES_TEXT_CLOSE);
    TemplatesKitButton(w.frameId, BUTTON_STYLE, TEMPLATES_CODE_CHILD_APPLY, TEXT_APPLY);
    TemplatesKitButton(w.frameId, BUTTON_STYLE, TEMPLATES_CODE_CHILD_SAVE, TEMPLATES_TEXT_SAVE);
    TemplatesKitButton(w.frameId, BUTTON_STYLE, TEMPLATES_CODE_CHILD_CHAT, TEXT_CHAT);
    FrameCreate(w.frameId, CODE_STYLE, TEMPLATES_CODE_CHILD_CODE, UiCtlEditProc, nullptr, nullptr);
    const uint32_t name =
        FrameCreate(w.frameId, NAME_STYLE, TEMPLATES_CODE_CHILD_NAME, UiCtlEditProc, nullptr, nullptr);
    FrameSendMsg(name, CTL_EDIT_MSG_SET_MAX_CHARS, (void*)(uintptr_t)TEMPLATES_PATH_CHARS, nullptr);
    const uint32_t summary =
        FrameCreate(w.frameId, SUMMARY_STYLE, TEMPLATES_CODE_CHILD_SUMMARY, TemplatesSummaryProc, nullptr, nullptr);
    FrameCreate(w.frameId, LABEL_STYLE, TEMPLATES_CODE_CHILD_CODE_LABEL, CtlTextProc, (void*)TextCode(TEXT_CODE_LABEL),
                nullptr);
    FrameCreate(w.frameId, LABEL_STYLE, TEMPLATES_CODE_CHILD_NAME_LABEL, CtlTextProc, (void*)TextCode(TEXT_NAME_LABEL),
                nullptr);
    FrameSendMsg(summary, TEMPLATES_SUMMARY_MSG_SET_AGENT, (void*)(uintptr_t)w.source, nullptr);
    // Nothing is known yet, so all three buttons start disabled and stay so while an equipment
    // capture is pending.
    UpdateButtons(w, false);
    if (w.source) {
        if (w.type == ACCOUNT_TEMPLATE_TYPE_EQUIP) {
            // Equipment is not at hand at once: it is requested here and SpecReady finishes the
            // job when the description arrives. Skills are read directly in the other branch.
            if (const uint32_t inventory = ReadAgentInventory(w.source)) RequestEquipSpec(inventory);
        } else {
            TemplatesSkillsFromAgent(w.source, &w.skill);
            w.ready = true;
            ShowCode(w);
        }
    } else {
        const char16_t* title = param->title ? param->title : u"";
        FrameSendMsg(summary, TEMPLATES_SUMMARY_MSG_SET_TITLE, (void*)title, nullptr);
        // The name goes in before Parse, whose button update reads the name box to decide on the
        // chat link.
        CtlEditSetText(name, title);
        w.settingCode = true;
        CtlEditSetText(Child(w, TEMPLATES_CODE_CHILD_CODE), param->code ? param->code : u"");
        w.settingCode = false;
        Parse(w);
    }
    UpdateSummary(w);
    FrameSubscribeMsg(w.frameId, UI_MSG_EQUIP_SPEC_READY);
    FrameSubscribeMsg(w.frameId, UI_MSG_PARTY_MEMBERSHIP_LOCK);
    TemplatesKitDefaultSize(w.frameId, TEMPLATES_CODE_CHILD_SUMMARY);
}

// The message names an inventory, which may belong to another agent, so it has to match the source
// agent's. Once ready is set, further answers are ignored and do not overwrite what the user may
// have edited.
void SpecReady(Code& w, uint32_t inventory) {
    if (w.ready || w.type != ACCOUNT_TEMPLATE_TYPE_EQUIP || !w.source || inventory != ReadAgentInventory(w.source))
        return;
    AccountTemplateDataEquip described = {};
    const bool equipValid = ReadEquipSpec(inventory, &described);
    ASSERT_TEXT(equipValid, "equipValid");
    // Converts rather than copies, because the description may name slots that a template leaves
    // out.
    TemplatesEquipmentFromDescription(described, &w.equip);
    w.ready = true;
    ShowCode(w);
    UpdateSummary(w);
}

void OnNotify(Code& w, const FrameNotifyMsg& n) {
    const bool click = n.notifyId == CTL_BTN_NOTIFY_CLICK;
    switch (n.childCode) {
        case TEMPLATES_CODE_CHILD_CLOSE:
            if (click) FrameDestroy(w.frameId);
            return;
        case TEMPLATES_CODE_CHILD_APPLY:
            // valid says only that the code reads in range. Whether the character can take the
            // build was decided in UpdateButtons, which enables Apply accordingly.
            if (!click || !w.valid) return;
            if (w.type == ACCOUNT_TEMPLATE_TYPE_SKILL) TemplatesSkillsApply(ReadControlledAgent(), w.skill);
            else TemplatesEquipmentApply(ReadControlledAgent(), w.equip);
            return;
        case TEMPLATES_CODE_CHILD_SAVE:
            if (click && w.valid) OpenSave(w);
            return;
        case TEMPLATES_CODE_CHILD_CHAT:
            if (click && w.valid) ChatLink(w);
            return;
        case TEMPLATES_CODE_CHILD_CODE:
        case TEMPLATES_CODE_CHILD_NAME:
            // A name edit parses too, as the chat button depends on the name; the unchanged code
            // simply decodes to the same build again.
            if (n.notifyId == CTL_EDIT_NOTIFY_CHANGED && !w.settingCode) Parse(w);
            return;
        default: return;
    }
}

}  // namespace

void TemplatesCodeProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Code* w = Get(hdr);
    // Notifications and the two subscribed UI messages return from their case; the others break
    // and go on to FrameDefProc.
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            ASSERT_TEXT(!w, "!*hdr.param");
            w = new Code;
            *hdr->param = (uintptr_t)w;
            w->frameId = hdr->frameId;
            Create(*w, p1 ? *(const TemplatesOpenCode* const*)p1 : nullptr);
            break;
        case FRAME_MSG_DESTROY:
            delete w;
            // Clearing the slot means that any message arriving after this one finds no window
            // instead of a deleted one.
            if (hdr->param) *hdr->param = 0;
            break;
        case FRAME_MSG_NOTIFY:
            if (w) OnNotify(*w, *(const FrameNotifyMsg*)p1);
            return;
        case FRAME_MSG_TEXT_RESOLVED: {
            const FrameTextResolvedMsg* m = (const FrameTextResolvedMsg*)p1;
            // Gives the name box the resolved window title as its text, so a captured build of the
            // own character has a name from the start.
            if (w && m && m->tag == TEXT_KIND_TITLE && m->text) {
                CtlEditSetText(Child(*w, TEMPLATES_CODE_CHILD_NAME), m->text);
                // Setting the text notifies nothing, yet the name box changed as if typed: the
                // chat button waits on a name.
                Parse(*w);
            }
            break;
        }
        case FRAME_MSG_SIZED:
            if (w) {
                const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
                const TemplatesKitParts parts = {LEFT_BUTTONS,
                                                 4,
                                                 ~0u,
                                                 TEMPLATES_CODE_CHILD_NAME_LABEL,
                                                 TEMPLATES_CODE_CHILD_NAME,
                                                 TEMPLATES_CODE_CHILD_SUMMARY,
                                                 TEMPLATES_CODE_CHILD_CODE,
                                                 ~0u};
                TemplatesKitLayout(w->frameId, parts, m->clientW, m->clientH);
            }
            break;
        case UI_MSG_EQUIP_SPEC_READY:
            if (w && p1) SpecReady(*w, *(const uint32_t*)p1);
            return;
        case UI_MSG_PARTY_MEMBERSHIP_LOCK:
            // Apply for skills depends on the party lock, so a change of the lock has to run the
            // button update again.
            if (w) Parse(*w);
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
