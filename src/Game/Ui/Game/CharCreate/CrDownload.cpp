#include "Game/Ui/Game/CharCreate/CrDownload.h"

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
constexpr uint32_t DOWNLOAD_ICONS[CR_DOWNLOAD_KINDS] = {ICON_NONE, ICON_NONE, 2, 3, 4, 5, 6, 2, 2};
constexpr uint32_t ICON_ART = 122641;  // 128 x 64, cells of 32 x 32
constexpr uint32_t ICON_ART_COUNT = 8;
constexpr float ICON_SIDE = 24.0f;
constexpr uint32_t CAPTION_TEXT = 684;
constexpr uint32_t CAPTION_STYLE = 0x22000;
constexpr float CAPTION_GAP = 4.0f;
constexpr float FADE_SECONDS = 0.5f;
constexpr uint32_t FADE_IN_FLAGS = 4, FADE_OUT_FLAGS = 1;

constexpr uint32_t PANEL_ART = 164437;  // nine-part, 128 x 128
constexpr uint32_t BANNER_ART = 164439;  // 256 x 64
constexpr uint32_t CONTENT_PART = 0x1;

HFrameImageList s_imageList;

struct Entry {
    float x;        // where the icon was when its move began
    float targetX;  // where it goes
    float t;        // 0..1 of the move
    uint32_t kind;
};

class CCrDownload : public UiCtl {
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

    MathVec2 m_size = {0.0f, 0.0f};
    std::vector<Entry> m_entries;  // in row order
};

void CCrDownload::OnCreate(void*, uint32_t) {
    uint32_t caption =
        FrameCreate(m_frameId, CAPTION_STYLE, CR_DOWNLOAD_CHILD_CAPTION, CtlTextProc, (void*)TextCode(CAPTION_TEXT), nullptr);
    FrameSetOpacity(caption, 0.0f);
    FrameSubscribeMsg(m_frameId, FRAME_MSG_PREPARE);
}

void CCrDownload::OnSized(void* p1) {
    const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
    m_size = {sized->clientW, sized->clientH};
    uint32_t caption = FrameGetChild(m_frameId, CR_DOWNLOAD_CHILD_CAPTION);
    MathVec2 desired = {0.0f, 0.0f};
    FrameGetDesiredSize(&desired, caption, &m_size);
    const MathVec2 offset = {0.0f, 0.0f}, size = {desired.x, m_size.y};
    FrameSetRect(caption, &offset, &size);
}

void CCrDownload::OnPrepare(void* p1) {
    float seconds = p1 ? *(const float*)p1 : 0.0f;
    for (Entry& entry : m_entries) {
        entry.t = std::min(1.0f, entry.t + seconds);
        PlaceIcon(entry, entry.x + (entry.targetX - entry.x) * entry.t);
    }
}

void CCrDownload::OnCustom(uint32_t msgId, void* p1) {
    uint32_t kind = (uint32_t)(uintptr_t)p1;
    if (kind >= CR_DOWNLOAD_KINDS) {
        LogMsgA(LOG_ERROR, "Creation download indicator: kind %u %s, past the %u kinds; nothing shown", kind,
                msgId == CR_DOWNLOAD_MSG_SHOW ? "shown" : "hidden", CR_DOWNLOAD_KINDS);
        return;
    }
    if (msgId == CR_DOWNLOAD_MSG_SHOW) Add(kind);
    if (msgId == CR_DOWNLOAD_MSG_HIDE) Remove(kind);
}

void CCrDownload::PlaceIcon(const Entry& entry, float x) {
    if (uint32_t icon = FrameGetChild(m_frameId, entry.kind + 1)) {
        const MathVec2 offset = {x, 0.0f}, size = {ICON_SIDE, ICON_SIDE};
        FrameSetRect(icon, &offset, &size);
    }
}

