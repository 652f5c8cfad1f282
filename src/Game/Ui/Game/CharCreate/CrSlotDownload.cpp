// The creation preview's slot-download indicator: a caption and, to its right, one waiting
// icon per equipment slot whose item's files are still downloading; icons fade in and out and
// the row closes up smoothly.
#include "Game/Ui/Game/CharCreate/CrSlotDownload.h"

#include <algorithm>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtl.h"

namespace {

constexpr uint32_t ICON_NONE = 8;  // the kind has no icon and never shows
// Indexed by kind; the value is a cell of the art, 0 to 7, so ICON_NONE at 8 lies past the last
// cell. Kinds 2, 7 and 8 share cell 2.
constexpr uint32_t DOWNLOAD_ICONS[CR_SLOT_DOWNLOAD_KINDS] = {ICON_NONE, ICON_NONE, 2, 3, 4, 5, 6, 2, 2};
constexpr uint32_t ICON_ART = 122641;  // 128 x 64, cells of 32 x 32
constexpr uint32_t ICON_ART_COUNT = 8;
constexpr float ICON_SIDE = 24.0f;
constexpr uint32_t CAPTION_TEXT = 684;
constexpr uint32_t CAPTION_STYLE = 0x22000;
constexpr float CAPTION_GAP = 4.0f;
constexpr float FADE_SECONDS = 0.5f;
constexpr uint32_t FADE_IN_FLAGS = 4, FADE_OUT_FLAGS = 1;

// One list serves every indicator; it exists between the class load and class unload messages.
HFrameImageList s_imageList;

struct Entry {
    float x;        // where the icon was when its move began
    float targetX;  // where it goes
    float t;        // 0..1 of the move
    uint32_t kind;
};

class CCrSlotDownload : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override;
    void OnSized(void* p1) override;
    void OnPrepare(void* p1) override;
    void OnCustom(uint32_t msgId, void* p1);

private:
    void Add(uint32_t kind);
    void Remove(uint32_t kind);
    void Layout();
    void PlaceIcon(const Entry& entry, float x);

    // Zero until the first sized message; Layout measures the caption within it.
    MathVec2 m_size = {0.0f, 0.0f};
    // Holds a kind at most once and never one without an icon, because Add turns both away.
    std::vector<Entry> m_entries;  // in row order
};

void CCrSlotDownload::OnCreate(void*, uint32_t) {
    uint32_t caption =
        FrameCreate(m_frameId, CAPTION_STYLE, CR_SLOT_DOWNLOAD_CHILD_CAPTION, CtlTextProc, (void*)TextCode(CAPTION_TEXT), nullptr);
    // The caption starts invisible, since Add fades it in with the row's first icon and Remove
    // fades it out with the last.
    FrameSetOpacity(caption, 0.0f);
    // The prepare message is what moves the icons; without it they would stay where Layout last
    // found them.
    FrameSubscribeMsg(m_frameId, FRAME_MSG_PREPARE);
}

void CCrSlotDownload::OnSized(void* p1) {
    const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
    m_size = {sized->clientW, sized->clientH};
    uint32_t caption = FrameGetChild(m_frameId, CR_SLOT_DOWNLOAD_CHILD_CAPTION);
    MathVec2 desired = {0.0f, 0.0f};
    FrameGetDesiredSize(&desired, caption, &m_size);
    const MathVec2 offset = {0.0f, 0.0f}, size = {desired.x, m_size.y};
    FrameSetRect(caption, &offset, &size);
}

// Moves run linearly and last one second, because t grows by the elapsed seconds and stops at 1.
// With x 88, targetX 60 and t 0.5 the icon stands at 74. A null p1 counts as no time passed.
void CCrSlotDownload::OnPrepare(void* p1) {
    float seconds = p1 ? *(const float*)p1 : 0.0f;
    for (Entry& entry : m_entries) {
        entry.t = std::min(1.0f, entry.t + seconds);
        PlaceIcon(entry, entry.x + (entry.targetX - entry.x) * entry.t);
    }
}

void CCrSlotDownload::OnCustom(uint32_t msgId, void* p1) {
    uint32_t kind = (uint32_t)(uintptr_t)p1;
    // The range check has to come before Add, which uses kind as an index into DOWNLOAD_ICONS.
    if (kind >= CR_SLOT_DOWNLOAD_KINDS) {
        LogMsgA(LOG_ERROR, "Creation slot-download indicator: kind %u %s, past the %u kinds; nothing shown", kind,
                msgId == CR_SLOT_DOWNLOAD_MSG_SHOW ? "shown" : "hidden", CR_SLOT_DOWNLOAD_KINDS);
        return;
    }
    if (msgId == CR_SLOT_DOWNLOAD_MSG_SHOW) Add(kind);
    if (msgId == CR_SLOT_DOWNLOAD_MSG_HIDE) Remove(kind);
}

