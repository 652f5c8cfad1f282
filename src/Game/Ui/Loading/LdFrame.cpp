// The loading screen: built on the map-load notification, fed by the download tracker every
// frame, faded out when the game root says the world is ready.
#include "Game/Ui/Loading/LdFrame.h"

#include "Base/Os/Win32/Exe/ExeSock.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Time.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlProgress.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameDriver.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/Ddi/GrMode.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrStage.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Map/Map.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Const/ConstMission.h"
#include "Game/Download/Download.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlProgress.h"
#include "Game/Ui/UiScreens.h"
#include "Net/FileCli/FileCli.h"

namespace {

// Module state: one loading screen at a time, game thread only.
uint32_t s_frame;
// Zero or one: OnCreate raises it and OnDestroy lowers it, each inside an assertion, so a second
// screen created before the first is destroyed trips the check.
uint32_t s_count;
// Can lie past the mission tables, since OnCreate stores it unchecked and uses MISSIONS itself
// when no parameter comes. Compare it with MISSIONS before any table lookup, as Picture and
// ShowContent do.
uint32_t s_mapId;
// LD_FLAG_ bits. OnCreate assigns the whole word, which also clears a closing bit left by the
// previous screen.
uint32_t s_flags;
uint32_t s_savedRate;
// Signature of the tracker state the texts last showed. OnTick compares against it to skip
// rebuilding unchanged lines, and OnCreate sets it back to 0.
uint32_t s_lastSignature;
// Time of the last text update in milliseconds; it moves only when OnTick really rewrites the
// lines.
uint32_t s_lastUpdateMs;
constexpr uint32_t LD_FLAG_SHOWN = 0x1;
constexpr uint32_t LD_FLAG_CLOSING = 0x2;

constexpr uint32_t LD_PICTURES = 27;
constexpr uint32_t LD_PICTURE_FILES[LD_PICTURES] = {
    0x20E69, 0x20E6F, 0x20E73, 0x20E75, 0x20E71, 0x20E6B, 0x20E77, 0x20E6D, 0x282AA,
    0x282A4, 0x282A8, 0x282A6, 0x322B9, 0x322B7, 0x322B3, 0x322B5, 0x322BB, 0x45541,
    0x45547, 0x45543, 0x45545, 0x47C29, 0x525D3, 0x525CD, 0x525D1, 0x525CF, 0x5A2C8};
constexpr uint32_t LD_PICTURE_TEXTURE_FLAGS = 0x10;
// The pictures are 1024 x 512 textures of a 1024 x 768 picture, sampled half a texel in.
constexpr FrameUv LD_PICTURE_UV_SIZE = {1.0f - 1.0f / 1024.0f, 1.0f - 1.0f / 512.0f};
// With the size above, u runs from 0.5/1024 to 1023.5/1024 and v from 0.5/512 to 511.5/512, so
// sampling starts and ends on texel centres and filtering does not reach past the edge.
constexpr FrameUv LD_PICTURE_UV_POS = {0.5f / 1024.0f, 0.5f / 512.0f};
// The size the picture is shown as, not the texture's: the 512 rows are stretched to 768, which
// restores the 4:3 shape.
constexpr MathVec2 LD_PICTURE_SIZE = {1024.0f, 768.0f};

constexpr uint32_t LD_BAND_FILE = 205453;
constexpr uint32_t LD_BAND_TEXTURE_FLAGS = 0x30;
constexpr uint32_t LD_BAND_TEX_OP = 7, LD_BAND_LAYER_WORD = 0x112;
constexpr MathVec2 LD_BAND_SIZE = {8.0f, 32.0f};
constexpr float LD_BAND_HEIGHT = 100.0f / 768.0f;  // of the screen's height

constexpr uint32_t LD_MATERIAL_FLAGS = 0x20003E0;
constexpr uint32_t LD_FLAT_FILL = 0xFF000000;  // what shows when the device refuses the picture

// The snapshot's camera (a mission camera looks down the map's -z up axis).
constexpr float LD_SNAPSHOT_FOV = 1.308997f;
constexpr float LD_SNAPSHOT_FAR = 48000.0f;
constexpr MathVec3 LD_SNAPSHOT_UP = {0.0f, 0.0f, -1.0f};

constexpr uint32_t LD_SERVER_COLOR = 0xFF7F7F7F, LD_NAME_COLOR = 0xFFFFFFFF;
constexpr uint32_t LD_SERVER_TEXT_STYLE = 2, LD_NAME_TEXT_STYLE = 8;
constexpr uint32_t LD_STATUS_TEXT_FLAGS = 8;
constexpr uint32_t LD_ADDRESS_CHARS = 32;
constexpr float LD_LINE_GAP = 4.0f;
constexpr float LD_BAR_WIDTH = 0.8f;  // of the screen's width
constexpr float LD_BAR_TOP = 1.0f / 48.0f;

// Does nothing when the child does not exist, so callers need not check for it first.
void SetCodedText(uint32_t child, const Array<char16_t>& text) {
    if (uint32_t frame = FrameGetChild(s_frame, child)) CtlTextSetCodedText(frame, text.Ptr());
}

// --- Background -------------------------------------------------------------------------------

// The current map drawn from its mission camera without agents, read back as a texture.
HGrTexture Snapshot(MathVec2* size) {
    // Every test that can fail comes before the transforms are touched and the agents suspended,
    // so an early return leaves nothing to undo. Null makes SetBackground fall back to the
    // picture.
    HGrDevice device = FrameGetDevice();
    if (!device) return nullptr;
    const uint32_t width = GrDeviceGetMetric(device, GR_METRIC_WIDTH);
    const uint32_t height = GrDeviceGetMetric(device, GR_METRIC_HEIGHT);
    if (!(GrDeviceGetMetric(device, GR_METRIC_CAPS) & LD_CAP_READ_BACK) || !width || !height) return nullptr;
    float e[3], t[3];
    MapGetMissionCamera(e, t);
    const MathVec3 eye = {e[0], e[1], e[2]}, target = {t[0], t[1], t[2]};
    // Each matrix is reset before it is built, so nothing from the previous view carries over. The
    // aspect is taken from the back buffer, for example 1600 / 900 = 1.78, which keeps the
    // snapshot in the screen's proportions.
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, LD_SNAPSHOT_FOV, LD_SNAPSHOT_FAR, (float)width / (float)height,
                           GR_PERSPECTIVE_DIAGONAL);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &LD_SNAPSHOT_UP);
    // Must be matched by AvResumeAll below. The agents stay suspended through both the drawing and
    // the read-back, so do not add a return in between.
    AvSuspendAll();
    MapRenderView(eye, target, LD_SNAPSHOT_UP, nullptr);
    // The sub-frame is ended before the read-back, so that the map just drawn is what gets copied.
    GrDeviceEndSubFrame(device);
    HGrTexture texture = LdFrameSnapshot(device, width, height);
    AvResumeAll();
    *size = {(float)width, (float)height};
    return texture;
}

