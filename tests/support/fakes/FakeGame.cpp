// Fakes of the game and network modules the program shell drives.
#include "Game/AgentView/AgentView.h"
#include "Game/Composite/Composite.h"
#include "Game/Download/Download.h"
#include "Game/Main/MainCli.h"
#include "Game/Modules/GameModules.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Game/Attributes/AttribFrame.h"
#include "Game/Ui/Game/Book/BkMain.h"
#include "Game/Ui/Game/Feat/FeatBoard.h"
#include "Game/Ui/Game/Friends/GmFriendsList.h"
#include "Game/Ui/Game/Guild/GuildInvite.h"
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
#include "Game/Ui/Game/Inventory/Inv.h"
#include "Game/Ui/Game/Inventory/InvAccount.h"
#include "Game/Ui/Game/Inventory/InvAux.h"
#include "Game/Ui/Game/Inventory/InvEquipSet.h"
#include "Game/Ui/Game/Inventory/InvSalvage.h"
#include "Game/Ui/Game/Map/GmMapWindow.h"
#include "Game/Ui/Game/Map/GmMapWorld.h"
#include "Game/Ui/Game/Party/PtFormation.h"
#include "Game/Ui/Game/Party/PtUtil.h"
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
#include "Game/Ui/Ui.h"
#include "Net/DiagLib/DiagLib.h"
#include "Net/FileCli/FileCli.h"
#include "support/CallLog.h"
#include "support/fakes/Fakes.h"

// Holds the answers the fakes below give. Apart from headlessStates, which DownloadUpdateHeadless
// uses up, they only read it.
FakeKnobs g_fake;

// Also takes the bool arguments below, which convert to 1 or 0, so a flag is logged as a digit and
// not as a word.
static std::string Num(uint32_t v) { return std::to_string(v); }

// The init and shutdown pairs log their bare names and do nothing else, so the call log alone
// shows in which order the shell starts and stops its modules.
void CpsInit() { CallLogAdd("CpsInit"); }
void CpsShutdown() { CallLogAdd("CpsShutdown"); }
void AvInit() { CallLogAdd("AvInit"); }
void AvShutdown() { CallLogAdd("AvShutdown"); }

// The registrations only store entries: nothing a start could show.
void GameModulesRegisterSlots() {}
void GameModulesRegisterTables() {}

void DownloadEnable(bool enable) { CallLogAdd("DownloadEnable(" + Num(enable) + ")"); }
// The call is logged before the knob answers, so a refused check leaves the same line as a passed
// one.
bool DownloadCheckInstance() {
    CallLogAdd("DownloadCheckInstance");
    return g_fake.checkInstance;
}
void DownloadDestroy() { CallLogAdd("DownloadDestroy"); }
// Returns at once as if the user had closed the menu. Only the uninstall flag is logged; the text
// and the last argument are dropped.
uint32_t DownloadShowInstallMenu(const char16_t*, bool uninstall, uint32_t) {
    CallLogAdd("DownloadShowInstallMenu(" + Num(uninstall) + ")");
    return DOWNLOAD_INSTALL_CLOSED;
}
// The five flags are written in parameter order with nothing between them: install mode with the
// image switch alone gives "DownloadStart(10010)". A new parameter would change every expected
// line.
bool DownloadStart(bool installMode, bool allFiles, bool fromDiscs, bool withImageSwitch, bool fqdn) {
    CallLogAdd("DownloadStart(" + Num(installMode) + Num(allFiles) + Num(fromDiscs) + Num(withImageSwitch) + Num(fqdn) +
               ")");
    return g_fake.downloadStart;
}
// Two flags side by side, not a number: "DownloadStartHeadless(10)" means all files without fqdn.
void DownloadStartHeadless(bool allFiles, bool fqdn) {
    CallLogAdd("DownloadStartHeadless(" + Num(allFiles) + Num(fqdn) + ")");
}
// Plays the test's list of states front to back, one for each call, and removes each as it is
// returned. When the list is empty the answer is done from then on, so a loop that polls until
// done ends even if the test scripted nothing. With two states listed, the third call is the first
// to get done. Polls are not logged, so their number does not disturb the expected lines.
uint32_t DownloadUpdateHeadless() {
    if (g_fake.headlessStates.empty()) return DOWNLOAD_HEADLESS_DONE;
    uint32_t state = g_fake.headlessStates.front();
    g_fake.headlessStates.erase(g_fake.headlessStates.begin());
    return state;
}
// Progress is the same at every poll and never reaches the end, so completion has to come from
// elsewhere. All three pointers are written without a check.
void DownloadPollInfo(uint32_t* phase, uint32_t* percent, uint32_t* filesRemaining) {
    *phase = 1;
    *percent = 50;
    *filesRemaining = 7;
}
// Flags are joined as in DownloadStart: waiting for requests without a loading screen gives
// "DownloadTrackBegin(10)".
void DownloadTrackBegin(bool waitForRequests, bool loadingScreen) {
    CallLogAdd("DownloadTrackBegin(" + Num(waitForRequests) + Num(loadingScreen) + ")");
}
void DownloadCloseSplash() { CallLogAdd("DownloadCloseSplash"); }

// The port is logged even when the knob makes the start fail, so a test can check both the port
// chosen and how the shell handles the failure.
int NetGameClientInit(uint32_t port) {
    CallLogAdd("NetGameClientInit(" + Num(port) + ")");
    return g_fake.netInit;
}
void NetGameClientShutdown() { CallLogAdd("NetGameClientShutdown"); }
void NetGameClientSetAuthServer(const char16_t* text) {
    CallLogAdd("NetGameClientSetAuthServer(" + CallLogUtf8(text) + ")");
}

