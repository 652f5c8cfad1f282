// Fakes of what the UI root's services read and tell below the frame system: the
// installation's and the account's territories, the game-master flag, and the language the
// network and mission clients are told (logged as "NetLanguage(n)", "MissionLanguage(n)",
// "MissionAudio(n)"; requested files as "Download(id)"; the friend list's
// "FriendGameEntered" and "FriendGameLeft"), and what the connection indicator reads: the
// ping, the game server's address, whether content downloads and the bytes so far (the
// download tracker logged as "DownloadTrackBegin" and "DownloadTrackEnd"), and for the
// character previews the items the item client knows and the composite slots they are put
// in ("CpsSetSlotItem(slot,item,colour)"), and the player composites of the previews
// ("CpsCreatePlayer(appearance)", "CpsEquip(item,colour,flag)", "CpsClearItems",
// "CpsSetLocalPlayer(0|1)"; a composite's one archive file has its id) and the icons they build
// ("CpsIcon(item)", "CpsIcon(file,flags)", "CpsIcon(file,flags,colour,extra)"), the sounds
// played ("Sound(file id,flags)"), the distance model set ("Sound3d(roll-off,min,max,distance)")
// and the character chosen ("CharacterKey(byte 0)"); an
// appearance packs each slot in four bits (slot x 4). The game root's travels, kicks and
// summaries reach the mission, party and network clients, which
// log what they would send:
// "Redirect(kind,mission,region,district,extra)", "RequestMission(kind,key byte 0)",
// "PartyTravelToMap(mission,region,language,district,fromGame)", "PartyTravelById(key byte
// 0,fromGame)", "PartyTravelOther(fromGame)", "DistrictCounts(kind,mission,region)",
// "PortalLogin", "NetDisconnect", "CharacterCreate(name,bytes)", "DeleteReconnectRecord",
// "FriendStatus(n)", "ChatClear" (FakeUiRootNeighbours.cpp); the login screens' "CredRead",
// "CredWrite(user)", "CredDelete", "NetCancel(mode)", "AcceptEula(version)",
// "ChooseAccount(name)", "ResendEmail" and "ChangeName(new name)", never a password. A character summary's bytes are the shared codec's
// (CharSummaryEncode); the controlled player's is
// `playerSummary`. The game root's map is logged as "MapLoad(connect flags)", always taken,
// and "MapRelease".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Game/Composite/Composite.h"
#include "Game/Item/ItemData.h"
#include "Game/Net/Cli/NetGameClientTypes.h"

struct FakeUiProgress {
    std::u16string label = {}, tip = {};
    int32_t value = 0;
    float rate = 0.0f, fill = 0.0f;
    uint32_t x = 0, y = 0;
};