// The region's picture from the map's client data; the first picture for a map past the
// tables (its id came with the mission client's notification).
HGrTexture Picture() {
    uint32_t index = 0;
    // The bounds test has to come before the table lookup. A map past the tables keeps index 0,
    // and a table value outside the picture list is caught by LdFramePictureFile.
    if (s_mapId < MISSIONS) index = ConstMissionGetClientData(s_mapId)->value2;
    else LogMsg(LOG_ERROR, u"LdFrame: map %u is past the tables; the first picture shows", s_mapId);
    UiArtPath path(LdFramePictureFile(index));
    return GrTextureCreateFromFile(path.path, LD_PICTURE_TEXTURE_FLAGS);
}

// A device that refuses the picture's material leaves the flat fill in its place: a loading
// screen without its picture still shows the progress, where a stop would lose the game.
HGrMaterial BackgroundMaterial(HGrTexture texture) {
    // One layer that loads the picture: the screen lies under everything else, so nothing
    // shows through it.
    const uint32_t op = GR_TEXOP_LOAD, word = 0;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, &word, nullptr, nullptr, LD_MATERIAL_FLAGS, 0);
    // Without a device there is nothing to validate against, so the material is returned
    // unchecked. In every case the caller owns the result and closes it; the texture stays the
    // caller's too.
    if (!FrameGetDevice() || GrDeviceValidateMaterial(nullptr, material)) return material;
    LogMsg(LOG_ERROR, u"LdFrame: the device refused the background material; a flat fill shows instead");
    // The refused material is closed here because the caller only gets the replacement and could
    // not release it.
    HandleClose(HandleOf(material));
    return GrMaterialCreateColorSimple(&LD_FLAT_FILL);
}

