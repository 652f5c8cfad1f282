// The preview dressing: the appearance and items sent to the pre-game's creation figure, the
// per-slot wait for item files and the process-wide cache of files found present.
#include "Game/Ui/Game/CharCreate/CrAppearanceDoll.h"

#include <initializer_list>
#include <unordered_map>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Model/Model.h"
#include "Game/Composite/Composite.h"
#include "Game/Composite/Data/CpsData.h"
#include "Game/Download/Download.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Item/ItemData.h"
#include "Game/Ui/Game/CharCreate/CrContext.h"
#include "Game/Ui/Game/CharCreate/CrSlotDownload.h"
#include "Game/Ui/Pregame/UiPregame.h"
#include "Game/Ui/UiGame.h"

namespace {

constexpr uint32_t EQUIP_SLOT_NONE = 9;
constexpr uint32_t EQUIP_SLOT_HEAD = 4;
constexpr uint32_t CREATION_SLOT_HEAD = 0;
constexpr uint32_t RACE_NONE = 3, SEX_NONE = 2;
constexpr uint32_t DOWNLOAD_FLAGS = 16;
constexpr uint32_t FILE_FLAGS_READ = 1;

struct Doll {
    CrContext* m_context;
    uint32_t m_profession;
    uint32_t m_race;
    uint32_t m_sex;
    uint32_t m_frame;
    uint32_t m_missingMask;
    bool m_showHeadgear;
};

// --- The file cache --------------------------------------------------------------------------

struct FileRecord {
    HFile file;  // open while its read is pending
    bool ready;
};
struct FileIdHash {
    size_t operator()(uint32_t id) const { return HashKey32(id); }
};
// Kept for the life of the process: a file found once is never asked of the download again.
std::unordered_map<uint32_t, FileRecord, FileIdHash>& Files() {
    static std::unordered_map<uint32_t, FileRecord, FileIdHash> s_files;
    return s_files;
}

bool FileReady(uint32_t fileId, bool release) {
    auto found = Files().find(fileId);
    if (found == Files().end()) {
        DownloadRequestFiles(1, &fileId, DOWNLOAD_FLAGS);
        found = Files().emplace(fileId, FileRecord{nullptr, false}).first;
    }
    FileRecord& record = found->second;
    if (record.ready) return true;
    if (!record.file) {
        uint32_t error = 0;
        record.file = FileOpenId(fileId, FILE_FLAGS_READ, &error);
        if (!record.file) return false;
    }
    if (!FileIsReady(record.file)) return false;
    record.ready = true;
    if (release) {
        HandleClose(HandleOf(record.file));
        record.file = nullptr;
    }
    return true;
}

// Whether the creation root holds creation still while it waits for the play answer.
bool RootWaitsForPlay() {
    uint32_t answer = 0;
    FrameBroadcastMsg(UI_MSG_ASK_DISCONNECT, nullptr, &answer);
    return answer == 1;
}

// --- Dressing --------------------------------------------------------------------------------

void SendDownload(const Doll& doll, uint32_t msgId, uint32_t equipSlot) {
    if (uint32_t download = FrameGetChild(doll.m_frame, CR_DOLL_CHILD_DOWNLOAD))
        FrameSendMsg(download, msgId, (void*)(uintptr_t)equipSlot, nullptr);
}

void SendItem(const Doll& doll, uint32_t item, uint32_t equipSlot) {
    uint32_t words[2] = {item, equipSlot};
    FrameSendMsg(CrContextGetPregameFrame(doll.m_context), PREGAME_MSG_SET_CREATE_ITEM, words, nullptr);
}

void SendAppearance(const Doll& doll) {
    FrameSendMsg(CrContextGetPregameFrame(doll.m_context), PREGAME_MSG_SET_CREATE_APPEARANCE,
                 (void*)(uintptr_t)CrContextGetCurrentAppearance(doll.m_context), nullptr);
}

void ShowItem(Doll& doll, uint32_t item, uint32_t equipSlot) {
    if (item) {
        doll.m_missingMask &= ~(1u << equipSlot);
        SendDownload(doll, CR_SLOT_DOWNLOAD_MSG_HIDE, equipSlot);
    }
    if (!CrDollSlotShown(equipSlot, CrContextGetState(doll.m_context), doll.m_showHeadgear)) item = 0;
    if (item && !ItemCliValidate(item)) {
        LogMsgA(LOG_ERROR, "Invalid item id %u set on slot %u", item, equipSlot);
        item = 0;
    }
    SendItem(doll, item, equipSlot);
}

void DressSlot(Doll& doll, uint32_t slot) {
    if (CrContextIsSlotBusy(doll.m_context, slot)) return;  // the server's new item is on its way
    const uint32_t equipSlot = CrSlotGetEquipSlot(slot);
    if (equipSlot >= EQUIP_SLOT_NONE) return;
    const uint32_t item = CrSlotGetItem(slot);
    if (item && !CrDollItemReady(item)) {
        ShowItem(doll, 0, equipSlot);
        doll.m_missingMask |= 1u << equipSlot;
        SendDownload(doll, CR_SLOT_DOWNLOAD_MSG_SHOW, equipSlot);
        return;
    }
    ShowItem(doll, item, equipSlot);
}

void DressAll(Doll& doll) {
    for (uint32_t slot = 0; slot < EQUIPMENT_SLOTS; ++slot) DressSlot(doll, slot);
}

void OnAppearance(Doll& doll) {
    const uint32_t sex = CrContextGetSex(doll.m_context), profession = CrContextGetProfession(doll.m_context),
                   race = CrContextGetRace(doll.m_context);
    if (sex == doll.m_sex && profession == doll.m_profession && race == doll.m_race) {
        SendAppearance(doll);
        return;
    }
    doll.m_sex = sex;
    doll.m_profession = profession;
    doll.m_race = race;
    // A new figure: what the old one wore may not fit it.
    for (uint32_t equipSlot = 0; equipSlot < EQUIP_SLOT_NONE; ++equipSlot) SendItem(doll, 0, equipSlot);
    SendAppearance(doll);
    DressAll(doll);
}

bool TakeHeadFlag(Doll& doll) {
    const bool show = CrContextTestFlags(doll.m_context, CR_FLAG_SHOW_HEADGEAR) != 0;
    if (show == doll.m_showHeadgear) return false;
    doll.m_showHeadgear = show;
    return true;
}

void OnPrepare(Doll& doll, float seconds) {
    if (RootWaitsForPlay()) return;
    for (uint32_t slot = 0; slot < EQUIPMENT_SLOTS; ++slot) {
        const uint32_t equipSlot = CrSlotGetEquipSlot(slot);
        if (equipSlot >= EQUIP_SLOT_NONE || !(doll.m_missingMask & (1u << equipSlot))) continue;
        const uint32_t item = CrSlotGetItem(slot);
        if (!item) ShowItem(doll, 0, equipSlot);
        else if (CrDollItemReady(item)) ShowItem(doll, item, equipSlot);
    }
    // While creation is up nobody else drives the composites and the models.
    CpsUpdatePending();
    ModelFrameUpdate(seconds);
}

void OnCreate(uint32_t frameId, uintptr_t* param, CrContext* context) {
    ASSERT_TEXT(context, "msg.createParam");
    Doll* doll = new Doll{context, 0, RACE_NONE, SEX_NONE, frameId, 0, false};
    *param = (uintptr_t)doll;
    // The figure's dyed textures must be finished at once, whatever the frame's budget.
    GrTextureSetModificationBudget(false);
    FrameCreate(frameId, 0, CR_DOLL_CHILD_DOWNLOAD, CrSlotDownloadProc, nullptr, u"Download");
    for (uint32_t msgId : std::initializer_list<uint32_t>{CR_MSG_APPEARANCE, CR_MSG_SEX, CR_MSG_SLOT_ITEM, CR_MSG_FLAGS,
                                                          CR_MSG_STATE, (uint32_t)FRAME_MSG_PREPARE})
        FrameSubscribeMsg(frameId, msgId);
    SendAppearance(*doll);
    if (TakeHeadFlag(*doll)) DressSlot(*doll, CREATION_SLOT_HEAD);
    DressAll(*doll);
    FrameApplyForm(frameId, u"CharCreate-Doll");
}

}  // namespace

