// Manifests: the server's list of the files an instance needs, received in two phases
// (composite ids, then archive file ids), expanded and handed to the download with the
// priority of its type; and the per-mission cache of the manifest versions present, which
// lets an idle client in an outpost fetch other missions' manifests ahead of time.
#include <algorithm>
#include <cstring>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Time.h"
#include "Engine/Frame/Frame.h"
#include "Game/Composite/Composite.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Download/Download.h"
#include "Game/Mission/Cli/MissionCliInt.h"
#include "Game/Net/Cli/NetGameClient.h"

using namespace IMissionCli;

namespace {

// Turns manifest messages into downloads and tracks the current one in the context.
// OnManifestPhase picks a buffer, OnManifestBytes fills it, and OnManifestRequest decodes both,
// requests the files and notes type, mission and value, which MsCliManifestListener reads on
// completion. For type 3 the listener records the version in the cache and calls MsCliFetchNext,
// which asks for the next mission queued by OnManifestVersions or, with the queue empty, sends the
// mask of missions present. Cache changes need MsCliCacheLoad first, since MsCliCacheSave writes
// nothing before it.
constexpr uint32_t MS_CACHE_FILE_ID = 5;
constexpr uint32_t MS_MANIFEST_VERSION_PAIRS = 16;  // message 0x19f's array

// Indexed by manifest type. A higher priority cancels the active manifest, a lower one is dropped,
// and an equal one is requested without cancelling: type 0 (priority 3) ousts type 3 (priority 1),
// while type 1 (priority 2) arriving during type 0 is discarded.
struct MsManifestType {
    uint32_t downloadFlags;
    uint32_t priority;
    bool listener;
    bool urgent;  // heard once the files are in, not when the whole download is done
};

const MsManifestType MS_MANIFEST_TYPES[MANIFEST_TYPES] = {
    {DOWNLOAD_FLAG_CANCELABLE | DOWNLOAD_FLAG_COMMIT, 3, true, true},              // the instance's own
    {DOWNLOAD_FLAG_CANCELABLE | DOWNLOAD_FLAG_HIGH_PRIORITY, 2, true, true},       // 1
    {DOWNLOAD_FLAG_CANCELABLE, 3, false, true},                                    // 2
    {DOWNLOAD_FLAG_CANCELABLE | DOWNLOAD_FLAG_LOW_PRIORITY, 1, true, false},       // another mission's
};

void MsCliManifestListener();

// clear() alone keeps the capacity, so shrink_to_fit() asks for the memory back too.
void MsCliFreePhases(MissionCliContext* context) {
    context->phaseBuffer[0].clear();
    context->phaseBuffer[0].shrink_to_fit();
    context->phaseBuffer[1].clear();
    context->phaseBuffer[1].shrink_to_fit();
}

void MsCliSetIdle(MissionCliContext* context) {
    // Both bounds are out of range as values; manifestType < MANIFEST_TYPES is the test for an
    // active manifest elsewhere.
    context->manifestType = MANIFEST_TYPES;
    context->manifestMission = MISSIONS;
    context->manifestValue = 0;
}

void MsCliCancelActive(MissionCliContext* context) {
    // The listener goes first, so nothing that clearing the requests sets off can record the
    // cancelled manifest as present.
    DownloadRemoveListener(MsCliManifestListener);
    DownloadClearRequests();
    MsCliSetIdle(context);
}

// --- The cache -----------------------------------------------------------------------------

void MsCliCacheLoad(MissionCliContext* context) {
    MsManifestCache* cache = &context->cache;
    if (cache->flags & MS_CACHE_FLAG_LOADED) return;
    bool ok = false;
    uint32_t error = 0;
    // A file that cannot be opened is passed over silently and leaves ok false; only one that
    // opens but does not decode is logged.
    if (HFile file = FileOpenId(MS_CACHE_FILE_ID, FILE_OPEN_READ, &error)) {
        uint32_t bytes = 0;
        const void* data = FileLockData(file, &bytes);
        ok = data && MsCliCacheDecode(data, bytes, cache);
        if (data) FileUnlockData(file, data);
        HandleClose(HandleOf(file));
        if (!ok) LogMsgA(LOG_ERROR, "MissionCliCacheLoad: archive file %u is no manifest cache", MS_CACHE_FILE_ID);
    }
    // The stamp dates the mask. Past MS_CACHE_VALID_UNITS, or when the stamp lies in the future
    // because the clock went back, the mask is cleared but the versions stay for
    // OnManifestVersions to compare.
    uint64_t now = TimeGetFileTime();
    if (!ok) {
        *cache = MsManifestCache{};
        // Dirty from the start, so the next save replaces the absent or undecodable file.
        cache->flags = MS_CACHE_FLAG_DIRTY;
    } else if (now - cache->stamp > MS_CACHE_VALID_UNITS || now < cache->stamp) {
        // A day old: every manifest may have changed, though the versions still say which.
        memset(cache->mask, 0, sizeof(cache->mask));
        cache->stamp = now;
        cache->flags |= MS_CACHE_FLAG_DIRTY;
    }
    cache->flags |= MS_CACHE_FLAG_LOADED;
}

void MsCliCacheSave(MissionCliContext* context) {
    MsManifestCache* cache = &context->cache;
    // Both flags are required: an unloaded cache would overwrite the archive file with an empty
    // image, and an unchanged one needs no write.
    if ((cache->flags & (MS_CACHE_FLAG_LOADED | MS_CACHE_FLAG_DIRTY)) !=
        (MS_CACHE_FLAG_LOADED | MS_CACHE_FLAG_DIRTY))
        return;
    cache->flags &= ~MS_CACHE_FLAG_DIRTY;
    Array<uint8_t> image;
    MsCliCacheEncode(*cache, &image);
    char16_t path[3];
    MakeArchiveFilePath(MS_CACHE_FILE_ID, path);
    uint32_t error = 0;
    if (HFile file = FileOpen(path, FILE_OPEN_WRITE, &error)) {
        FileWrite(file, image.Ptr(), image.Count());
        HandleClose(HandleOf(file));
    }
}

bool MsCliCacheHas(const MsManifestCache& cache, uint32_t mission) {
    // One bit per mission, lowest bit first: mission 13 is bit 5 of byte 1. The mission must be
    // below MISSIONS; the message handlers check it before it gets here.
    return cache.mask[mission / 8] & (1u << (mission % 8));
}

void MsCliCacheRecord(MissionCliContext* context, uint32_t mission, uint32_t version) {
    MsCliCacheLoad(context);
    MsManifestCache* cache = &context->cache;
    // An unchanged entry leaves the dirty flag alone, which spares the save that follows a file
    // write.
    if (MsCliCacheHas(*cache, mission) && cache->versions[mission] == version) return;
    cache->mask[mission / 8] |= (uint8_t)(1u << (mission % 8));
    cache->versions[mission] = version;
    cache->flags |= MS_CACHE_FLAG_DIRTY;
}

void MsCliFetchNext(MissionCliContext* context) {
    // Takes one mission per call; the listener calls again when that mission's manifest is in, so
    // the queue drains one download at a time.
    if (!context->manifestQueue.empty()) {
        uint32_t mission = context->manifestQueue.front();
        context->manifestQueue.pop_front();
        MissionCliSendManifestRequest(mission);
    } else {
        MissionCliSendMissionMask(MS_CACHE_MASK_BYTES, context->cache.mask);
    }
}

void MsCliInvalidate(MissionCliContext* context) {
    // Loading first matters twice: it brings in the versions, which survive the clearing of the
    // mask, and it sets the flag without which the save below would return early.
    MsCliCacheLoad(context);
    memset(context->cache.mask, 0, sizeof(context->cache.mask));
    context->cache.stamp = TimeGetFileTime();
    context->cache.flags |= MS_CACHE_FLAG_DIRTY;
    MsCliCacheSave(context);
}

// --- Completion ----------------------------------------------------------------------------

void MsCliManifestListener() {
    MissionCliContext* context = Get();
    // Type 1 has a listener but no case of its own: its completion only returns the state to idle.
    switch (context->manifestType) {
        case 3:
            MsCliCacheRecord(context, context->manifestMission, context->manifestValue);
            MsCliCacheSave(context);
            MsCliFetchNext(context);
            break;
        case 0:
            // The instance's own manifest enters the cache only on a game map; the done message at
            // the end goes out on either kind.
            if (context->map == MISSION_MAP_GAME) {
                MsCliCacheRecord(context, context->manifestMission, context->manifestValue);
                MsCliCacheSave(context);
            }
            if (!context->skillFiles.empty()) {
                // The note points into skillFiles, so its ids are valid only until the clear
                // below.
                MissionCliSkillFiles note = {(uint32_t)context->skillFiles.size(), context->skillFiles.data()};
                FrameBroadcastMsg(MISSION_NOTIFY_SKILL_FILES, &note, nullptr);
                context->skillFiles.clear();
                context->skillFiles.shrink_to_fit();
            }
            MissionCliSendManifestDone();
            break;
        default: break;
    }
    // Idle comes last because the cases above still read manifestMission and manifestValue.
    MsCliSetIdle(context);
}

}  // namespace