// The mapping procedure is dropped, so no preference is ever mapped through it. The getters below
// answer zero or an empty string for every id and leave no line in the log.
void PrSetMappingProc(PrMappingProc) {}
void PrInitialize() { CallLogAdd("PrInitialize"); }
void PrFlushPending() { CallLogAdd("PrFlushPending"); }
uint32_t PrGetFlag(uint32_t) { return 0; }
uint32_t PrGetEnum(uint32_t) { return 0; }
// Never null, and a literal lives as long as the program, so the caller may keep the pointer.
const char16_t* PrGetString(uint32_t) { return u""; }
uint32_t PrGetValue(uint32_t) { return 0; }

// Logs two fields of the record, which must not be null, and leaves the log queue pointer as the
// caller set it. The knob decides whether the start succeeds.
bool UiStart(LogQueue**, const UiStartRecord* params) {
    CallLogAdd("UiStart(" + CallLogUtf8(params->email) + "," + CallLogUtf8(params->characterName) + ")");
    return g_fake.uiStart;
}
void UiCreateRoot() { CallLogAdd("UiCreateRoot"); }
// The windows the start hands the game view: nothing here opens them.
void GmViewDialogSetProc(uint32_t, FrameProc) {}
// The window procedures here are empty bodies that give the shell an address to hand over. Sending
// them a message has no effect and leaves no trace in the log.
void AttribFrameProc(const FrameMsgHdr*, void*, void*) {}
void FeatBoardProc(const FrameMsgHdr*, void*, void*) {}
void GmFriendsDlgProc(const FrameMsgHdr*, void*, void*) {}
void GmViewSetBookProc(FrameProc) {}
void BkMainProc(const FrameMsgHdr*, void*, void*) {}
void InvProc(const FrameMsgHdr*, void*, void*) {}
void InvAuxiliaryProc(const FrameMsgHdr*, void*, void*) {}
// And the controls it hands the vendor windows.
void VnSetSkillListProc(FrameProc) {}
void GmCtlSkListProc(const FrameMsgHdr*, void*, void*) {}
void VnSetItemControls(const VnItemControls*) {}
void GmTipItemStackProc(const FrameMsgHdr*, void*, void*) {}
void GmGoldProc(const FrameMsgHdr*, void*, void*) {}
void VnSetTabardControls(const VnTabardControls*) {}
void GmAgentDollProc(const FrameMsgHdr*, void*, void*) {}
void GmCtlColorPickProc(const FrameMsgHdr*, void*, void*) {}
void VnSetItemTypeText(VnItemTypeTextProc) {}
// Answers 0 for every item type, and the setter above does not keep the procedure it is given.
uint32_t GmApiItemTypeText(uint32_t, uint32_t) { return 0; }
void VnSetHeroDollProc(FrameProc) {}
void GmDollProc(const FrameMsgHdr*, void*, void*) {}
void InvAccountProc(const FrameMsgHdr*, void*, void*) {}
void InvAggregateProc(const FrameMsgHdr*, void*, void*) {}
void InvEquipSetProc(const FrameMsgHdr*, void*, void*) {}
void InvUpgradeProc(const FrameMsgHdr*, void*, void*) {}
void InvSalvageProc(const FrameMsgHdr*, void*, void*) {}
void GmMapWindowProc(const FrameMsgHdr*, void*, void*) {}
void GmMapWorldProc(const FrameMsgHdr*, void*, void*) {}
void GmViewSetWorldMapProc(FrameProc) {}
// The party entries' name control and the status control it is built on.
void GmAgentStatusProc(const FrameMsgHdr*, void*, void*) {}
void PtAgentNameSetBaseProc(FrameProc) {}
// The party's entries name their players through the posse label.
void GmPosseLabelProc(const FrameMsgHdr*, void*, void*) {}
void PtPartyEntrySetNameProc(FrameProc) {}
// The guild invite box's gold display and the formation's party search rule.
void GuildInviteSetGoldProc(FrameProc) {}
void PtFormationSetSearchRule(bool (*)()) {}
// No start menu item is ever available, so code that lists only available items gets none.
bool GmStartMenuItemIsAvailable(uint32_t) { return false; }
void TemplatesCodeProc(const FrameMsgHdr*, void*, void*) {}
void TemplatesLoadProc(const FrameMsgHdr*, void*, void*) {}
void TemplatesManageProc(const FrameMsgHdr*, void*, void*) {}
void TemplatesSaveProc(const FrameMsgHdr*, void*, void*) {}
void TemplatesStorageMenuProc(const FrameMsgHdr*, void*, void*) {}
void GmDeckBuilderSetPaneProcs(FrameProc, FrameProc) {}
void PvpItemCreate(const FrameMsgHdr*, void*, void*) {}
void UiStop() { CallLogAdd("UiStop"); }
// Gives every preference an empty table. The null pointer goes with a row count of zero, so
// callers must go by the count before they read the table.
void UiPrefGetValueTable(uint32_t, const PrMapping** table, uint32_t* rows) {
    *table = nullptr;
    *rows = 0;
}
void UiApplyFpsLimit(uint32_t fps) { CallLogAdd("UiApplyFpsLimit(" + Num(fps) + ")"); }

// Reports 0 at once without running anything; the path in the log line is the only effect.
uint32_t DiagRun(const char16_t* logPath) {
    CallLogAdd("DiagRun(" + CallLogUtf8(logPath) + ")");
    return 0;
}

// A fixed port and no log line. If the caller hands it on to NetGameClientInit, the log shows
// "NetGameClientInit(6112)".
uint32_t FileCliGetClientPort() { return 6112; }