void CCrDownload::Add(uint32_t kind) {
    if (DOWNLOAD_ICONS[kind] == ICON_NONE) return;
    for (const Entry& entry : m_entries) {
        if (entry.kind == kind) return;
    }
    if (m_entries.empty())
        FrameFadeOpacity(FrameGetChild(m_frameId, CR_DOWNLOAD_CHILD_CAPTION), 0.0f, 1.0f, FADE_SECONDS, 0);
    m_entries.push_back({0.0f, 0.0f, 0.0f, kind});
    if (uint32_t old = FrameGetChild(m_frameId, kind + 1)) FrameDestroy(old);
    uint32_t icon = FrameCreate(m_frameId, 0, kind + 1, CtlImgProc, nullptr, nullptr);
    FrameFadeOpacity(icon, 0.0f, 1.0f, FADE_SECONDS, FADE_IN_FLAGS);
    if (s_imageList) {
        MathVec2 uvSize = {}, uvPos = {};
        HGrMaterial material = FrameImageListGetImage(s_imageList, DOWNLOAD_ICONS[kind], &uvSize, &uvPos);
        const MathVec2 natural = {ICON_SIDE, ICON_SIDE};
        CtlImgSetImage(icon, material, &natural, {uvSize.x, uvSize.y}, {uvPos.x, uvPos.y});
        HandleClose(HandleOf(material));
    }
    Layout();
    Entry& added = m_entries.back();
    added.x = added.targetX;
    PlaceIcon(added, added.x);
}

void CCrDownload::Remove(uint32_t kind) {
    if (uint32_t icon = FrameGetChild(m_frameId, kind + 1)) FrameFadeOpacity(icon, 1.0f, 0.0f, FADE_SECONDS, FADE_OUT_FLAGS);
    auto found = std::find_if(m_entries.begin(), m_entries.end(), [kind](const Entry& e) { return e.kind == kind; });
    bool had = found != m_entries.end();
    if (had) m_entries.erase(found);
    Layout();
    if (had && m_entries.empty())
        FrameFadeOpacity(FrameGetChild(m_frameId, CR_DOWNLOAD_CHILD_CAPTION), 1.0f, 0.0f, FADE_SECONDS, 0);
}

void CCrDownload::Layout() {
    MathVec2 caption = {0.0f, 0.0f};
    FrameGetDesiredSize(&caption, FrameGetChild(m_frameId, CR_DOWNLOAD_CHILD_CAPTION), &m_size);
    float base = caption.x + CAPTION_GAP;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry& entry = m_entries[i];
        entry.x = entry.x + entry.t * (entry.targetX - entry.x);
        entry.targetX = base + CR_DOWNLOAD_ICON_STEP * (float)i;
        entry.t = 0.0f;
    }
}

void AddArt(uint32_t frameId, const MathRect& rect, uint32_t art, Coord2u dims, bool grid, uint32_t layerArg) {
    char16_t path[3];
    MakeArchiveFilePath(art, path);
    if (grid)
        FrameContentAddArtGrid(frameId, &rect, path, dims, 7, 0, layerArg, nullptr);
    else
        FrameContentAddArt(frameId, &rect, path, dims, {0, 0}, dims, 7, 0, layerArg, nullptr);
}

void SetInsets(void* p2, float left, float bottom, float right, float top) {
    float* insets = (float*)p2;
    insets[0] = left;
    insets[1] = bottom;
    insets[2] = right;
    insets[3] = top;
}

}  // namespace

void CrDownloadProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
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
    case CR_DOWNLOAD_MSG_SHOW:
    case CR_DOWNLOAD_MSG_HIDE:
        if (hdr->param && *hdr->param) static_cast<CCrDownload*>(UiCtlInstanceGet(hdr))->OnCustom(hdr->msgId, p1);
        return;
    default: UiCtlInstance<CCrDownload>(hdr, p1, p2); return;
    }
}

void CrPanelBorderProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CONTENT_BUILD: {
        const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
        if (m->layers & CONTENT_PART) AddArt(hdr->frameId, m->client, PANEL_ART, {128, 128}, true, 0);
        break;
    }
    case FRAME_MSG_GET_INSETS: SetInsets(p2, 13.0f, 10.0f, 11.0f, 13.0f); return;
    case FRAME_MSG_HIT_TEST: return;  // answered 0: the border is not a part of its own
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void CrBannerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CONTENT_BUILD: {
        const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
        if (m->layers & CONTENT_PART) {
            const MathRect& r = m->client;
            const MathRect art = {r.x0 - 5.0f, r.y0 + 8.0f, r.x1, r.y1 + 8.0f};
            AddArt(hdr->frameId, art, BANNER_ART, {256, 64}, false, 0);
        }
        break;
    }
    case FRAME_MSG_GET_INSETS: SetInsets(p2, 0.0f, 0.0f, 0.0f, 0.0f); return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