void SetBackground(uint32_t keepView) {
    // Removes an earlier background first, so the child code never names two frames.
    FrameDestroy(FrameGetChild(s_frame, LD_CHILD_BACKGROUND));
    const uint32_t child = FrameCreate(s_frame, 0x2080, LD_CHILD_BACKGROUND, CtlImgProc, nullptr, nullptr);
    // Layer -1 puts the background below the text and progress children on layer 1 and the server
    // address on layer 2.
    FrameSetDepthLayer(child, -1);
    FrameSetHideable(child, false);
    CtlImgImage image = {nullptr, {1.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}};
    HGrTexture texture = nullptr;
    // A snapshot needs three things: a map other than LD_NO_PICTURE_MAP, a request to keep the
    // view, and a loaded map. If one is missing, or the snapshot itself fails, the texture stays
    // null and the picture is used.
    if (s_mapId != LD_NO_PICTURE_MAP && keepView) {
        // The mission client keeps the view only over a loaded map; without one the picture
        // does as well as a snapshot would.
        if (MapIsCreated()) texture = Snapshot(&image.naturalSize);
        else LogMsg(LOG_ERROR, u"LdFrame: a reload of map %u kept the view with no map loaded; its picture shows", s_mapId);
    }
    if (!texture) {
        texture = Picture();
        // The whole record is rewritten, because a failed snapshot may already have stored the
        // back buffer's size in it.
        image = {nullptr, LD_PICTURE_UV_SIZE, LD_PICTURE_UV_POS, LD_PICTURE_SIZE};
    }
    image.material = BackgroundMaterial(texture);
    // The texture is needed only to build the material, and the material only to set the image.
    // Both local handles are closed once used, so nothing is owned here on return.
    HandleClose(HandleOf(texture));
    FrameSendMsg(child, CTL_IMG_MSG_SET_IMAGE, &image, nullptr);
    HandleClose(HandleOf(image.material));
}

// --- Content ------------------------------------------------------------------------------------

void ShowContent() {
    const uint32_t frame = s_frame;
    // Text id 0 stands for no name: a map past the tables, or one without a name text, gets an
    // empty name line instead of a failed lookup.
    const uint32_t nameText = s_mapId < MISSIONS ? ConstMissionGetClientData(s_mapId)->nameText : 0;
    const uint32_t name = FrameCreate(frame, 0x24000, LD_CHILD_MAP_NAME, CtlTextProc,
                                      nameText ? (void*)TextCode(nameText) : nullptr, u"Mission");
    FrameSetDepthLayer(name, 1);
    FrameSetTextStyle(name, LD_NAME_TEXT_STYLE);
    FrameSendMsg(name, CTL_TEXT_MSG_SET_COLOR, (void*)&LD_NAME_COLOR, nullptr);
    const uint32_t bar = FrameCreate(frame, 0x2100, LD_CHILD_PROGRESS, UiCtlProgressActionProc, nullptr, nullptr);
    FrameSetDepthLayer(bar, 1);
    FrameSendMsg(bar, UI_CTL_PROGRESS_MSG_97, (void*)uintptr_t(1), nullptr);
    // Both lines share one setup and differ only in frame style. The connecting text is a
    // placeholder until OnTick writes the first tracker report.
    for (uint32_t code : {LD_CHILD_STATUS, LD_CHILD_FILES_LEFT}) {
        const uint32_t style = code == LD_CHILD_STATUS ? 0x80100 : 0x8100;
        const uint32_t line = FrameCreate(frame, style, code, CtlTextProc, (void*)TextCode(LD_TEXT_CONNECTING), nullptr);
        FrameSetDepthLayer(line, 1);
        FrameSendMsg(line, CTL_TEXT_MSG_SET_FLAGS, (void*)uintptr_t(LD_STATUS_TEXT_FLAGS), nullptr);
    }
    FrameCreate(frame, FRAME_STYLE_FILL, LD_CHILD_BAR, LdFrameBarProc, nullptr, nullptr);
    UiArtPath band(LD_BAND_FILE);
    HGrTexture texture = GrTextureCreateFromFile(band.path, LD_BAND_TEXTURE_FLAGS);
    const uint32_t op = LD_BAND_TEX_OP, word = LD_BAND_LAYER_WORD;
    // Uses the full texture. The 8 x 32 size is only the art's natural size; OnArrange stretches
    // the band to the screen's width.
    CtlImgImage image = {nullptr, {1.0f, 1.0f}, {0.0f, 0.0f}, LD_BAND_SIZE};
    image.material = GrMaterialCreate(1, &texture, &op, &word, nullptr, nullptr, LD_MATERIAL_FLAGS, 0);
    HandleClose(HandleOf(texture));
    FrameCreate(frame, 0x100, LD_CHILD_BAND, CtlImgProc, &image, nullptr);
    HandleClose(HandleOf(image.material));
    FrameApplyForm(frame, u"Loading");
}