// --- Context -------------------------------------------------------------------------------

void IMissionCli::ManifestReset(MissionCliContext* context) {
    // Ends the open phase as well as the active manifest, but leaves the buffers, the queue and
    // the download's listener as they are.
    context->manifestMission = MISSIONS;
    context->phase = MANIFEST_PHASE_NONE;
    context->manifestType = MANIFEST_TYPES;
}

void IMissionCli::ManifestPrefetch(MissionCliContext* context) {
    MsCliCacheLoad(context);
    MsCliFetchNext(context);
}

// --- Messages ------------------------------------------------------------------------------

bool IMissionCli::OnManifestPhase(const void* record) {
    uint32_t phase = CMsCliIn(record).U32();
    // The phase indexes the two buffers, hence the bound. Repeating a phase restarts its stream,
    // since the buffer is emptied below.
    if (phase > 1) return Refuse("MissionCliRecv198", "Invalid manifest phase %u", phase);
    MissionCliContext* context = Get();
    context->phaseBuffer[phase].clear();
    context->phase = phase;
    return true;
}

bool IMissionCli::OnManifestBytes(const void* record) {
    MissionCliContext* context = Get();
    if (context->phase == MANIFEST_PHASE_NONE) return Refuse("MissionCliRecv196", "no manifest phase");
    CMsCliIn in(record);
    uint32_t count = 0;
    const uint8_t* bytes = in.Counted(1024, &count);
    // The size is tested before the append, so a buffer may pass MS_MANIFEST_MAX_BYTES by one
    // record; that excess is what shows the stream was too long.
    std::vector<uint8_t>& buffer = context->phaseBuffer[context->phase];
    // A stream longer than any manifest is kept no further; its request then drops it.
    if (buffer.size() <= MS_MANIFEST_MAX_BYTES) buffer.insert(buffer.end(), bytes, bytes + count);
    return true;
}

