/*
 * Hands the game view, and the modules it works with, the window procedures they cannot name
 * themselves. One function does it through setters: most windows go in under a dialog id, while
 * the book, the world map and the vendor, party and guild modules have setters of their own. The
 * checks before it pair constants and structures that two modules declare separately for the same
 * messages; a mismatch stops the build instead of showing up as a misread message at run time.
 */
#include "Game/Main/MainCliWindows.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "Game/Composite/Composite.h"
#include "Game/Ui/Game/Attributes/AttribFrame.h"
#include "Game/Ui/Game/Book/BkMain.h"
#include "Game/Ui/Game/Controls/GmPosseLabel.h"
#include "Game/Ui/Game/Feat/FeatBoard.h"
#include "Game/Ui/Game/Friends/GmFriendsList.h"
#include "Game/Ui/Game/GmAgentDoll.h"
#include "Game/Ui/Game/GmAgentStatus.h"
#include "Game/Ui/Game/GmApi.h"
#include "Game/Ui/Game/GmCtlColorPick.h"
#include "Game/Ui/Game/GmCtlItemImage.h"
#include "Game/Ui/Game/GmCtlSkList.h"
#include "Game/Ui/Game/GmDeckBuilder.h"
#include "Game/Ui/Game/GmDoll.h"
#include "Game/Ui/Game/GmGold.h"
#include "Game/Ui/Game/GmStartMenu.h"
#include "Game/Ui/Game/GmTipItem.h"
#include "Game/Ui/Game/GmView.h"
#include "Game/Ui/Game/GmViewWorldMap.h"
#include "Game/Ui/Game/Guild/GuildInvite.h"
#include "Game/Ui/Game/Inventory/Inv.h"
#include "Game/Ui/Game/Inventory/InvAccount.h"
#include "Game/Ui/Game/Inventory/InvAux.h"
#include "Game/Ui/Game/Inventory/InvEquipSet.h"
#include "Game/Ui/Game/Inventory/InvSalvage.h"
#include "Game/Ui/Game/Map/GmMapWindow.h"
#include "Game/Ui/Game/Map/GmMapWorld.h"
#include "Game/Ui/Game/Party/PtFormation.h"
#include "Game/Ui/Game/Party/PtUtil.h"
#include "Game/Ui/Game/PvpItem/PvpItemCreate.h"
#include "Game/Ui/Game/Templates/TemplatesCode.h"
#include "Game/Ui/Game/Templates/TemplatesLoad.h"
#include "Game/Ui/Game/Templates/TemplatesManage.h"
#include "Game/Ui/Game/Templates/TemplatesSave.h"
#include "Game/Ui/Game/Templates/TemplatesStorageMenu.h"
#include "Game/Ui/Game/Vendor/VnGuildTabard.h"
#include "Game/Ui/Game/Vendor/VnItem.h"
#include "Game/Ui/Game/Vendor/VnUnlockHero.h"
#include "Game/Ui/Game/Vendor/VnUnlockItem.h"
#include "Game/Ui/Game/Vendor/VnUnlockSkill.h"

// The vendor entries speak to the view's item controls in these words.
static_assert(VN_ITEM_IMAGE_MSG_SET_ITEM == GM_CTL_ITEM_MSG_SET_ITEM &&
              VN_ITEM_IMAGE_MSG_SET_FLAGS == GM_CTL_ITEM_MSG_SET_FLAGS);
// A sender fills its own structure and the control reads the bytes as its own type, so both must
// have one size. Size alone does not prove the field order: a change to one structure has to be
// repeated in the other.
static_assert(sizeof(VnItemImageSet) == sizeof(GmCtlItemSetMsg) &&
              sizeof(VnItemImageParams) == sizeof(GmCtlItemImageParams));
static_assert(sizeof(VnItemTipParams) == sizeof(GmTipItemParams) && VN_GOLD_MSG_SET_AMOUNT == GOLD_MSG_SET_AMOUNT);
static_assert(VN_ITEM_IMAGE_FLAG_NO_BACKGROUND == GM_CTL_ITEM_FLAG_NO_BACKGROUND &&
              VN_ITEM_IMAGE_FLAG_MARK == GM_CTL_ITEM_FLAG_MARK_A);
static_assert(VN_GOLD_STYLE_SHOW_AFFORDABILITY == GOLD_STYLE_SHOW_AFFORDABILITY);
// The guild invite box is given GmGoldProc below, so its amount message must carry the number that
// the gold control answers to.
static_assert(GUILD_GOLD_MSG_SET_AMOUNT == GOLD_MSG_SET_AMOUNT);
// The tabard is held on the vendor side as plain 32-bit words, so the word array must cover
// exactly the bytes of a CpsTabard.
static_assert(VN_DOLL_MSG_SET_AGENT == AGENT_DOLL_MSG_SET_AGENT && VN_DOLL_MSG_SET_TABARD == AGENT_DOLL_MSG_SET_COLORS &&
              VN_DOLL_MSG_POSE == AGENT_DOLL_MSG_POSE && sizeof(VnDollPose) == sizeof(GmDollPoseMsg) &&
              sizeof(uint32_t[VN_TABARD_WORDS]) == sizeof(CpsTabard));