bool CrDollSlotShown(uint32_t equipSlot, uint32_t state, bool showHeadgear) {
    if (equipSlot == 0 || equipSlot == 1) return state == CREATE_STATE_BODY;
    if (equipSlot == EQUIP_SLOT_HEAD) return state == CREATE_STATE_BODY && showHeadgear;
    return true;
}

bool CrDollItemReady(uint32_t item) {
    if (RootWaitsForPlay()) return false;
    // An unknown item has no files to wait for; showing it logs it.
    if (!ItemCliValidate(item)) return true;
    const ItemCliData* data = ItemCliGetData(item);
    if (!data) return true;
    if (data->flags & ITEM_FLAG_COMPOSITE) {
        Array<uint32_t> files;
        CpsAddManifestFiles(1, &data->fileId, &files);
        for (uint32_t i = 0; i < files.Count(); ++i) {
            if (!FileReady(files[i], true)) return false;
        }
        return true;
    }
    return !data->fileId || FileReady(data->fileId, true);
}

void CrAppearanceDollProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Doll* doll = hdr->param ? (Doll*)*hdr->param : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: OnCreate(hdr->frameId, hdr->param, p1 ? *(CrContext* const*)p1 : nullptr); return;
    case FRAME_MSG_DESTROY:
        GrTextureSetModificationBudget(true);
        delete doll;
        if (hdr->param) *hdr->param = 0;
        return;
    default: break;
    }
    if (!doll) {
        FrameDefProc(hdr, p1, p2);
        return;
    }
    switch (hdr->msgId) {
    case FRAME_MSG_SHOW:
        FrameSendMsg(CrContextGetPregameFrame(doll->m_context), PREGAME_MSG_SHOW_CREATE_MODEL, p1, nullptr);
        break;
    case FRAME_MSG_PREPARE: OnPrepare(*doll, p1 ? *(const float*)p1 : 0.0f); return;
    case CR_MSG_APPEARANCE:
    case CR_MSG_SEX: OnAppearance(*doll); return;
    case CR_MSG_SLOT_ITEM: {
        const uint32_t slot = (uint32_t)(uintptr_t)p1;
        if (slot < EQUIPMENT_SLOTS) DressSlot(*doll, slot);
        return;
    }
    case CR_MSG_FLAGS:
        if (TakeHeadFlag(*doll)) DressSlot(*doll, CREATION_SLOT_HEAD);
        return;
    case CR_MSG_STATE: DressAll(*doll); return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
