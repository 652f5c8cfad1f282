/*
 * Polls for its figures: a one-second timer fetches the latency, and each tick compares the
 * download byte count with the last one this indicator saw. Both paths end in RefreshTip, which
 * rebuilds the whole tip text and also chooses the ping image, invalidating the frame when that
 * changes. The image list, the switch and the tracking flag are file statics shared by all
 * indicators, while the byte count and the hold time belong to each instance. The class-load
 * message fills the image list, and until then content build draws nothing.
 */
#include "Game/Ui/Pregame/DnStat.h"

#include <cmath>

#include "Base/Os/Win32/Exe/ExeSock.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlLayout.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Text/Text.h"
#include "Game/Download/Download.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiTip.h"
#include "Net/FileCli/FileCli.h"

namespace {

constexpr uint32_t DNSTAT_ART_PING = 277147;    // three 16 x 16 images of 64 x 16
constexpr uint32_t DNSTAT_ART_DOWNLOAD = 8976;  // the download icon's texture
constexpr uint32_t DNSTAT_CHILD_DOWNLOAD = 0;
constexpr uint32_t DNSTAT_TIMER_PING = 0;
constexpr float DNSTAT_PING_PERIOD = 1.0f;
constexpr float DNSTAT_SIDE = 16.0f;

// Texts of the tip.
constexpr uint32_t DNSTAT_TEXT_PERF = 47357;     // {num1 the performance figure}
constexpr uint32_t DNSTAT_TEXT_PING = 47339;     // {num1 latest, num2 average}
constexpr uint32_t DNSTAT_TEXT_ADDRESS = 47338;  // {str1 the server's address}
constexpr uint32_t DNSTAT_TEXT_KB = 47336;       // {num1 kilobytes}
constexpr uint32_t DNSTAT_TEXT_MB = 47337;       // {num1 whole megabytes, num2 the tenth}
constexpr uint32_t DNSTAT_TEXT_DOWNLOADED = 8;   // {str1 the amount}
constexpr uint32_t DNSTAT_TEXT_SEPARATOR = 2;    // twice between lines
constexpr uint32_t DNSTAT_PERF_COUNTER = 4, DNSTAT_PERF_PERIOD = 3;

uint32_t s_dnStatEnabled = 1;
// Nonzero from DownloadTrackBegin to DownloadTrackEnd. It is shared, so a second indicator that
// finds it set reads the running tracker and does not begin another.
uint32_t s_dnStatTracking;
HFrameImageList s_dnStatImages;

// Passes the file client's state and progress through the download tracker, which works out the
// byte count. The result is 0 if the tracker writes nothing.
uint32_t BytesSoFar() {
    FileCliProgress progress = {};
    const uint32_t state = FileCliGetProgress(&progress);
    uint32_t bytes = 0;
    DownloadTrackGetBytes(state, progress, &bytes);
    return bytes;
}

// Both callers test s_dnStatTracking first, so one begin is matched by one end.
void EndTracking() {
    s_dnStatTracking = 0;
    DownloadTrackEnd();
}

class CDnStat : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override;
    void OnDestroy() override {}
    void OnContentBuild(void* p1) override;
    void OnSized(void* p1) override;
    void OnTimer(void*) override;
    void OnTick(void* p1) override;

private:
    void RefreshTip();

    Ui::CLayout m_layout;
    uint32_t m_pingAverage = 0;
    // The count the tip last showed; OnTick takes any difference from it as a change.
    uint32_t m_bytes = 0;
    uint32_t m_pingLatest = 0;
    bool m_shown = false;
    // Doubles as the index into s_dnStatImages; DNSTAT_PING_NONE means no image.
    uint32_t m_state = DNSTAT_PING_NONE;
    // Seconds since the count changed or this instance began tracking. Infinity fails the hold
    // test and stays infinite as ticks add to it, so a new indicator does not show the icon for a
    // change that never happened.
    float m_sinceChange = INFINITY;
};

