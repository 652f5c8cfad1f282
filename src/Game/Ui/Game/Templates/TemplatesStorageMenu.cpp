// The template storage menu and its icon pictures.
#include "Game/Ui/Game/Templates/TemplatesStorageMenu.h"

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Account/Cli/AcctCliTemplate.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Controls/UiCtlDropMenu.h"
#include "Game/Ui/Game/Templates/TemplatesSave.h"

namespace {

// Hosts a drop menu as child 0 and fills it with entries for the template windows that suit one
// agent and one template type. The agent and type live in a Menu record hung on the frame's param
// slot, and the two set messages change them. The drop menu's fill notification leads to Fill,
// which asks by broadcast which windows are open and greys their entries; its chosen notification
// leads to Choose, which broadcasts an open request. Broadcasts that a window opened or closed
// pass through Concerns and, if they matter to this type, make the menu refill.
constexpr uint32_t TYPE_SKILL = 0, TYPE_EQUIP = 1, TYPE_NONE = 2;
constexpr uint32_t DROP_MENU_STYLE = 0x280;
constexpr uint32_t MAP_EXPLORABLE = 1;
constexpr uint32_t TEXT_LOAD = 54455, TEXT_SAVE = 54457, TEXT_MANAGE = 54456, TEXT_CODE = 59953;

// Allocated on create and deleted on destroy. agentId 0 and type TYPE_NONE mean not set yet, which
// is how a new menu starts.
struct Menu {
    uint32_t frameId;
    uint32_t agentId;
    uint32_t type;
};

// Null when the frame has no param slot or the slot is still zero, so handlers must test the
// result.
Menu* GetMenu(const FrameMsgHdr* hdr) { return hdr->param ? (Menu*)*hdr->param : nullptr; }

// The answer comes back through p2 during the broadcast. It starts at 0, so a dialog nobody
// answers for counts as closed.
bool IsOpen(uint32_t dialog) {
    uint32_t open = 0;
    FrameBroadcastMsg(UI_MSG_TEMPLATES_DIALOG_IS_OPEN, (void*)(uintptr_t)dialog, &open);
    return open != 0;
}

// Any type but TYPE_EQUIP maps to the skill window, so callers rule out TYPE_NONE first. Entry 3
// (save) with type 0 gives dialog 6, with type 1 dialog 5.
uint32_t DialogOf(uint32_t entry, uint32_t type) {
    const bool equip = type == TYPE_EQUIP;
    switch (entry) {
    case TEMPLATES_STORAGE_LOAD: return equip ? TEMPLATES_DIALOG_LOAD_EQUIP : TEMPLATES_DIALOG_LOAD_SKILL;
    case TEMPLATES_STORAGE_SAVE: return equip ? TEMPLATES_DIALOG_SAVE_EQUIP : TEMPLATES_DIALOG_SAVE_SKILL;
    case TEMPLATES_STORAGE_MANAGE: return TEMPLATES_DIALOG_MANAGE;
    // Each type has its own code window: asking for the other one would grey the entry
    // while the wrong window is open and leave it live while its own is.
    default: return equip ? TEMPLATES_DIALOG_CODE_EQUIP : TEMPLATES_DIALOG_CODE_SKILL;
    }
}

// Entries show their text; their pictures wait for the icon art.
void Add(const Menu& menu, uint32_t entry, uint32_t text, bool greyed) {
    UiCtlDropMenuEntryRecord record = {entry, {nullptr, nullptr, nullptr, TextCode(text)}};
    // The disabled form is a message of its own, so the greyed state is fixed when the entry is
    // added and changes only through a refill.
    FrameSendMsg(FrameGetChild(menu.frameId, 0), greyed ? UI_CTL_DROP_MENU_MSG_ADD_DISABLED : UI_CTL_DROP_MENU_MSG_ADD,
                 &record, nullptr);
}

// Without a type only manage is listed; a type without an agent adds code; type and agent together
// give all four entries.
void Fill(const Menu& menu) {
    if (menu.type != TYPE_NONE) AccountCliTemplateLoad(menu.type);
    const bool typed = menu.type != TYPE_NONE, full = typed && menu.agentId;
    if (full) {
        const bool explorable = MissionCliGetMap() == MAP_EXPLORABLE;
        // Loading is greyed in an explorable map even while its window is closed; saving stays
        // available there.
        Add(menu, TEMPLATES_STORAGE_LOAD, TEXT_LOAD, IsOpen(DialogOf(TEMPLATES_STORAGE_LOAD, menu.type)) || explorable);
        Add(menu, TEMPLATES_STORAGE_SAVE, TEXT_SAVE, IsOpen(DialogOf(TEMPLATES_STORAGE_SAVE, menu.type)));
    }
    Add(menu, TEMPLATES_STORAGE_MANAGE, TEXT_MANAGE, IsOpen(TEMPLATES_DIALOG_MANAGE));
    if (typed) Add(menu, TEMPLATES_STORAGE_CODE, TEXT_CODE, IsOpen(DialogOf(TEMPLATES_STORAGE_CODE, menu.type)));
}

// The requests are locals of this function, so a receiver must copy whatever it keeps beyond the
// broadcast.
void Choose(const Menu& menu, uint32_t entry) {
    switch (entry) {
    case TEMPLATES_STORAGE_LOAD: {
        // Type first, then agent: Concerns reads word 0 of this record as the type.
        uint32_t request[2] = {menu.type, menu.agentId};
        FrameBroadcastMsg(UI_MSG_TEMPLATES_OPEN_LOAD, request, nullptr);
        return;
    }
    case TEMPLATES_STORAGE_SAVE: {
        // The whole record: without an agent the save window reads the build from it.
        TemplatesOpenSave request = {};
        // Fill lists save only when there is an agent, so the build data stays zeroed and the
        // agent is the source.
        request.type = menu.type;
        request.agentId = menu.agentId;
        FrameBroadcastMsg(UI_MSG_TEMPLATES_OPEN_SAVE, &request, nullptr);
        return;
    }
    case TEMPLATES_STORAGE_MANAGE: {
        uint32_t request[1] = {menu.type};
        FrameBroadcastMsg(UI_MSG_TEMPLATES_OPEN_MANAGE, request, nullptr);
        return;
    }
    case TEMPLATES_STORAGE_CODE: {
        TemplatesOpenCode request = {menu.agentId, menu.type, u"", nullptr};
        FrameBroadcastMsg(UI_MSG_TEMPLATES_OPEN_CODE, &request, nullptr);
        return;
    }
    default: ASSERT_TEXT(false, "No valid case for switch variable 'entry'");
    }
}

// Entries are built in Fill alone; this just tells the drop menu that its contents are out of
// date.
void Refill(const Menu& menu) { FrameSendMsg(FrameGetChild(menu.frameId, 0), UI_CTL_DROP_MENU_MSG_REFILL, nullptr, nullptr); }

// Whether a template notification concerns this menu's windows.
bool Concerns(const Menu& menu, uint32_t msgId, const void* p1) {
    // p1 differs by message: closing passes a dialog index by value, opening passes a pointer to a
    // request record.
    switch (msgId) {
    case UI_MSG_TEMPLATES_DIALOG_CLOSE: {
        const uint32_t dialog = (uint32_t)(uintptr_t)p1;
        ASSERT_TEXT(dialog < TEMPLATES_DIALOGS, "dialog < GM_INT_TEMPLATES_DIALOGS");
        // The manage entry is in the menu whatever the type, so its window matters to every menu.
        if (dialog == TEMPLATES_DIALOG_MANAGE) return true;
        const bool skill = dialog == TEMPLATES_DIALOG_CODE_SKILL || dialog == TEMPLATES_DIALOG_LOAD_SKILL ||
                           dialog == TEMPLATES_DIALOG_SAVE_SKILL;
        // With manage and the skill dialogs ruled out, 0, 2 and 5 remain, all equipment. A menu of
        // TYPE_NONE matches neither side.
        return menu.type == (skill ? TYPE_SKILL : TYPE_EQUIP);
    }
    case UI_MSG_TEMPLATES_OPEN_LOAD:
    case UI_MSG_TEMPLATES_OPEN_SAVE: return p1 && ((const uint32_t*)p1)[0] == menu.type;
    case UI_MSG_TEMPLATES_OPEN_MANAGE: return true;
    // TemplatesOpenCode begins with the agent, so the type is word 1 here, not word 0.
    case UI_MSG_TEMPLATES_OPEN_CODE: return p1 && ((const uint32_t*)p1)[1] == menu.type;
    default: return false;
    }
}

}  // namespace

void TemplatesStorageMenuIconProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CREATE) {
        // p1 points to the create parameter, and the index is the parameter's own value; without a
        // pointer it counts as icon 0.
        const uint32_t icon = p1 ? (uint32_t)*(const uintptr_t*)p1 : 0;
        ASSERT_TEXT(icon < TEMPLATES_STORAGE_ICONS, "iconIndex < STORAGE_ICONS");
    }
    UiCtlDropMenuBtnProc(hdr, p1, p2);
}

void TemplatesStorageMenuProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Menu* menu = GetMenu(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!menu, "!*hdr.param");
        // The record goes into the slot before the drop menu exists, because a notification that
        // finds no record is not turned into entries.
        menu = new Menu{hdr->frameId, 0, TYPE_NONE};
        *hdr->param = (uintptr_t)menu;
        UiCtlDropMenuCreate create = {TemplatesStorageMenuIconProc, nullptr};
        FrameCreate(hdr->frameId, DROP_MENU_STYLE, 0, UiCtlDropMenuProc, &create, nullptr);
        for (uint32_t msg : {UI_MSG_TEMPLATES_DIALOG_CLOSE, UI_MSG_TEMPLATES_OPEN_LOAD, UI_MSG_TEMPLATES_OPEN_SAVE,
                             UI_MSG_TEMPLATES_OPEN_MANAGE, UI_MSG_TEMPLATES_OPEN_CODE})
            FrameSubscribeMsg(hdr->frameId, msg);
        return;
    }
    case FRAME_MSG_DESTROY:
        delete menu;
        // Clearing the slot makes later messages see no menu instead of a deleted one.
        if (hdr->param) *hdr->param = 0;
        break;
    case FRAME_MSG_NOTIFY: {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (!menu || !n || n->childCode != 0) break;
        if (n->notifyId == UI_CTL_DROP_MENU_NOTIFY_FILL) Fill(*menu);
        if (n->notifyId == UI_CTL_DROP_MENU_NOTIFY_CHOSEN) Choose(*menu, (uint32_t)(uintptr_t)n->p1);
        return;
    }
    case TEMPLATES_STORAGE_MSG_SET_AGENT:
        ASSERT_TEXT(menu, "ptr");
        // An unchanged agent causes no refill, so senders may repeat the message freely.
        if (menu->agentId == (uint32_t)(uintptr_t)p1) return;
        menu->agentId = (uint32_t)(uintptr_t)p1;
        Refill(*menu);
        return;
    case TEMPLATES_STORAGE_MSG_SET_TYPE: {
        ASSERT_TEXT(menu, "ptr");
        const uint32_t type = (uint32_t)(uintptr_t)p1;
        // TYPE_NONE is a valid value here, hence <= rather than <.
        ASSERT_TEXT(type <= TYPE_NONE, "templateType <= ACCOUNT_TEMPLATE_TYPES");
        if (menu->type == type) return;
        menu->type = type;
        Refill(*menu);
        return;
    }
    default:
        // The subscribed window broadcasts arrive here; a message that Concerns rejects goes on to
        // the default procedure.
        if (menu && Concerns(*menu, hdr->msgId, p1)) {
            Refill(*menu);
            return;
        }
        break;
    }
    FrameDefProc(hdr, p1, p2);
}