void OnCreate(uint32_t frame, const LdFrameParam* param) {
    // The increment happens inside the asserted expression, so the count is right only if that
    // expression is evaluated.
    ASSERT_TEXT(!s_count++, "!count++");
    FrameSetMouseFlags(frame, 0, 0xFFFFFFFF);
    // The present rate is capped in both window modes, so the cap holds if the mode changes during
    // loading. OnDestroy writes the saved rate back.
    if (HGrDevice device = FrameGetDevice()) {
        s_savedRate = GrDeviceGetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_REFRESH_LIMIT);
        GrDeviceSetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_REFRESH_LIMIT, LD_PRESENT_RATE);
        GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_REFRESH_LIMIT, LD_PRESENT_RATE);
    }
    const uint32_t server = FrameCreate(frame, 0, LD_CHILD_SERVER, CtlTextProc, nullptr, u"ServerIp");
    FrameSetDepthLayer(server, 2);
    FrameSendMsg(server, CTL_TEXT_MSG_SET_COLOR, (void*)&LD_SERVER_COLOR, nullptr);
    FrameSetTextStyle(server, LD_SERVER_TEXT_STYLE);
    // Hidden until the address is known. ShowServerAddress also reads this state to tell whether
    // its work is already done.
    FrameShow(server, false);
    // The frame id and map id must be stored before SetBackground and ShowContent run, since both
    // read them from the module state instead of taking them as parameters.
    s_frame = frame;
    s_flags = LD_FLAG_SHOWN;
    // Stands in for a missing parameter: MISSIONS is one past the last valid id, so the first
    // picture and an empty name show, with no snapshot.
    const LdFrameParam none = {MISSIONS, 0, 0};
    if (!param) param = &none;
    s_mapId = param->mapId;
    SetBackground(param->keepView);
    FrameSubscribeMsg(frame, FRAME_MSG_TICK);
    // Old requests are dropped before tracking begins, so the progress does not count downloads
    // left from before this screen.
    DownloadClearRequests();
    DownloadResetUrgent();
    s_lastSignature = 0;
    DownloadTrackBegin(param->trackFlag != 0, true);
    ShowContent();
}

void OnDestroy(uint32_t frame) {
    // Lowers the count that OnCreate raised; the left-hand test keeps an unmatched destroy from
    // wrapping it below zero.
    ASSERT_TEXT(s_count && !--s_count, "!--count");
    if (HGrDevice device = FrameGetDevice()) {
        GrDeviceSetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_REFRESH_LIMIT, s_savedRate);
        GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_REFRESH_LIMIT, s_savedRate);
    }
    DownloadTrackEnd();
    FrameUnsubscribeMsg(frame, FRAME_MSG_TICK);
    // Cleared last, when tracking and ticks have ended, so the module no longer refers to a
    // destroyed frame.
    s_frame = 0;
}

// --- Layout and progress -----------------------------------------------------------------------

// Frame rects count from the bottom-left corner; the screen's lines hang from the top.
void OnArrange(const FrameSizedMsg* m) {
    const float w = m->clientW, h = m->clientH;
    MathVec2 bar = {};
    const MathVec2 barMax = {LD_BAR_WIDTH * w, 0.0f}, screen = {w, h};
    const uint32_t progress = FrameGetChild(s_frame, LD_CHILD_PROGRESS);
    if (progress) FrameGetDesiredSize(&bar, progress, &barMax);
    // Distances from the top, turned into bottom-left positions below. On a 1024 x 768 screen with
    // a bar 800 wide and 20 high, x is 112, top is 16 and bottom is 36, so the bar's rect starts
    // at y = 732. Without a progress child the bar is 0 x 0 and the lines start from the middle.
    const float x = (w - bar.x) * 0.5f, top = h * LD_BAR_TOP, bottom = top + bar.y;
    if (progress) {
        const MathVec2 pos = {x, h - bottom};
        FrameSetRect(progress, &pos, &bar);
    }
    MathVec2 status = {};
    if (uint32_t line = FrameGetChild(s_frame, LD_CHILD_STATUS)) {
        FrameGetDesiredSize(&status, line, &screen);
        const MathVec2 pos = {x, h - (bottom + LD_LINE_GAP) - status.y};
        FrameSetRect(line, &pos, &status);
    }
    if (uint32_t line = FrameGetChild(s_frame, LD_CHILD_FILES_LEFT)) {
        MathVec2 files = {};
        FrameGetDesiredSize(&files, line, &screen);
        const float right = x + bar.x;
        // They may touch; overlapping, the files-left line gives way.
        const bool fits = right - files.x >= x + status.x;
        if (fits) {
            const MathVec2 pos = {right - files.x, h - (bottom + LD_LINE_GAP) - files.y};
            FrameSetRect(line, &pos, &files);
        }
        // Set on every layout, so a line hidden for lack of room comes back when a later size has
        // space for it.
        FrameShow(line, fits);
    }
    if (uint32_t band = FrameGetChild(s_frame, LD_CHILD_BAND)) {
        // At a height of 768 the band is 100 high and starts at y = 668, flush with the top edge.
        const MathVec2 size = {w, h * LD_BAND_HEIGHT}, pos = {0.0f, h - size.y};
        FrameSetRect(band, &pos, &size);
    }
}