void CDnStat::OnCreate(void*, uint32_t) {
    const uint32_t frame = m_frameId;
    m_layout.SetFrame(frame);
    FrameSetMouseFlags(frame, FRAME_MOUSE_HOVER, FRAME_MOUSE_DROP | FRAME_MOUSE_WHEEL);
    // Starting from the current count keeps bytes that arrived earlier from looking like a change
    // on the first tick.
    m_bytes = BytesSoFar();
    FrameSubscribeMsg(frame, FRAME_MSG_TICK);

    const uint32_t icon = FrameCreate(frame, 0x100, DNSTAT_CHILD_DOWNLOAD, CtlImgProc, nullptr, nullptr);
    char16_t path[3];
    MakeArchiveFilePath(DNSTAT_ART_DOWNLOAD, path);
    HGrTexture texture = GrTextureCreateFromFile(path, 16);
    const uint32_t op = 7, layer = 0x180;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, &layer, nullptr, nullptr, 0x20003E0, 0);
    CtlImgImage image = {material, {1.0f, 1.0f}, {0.0f, 0.0f}, {DNSTAT_SIDE, DNSTAT_SIDE}};
    FrameSendMsg(icon, CTL_IMG_MSG_SET_IMAGE, &image, nullptr);
    HandleClose(HandleOf(material));
    HandleClose(HandleOf(texture));
    // Hidden to agree with m_shown, because OnTick calls FrameShow only when the wanted state
    // differs from it.
    FrameShow(icon, false);

    FrameSetTimer(frame, DNSTAT_TIMER_PING, DNSTAT_PING_PERIOD);
    RefreshTip();
}

void CDnStat::OnContentBuild(void* p1) {
    const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
    // The levels 0 to 2 are image indices and DNSTAT_PING_NONE is 3, so this test also keeps the
    // index within the list.
    if (m_state < DNSTAT_PING_NONE && s_dnStatImages)
        FrameContentAddImage(m_frameId, &m->client, s_dnStatImages, m_state, 0, nullptr);
}

void CDnStat::OnSized(void* p1) {
    const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
    if (uint32_t icon = FrameGetChild(m_frameId, DNSTAT_CHILD_DOWNLOAD)) {
        MathRect rect = {0.0f, 0.0f, sized->clientW, sized->clientH};
        FrameSetMargins(icon, 2, &rect, nullptr);
    }
}

void CDnStat::OnTimer(void*) {
    // The timer is set again on each run to keep the one-second polling going.
    FrameSetTimer(m_frameId, DNSTAT_TIMER_PING, DNSTAT_PING_PERIOD);
    NetGameClientGetLatency(&m_pingLatest, &m_pingAverage);
    RefreshTip();
}

void CDnStat::OnTick(void* p1) {
    m_sinceChange += p1 ? ((const FrameTickMsg*)p1)->smoothed : 0.0f;
    bool show = false, changed = false;
    uint32_t bytes = m_bytes;
    if (s_dnStatEnabled) {
        const bool active = DownloadIsActive();
        // Once tracking has begun this branch keeps running after the download layer goes idle, so
        // that the hold time can run out before the icon hides.
        if (s_dnStatTracking || active) {
            if (!s_dnStatTracking) {
                // Counts as a change, so the icon gets its full hold even if no byte arrives: if
                // the layer goes idle after 2 seconds, the icon stays for about one more.
                m_sinceChange = 0.0f;
                s_dnStatTracking = 1;
                DownloadTrackBegin(false, false);
            }
            bytes = BytesSoFar();
            changed = bytes != m_bytes;
            // The changed test is needed because m_sinceChange is reset only further down: after a
            // 5 second stall the hold test fails on the very tick that brings new bytes.
            show = changed || m_sinceChange <= DNSTAT_HOLD_SECONDS || active;
        }
    }
    // Acts only on a change of visibility. With the switch off, show stays false, so this is also
    // where the icon disappears.
    if (show != m_shown) {
        m_shown = show;
        if (uint32_t icon = FrameGetChild(m_frameId, DNSTAT_CHILD_DOWNLOAD)) FrameShow(icon, show);
        if (!show && s_dnStatTracking) EndTracking();
    }
    if (changed) {
        // Stored before RefreshTip, which reads the amount from m_bytes.
        m_bytes = bytes;
        m_sinceChange = 0.0f;
        RefreshTip();
    }
}

