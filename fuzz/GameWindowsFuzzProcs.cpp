/*
 * Hands window procedures from the attribute, book, inventory, template, map and other modules to
 * the game view, the deck builder, the vendor windows and the party lists. Each receiver takes
 * them through its own setter: the view mostly by dialog row, the vendor code partly as small
 * tables of controls. Nothing here calls a procedure itself; they are passed as function pointers.
 */
#include "GameWindowsFuzzProcs.h"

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
#include "Game/Ui/Game/GmTipItem.h"
#include "Game/Ui/Game/GmView.h"
#include "Game/Ui/Game/GmViewWorldMap.h"
#include "Game/Ui/Game/Inventory/Inv.h"
#include "Game/Ui/Game/Inventory/InvAccount.h"
#include "Game/Ui/Game/Inventory/InvAux.h"
#include "Game/Ui/Game/Inventory/InvEquipSet.h"
#include "Game/Ui/Game/Inventory/InvSalvage.h"
#include "Game/Ui/Game/Map/GmMapWindow.h"
#include "Game/Ui/Game/Map/GmMapWorld.h"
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

// The view's windows whose modules sit above the view's own, as the program's start gives
// them (MainCli.cpp).
void GameWindowsFuzzGiveProcs() {
    GmViewDialogSetProc(GM_VIEW_DLG_ATTRIBUTES, AttribFrameProc);
    // The attribute procedure goes out twice, as a dialog row of the view above and as a pane of
    // the deck builder here, so a change to it reaches both.
    GmDeckBuilderSetPaneProcs(AttribFrameProc, TemplatesStorageMenuProc);
    GmViewDialogSetProc(GM_VIEW_DLG_FEAT_BOARD, FeatBoardProc);
    GmViewDialogSetProc(GM_VIEW_DLG_FRIENDS, GmFriendsDlgProc);
    GmViewSetBookProc(BkMainProc);
    GmViewDialogSetProc(GM_VIEW_DLG_INVENTORY, InvProc);
    GmViewDialogSetProc(GM_VIEW_DLG_INV_ACCOUNT, InvAccountProc);
    GmViewDialogSetProc(GM_VIEW_DLG_INV_AGGREGATE, InvAggregateProc);
    GmViewDialogSetProc(GM_VIEW_DLG_INV_AUXILIARY, InvAuxiliaryProc);
    VnSetSkillListProc(GmCtlSkListProc);
    // Filled by position, so the order must follow the member order of VnItemControls.
    const VnItemControls vendorControls = {GmCtlItemImageProc, GmTipItemProc, GmGoldProc, GmTipItemStackProc};
    VnSetItemControls(&vendorControls);
    const VnTabardControls tabardControls = {GmAgentDollProc, GmCtlColorPickProc};
    VnSetTabardControls(&tabardControls);
    VnSetItemTypeText(GmApiItemTypeText);
    VnSetHeroDollProc(GmDollProc);
    GmViewDialogSetProc(GM_VIEW_DLG_INV_EQUIP_SET, InvEquipSetProc);
    GmViewDialogSetProc(GM_VIEW_DLG_INV_UPGRADE, InvUpgradeProc);
    GmViewDialogSetProc(GM_VIEW_DLG_SALVAGE, InvSalvageProc);
    // Passed by name like the others, not called, though it lacks their Proc suffix.
    GmViewDialogSetProc(GM_VIEW_DLG_PVP_ITEM_CREATE, PvpItemCreate);
    // The position is the offset from the first template row: index 4 gives TemplatesManageProc to
    // GM_VIEW_DLG_TEMPLATES_FIRST + 4. The code, load and save procedures each serve two
    // neighbouring rows.
    const FrameProc templates[] = {TemplatesCodeProc,   TemplatesCodeProc, TemplatesLoadProc, TemplatesLoadProc,
                                   TemplatesManageProc, TemplatesSaveProc, TemplatesSaveProc};
    // The bound comes from the view, not from the table, so the seven entries must cover
    // GM_VIEW_TEMPLATE_DIALOGS or the loop reads past the end.
    for (uint32_t index = 0; index < GM_VIEW_TEMPLATE_DIALOGS; ++index)
        GmViewDialogSetProc(GM_VIEW_DLG_TEMPLATES_FIRST + index, templates[index]);
    GmViewDialogSetProc(GM_VIEW_DLG_MAP_WINDOW, GmMapWindowProc);
    // Unlike the map window above, the world map has a setter of its own and takes no dialog row.
    GmViewSetWorldMapProc(GmMapWorldProc);
    PtAgentNameSetBaseProc(GmAgentStatusProc);
    PtPartyEntrySetNameProc(GmPosseLabelProc);
}