bool IMissionCli::OnManifestRequest(const void* record) {
    MissionCliContext* context = Get();
    CMsCliIn in(record);
    // Declarators are initialised left to right, so the three fields are read in record order.
    uint32_t type = in.U32(), mission = in.U32(), value = in.U32();
    // type indexes the table below and mission later indexes the cache arrays, so both are bounded
    // before use.
    if (context->map == MISSION_MAPS || type >= MANIFEST_TYPES || mission >= MISSIONS)
        return Refuse("MissionCliRecv197", "type %u mission %u map %u", type, mission, context->map);
    const MsManifestType& row = MS_MANIFEST_TYPES[type];
    // Only type 3 has the low-priority flag. Dropping it is no error, so the handler returns true,
    // but with no listener added no further fetch follows from it.
    if ((row.downloadFlags & DOWNLOAD_FLAG_LOW_PRIORITY) && DownloadIsHoldingBack()) {
        MsCliFreePhases(context);
        return true;
    }
    if (context->manifestType < MANIFEST_TYPES) {
        uint32_t active = MS_MANIFEST_TYPES[context->manifestType].priority;
        if (row.priority > active) {
            // Cancelling clears the old requests and state, then the new manifest carries on
            // below.
            MsCliCancelActive(context);
        } else if (row.priority < active) {
            MsCliFreePhases(context);
            return true;
        }
    }
    std::vector<uint32_t> files, composites;
    const std::vector<uint8_t>& phase1 = context->phaseBuffer[1];
    const std::vector<uint8_t>& phase0 = context->phaseBuffer[0];
    // Phase 1 holds file ids ready to request; phase 0 holds composite ids, which still have to be
    // expanded into files.
    if (!MsCliManifestDecode(phase1.data(), (uint32_t)phase1.size(), &files) ||
        !MsCliManifestDecode(phase0.data(), (uint32_t)phase0.size(), &composites)) {
        LogMsgA(LOG_ERROR, "MissionCliRecv197: manifest of mission %u type %u is damaged (%u and %u bytes): dropped",
                mission, type, (uint32_t)phase0.size(), (uint32_t)phase1.size());
        MsCliFreePhases(context);
        context->phase = MANIFEST_PHASE_NONE;
        return true;
    }
    Array<uint32_t> extra;
    // In an outpost the instance's own manifest also pulls in the files of all composites, beyond
    // those the server listed.
    if (type == 0 && context->map == MISSION_MAP_OUTPOST) CpsAddAllManifestFiles(&extra);
    CpsAddManifestFiles((uint32_t)composites.size(), composites.data(), &extra);
    files.insert(files.end(), extra.Ptr(), extra.Ptr() + extra.Count());
    // Id 0 names no file (the file client refuses it fatally): a stream may still carry it.
    files.erase(std::remove(files.begin(), files.end(), 0u), files.end());
    // Collects the requested files that belong to skill icons. They wait in skillFiles until a
    // type 0 manifest completes and the listener broadcasts them.
    if (type != 2 && context->map == MISSION_MAP_GAME)
        for (uint32_t id : files)
            if (IdCacheContains(&context->skillFileIds, id)) context->skillFiles.push_back(id);
    // Stored before the listener is added, since the listener takes no arguments and works from
    // these fields alone.
    context->manifestValue = value;
    context->manifestMission = mission;
    context->phase = MANIFEST_PHASE_NONE;
    context->manifestType = type;
    DownloadRequestFiles((uint32_t)files.size(), files.data(), row.downloadFlags);
    // The second argument is true only for type 3, which waits for the whole download. Type 2 adds
    // no listener.
    if (row.listener) DownloadAddListener(MsCliManifestListener, !row.urgent);
    MsCliFreePhases(context);
    return true;
}

