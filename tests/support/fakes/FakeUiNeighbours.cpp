#include "support/fakes/FakeUiNeighbours.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "Base/Os/Win32/Install/In.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Event/Event.h"
#include "Engine/Map/Map.h"
#include "Game/AgentView/AgentView.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/Img/ImgFormat.h"
#include "Engine/Model/Model.h"
#include "Engine/Sound/Snd.h"
#include "Engine/Text/Text.h"
#include "Engine/Sound/SndPlay.h"
#include "Game/Composite/Data/CpsData.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Chat/ChatLog.h"
#include "Game/Composite/Composite.h"
#include "Game/Download/Download.h"
#include "Game/Friend/Friend.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Mission/CharSummary.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/Feature.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Ui/UiGameMap.h"
#include "Game/Ui/UiLanguage.h"
#include "Net/FileCli/FileCli.h"
#include "support/CallLog.h"

FakeUiKnobs g_fakeUi;

int32_t InGetTerritory() { return g_fakeUi.installTerritory; }
void InSetTerritory(int32_t territory) { g_fakeUi.installTerritory = territory; }
uint32_t NetGameClientGetAccountTerritory() { return g_fakeUi.accountTerritory; }
int32_t NetGameClientGetRegion(int32_t* region) {
    *region = g_fakeUi.region;
    return g_fakeUi.region == -1 ? -1 : 0;
}
bool MissionCliIsGameMaster() { return g_fakeUi.gameMaster; }
bool MissionCliIsLoginKindSpecial() { return g_fakeUi.loginKindSpecial; }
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
// A creature figure from its two files; it answers as a player composite of appearance 0.
HComposite CpsCreateMonster(uint32_t skeletonFileId, uint32_t geometryFileId, const float position[3], HModel* model,
                            float* scale) {
    CallLogAdd("CpsCreateMonster(" + std::to_string(skeletonFileId) + "," + std::to_string(geometryFileId) + ")");
    if (model) *model = ModelCreateFromFile(u"monster", position, 0, nullptr);
    if (scale) *scale = 1.0f;
    return (HComposite)HandleCreate(new CFakePlayerComposite(0), "HComposite", FAKE_COMPOSITE_KEY, nullptr, nullptr);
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
void CpsSetComponentMask(HComposite composite, uint32_t showBase, uint32_t, uint32_t, uint32_t) {
    FakeCompositeGet(composite);
    CallLogAdd("CpsSetPartMask(" + std::to_string(~showBase) + ")");
}
void CpsSetTabard(HComposite composite, const CpsTabard*, uint32_t teamColor) {
    FakeCompositeGet(composite);
    CallLogAdd("CpsSetColors(" + std::to_string(teamColor) + ")");
}
void CpsSetTeamColor(HComposite composite, uint32_t teamColor) {
    FakeCompositeGet(composite);
    CallLogAdd("CpsSetTeamColor(" + std::to_string(teamColor) + ")");
}
void CpsClearTeamColor(HComposite composite) { FakeCompositeGet(composite); }
HModel CpsGetModel(HComposite composite) {
    FakeCompositeGet(composite);
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    return ModelCreateFromFile(u"player", origin, 0, nullptr);
}
void CpsSetLocalPlayer(HComposite composite) {
    CallLogAdd(composite ? "CpsSetLocalPlayer(1)" : "CpsSetLocalPlayer(0)");
}

// Each icon is a new 4 x 4 texture, so two icons are two objects.
static HGrTexture FakeIcon(const std::string& call) {
    CallLogAdd(call);
    return GrTextureCreateEmpty(GR_FORMAT_ARGB8888, {4, 4}, 0, 0);
}
HGrTexture CpsItemLoadUiTexture(uint32_t itemId) {
    const auto item = g_fakeUi.items.find(itemId);
    if (g_fakeUi.itemIconsFromFiles && item != g_fakeUi.items.end() && item->second.fileId) {
        char16_t path[3];
        MakeArchiveFilePath(item->second.fileId, path);
        return GrTextureCreateFromFile(path, 0);
    }
    return FakeIcon("CpsIcon(" + std::to_string(itemId) + ")");
}
HGrTexture CpsLoadUiTexture(uint32_t fileId, uint32_t itemFlags) {
    return FakeIcon("CpsIcon(" + std::to_string(fileId) + "," + std::to_string(itemFlags) + ")");
}
HGrTexture CpsLoadUiTextureFile(uint32_t fileId) { return FakeIcon("CpsPicture(" + std::to_string(fileId) + ")"); }
HGrTexture CpsLoadUiTextureColored(uint32_t fileId, uint32_t itemFlags, uint32_t color, uint32_t colorExtra) {
    return FakeIcon("CpsIcon(" + std::to_string(fileId) + "," + std::to_string(itemFlags) + "," +
                    std::to_string(color) + "," + std::to_string(colorExtra) + ")");
}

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

// The game root's neighbours.
namespace {
std::string N(uint32_t v) { return std::to_string((int32_t)v); }
}  // namespace

bool MissionCliIsConnected() { return g_fakeUi.connected; }
bool MissionCliIsObserver() { return g_fakeUi.observer; }
bool MissionCliIsChatUnrestricted() { return false; }
bool MissionCliGetGameReadyFlag() { return g_fakeUi.gameReady; }
uint64_t MissionCliGetServerTime() { return g_fakeUi.serverTime; }
bool MissionCliIsRedirectPending() { return g_fakeUi.redirectPending; }
bool MissionCliReconnectRecordMatches(const uint8_t*) { return g_fakeUi.reconnectMatches; }
void MissionCliDeleteReconnectRecord() { CallLogAdd("DeleteReconnectRecord"); }
bool MissionCliReconnect() {
    CallLogAdd("Reconnect");
    return g_fakeUi.reconnectStarts;
}
void MissionCliCancelAll() { CallLogAdd("CancelConnect"); }
void MissionCliCancelConnect() { CallLogAdd("EndGameConnection"); }
void MissionCliRetryRequest() { CallLogAdd("RetryRequest"); }
void GuildCliReset() { CallLogAdd("GuildReset"); }
void DownloadClearRequests() { CallLogAdd("DownloadClearRequests"); }
void DownloadResetUrgent() { CallLogAdd("DownloadResetUrgent"); }
void DownloadSetMode(uint32_t mode) { CallLogAdd("DownloadMode(" + std::to_string(mode) + ")"); }
void DownloadRequestManifestUrgent() { CallLogAdd("DownloadManifests"); }
// The server keeps no settings for the account.
void NetGameClientGetAuthData(Array<uint8_t>*) {}
uint32_t MissionCliGetMissionId() { return g_fakeUi.mission; }
bool MissionCliProgressGet(uint32_t id, MissionCliProgress* out) {
    *out = {};
    auto at = g_fakeUi.progress.find(id);
    if (at == g_fakeUi.progress.end()) return false;
    const FakeUiProgress& p = at->second;
    *out = {id, p.label.empty() ? nullptr : p.label.c_str(), p.tip.empty() ? nullptr : p.tip.c_str(), p.value, p.rate, p.fill,
            p.x, p.y};
    return true;
}
void MissionCliProgressAdvance(float seconds) {
    for (auto& [id, p] : g_fakeUi.progress) p.fill = std::clamp(p.fill + seconds * p.rate, 0.0f, 1.0f);
}
int32_t MissionCliGetDistrict() { return g_fakeUi.district; }
uint32_t MissionCliGetPlayedMissionId() { return g_fakeUi.playedMission; }
uint32_t MissionCliGetCreateParam() { return g_fakeUi.createParam; }
uint32_t MissionCliGetPlayerId() { return g_fakeUi.player; }
const uint8_t* MissionCliGetCharacterAppearance() {
    static const uint8_t key[16] = {7};
    return key;
}
const char16_t* MissionCliGetCharacterName() { return u"Ann"; }
void MissionCliSetAccountName(const char16_t* name) { CallLogAdd("AccountName(" + CallLogUtf8(name) + ")"); }
void MissionCliSetCharacterName(const char16_t* name) { CallLogAdd("CharacterName(" + CallLogUtf8(name) + ")"); }
// The game type by the table's own rule is the mission client's; here it is the mission's
// kind, so a test sees which mission it was asked for.
uint32_t MissionCliGetGameType(uint32_t mission, uint32_t flag) { return (mission + flag) % 17; }
void MissionCliRedirect(uint32_t kind, uint32_t mission, int32_t territory, uint32_t district, uint32_t extra) {
    CallLogAdd("Redirect(" + N(kind) + "," + N(mission) + "," + N(territory) + "," + N(district) + "," + N(extra) +
               ")");
}
void MissionCliRequestMission(uint32_t kind, const uint8_t data[16]) {
    CallLogAdd("RequestMission(" + N(kind) + "," + N(data[0]) + ")");
}
// The shared codec itself: the summaries the tests write are what a server would hold.
bool MissionCliCharSummaryDecode(uint32_t bytes, const uint8_t* data, CharSummary* summary, uint32_t* upgraded) {
    return CharSummaryDecode(bytes, data, summary, upgraded);
}
void MissionCliCharSummaryEncode(const CharSummary& summary, Array<uint8_t>* bytes) {
    CharSummaryEncode(summary, bytes);
}
void PartyCliTravelById(const uint8_t data[16], uint32_t fromGame) {
    CallLogAdd("PartyTravelById(" + N(data[0]) + "," + N(fromGame) + ")");
}
void PartyCliTravelToMap(uint32_t mission, uint32_t region, uint32_t language, uint32_t district, uint32_t fromGame) {
    CallLogAdd("PartyTravelToMap(" + N(mission) + "," + N(region) + "," + N(language) + "," + N(district) + "," +
               N(fromGame) + ")");
}
void PartyCliTravelOther(uint32_t fromGame) { CallLogAdd("PartyTravelOther(" + N(fromGame) + ")"); }
void FriendSetStatus(uint32_t status) { CallLogAdd("FriendStatus(" + N(status) + ")"); }
bool NetGameClientHasPortalSession() { return g_fakeUi.portalSession; }
void NetGameClientPortalLogin(const char16_t* account, const char16_t* password, const char16_t* character) {
    g_fakeUi.portalAccount = account ? account : u"";
    g_fakeUi.portalPassword = password ? password : u"";
    g_fakeUi.portalCharacter = character ? character : u"";
    CallLogAdd("PortalLogin");
}
uint32_t NetGameClientQueryDistrictCounts(uint32_t kind, uint32_t mission, uint32_t region) {
    CallLogAdd("DistrictCounts(" + N(kind) + "," + N(mission) + "," + N(region) + ")");
    return 1;
}
void NetGameClientDisconnect() { CallLogAdd("NetDisconnect"); }
uint32_t NetGameClientCharacterCreate(const char16_t* name, const uint8_t[16], uint32_t bytes, const void*) {
    CallLogAdd("CharacterCreate(" + CallLogUtf8(name) + "," + N(bytes) + ")");
    return 1;
}
uint32_t NetGameClientGetCharacterAt(uint32_t index, NetCharacterEntry* out) {
    *out = {};
    if (index >= g_fakeUi.characters.size()) return 0;
    *out = g_fakeUi.characters[index];
    return 1;
}
uint32_t NetGameClientGetCharacterSummary(const char16_t* name, NetCharacterEntry* out) {
    *out = {};
    const std::u16string wanted = name ? std::u16string(name) : g_fakeUi.currentCharacter;
    if (wanted.empty()) return 0;
    for (const NetCharacterEntry& c : g_fakeUi.characters)
        if (std::u16string(c.name, std::find(c.name, c.name + NET_CHARACTER_NAME_CHARS, u'\0')) == wanted) {
            *out = c;
            return 1;
        }
    return 0;
}
uint32_t NetGameClientCharacterSelect(const char16_t* name) {
    CallLogAdd("CharacterSelect(" + CallLogUtf8(name) + ")");
    return 1;
}
uint32_t NetGameClientCharacterDelete(const char16_t* name) {
    CallLogAdd("CharacterDelete(" + CallLogUtf8(name) + ")");
    return 1;
}
uint32_t NetGameClientCharacterRename(const char16_t* name, const char16_t* newName) {
    CallLogAdd("CharacterRename(" + CallLogUtf8(name) + "," + CallLogUtf8(newName) + ")");
    return 1;
}
uint32_t NetGameClientCharacterPaidRename(const char16_t* name, const char16_t* newName) {
    CallLogAdd("CharacterPaidRename(" + CallLogUtf8(name) + "," + CallLogUtf8(newName) + ")");
    return 1;
}
void NetGameClientCancel(uint32_t mode) { CallLogAdd("NetCancel(" + N(mode) + ")"); }
uint32_t NetGameClientGetAccountFeatureCount(uint32_t featureId) {
    auto found = g_fakeUi.features.find(featureId);
    return found == g_fakeUi.features.end() ? 0 : found->second;
}
uint32_t NetGameClientGetCounter() { return g_fakeUi.paidRenamesUsed; }
void NetGameClientIncrementCounter() {
    ++g_fakeUi.paidRenamesUsed;
    CallLogAdd("PaidRenameCounted");
}
uint32_t CpsPlayerGetSummary(HComposite, CpsSummary* summary) {
    *summary = g_fakeUi.playerSummary;
    return 1;
}
bool CpsIsItem(uint32_t id) { return id && id < g_fakeUi.compositeItems && id != g_fakeUi.badItem; }
// Each composite's one file has the composite's id, so a test holds an item back by leaving
// that file out of its archive.
void CpsAddManifestFiles(uint32_t count, const uint32_t* ids, Array<uint32_t>* files) {
    for (uint32_t i = 0; i < count; ++i) files->Add(ids[i]);
}
uint32_t CpsGetClass(uint32_t id) { return CpsIsItem(id) ? 14 : 0; }
bool CpsMatchesClass(uint32_t, uint32_t, uint32_t) { return false; }
uint32_t CpsGetGeometry(uint32_t id) { return id; }
void CpsUpdatePending() {}
void MissionCliSetCharacter(const uint8_t* record) { CallLogAdd("CharacterKey(" + N(record[0]) + ")"); }
// The pre-game's sounds by archive file id and flags; the listener goes nowhere.
void SndSetListener(const float*, const float*) {}
// The distance model the game masters' sound tuner sets.
void SndSet3dSettings(float rolloff, float minScale, float maxScale, float distance) {
    char line[96];
    snprintf(line, sizeof(line), "Sound3d(%.2f,%.2f,%.1f,%.1f)", (double)rolloff, (double)minScale, (double)maxScale,
             (double)distance);
    CallLogAdd(line);
}
HSound SndPlay(const char16_t* name, uint32_t flags) {
    uint32_t stream = 0;
    CallLogAdd("Sound(" + N(ExtractArchiveFileId(name, &stream)) + "," + N(flags) + ")");
    return nullptr;
}
uint32_t CharCliAgentGetControlled() { return g_fakeUi.controlled; }
uint32_t CharCliAgentGetSecondaryProfession(uint32_t) { return 0; }
uint32_t CharCliAgentGetLevel(uint32_t) { return 0; }
uint32_t CharCliStatIsVisible(uint32_t) { return 0; }
uint32_t CharCliIsPvpCharacter() { return g_fakeUi.pvpCharacter; }
uint32_t GuildCliGetOwnGuildId() { return 0; }
uint32_t GuildCliGetGuildRank(uint32_t) { return g_fakeUi.guildRank; }
uint32_t GuildCliGuildHasFlag4(uint32_t) { return 0; }
const uint8_t* GuildCliGetOwnGuildGuid() {
    static const uint8_t guid[16] = {};
    return guid;
}
// The guild window's reads: the guild data never arrives here, so its window stays empty; its
// requests are logged as "GuildRequest(0xNN,cookie)".
uint32_t GuildCliIsRosterReceived() { return 0; }
const char16_t* GuildCliGetTextByIndex(uint32_t index) { return index < 3 ? g_fakeUi.guildTexts[index] : nullptr; }
const char16_t* GuildCliGetGuildName(uint32_t) { return nullptr; }
const char16_t* GuildCliGetGuildTag(uint32_t) { return nullptr; }
uint32_t GuildCliGetGuildValue1(uint32_t) { return 0; }
uint32_t GuildCliGetGuildValue2(uint32_t) { return 0; }
uint32_t GuildCliGetGuildValue3(uint32_t) { return 0; }
uint32_t GuildCliGetGuildValue4(uint32_t) { return 7; }
void GuildCliGetAllianceFaction(uint32_t* faction, uint32_t* points) {
    *faction = 4;
    *points = 0;
}
const GuildCliMember* GuildCliMemberEnum(uint32_t*) { return nullptr; }
const GuildCliMember* GuildCliGetMemberBySlot(uint32_t) { return nullptr; }
uint32_t GuildCliCountOfficers() { return 0; }
uint32_t GuildCliGetPlayerValue() { return 0; }
const GuildCliInvite* GuildCliEnumInvites(uint32_t*) { return nullptr; }
const GuildCliInvite* GuildCliGetInvite(uint32_t) { return nullptr; }
const uint8_t* GuildCliGetInviteGuid(uint32_t) { return nullptr; }
uint32_t GuildCliGetInviteCount(uint32_t) { return 0; }
uint32_t GuildCliGetAllianceRank(uint32_t) { return 0; }
uint32_t GuildCliGetAllianceLeader() { return 0; }
const uint8_t* GuildCliGetAllianceGuid(uint32_t) { return nullptr; }
void GuildCliGetFaction(uint32_t, uint32_t* faction, uint32_t* points) {
    *faction = 4;
    *points = 0;
}
const char16_t* GuildCliGetOwnGuildText() { return g_fakeUi.guildOwnName; }
const uint32_t* GuildCliGetGuildCape(uint32_t) { return nullptr; }
const char16_t* GuildCliGetAnnouncementText() { return u""; }
const char16_t* GuildCliGetAnnouncementAuthor() { return u""; }
const GuildCliEvent* GuildCliGetEvent(uint32_t) { return nullptr; }
uint32_t GuildCliIsAllianceLeader() { return 0; }
const GuildCliAllianceEntry* GuildCliAllianceEnum(const GuildCliAllianceEntry*) { return nullptr; }
static void GuildRequest(uint32_t msg, uint32_t cookie) {
    char text[64];
    snprintf(text, sizeof(text), "GuildRequest(%#x,%u)", msg, cookie);
    CallLogAdd(text);
}
void GuildCliSendB3(const char16_t*, uint32_t cookie) { GuildRequest(0xb3, cookie); }
void GuildCliSendB4(const char16_t*, uint32_t cookie) { GuildRequest(0xb4, cookie); }
void GuildCliSendB5(const char16_t*, uint32_t, uint32_t cookie) { GuildRequest(0xb5, cookie); }
void GuildCliAnswerInviteA(uint32_t, uint32_t cookie) { GuildRequest(0xb6, cookie); }
void GuildCliAnswerInviteB(uint32_t, uint32_t cookie) { GuildRequest(0xb7, cookie); }
void GuildCliSendB8(const char16_t*, uint32_t cookie) { GuildRequest(0xb8, cookie); }
void GuildCliSendB9(uint32_t, uint32_t cookie) { GuildRequest(0xb9, cookie); }
void GuildCliSendBA(const char16_t*, uint32_t cookie) { GuildRequest(0xba, cookie); }
void GuildCliSendBB(uint32_t cookie) { GuildRequest(0xbb, cookie); }
void GuildCliLeaveAlliance(uint32_t cookie) { GuildRequest(0xbc, cookie); }
void GuildCliSendBD(const char16_t*, uint32_t cookie) { GuildRequest(0xbd, cookie); }
void GuildCliSendBF(const char16_t*, uint32_t, uint32_t cookie) { GuildRequest(0xbf, cookie); }
void GuildCliSetAnnouncement(const char16_t*, uint32_t cookie) { GuildRequest(0xbe, cookie); }

void FriendGameEntered() { CallLogAdd("FriendGameEntered"); }
void FriendGameLeft() { CallLogAdd("FriendGameLeft"); }

// The game root's map: every load is taken, with its connect flags.
bool UiGameMapLoad(MissionCliMapLoad* load, uint32_t* connectFlags) {
    CallLogAdd("MapLoad(" + std::to_string(load->spawn) + ")");
    *load->result = 1;
    *connectFlags = load->spawn;
    return true;
}
void UiGameMapRelease() { CallLogAdd("MapRelease"); }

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

// The login screens' requests; their results are the test's to post.
void NetGameClientCredRead() { CallLogAdd("CredRead"); }
void NetGameClientCredWrite(const char16_t* userName, const char16_t* password) {
    g_fakeUi.credUser = userName;
    g_fakeUi.credPassword = password;
    CallLogAdd("CredWrite(" + CallLogUtf8(userName) + ")");
}
void NetGameClientCredDelete() { CallLogAdd("CredDelete"); }
void NetGameClientAcceptEula(uint8_t version) { CallLogAdd("AcceptEula(" + N(version) + ")"); }
void NetGameClientPortalChooseAccount(const char16_t* name) { CallLogAdd("ChooseAccount(" + CallLogUtf8(name) + ")"); }
uint32_t NetGameClientAccountResendEmail() {
    CallLogAdd("ResendEmail");
    return 1;
}
uint32_t NetGameClientAccountChangeName(const char16_t* newLoginName, const char16_t*) {
    CallLogAdd("ChangeName(" + CallLogUtf8(newLoginName) + ")");
    return 1;
}
uint32_t NetGameClientGetLoginKind() { return g_fakeUi.accountKind; }
uint32_t NetGameClientGetLoginType() { return g_fakeUi.loginType; }
void NetGameClientAccountCreate(const char16_t* email, const char16_t* password) {
    g_fakeUi.accountPassword = password;
    CallLogAdd("AccountCreate(" + CallLogUtf8(email) + ")");
}
uint32_t NetGameClientAccountChangePass(const char16_t* oldPassword, const char16_t* newPassword) {
    g_fakeUi.accountPassword = oldPassword;
    g_fakeUi.accountNewPassword = newPassword;
    CallLogAdd("ChangePass");
    return 1;
}
uint32_t NetGameClientAccountResetPass(const char16_t* loginName) {
    CallLogAdd("ResetPass(" + CallLogUtf8(loginName) + ")");
    return 1;
}
void NetGameClientGetGameAccounts(NetGameAccounts* out) {
    // Fixed-width rows as the client keeps them; a name of the full width has no terminator.
    static std::vector<std::array<char16_t, NET_LOGIN_NAME_CHARS>> rows;
    rows.assign(g_fakeUi.gameAccounts.size(), {});
    for (size_t i = 0; i < rows.size(); ++i)
        g_fakeUi.gameAccounts[i].copy(rows[i].data(), std::min<size_t>(g_fakeUi.gameAccounts[i].size(), NET_LOGIN_NAME_CHARS));
    out->names = reinterpret_cast<const char16_t(*)[NET_LOGIN_NAME_CHARS]>(rows.data());
    out->count = (uint32_t)rows.size();
}
const char16_t* MissionCliGetAccountName() { return g_fakeUi.accountInUse.c_str(); }
// The platform glue: whether it runs the game, whether the link is offered, the link's
// request ("PlatformLink"), the platform's texts (coded text ids; 0 the icon's art path).
bool GcPlatformIsActive() { return g_fakeUi.platformActive; }
bool FeatureIsEnabled(uint32_t feature) {
    if (feature == FEATURE_PLATFORM_NATIVE_LOGIN) return g_fakeUi.platformNativeLogin;
    return std::find(g_fakeUi.serverFeatures.begin(), g_fakeUi.serverFeatures.end(), feature) !=
           g_fakeUi.serverFeatures.end();
}
bool NetGameClientPlatformLinkOffered() { return g_fakeUi.platformLinkOffered; }
const char* GcPlatformGetWebTicket() { return g_fakeUi.platformTicket ? "7469636b6574" : nullptr; }
void NetGameClientPlatformRequestTicket() { CallLogAdd("RequestTicket"); }
void NetGameClientPlatformCancelTicket() { CallLogAdd("CancelTicket"); }
void NetGameClientSteamLogin(bool allowCreate, const char16_t*, const char16_t* displayName) {
    CallLogAdd(std::string("PlatformLogin(") + (allowCreate ? "create" : "existing") +
               (displayName ? "," + CallLogUtf8(displayName) : std::string()) + ")");
}
void NetGameClientPlatformAccountLink() { CallLogAdd("PlatformLink"); }
const char16_t* NetGameClientGetPlatformText(uint32_t type) {
    static constexpr uint32_t TEXT_IDS[] = {79626, 79624, 79627, 79628, 79629, 79630, 79631, 79632, 79625};
    static char16_t path[3];
    if (type == 0) {
        MakeArchiveFilePath(g_fakeUi.platformIcon, path);
        return path;
    }
    return TextCode(TEXT_IDS[(type - 1) % 9]);
}
void NetGameClientPortalLoginSecondary(const char16_t* code, bool allowlistIp) {
    g_fakeUi.secondaryCode = code ? code : u"";
    CallLogAdd(std::string("LoginSecondary(") + (allowlistIp ? "remember" : "once") + ")");
}
// The network diagnostics and what the login dialog does before them.
void SndStopAll(uint32_t fadeMs) { CallLogAdd("SndStopAll(" + N(fadeMs) + ")"); }
void InGetUserDataPath(char16_t* out, uint32_t chars) {
    const std::u16string& path = g_fakeUi.userDataPath;
    const size_t n = std::min<size_t>(path.size(), chars ? chars - 1 : 0);
    path.copy(out, n);
    out[n] = 0;
}
uint32_t DiagRun(const char16_t* logPath) {
    CallLogAdd("DiagRun(" + CallLogUtf8(logPath) + ")");
    return 0;
}
void NetGameClientGetLoginName(char16_t* buffer, uint32_t chars) {
    if (!chars) return;
    const size_t n = g_fakeUi.loginName.size() < chars - 1 ? g_fakeUi.loginName.size() : chars - 1;
    g_fakeUi.loginName.copy(buffer, n);
    buffer[n] = 0;
}
FakeLoadingKnobs g_fakeLoading;

bool DownloadUpdateStore() {
    CallLogAdd("DownloadUpdateStore");
    return false;
}
void DownloadTrackGetInfo(uint32_t, const FileCliProgress&, uint32_t* key, uint32_t* percent, uint32_t* value,
                          uint32_t* state, uint32_t* bytes, uint32_t* rate, uint32_t* filesRemaining) {
    *key = g_fakeLoading.signature;
    *percent = g_fakeLoading.percent;
    *value = g_fakeLoading.percent * DOWNLOAD_TRACK_MAX / 100;
    *state = g_fakeLoading.state;
    *bytes = g_fakeLoading.bytes;
    *rate = g_fakeLoading.rate;
    *filesRemaining = g_fakeLoading.filesLeft;
}
int MapIsCreated() { return g_fakeLoading.mapCreated ? 1 : 0; }
void MapGetMissionCamera(float eye[3], float target[3]) {
    for (int i = 0; i < 3; ++i) eye[i] = target[i] = 0.0f;
    target[1] = 1.0f;
}
void MapRenderView(const MathVec3&, const MathVec3&, const MathVec3&, HGrTexture) { CallLogAdd("MapRenderView"); }
void AvSuspendAll() { CallLogAdd("AvSuspendAll"); }
void AvResumeAll() { CallLogAdd("AvResumeAll"); }