void ShowServerAddress() {
    const uint32_t server = FrameGetChild(s_frame, LD_CHILD_SERVER);
    // Runs every tick but does its work once: a shown line means the address has been written.
    if (!server || FrameIsShown(server)) return;
    uint8_t info[24];
    MissionCliGetMissionInfo(info);
    // A zero first byte is taken as no address yet; the line stays hidden and the next tick tries
    // again.
    if (!info[0]) return;
    ExeAddr addr = {};
    // The fields are assembled low byte first, so bytes 2, 0 give family 2. Building them byte by
    // byte avoids reading wider integers from an unaligned byte buffer.
    addr.family = (uint16_t)(info[0] | info[1] << 8);
    addr.port = (uint16_t)(info[2] | info[3] << 8);
    addr.address = (uint32_t)info[4] | (uint32_t)info[5] << 8 | (uint32_t)info[6] << 16 | (uint32_t)info[7] << 24;
    char16_t address[LD_ADDRESS_CHARS];
    ExeAddrToString(&addr, address, LD_ADDRESS_CHARS, 0);
    Array<char16_t> text;
    TextAppendFormat(&text, LD_TEXT_STRING, TEXT_PARAM_STR1, address, TEXT_PARAM_END);
    CtlTextSetCodedText(server, text.Ptr());
    FrameShow(server, true);
}

void OnTick() {
    // Once the fade has begun, the texts and the bar stay as they were.
    if (s_flags & LD_FLAG_CLOSING) return;
    ShowServerAddress();
    // Runs every tick, ahead of the text limit below, so the store is not slowed down to the rate
    // of the texts.
    DownloadUpdateStore();
    FileCliProgress progress = {};
    const uint32_t fcState = FileCliGetProgress(&progress);
    uint32_t signature, percent, value, state, bytes, rate, filesLeft;
    DownloadTrackGetInfo(fcState, progress, &signature, &percent, &value, &state, &bytes, &rate, &filesLeft);
    const uint32_t now = TimeGetMs();
    // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x14 is 36 ms.
    // A change that arrives too early is not lost, because the stored signature is left alone and
    // a later tick still sees the difference.
    if (now - s_lastUpdateMs < LD_TEXT_UPDATE_MS || signature == s_lastSignature) return;
    s_lastUpdateMs = now;
    s_lastSignature = signature;
    if (uint32_t bar = FrameGetChild(s_frame, LD_CHILD_PROGRESS))
        FrameSendMsg(bar, CTL_PROGRESS_MSG_SET_PERCENT, (void*)uintptr_t(percent), nullptr);
    // The count of numbers picks the call below, as the parameter list has to match what the text
    // expects. A new status with a different count needs its own branch, or its numbers are
    // dropped.
    const LdFrameStatus status = LdFrameStatusFor(state, bytes, rate);
    Array<char16_t> text;
    const uint32_t* n = status.numbers;
    if (status.count == 3)
        TextAppendFormat(&text, status.text, TEXT_PARAM_NUM1, n[0], TEXT_PARAM_NUM2, n[1], TEXT_PARAM_NUM3, n[2],
                         TEXT_PARAM_END);
    else if (status.count == 2)
        TextAppendFormat(&text, status.text, TEXT_PARAM_NUM1, n[0], TEXT_PARAM_NUM2, n[1], TEXT_PARAM_END);
    else TextAppendFormat(&text, status.text, TEXT_PARAM_END);
    SetCodedText(LD_CHILD_STATUS, text);
    // Empties the buffer for reuse; otherwise the files-left text would be appended to the status
    // text.
    text.SetCount(0);
    // The tracker's all-ones value means there is no count to show, so the line gets the blank
    // text rather than 4294967295.
    if (filesLeft == (uint32_t)-1) TextAppendFormat(&text, LD_TEXT_NONE, TEXT_PARAM_END);
    else TextAppendFormat(&text, LD_TEXT_FILES_LEFT, TEXT_PARAM_NUM1, filesLeft, TEXT_PARAM_END);
    SetCodedText(LD_CHILD_FILES_LEFT, text);
}