// Builds the text from the performance line on; each optional line puts its separators in front of
// itself, so a missing line leaves no gap.
void CDnStat::RefreshTip() {
    Array<char16_t> text;
    TextCodeFormatToBuffer(&text, DNSTAT_TEXT_PERF, TEXT_PARAM_NUM1,
                           GrPerfGetCounter(DNSTAT_PERF_COUNTER, DNSTAT_PERF_PERIOD), TEXT_PARAM_END);
    auto separate = [&text]() {
        TextAppend(&text, DNSTAT_TEXT_SEPARATOR);
        TextAppend(&text, DNSTAT_TEXT_SEPARATOR);
    };
    uint32_t state = DNSTAT_PING_NONE;
    if (m_pingLatest || m_pingAverage) {
        separate();
        TextAppendFormat(&text, DNSTAT_TEXT_PING, TEXT_PARAM_NUM1, m_pingLatest, TEXT_PARAM_NUM2, m_pingAverage,
                         TEXT_PARAM_END);
        state = DnStatPingLevel(m_pingLatest, m_pingAverage);
    }
    // The tip is rebuilt every second, but the frame is redrawn only when the level moves.
    if (state != m_state) {
        m_state = state;
        FrameInvalidate(m_frameId);
    }
    uint8_t info[24];
    MissionCliGetMissionInfo(info);
    ExeAddr addr = {};
    // The fields are put together from single bytes, low byte first: 0x34 then 0x12 gives port
    // 0x1234. An address of 0 adds no line.
    addr.family = (uint16_t)(info[0] | info[1] << 8);
    addr.port = (uint16_t)(info[2] | info[3] << 8);
    addr.address = (uint32_t)info[4] | (uint32_t)info[5] << 8 | (uint32_t)info[6] << 16 | (uint32_t)info[7] << 24;
    if (addr.address) {
        char16_t address[32];
        ExeAddrToString(&addr, address, 32, 0);
        separate();
        TextAppendFormat(&text, DNSTAT_TEXT_ADDRESS, TEXT_PARAM_STR1, address, TEXT_PARAM_END);
    }
    if (m_bytes) {
        separate();
        // The amount is coded text, not a plain string like the address, hence the coded
        // parameter. It is scratch, so it is used at once.
        TextAppendFormat(&text, DNSTAT_TEXT_DOWNLOADED, TEXT_PARAM_CODED1, DnStatFormatBytes(m_bytes), TEXT_PARAM_END);
    }
    if (!text.Count()) {
        FrameClearTip(m_frameId);
        return;
    }
    const MathVec2 offset = {0.0f, 0.0f};
    FrameSetTip(m_frameId, 0, UiTipProc, text.Ptr(), StrBytes(text.Ptr()));
    FrameSetTipPlacement(m_frameId, FRAME_TIP_BOTTOM | FRAME_TIP_LEFT, FRAME_TIP_RIGHT | FRAME_TIP_TOP, &offset);
}

}  // namespace

// Only the latest ping picks the level; the average just tells a reading from no reading. So 249
// is good, 250 and 749 are fair, 750 is poor, and a latest of 0 with an average of 80 is good.
uint32_t DnStatPingLevel(uint32_t latest, uint32_t average) {
    if (!latest && !average) return DNSTAT_PING_NONE;
    const float ms = (float)latest;
    if (ms < 250.0f) return DNSTAT_PING_GOOD;
    return ms < 750.0f ? DNSTAT_PING_FAIR : DNSTAT_PING_POOR;
}

// Cuts off rather than rounds, and counts a megabyte as 1000 units of 1024 bytes: 5,000,000 bytes
// are 4882 kilobytes, shown as 4 and the tenth 8.
const char16_t* DnStatFormatBytes(uint32_t bytes) {
    const uint32_t k = bytes >> 10;
    if (k < 1000) return TextCodeFormat(DNSTAT_TEXT_KB, TEXT_PARAM_NUM1, k, TEXT_PARAM_END);
    return TextCodeFormat(DNSTAT_TEXT_MB, TEXT_PARAM_NUM1, k / 1000, TEXT_PARAM_NUM2, (k / 100) % 10, TEXT_PARAM_END);
}

// Ends the tracker at once; the icon itself goes on the indicator's next tick.
void DnStatSetEnabled(bool enabled) {
    s_dnStatEnabled = enabled ? 1 : 0;
    if (!enabled && s_dnStatTracking) EndTracking();
}

void DnStatProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_LOAD:
            // DNSTAT_PING_NONE, being 3, serves as the number of images.
            s_dnStatImages = UiArtCreateImageList(17, 7, DNSTAT_ART_PING, {16, 16}, {64, 16}, DNSTAT_PING_NONE);
            return;
        case FRAME_MSG_CLASS_UNLOAD: UiArtReleaseImageList(&s_dnStatImages); return;
        case FRAME_MSG_MEASURE:
            UiCtlInstance<CDnStat>(hdr, p1, p2);
            // Written after the instance has handled the message, so the fixed size is the one
            // that stands.
            if (const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1; m && m->result)
                *m->result = {DNSTAT_SIDE, DNSTAT_SIDE};
            return;
        default: UiCtlInstance<CDnStat>(hdr, p1, p2); return;
    }
}