bool IMissionCli::OnManifestVersions(const void* record) {
    MissionCliContext* context = Get();
    CMsCliIn in(record);
    uint32_t count = in.U32();
    // The message layer bounds the count by the array's maximum.
    for (uint32_t i = 0; i < count && i < MS_MANIFEST_VERSION_PAIRS; ++i) {
        uint32_t mission = in.U32(), version = in.U32();
        // Checked before the lookup below, which indexes versions by mission.
        if (mission >= MISSIONS) return Refuse("MissionCliRecv19F", "mission %u version %u", mission, version);
        MsCliCacheLoad(context);
        // A matching version only needs its mask bit back. If the cache holds version 42 for
        // mission 7 with the bit cleared, the pair (7, 42) sets the bit without a download, while
        // (7, 43) queues the mission.
        if (context->cache.versions[mission] == version) MsCliCacheRecord(context, mission, version);
        else context->manifestQueue.push_back(mission);
    }
    MsCliCacheSave(context);
    // Starts just one fetch; the listener continues the chain from there.
    MsCliFetchNext(context);
    return true;
}

// --- Entries -------------------------------------------------------------------------------

void MissionCliSetLanguage(uint32_t language) {
    if (language > 10) return;
    if (MissionCliIsConnected()) MissionCliSendLanguage(language);
    // The cache is invalidated even when not connected, so the mask sent later no longer claims
    // manifests fetched under the old language.
    MsCliInvalidate(Get());
}

void MissionCliSetSecondLanguage(uint32_t language) {
    if (language > 10) return;
    if (MissionCliIsConnected()) MissionCliSendSecondLanguage(language);
    MsCliInvalidate(Get());
}

void MissionCliManifestStop() {
    MissionCliContext* context = Get();
    if (context->manifestType < MANIFEST_TYPES) MsCliCancelActive(context);
    // Saved before the cache is emptied, or entries not yet in the file would be lost.
    MsCliCacheSave(context);
    context->cache = MsManifestCache{};
}

void MissionCliFillSkillFiles() {
    MissionCliContext* context = Get();
    // Filled once; later calls find a nonzero count and return. OnManifestRequest matches file ids
    // against this set.
    if (context->skillFileIds.count) return;
    IdCacheReserve(&context->skillFileIds, SKILLS);
    for (uint32_t skill = 0; skill < SKILLS; ++skill) {
        const ConstSkill* row = ConstSkillGet(skill);
        const uint32_t icons[3] = {row->icon, row->iconHd, row->iconAlt};
        IdCacheAdd(&context->skillFileIds, 3, icons);  // 0 names no file and is skipped
    }
}