static_assert(VN_HERO_DOLL_MSG_CAMERA == DOLL_MSG_SET_CAMERA_MODE && sizeof(VnHeroDollCamera) == sizeof(GmDollCameraMsg));
// Besides the size, the place of the selected field is checked, because two fields that trade
// places would leave the size unchanged.
static_assert(sizeof(VnColorPickParams) == sizeof(GmCtlColorPickParams) &&
              offsetof(VnColorPickParams, selected) == offsetof(GmCtlColorPickParams, selected));
static_assert(VN_COLOR_PICK_MSG_SET_PALETTE == GM_CTL_COLOR_MSG_SET_COLORS &&
              VN_COLOR_PICK_NOTIFY_PICKED == GM_CTL_COLOR_NOTIFY_PICKED &&
              sizeof(VnColorPickPalette) == sizeof(GmCtlColorPickColors) &&
              offsetof(VnColorPickPalette, selected) == offsetof(GmCtlColorPickColors, selected));

// Only registers procedures and creates no window, which is why it has to run before the view is
// made. A new dialog whose module sits above the view's needs its line here.
void MainCliGiveGameWindows() {
    GmViewDialogSetProc(GM_VIEW_DLG_ATTRIBUTES, AttribFrameProc);
    // The deck builder shows the attribute panel and the skill templates' storage menu.
    GmDeckBuilderSetPaneProcs(AttribFrameProc, TemplatesStorageMenuProc);
    GmViewDialogSetProc(GM_VIEW_DLG_FEAT_BOARD, FeatBoardProc);
    GmViewDialogSetProc(GM_VIEW_DLG_FRIENDS, GmFriendsDlgProc);
    GmViewSetBookProc(BkMainProc);
    GmViewDialogSetProc(GM_VIEW_DLG_INVENTORY, InvProc);
    GmViewDialogSetProc(GM_VIEW_DLG_INV_ACCOUNT, InvAccountProc);
    GmViewDialogSetProc(GM_VIEW_DLG_INV_AGGREGATE, InvAggregateProc);
    GmViewDialogSetProc(GM_VIEW_DLG_INV_AUXILIARY, InvAuxiliaryProc);
    // The skill list and the item controls that the vendor pages show sit above the vendor
    // windows too.
    VnSetSkillListProc(GmCtlSkListProc);
    // The initialisers are positional, so their order must follow the members of VnItemControls:
    // item image, item tip, gold, stack tip.
    const VnItemControls vendorControls = {GmCtlItemImageProc, GmTipItemProc, GmGoldProc, GmTipItemStackProc};
    VnSetItemControls(&vendorControls);
    const VnTabardControls tabardControls = {GmAgentDollProc, GmCtlColorPickProc};
    VnSetTabardControls(&tabardControls);
    VnSetItemTypeText(GmApiItemTypeText);
    VnSetHeroDollProc(GmDollProc);
    GmViewDialogSetProc(GM_VIEW_DLG_INV_EQUIP_SET, InvEquipSetProc);
    GmViewDialogSetProc(GM_VIEW_DLG_INV_UPGRADE, InvUpgradeProc);
    GmViewDialogSetProc(GM_VIEW_DLG_SALVAGE, InvSalvageProc);
    GmViewDialogSetProc(GM_VIEW_DLG_PVP_ITEM_CREATE, PvpItemCreate);
    // The template dialogs in the view's order: code, load (equipment, skills each), manage, save.
    const FrameProc templates[] = {TemplatesCodeProc,   TemplatesCodeProc, TemplatesLoadProc, TemplatesLoadProc,
                                   TemplatesManageProc, TemplatesSaveProc, TemplatesSaveProc};
    // Ties the table's length to the view's count, so a template dialog added there cannot be left
    // without a procedure here.
    static_assert(std::size(templates) == GM_VIEW_TEMPLATE_DIALOGS, "one procedure per template dialog");
    // The position in the table is the offset from the first template id: index 2 gives
    // TemplatesLoadProc to GM_VIEW_DLG_TEMPLATES_FIRST + 2. The ids must therefore stay
    // consecutive and in the table's order.
    for (uint32_t index = 0; index < std::size(templates); ++index)
        GmViewDialogSetProc(GM_VIEW_DLG_TEMPLATES_FIRST + index, templates[index]);
    GmViewDialogSetProc(GM_VIEW_DLG_MAP_WINDOW, GmMapWindowProc);
    GmViewSetWorldMapProc(GmMapWorldProc);
    // The party window's entries name their agents with the view's agent status control.
    PtAgentNameSetBaseProc(GmAgentStatusProc);
    // The party entry's name procedure is set apart from the base procedure of the agent name
    // control above; the two setters take different controls.
    PtPartyEntrySetNameProc(GmPosseLabelProc);
    // The guild invite box shows its cost with the view's gold display.
    GuildInviteSetGoldProc(GmGoldProc);
    // The formation offers party search where the start menu does.
    PtFormationSetSearchRule([] { return GmStartMenuItemIsAvailable(GM_START_MENU_ITEM_PARTY_SEARCH); });
}