// Child 0 is the caption, hence kind + 1. An entry whose icon frame is gone is skipped.
void CCrSlotDownload::PlaceIcon(const Entry& entry, float x) {
    if (uint32_t icon = FrameGetChild(m_frameId, entry.kind + 1)) {
        const MathVec2 offset = {x, 0.0f}, size = {ICON_SIDE, ICON_SIDE};
        FrameSetRect(icon, &offset, &size);
    }
}

// Showing a kind that is already in the row changes nothing, so repeated messages neither restart
// its fade nor add a second icon.
void CCrSlotDownload::Add(uint32_t kind) {
    if (DOWNLOAD_ICONS[kind] == ICON_NONE) return;
    for (const Entry& entry : m_entries) {
        if (entry.kind == kind) return;
    }
    if (m_entries.empty())
        FrameFadeOpacity(FrameGetChild(m_frameId, CR_SLOT_DOWNLOAD_CHILD_CAPTION), 0.0f, 1.0f, FADE_SECONDS, 0);
    m_entries.push_back({0.0f, 0.0f, 0.0f, kind});
    // Remove only starts a fade, so an icon of this kind may still be there under the same child
    // code; it must go before the new one takes that code.
    if (uint32_t old = FrameGetChild(m_frameId, kind + 1)) FrameDestroy(old);
    uint32_t icon = FrameCreate(m_frameId, 0, kind + 1, CtlImgProc, nullptr, nullptr);
    FrameFadeOpacity(icon, 0.0f, 1.0f, FADE_SECONDS, FADE_IN_FLAGS);
    // Without the list the icon frame still takes its place in the row, but has no image.
    if (s_imageList) {
        MathVec2 uvSize = {}, uvPos = {};
        HGrMaterial material = FrameImageListGetImage(s_imageList, DOWNLOAD_ICONS[kind], &uvSize, &uvPos);
        const MathVec2 natural = {ICON_SIDE, ICON_SIDE};
        CtlImgSetImage(icon, material, &natural, {uvSize.x, uvSize.y}, {uvPos.x, uvPos.y});
        // The handle fetched from the list is closed here once the control has been given the
        // material.
        HandleClose(HandleOf(material));
    }
    Layout();
    // Layout has just set the target of the new last entry. Starting there makes the icon fade in
    // at its place instead of sliding in from x 0.
    Entry& added = m_entries.back();
    added.x = added.targetX;
    PlaceIcon(added, added.x);
}

// The icon fades where it stands while its entry leaves at once, so the icons after it start
// closing the gap during the fade. Hiding a kind that is not in the row leaves the caption alone.
void CCrSlotDownload::Remove(uint32_t kind) {
    if (uint32_t icon = FrameGetChild(m_frameId, kind + 1)) FrameFadeOpacity(icon, 1.0f, 0.0f, FADE_SECONDS, FADE_OUT_FLAGS);
    auto found = std::find_if(m_entries.begin(), m_entries.end(), [kind](const Entry& e) { return e.kind == kind; });
    bool had = found != m_entries.end();
    if (had) m_entries.erase(found);
    Layout();
    if (had && m_entries.empty())
        FrameFadeOpacity(FrameGetChild(m_frameId, CR_SLOT_DOWNLOAD_CHILD_CAPTION), 1.0f, 0.0f, FADE_SECONDS, 0);
}

// Gives each entry its place by row order and restarts its move from where it is now. With the
// base at 60, three icons aim at 60, 88 and 116; when the second goes, the third aims at 88.
void CCrSlotDownload::Layout() {
    MathVec2 caption = {0.0f, 0.0f};
    FrameGetDesiredSize(&caption, FrameGetChild(m_frameId, CR_SLOT_DOWNLOAD_CHILD_CAPTION), &m_size);
    float base = caption.x + CAPTION_GAP;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry& entry = m_entries[i];
        // The present position must be taken before targetX and t are overwritten; otherwise an
        // icon caught in mid-move would jump.
        entry.x = entry.x + entry.t * (entry.targetX - entry.x);
        entry.targetX = base + CR_SLOT_DOWNLOAD_ICON_STEP * (float)i;
        entry.t = 0.0f;
    }
}

}  // namespace


void CrSlotDownloadProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_LOAD: {
        ASSERT_TEXT(!s_imageList, "!s_imageList");
        char16_t path[3];
        MakeArchiveFilePath(ICON_ART, path);
        s_imageList = FrameImageListCreate(17, 7, 18, {32, 32}, {128, 64}, path, ICON_ART_COUNT);
        return;
    }
    case FRAME_MSG_CLASS_UNLOAD:
        if (s_imageList) HandleClose(HandleOf(s_imageList));
        s_imageList = nullptr;
        return;
    case CR_SLOT_DOWNLOAD_MSG_SHOW:
    case CR_SLOT_DOWNLOAD_MSG_HIDE:
        // A frame without an instance has no row to change, so the message is dropped.
        if (hdr->param && *hdr->param) static_cast<CCrSlotDownload*>(UiCtlInstanceGet(hdr))->OnCustom(hdr->msgId, p1);
        return;
    default: UiCtlInstance<CCrSlotDownload>(hdr, p1, p2); return;
    }
}