struct FakeUiKnobs {
    int32_t installTerritory = -1;      // InGetTerritory
    uint32_t accountTerritory = 0;      // NetGameClientGetAccountTerritory
    bool gameMaster = false;            // MissionCliIsGameMaster
    bool loginKindSpecial = false;      // MissionCliIsLoginKindSpecial
    std::vector<uint32_t> serverFeatures = {};  // FeatureIsEnabled: the features on (but the platform login)
    uint8_t reconnectAddress[24] = {};  // MissionCliGetReconnectInfo
    uint32_t map = 2;                   // MissionCliGetMap (MISSION_MAPS: none loaded)
    uint32_t controlled = 0;            // CharCliAgentGetControlled
    uint32_t pvpCharacter = 0;          // CharCliIsPvpCharacter
    uint32_t guildRank = 0;             // GuildCliGetGuildRank of any guild
    const char16_t* guildTexts[3] = {};  // GuildCliGetTextByIndex (null: none)
    uint32_t missionKind = 0;           // MissionCliGetMissionKind
    uint32_t districtLanguage = 18;     // MissionCliGetDistrictRegion
    uint32_t territory = 0;             // NetGameClientGetTerritory
    uint32_t pingLatest = 0;            // NetGameClientGetLatency
    uint32_t pingAverage = 0;
    uint8_t missionAddress[24] = {};             // MissionCliGetMissionInfo
    bool downloadActive = false;                 // DownloadIsActive
    uint32_t downloadBytes = 0;                  // DownloadTrackGetBytes
    std::map<uint32_t, ItemCliData> items = {};  // ItemCliValidate, ItemCliGetData
    // CpsItemLoadUiTexture: the item's data file as its icon (a picture needs real pixels);
    // without it every icon is a blank 4 x 4 texture.
    bool itemIconsFromFiles = false;
    uint32_t unknownRace = 0xF;                  // an appearance of this race builds no composite
    uint32_t compositeItems = 1u << 30;          // composite items below it exist (CpsIsItem)
    uint32_t liveComposites = 0;                 // composites not yet closed
    bool connected = false;             // MissionCliIsConnected
    bool observer = false;              // MissionCliIsObserver
    uint32_t player = 0;                // MissionCliGetPlayerId
    bool gameReady = false;             // MissionCliGetGameReadyFlag
    uint64_t serverTime = 0;            // MissionCliGetServerTime (a file time)
    bool redirectPending = false;       // MissionCliIsRedirectPending
    bool reconnectMatches = false;      // MissionCliReconnectRecordMatches
    bool reconnectStarts = true;        // MissionCliReconnect
    uint32_t mission = 880;             // MissionCliGetMissionId
    const char16_t* guildOwnName = nullptr;  // GuildCliGetOwnGuildText
    // MissionCliProgressGet: the progress meters by index (texts empty: null); MissionCliProgressAdvance
    // moves their fills on by their rates.
    std::map<uint32_t, FakeUiProgress> progress = {};
    uint32_t playedMission = 880;       // MissionCliGetPlayedMissionId
    uint32_t createParam = 0;           // MissionCliGetCreateParam
    bool portalSession = false;         // NetGameClientHasPortalSession
    CpsSummary playerSummary = {};      // CpsPlayerGetSummary
    uint32_t badItem = 0;               // an id CpsIsItem refuses (0: none)
    int32_t region = 0;                 // NetGameClientGetRegion (-1: not told yet)
    // The login screens' requests: the web login's words, the saved login written (its
    // password kept here only for the test to compare), the login name the account has.
    std::u16string portalAccount = {}, portalPassword = {}, portalCharacter = {};
    std::u16string credUser = {}, credPassword = {};
    std::u16string loginName = u"me@example.com";  // NetGameClientGetLoginName
    // The game accounts the web login found (NetGameClientGetGameAccounts) and the one the
    // game has in use (MissionCliGetAccountName; empty: none yet).
    std::vector<std::u16string> gameAccounts = {};
    std::u16string accountInUse = u"";
    // InGetUserDataPath; the login dialog's network diagnostics are logged as
    // "SndStopAll(fade ms)" and "DiagRun(report path)".
    std::u16string userDataPath = u"";
    // The verification code of the web login's second step, logged as
    // "LoginSecondary(remember|once)" without the code.
    std::u16string secondaryCode = u"";
    bool platformActive = false;       // GcPlatformIsActive
    bool platformNativeLogin = true;   // FeatureIsEnabled(FEATURE_PLATFORM_NATIVE_LOGIN)
    bool platformLinkOffered = false;  // NetGameClientPlatformLinkOffered
    bool platformTicket = false;       // GcPlatformGetWebTicket has one; the platform's requests are
                                       // logged "RequestTicket", "CancelTicket", "PlatformLogin(existing|create)"
    uint32_t platformIcon = 164426;    // the icon's art (NetGameClientGetPlatformText(0))
    // The account's character list as the login left it (NetGameClientGetCharacterAt, by
    // name NetGameClientGetCharacterSummary), its current character (empty: none), the
    // account features (NetGameClientGetAccountFeatureCount) and the paid renames used
    // (NetGameClientGetCounter, one more on NetGameClientIncrementCounter, logged as
    // "PaidRenameCounted"). The character requests are logged as "CharacterSelect(name)",
    // "CharacterDelete(name)", "CharacterRename(old,new)", "CharacterPaidRename(old,new)"
    // and cancels as "NetCancel(kind)"; their results are the test's to post.
    std::vector<NetCharacterEntry> characters = {};
    std::u16string currentCharacter = u"";
    std::map<uint32_t, uint32_t> features = {};
    uint32_t paidRenamesUsed = 0;
    int32_t district = -1;              // MissionCliGetDistrict
    // The account pages: the account's kind and login type (NetGameClientGetLoginKind,
    // NetGameClientGetLoginType), and their requests, logged "AccountCreate(email)",
    // "ChangePass", "ResetPass(name)" (passwords kept here only for the test to compare).
    uint32_t accountKind = 0, loginType = 0;
    std::u16string accountPassword = {}, accountNewPassword = {};
};

extern FakeUiKnobs g_fakeUi;


// Registers the string files of every language once per process (UiLanguageRegisterTextFiles),
// so coded texts of the windows resolve (to empty texts: the files are missing).
void FakeUiRegisterTextFilesOnce();

// What the loading screen reads below it: the download tracker's picture, whether a map is
// loaded and its mission camera. It logs "DownloadClearRequests", "DownloadUpdateStore",
// "AvSuspendAll", "AvResumeAll" and "MapRenderView".
struct FakeLoadingKnobs {
    uint32_t signature = 1;  // DownloadTrackGetInfo
    uint32_t percent = 0;
    uint32_t state = 0;
    uint32_t bytes = 0;
    uint32_t rate = 0;
    uint32_t filesLeft = 0xFFFFFFFF;
    bool mapCreated = false;  // MapIsCreated
};
extern FakeLoadingKnobs g_fakeLoading;