// Starts the fade only. The frame lives on until the fade destroys it, and the present rate and
// tracking are restored by OnDestroy at that point.
void OnClose(uint32_t frame) {
    s_flags |= LD_FLAG_CLOSING;
    if (s_flags & LD_FLAG_SHOWN) FrameFadeOpacity(frame, 1.0f, 0.0f, LD_FADE_SECONDS, FRAME_FADE_DESTROY);
}

}  // namespace

// Entries 0 to 26 are read as they are; 27 and up, including a negative value turned unsigned,
// give entry 0, so the array is never overrun.
uint32_t LdFramePictureFile(uint32_t index) { return LD_PICTURE_FILES[index < LD_PICTURES ? index : 0]; }

LdFrameStatus LdFrameStatusFor(uint32_t state, uint32_t bytes, uint32_t rate) {
    switch (state) {
        case DOWNLOAD_TRACK_CONNECTING: return {LD_TEXT_CONNECTING, 0, {}};
        case DOWNLOAD_TRACK_DOWNLOADING: {
            // Bytes are rounded down and the rate to the nearest kilobyte: 1536 bytes a second
            // shows as (1536 + 512) / 1024 = 2. The 64-bit sum keeps a rate near the 32-bit limit
            // from wrapping to a tiny one.
            const uint32_t kilobytes = bytes / 1024, perSecond = (uint32_t)(((uint64_t)rate + 512) / 1024);
            if (kilobytes < 1000) return {LD_TEXT_KILOBYTES, 2, {kilobytes, perSecond, 0}};
            // Megabytes here are thousands of kilobytes, matching the switch at 1000. For 1572864
            // bytes, kilobytes is 1536, giving 1 and 15 % 10 = 5, shown as 1 and 5 tenths.
            return {LD_TEXT_MEGABYTES, 3, {kilobytes / 1000, (kilobytes / 100) % 10, perSecond}};
        }
        case DOWNLOAD_TRACK_DECOMPRESSING: return {LD_TEXT_DECOMPRESSING, 0, {}};
        case DOWNLOAD_TRACK_LOADING: return {LD_TEXT_LOADING, 0, {}};
        case DOWNLOAD_TRACK_FAILED: return {LD_TEXT_FAILED, 0, {}};
    }
    // The tracker is ours: it never reports another state.
    ASSERT_TEXT(false, "No valid case for switch variable 'progress'");
    // Gives a valid status if execution continues past the assertion.
    return {LD_TEXT_CONNECTING, 0, {}};
}

void LdFrameProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        // p1 points to the create parameter, which is itself a pointer and may be null; OnCreate
        // handles that. This case and the map-ready case return without the default procedure,
        // while the others go on to it.
        case FRAME_MSG_CREATE: OnCreate(hdr->frameId, *(const LdFrameParam* const*)p1); return;
        case FRAME_MSG_DESTROY: OnDestroy(hdr->frameId); break;
        case FRAME_MSG_SIZED:
            // A size message without data skips the layout but still reaches the default
            // procedure.
            if (p1) OnArrange((const FrameSizedMsg*)p1);
            break;
        case FRAME_MSG_TICK: OnTick(); break;
        case LD_FRAME_MSG_MAP_READY: OnClose(hdr->frameId); return;
    }
    FrameDefProc(hdr, p1, p2);
}

// Draws its art only when content is built, using the client size from that message. It handles
// just these two messages and passes none to the default procedure.
void LdFrameBarProc(const FrameMsgHdr* hdr, void* p1, void*) {
    if (hdr->msgId == FRAME_MSG_CREATE) FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
    else if (hdr->msgId == FRAME_MSG_CONTENT_BUILD && p1) {
        const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
        const MathVec2 size = {m->clientW, m->clientH};
        UiArtAddTopBar(hdr->frameId, size, 0);
    }
}
