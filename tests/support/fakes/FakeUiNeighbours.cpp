#include "support/fakes/FakeUiNeighbours.h"

#include <cstring>
#include <string>

#include "Base/Os/Win32/Install/In.h"
#include "Engine/Event/Event.h"
#include "Game/Download/Download.h"
#include "Game/Composite/Composite.h"
#include "Game/Friend/Friend.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Model/Model.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Ui/UiLanguage.h"
#include "Net/FileCli/FileCli.h"
#include "support/CallLog.h"

FakeUiKnobs g_fakeUi;

int32_t InGetTerritory() { return g_fakeUi.installTerritory; }
uint32_t NetGameClientGetAccountTerritory() { return g_fakeUi.accountTerritory; }
bool MissionCliIsGameMaster() { return g_fakeUi.gameMaster; }
uint32_t MissionCliGetMap() { return g_fakeUi.map; }
uint32_t MissionCliGetMissionKind() { return g_fakeUi.missionKind; }
uint32_t MissionCliGetDistrictRegion() { return g_fakeUi.districtLanguage; }
uint32_t NetGameClientGetTerritory() { return g_fakeUi.territory; }
void MissionCliGetReconnectInfo(uint8_t out[24]) { memcpy(out, g_fakeUi.reconnectAddress, 24); }
void MissionCliGetMissionInfo(uint8_t out[24]) { memcpy(out, g_fakeUi.missionAddress, 24); }
void NetGameClientGetLatency(uint32_t* latest, uint32_t* average) {
    *latest = g_fakeUi.pingLatest;
    *average = g_fakeUi.pingAverage;
}
bool ItemCliValidate(uint32_t itemId) { return g_fakeUi.items.count(itemId) != 0; }
const ItemCliData* ItemCliGetData(uint32_t itemId) {
    auto found = g_fakeUi.items.find(itemId);
    return found == g_fakeUi.items.end() ? nullptr : &found->second;
}
void CpsSetSlotItem(HComposite, uint32_t slot, uint32_t itemId, uint32_t dyeColor) {
    CallLogAdd("CpsSetSlotItem(" + std::to_string(slot) + "," + std::to_string(itemId) + "," +
               std::to_string(dyeColor) + ")");
}
uint32_t CharCliAppearancePack(uint32_t slot, uint32_t value) { return (value & 0xF) << (slot * 4); }
uint32_t CharCliAppearanceUnpack(uint32_t slot, uint32_t packed) { return (packed >> (slot * 4)) & 0xF; }

namespace {

constexpr uint32_t FAKE_COMPOSITE_KEY = HandleKey('f', 'c', 'p', 's');
constexpr uint32_t FAKE_LOOK_RACE = 4, FAKE_LOOK_SEX = 6;

class CFakePlayerComposite : public CRefObj {
public:
    explicit CFakePlayerComposite(uint32_t appearance) : m_appearance(appearance) { ++g_fakeUi.liveComposites; }
    ~CFakePlayerComposite() override { --g_fakeUi.liveComposites; }
    uint32_t m_appearance;
};

CFakePlayerComposite* FakeCompositeGet(HComposite composite) {
    return (CFakePlayerComposite*)HandleGet(HandleOf(composite), FAKE_COMPOSITE_KEY);
}

}  // namespace

HComposite CpsCreatePlayer(uint32_t, uint32_t, uint32_t appearance, const float position[3], HModel* model,
                           float* scale) {
    CallLogAdd("CpsCreatePlayer(" + std::to_string(appearance) + ")");
    if (CharCliAppearanceUnpack(FAKE_LOOK_RACE, appearance) == g_fakeUi.unknownRace) return nullptr;
    if (model) *model = ModelCreateFromFile(u"player", position, 0, nullptr);
    if (scale) *scale = 1.0f;
    return (HComposite)HandleCreate(new CFakePlayerComposite(appearance), "HComposite", FAKE_COMPOSITE_KEY, nullptr,
                                    nullptr);
}
// In place unless race or sex differ; the scale follows the height slot (1 + slot / 100).
uint32_t CpsUpdateAppearance(HComposite composite, uint32_t appearance, float* scale) {
    CFakePlayerComposite* fake = FakeCompositeGet(composite);
    const uint32_t fixed = CharCliAppearancePack(FAKE_LOOK_RACE, 0xF) | CharCliAppearancePack(FAKE_LOOK_SEX, 0xF);
    if ((fake->m_appearance & fixed) != (appearance & fixed)) return 0;
    fake->m_appearance = appearance;
    const int32_t height = (int32_t)(CharCliAppearanceUnpack(5, appearance) << 28) >> 28;
    if (scale) *scale = 1.0f + (float)height / 100.0f;
    return 1;
}
void CpsSetComponentItem(HComposite composite, uint32_t compositeId, uint32_t color, uint32_t colorExtra) {
    FakeCompositeGet(composite);
    CallLogAdd("CpsEquip(" + std::to_string(compositeId) + "," + std::to_string(color) + "," +
               std::to_string(colorExtra) + ")");
}
void CpsClearItems(HComposite composite) {
    FakeCompositeGet(composite);
    CallLogAdd("CpsClearItems");
}
void CpsSetLocalPlayer(HComposite composite) {
    CallLogAdd(composite ? "CpsSetLocalPlayer(1)" : "CpsSetLocalPlayer(0)");
}
bool CpsIsItem(uint32_t id) { return id < g_fakeUi.compositeItems; }

bool DownloadIsActive() { return g_fakeUi.downloadActive; }
void DownloadTrackBegin(bool, bool) { CallLogAdd("DownloadTrackBegin"); }
void DownloadTrackEnd() { CallLogAdd("DownloadTrackEnd"); }
void DownloadTrackGetBytes(uint32_t, const FileCliProgress&, uint32_t* bytes) { *bytes = g_fakeUi.downloadBytes; }
uint32_t FileCliGetProgress(FileCliProgress* progress) {
    *progress = {};
    return 0;
}

void NetGameClientSetLanguage(uint32_t language) { CallLogAdd("NetLanguage(" + std::to_string(language) + ")"); }
void MissionCliSetLanguage(uint32_t language) { CallLogAdd("MissionLanguage(" + std::to_string(language) + ")"); }
void MissionCliSetSecondLanguage(uint32_t language) { CallLogAdd("MissionAudio(" + std::to_string(language) + ")"); }

void DownloadRequestFiles(uint32_t count, const uint32_t* baseIds, uint32_t) {
    for (uint32_t i = 0; i < count; ++i) CallLogAdd("Download(" + std::to_string(baseIds[i]) + ")");
}

void FriendGameEntered() { CallLogAdd("FriendGameEntered"); }
void FriendGameLeft() { CallLogAdd("FriendGameLeft"); }

// The event recorder's password switch, which the edit boxes compiled in reach; no window here
// holds one.
void EvtRecSecretEntryBegin() {}
void EvtRecSecretEntryEnd() {}

// The event loop's quit (the restart box after a restart), logged as "EventQuit".
void EventQuit() { CallLogAdd("EventQuit"); }

void FakeUiRegisterTextFilesOnce() {
    static bool registered = (UiLanguageRegisterTextFiles(), true);
    (void)registered;
}
