// The load window: list, summary, the Load button's checks and the load itself.
#include "Game/Ui/Game/Templates/TemplatesLoad.h"

#include <string>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Account/AcctTemplate.h"
#include "Game/Ui/Controls/UiTip.h"
#include "Game/Ui/Game/Templates/TemplatesHelpers.h"
#include "Game/Ui/Game/Templates/TemplatesKit.h"
#include "Game/Ui/Game/Templates/TemplatesReads.h"
#include "Game/Ui/Game/Templates/TemplatesSummary.h"

using namespace ITemplatesReads;

namespace {

// Lets the player pick a stored template and apply it to one target agent. Create takes the type
// and target, builds the buttons, list and summary and passes the target on to the last two. List
// notifications then drive the summary and the buttons, whose state comes from CanLoad; a click on
// Load runs the same check again before applying, reports in the chat and destroys the window.
// When the target hero leaves, the target becomes 0, which makes every later check fail while
// browsing goes on.
constexpr uint32_t TYPE_NONE = ACCOUNT_TEMPLATE_TYPES;
constexpr uint32_t SUMMARY_STYLE = 0x1100;
constexpr uint32_t TEXT_LOADED = 50524, TEXT_NO_CODE = 54096, TEXT_NO_FILE = 54097, TEXT_FAILED = 54098;
constexpr uint32_t TEXT_HERO_LEFT = 54099;
// Load and Open share the row: UpdateButtons shows one of them and hides the other.
constexpr uint32_t LEFT_BUTTONS[] = {TEMPLATES_LOAD_CHILD_CLOSE, TEMPLATES_LOAD_CHILD_LOAD, TEMPLATES_LOAD_CHILD_OPEN};

struct Load {
    uint32_t frameId = 0;
    uint32_t type = TYPE_NONE;
    uint32_t target = 0;        // 0 once the target hero left
    // Copied at create, so the notice and the chat line can still name the hero after it has left.
    std::u16string targetName;  // coded
};

Load* Get(const FrameMsgHdr* hdr) { return hdr->param ? (Load*)*hdr->param : nullptr; }
uint32_t Child(const Load& w, uint32_t code) { return FrameGetChild(w.frameId, code); }

// Whether the template can be loaded onto the target; the reason's text when it cannot.
bool CanLoad(const Load& w, uint32_t templateId, const char16_t** why) {
    *why = nullptr;
    // Covers an empty selection, whose id is 0, and a target that has left. Neither sets a reason,
    // so the button is disabled without a tooltip.
    if (!templateId || !w.target) return false;
    uint32_t error = 3, flags = 0;
    // The template's own type, not the window's, decides how it is read and checked.
    if (ReadTemplateType(templateId) == ACCOUNT_TEMPLATE_TYPE_EQUIP) {
        AccountTemplateDataEquip data = {};
        // An unreadable template is refused without a reason text; error is filled but the return
        // value decides.
        if (!ReadTemplateEquipment(templateId, &data, &error)) return false;
        uint32_t profession = 0;
        // The check also fills flags and profession, from which the reason text below is made.
        if (TemplatesEquipmentCanApply(w.target, data, &flags, &profession)) return true;
        *why = TemplatesGetErrorText(w.target, flags, profession, 0);
        return false;
    }
    AccountTemplateDataSkill data = {};
    if (!ReadTemplateSkills(templateId, &data, &error)) return false;
    // The skill check stands before the party lock, so flags are filled in even when the lock is
    // what refuses the load.
    if (TemplatesSkillsCanApply(w.target, data, &flags) && !ReadPartyLocked()) return true;
    // A reason is given only for skill data that is valid in itself; otherwise why stays null and
    // no tooltip appears.
    if (TemplatesSkillsIsValid(data))
        *why = TemplatesGetErrorText(w.target, flags, data.profPrimary, data.profSecondary);
    return false;
}

void UpdateButtons(const Load& w) {
    const TemplatesListSelection s = TemplatesKitSelection(Child(w, TEMPLATES_LOAD_CHILD_LIST));
    const uint32_t load = Child(w, TEMPLATES_LOAD_CHILD_LOAD), open = Child(w, TEMPLATES_LOAD_CHILD_OPEN);
    // An empty selection is {0, 1} and so does not count as a folder: Load stays visible, but
    // disabled.
    const bool folder = !s.isTemplate;
    const char16_t* why = nullptr;
    const bool can = !folder && CanLoad(w, s.id, &why);
    // A reason from the previous selection must not linger, so the tooltip is cleared whenever
    // there is none now.
    if (why) FrameSetTip(load, 0, UiTipProc, why, StrBytes(why));
    else FrameClearTip(load);
    if (folder) TemplatesKitLabel(open, TemplatesKitOpenText(s));
    FrameEnable(load, can);
    FrameShow(load, !folder);
    FrameShow(open, folder);
    // Swapping Load and Open changes which buttons take up room in the row, so it has to be laid
    // out again.
    FrameInvalidateLayout(w.frameId);
}

// Requires a selected template and asserts otherwise. The window, and w with it, is gone when this
// returns, so callers must not touch w afterwards.
void DoLoad(Load& w) {
    const TemplatesListSelection s = TemplatesKitSelection(Child(w, TEMPLATES_LOAD_CHILD_LIST));
    ASSERT_TEXT(s.isTemplate && s.id, "templateId");
    const std::u16string name = ReadTemplateName(s.id);
    // error starts at 3, which stands for no error here; a read that fails is told by any other
    // value.
    uint32_t error = 3, text = TEXT_LOADED;
    // What is read is applied only when it is in range and still passes the checks.
    const char16_t* why = nullptr;
    // Asked again at the click, because the agent's state or the party lock may have changed since
    // the button was enabled. The reason text is not used here.
    const bool can = CanLoad(w, s.id, &why);
    if (w.type == ACCOUNT_TEMPLATE_TYPE_EQUIP) {
        AccountTemplateDataEquip data = {};
        // The read comes before can in the condition, so error gets its value even when the check
        // has refused the template.
        if (ReadTemplateEquipment(s.id, &data, &error) && can) TemplatesEquipmentApply(w.target, data);
    } else {
        AccountTemplateDataSkill data = {};
        if (ReadTemplateSkills(s.id, &data, &error) && can) TemplatesSkillsApply(w.target, data);
    }
    // A read error picks the message first: 0 gives TEXT_NO_CODE, 2 gives TEXT_NO_FILE, others
    // TEXT_FAILED. With error still 3, a refused check also gives TEXT_FAILED, and only 3 together
    // with can leaves TEXT_LOADED.
    if (error != 3) text = error == 0 ? TEXT_NO_CODE : error == 2 ? TEXT_NO_FILE : TEXT_FAILED;
    else if (!can) text = TEXT_FAILED;
    const std::u16string typeName = TemplatesGetTypeName(0, w.type);
    // Target and type names are coded text, while the template's name is passed as a plain string,
    // so nothing in it is read as a code.
    ShowChat(TextCodeFormat(text, TEXT_PARAM_CODED1, w.targetName.c_str(), TEXT_PARAM_CODED2, typeName.c_str(),
                            TEXT_PARAM_STR3, name.c_str(), TEXT_PARAM_END));
    // Last on purpose: the destroy message deletes w, whose target name is used just above.
    FrameDestroy(w.frameId);
}

// param is {type, target agent}. A missing parameter, an unknown type, a zero target or an agent
// without a name asserts.
void Create(Load& w, const uint32_t* param) {
    ASSERT_TEXT(param, "createParam");
    w.type = param[0];
    w.target = param[1];
    ASSERT_TEXT(w.type < TYPE_NONE, "m_templateType < ACCOUNT_TEMPLATE_TYPES");
    ASSERT_TEXT(w.target, "m_targetAgentId");
    const char16_t* name = ReadAgentName(w.target);
    ASSERT_TEXT(name, "targetAgentCodedName");
    w.targetName = name;
    TemplatesKitButton(w.frameId, TEMPLATES_BUTTON_STYLE, TEMPLATES_LOAD_CHILD_CLOSE, TEMPLATES_TEXT_CLOSE);
    TemplatesKitButton(w.frameId, TEMPLATES_BUTTON_STYLE, TEMPLATES_LOAD_CHILD_LOAD, TEMPLATES_TEXT_LOAD);
    TemplatesKitButton(w.frameId, TEMPLATES_BUTTON_STYLE, TEMPLATES_LOAD_CHILD_OPEN, TEMPLATES_TEXT_OPEN);
    TemplatesKitButton(w.frameId, TEMPLATES_BUTTON_STYLE, TEMPLATES_LOAD_CHILD_REFRESH, TEMPLATES_TEXT_REFRESH);
    const uint32_t list = FrameCreate(w.frameId, 0, TEMPLATES_LOAD_CHILD_LIST, TemplatesListProc, nullptr, nullptr);
    const uint32_t summary =
        FrameCreate(w.frameId, SUMMARY_STYLE, TEMPLATES_LOAD_CHILD_SUMMARY, TemplatesSummaryProc, nullptr, nullptr);
    // The list needs both type and target, the summary the target alone, as its template arrives
    // later with a selection.
    FrameSendMsg(list, TEMPLATES_LIST_MSG_SET_TYPE, (void*)(uintptr_t)w.type, nullptr);
    FrameSendMsg(list, TEMPLATES_LIST_MSG_SET_AGENT, (void*)(uintptr_t)w.target, nullptr);
    FrameSendMsg(summary, TEMPLATES_SUMMARY_MSG_SET_AGENT, (void*)(uintptr_t)w.target, nullptr);
    FrameSubscribeMsg(w.frameId, UI_MSG_HERO_REMOVED);
    FrameSubscribeMsg(w.frameId, UI_MSG_PARTY_MEMBERSHIP_LOCK);
    TemplatesKitDefaultSize(w.frameId, TEMPLATES_LOAD_CHILD_SUMMARY);
    // Needs the list and the buttons to exist, since it reads the selection and sets the button
    // states from it.
    UpdateButtons(w);
}

void HeroLeft(Load& w) {
    // Cleared first: UpdateButtons below then finds no target and disables Load, and a repeated
    // removal message no longer matches.
    w.target = 0;
    TemplatesKitHeroNotice(w.frameId, TEMPLATES_LOAD_CHILD_NOTICE,
                           TextCodeFormat(TEXT_HERO_LEFT, TEXT_PARAM_CODED1, w.targetName.c_str(), TEXT_PARAM_END));
    // A null parameter is agent 0, no target, for the list and the summary alike.
    FrameSendMsg(Child(w, TEMPLATES_LOAD_CHILD_LIST), TEMPLATES_LIST_MSG_SET_AGENT, nullptr, nullptr);
    FrameSendMsg(Child(w, TEMPLATES_LOAD_CHILD_SUMMARY), TEMPLATES_SUMMARY_MSG_SET_AGENT, nullptr, nullptr);
    UpdateButtons(w);
}

// Sorts notifications by the child that sent them. Closing and loading destroy the window, so
// those cases return at once.
void OnNotify(Load& w, const FrameNotifyMsg& n) {
    const uint32_t list = Child(w, TEMPLATES_LOAD_CHILD_LIST), summary = Child(w, TEMPLATES_LOAD_CHILD_SUMMARY);
    switch (n.childCode) {
        case TEMPLATES_LOAD_CHILD_CLOSE:
            if (n.notifyId == CTL_BTN_NOTIFY_CLICK) FrameDestroy(w.frameId);
            return;
        case TEMPLATES_LOAD_CHILD_LOAD:
            if (n.notifyId == CTL_BTN_NOTIFY_CLICK) DoLoad(w);
            return;
        case TEMPLATES_LOAD_CHILD_OPEN:
            if (n.notifyId != CTL_BTN_NOTIFY_CLICK) return;
            FrameSendMsg(list, TEMPLATES_LIST_MSG_ENTER, nullptr, nullptr);
            // Read after the folder has been entered, so the buttons reflect the selection that
            // the list has now.
            UpdateButtons(w);
            return;
        case TEMPLATES_LOAD_CHILD_REFRESH:
            if (n.notifyId == CTL_BTN_NOTIFY_CLICK) FrameSendMsg(list, TEMPLATES_LIST_MSG_REFRESH, nullptr, nullptr);
            return;
        case TEMPLATES_LOAD_CHILD_LIST:
            if (n.notifyId == TEMPLATES_LIST_NOTIFY_DESELECTED) {
                UpdateButtons(w);
                // The null parameter is template id 0, so the summary stops showing the template
                // that lost the selection.
                FrameSendMsg(summary, TEMPLATES_SUMMARY_MSG_SHOW_STORED, nullptr, nullptr);
            } else if (n.notifyId == TEMPLATES_LIST_NOTIFY_ACTIVATED) {
                // A double click in the list is handed to the Load button instead of calling
                // DoLoad directly.
                TemplatesKitClick(Child(w, TEMPLATES_LOAD_CHILD_LOAD));
            } else if (n.notifyId == TEMPLATES_LIST_NOTIFY_SELECTED) {
                UpdateButtons(w);
                const TemplatesListSelection* s = (const TemplatesListSelection*)n.p1;
                // Selecting a folder sends the summary nothing.
                if (s && s->isTemplate)
                    FrameSendMsg(summary, TEMPLATES_SUMMARY_MSG_SHOW_STORED, (void*)(uintptr_t)s->id, nullptr);
            }
            return;
        default: return;
    }
}

}  // namespace

void TemplatesLoadProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Load* w = Get(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            ASSERT_TEXT(!w, "!*hdr.param");
            w = new Load;
            *hdr->param = (uintptr_t)w;
            w->frameId = hdr->frameId;
            // p1 points to the slot that holds the parameter pointer, hence the two levels. Null
            // is passed on for Create to assert.
            Create(*w, p1 ? *(const uint32_t* const*)p1 : nullptr);
            break;
        case FRAME_MSG_DESTROY:
            delete w;
            if (hdr->param) *hdr->param = 0;
            break;
        case FRAME_MSG_NOTIFY:
            if (w) OnNotify(*w, *(const FrameNotifyMsg*)p1);
            return;
        case FRAME_MSG_SIZED:
            if (w) {
                const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
                // ~0u stands for a part this window does not have, here the label and the name
                // field.
                const TemplatesKitParts parts = {LEFT_BUTTONS,
                                                 3,
                                                 TEMPLATES_LOAD_CHILD_REFRESH,
                                                 ~0u,
                                                 ~0u,
                                                 TEMPLATES_LOAD_CHILD_SUMMARY,
                                                 TEMPLATES_LOAD_CHILD_LIST,
                                                 TEMPLATES_LOAD_CHILD_NOTICE};
                TemplatesKitLayout(w->frameId, parts, m->clientW, m->clientH);
            }
            break;
        case UI_MSG_HERO_REMOVED:
            // The second value of the message is the agent id. A window whose target has already
            // left ignores further removals.
            if (w && w->target && p1 && ((const uint32_t*)p1)[1] == w->target) HeroLeft(*w);
            return;
        case UI_MSG_PARTY_MEMBERSHIP_LOCK:
            // The lock blocks skill templates in CanLoad, so Load may have to change state with no
            // new selection.
            if (w) UpdateButtons(*w);
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
