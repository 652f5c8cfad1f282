#include "Engine/Gr/Gr.h"

#include <EGL/egl.h>
#include <dlfcn.h>
#include <link.h>
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrDevInternal.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/Window/Win32Window.h"
#include "Platform/Window/Window.h"
#include "Platform/Window/WindowSdlEvents.h"
#include "Platform/Window/WindowPlace.h"
#include "Platform/Window/WindowSurface.h"
#include "support/ByteWriter.h"
#include "support/GoldenImage.h"
#include "support/InChild.h"
#include "support/LogCapture.h"
#include "support/Xvfb.h"

// The OpenGL ES 3 back end behind the real device front end, headless: SDL's offscreen
// video driver gives the device window, EGL's surfaceless platform a pbuffer of its size, and
// Mesa renders real pixels. Each test is a process of its own (EGL and SDL keep state).

namespace {

using Golden::NewGlDevice;

constexpr uint32_t TOP = 0xFF336699;     // ARGB
constexpr uint32_t BOTTOM = 0xFFC08040;  // ARGB

void BeInteractive() { PropContextSet(PropContextCreate(PROP_CONTEXT_INTERACTIVE)); }

// What the back end hands to a read-back callback.
struct Capture {
    std::vector<uint8_t> pixels;
    uint32_t format = 0;
    uint32_t pitch = 0;
    Coord2u dims = {};
} s_capture;

void CaptureSource(void*, uint32_t, const Coord2u*, const void* source, uint32_t format, uint32_t pitch,
                   const Coord2u* dims) {
    const uint8_t* bytes = (const uint8_t*)source;
    s_capture.pixels.assign(bytes, bytes + (size_t)pitch * dims->y);
    s_capture.format = format;
    s_capture.pitch = pitch;
    s_capture.dims = *dims;
}

uint32_t ReadBackRaw(HGrDevice device) {
    GrDevice* ptr = GrDeviceResolve(device);
    uint8_t unused[4];
    DdiRecordStore(
        GrDeviceQueueWrite(ptr, 2, sizeof(DdiCmdReadBack)),
        DdiCmdReadBack{{sizeof(DdiCmdReadBack), DDI_CMD_READ_BACK_BUFFER}, CaptureSource, 0, 1, 1, 0, unused});
    return GrDeviceFlush(ptr);
}

// An ARGB colour as GL's bytes in memory: red, green, blue, alpha.
std::vector<uint8_t> Rgba(uint32_t argb) {
    return {(uint8_t)(argb >> 16), (uint8_t)(argb >> 8), (uint8_t)argb, (uint8_t)(argb >> 24)};
}

TEST(GlDev, ClearPresentAndReadBackGiveExactPixelsTopRowFirst) {
    EXPECT_IN_CHILD({
        HGrDevice device = NewGlDevice(640, 480);
        GrDeviceClear(device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH | GR_CLEAR_STENCIL, &TOP);
        GrDeviceEndFrame(device);
        // The lower half in another colour, straight through GL: the commands clear whole
        // targets, and top and bottom must be told apart.
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 640, 240);
        glClearColor(0xC0 / 255.0f, 0x80 / 255.0f, 0x40 / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        EXPECT_EQ(ReadBackRaw(device), 1u);
        EXPECT_EQ(s_capture.format, GR_FORMAT_ABGR8888);
        EXPECT_EQ(s_capture.pitch, 640u * 4);
        EXPECT_EQ(s_capture.dims.x, 640u);
        EXPECT_EQ(s_capture.dims.y, 480u);
        ASSERT_EQ(s_capture.pixels.size(), 1228800u);
        std::vector<uint8_t> top = Rgba(TOP), bottom = Rgba(BOTTOM);
        uint32_t wrong = 0;
        for (uint32_t y = 0; y < 480; ++y) {
            const std::vector<uint8_t>& want = y < 240 ? top : bottom;
            for (uint32_t x = 0; x < 640; ++x)
                wrong += !std::equal(want.begin(), want.end(), &s_capture.pixels[(y * 640 + x) * 4]);
        }
        EXPECT_EQ(wrong, 0u);

        // The front end's own read back converts into the caller's format and size (the
        // image library's converter from GL's byte order).
        uint32_t bits[3 * 2];
        EXPECT_TRUE(GrDeviceReadBackBuffer(device, GR_FORMAT_ARGB8888, 3, 2, bits));
        for (uint32_t argb : bits) EXPECT_EQ(argb, TOP);
        HandleClose(HandleOf(device));
        EXPECT_EQ(Win32WindowGetLiveCount(), 0u);
    });
}

TEST(GlDev, OnAnX11DisplayTheWindowShowsThePresentedFrame) {
    EXPECT_IN_CHILD({
        CXvfb xvfb;
        ASSERT_FALSE(xvfb.Display().empty()) << "Xvfb did not start";
        setenv("DISPLAY", xvfb.Display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        BeInteractive();
        HGrDevice device = GrDeviceCreate(GR_INTERFACE_GLES3, 0, nullptr);
        ASSERT_NE(device, nullptr);
        MesaKeepTheDriverLoaded();
        GrDeviceSetMode(device, GR_MODE_WINDOWED);
        GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 320);
        GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, 240);
        ASSERT_TRUE(GrDeviceValidate(device));
        // The window surface's own pixels, before they are shown.
        GrDeviceClear(device, GR_CLEAR_COLOR, &BOTTOM);
        EXPECT_EQ(ReadBackRaw(device), 1u);
        EXPECT_EQ(s_capture.dims.x, 320u);
        EXPECT_EQ(s_capture.dims.y, 240u);
        std::vector<uint8_t> bottom = Rgba(BOTTOM);
        EXPECT_TRUE(std::equal(bottom.begin(), bottom.end(), s_capture.pixels.begin()));
        // What the screen shows once the frame is presented.
        GrDeviceClear(device, GR_CLEAR_COLOR, &TOP);
        GrDeviceEndFrame(device);
        uint64_t window = WindowGetNativeId(GrDeviceGetWindow(device));
        ASSERT_NE(window, 0u);
        uint32_t rgb = 0;
        EXPECT_TRUE(XvfbPixel(xvfb.Display(), window, 160, 120, &rgb));
        EXPECT_EQ(rgb, TOP & 0xFFFFFF);
        HandleClose(HandleOf(device));
    });
}

TEST(GlDev, AViewportTakesItsFractionsUpwards) {
    EXPECT_IN_CHILD({
        HGrDevice device = NewGlDevice(640, 480);
        GrDeviceClear(device, GR_CLEAR_COLOR, &TOP);  // inside a frame the viewport applies at once
        GrDeviceSetViewport(device, GrViewport{0.0f, 0.5f, 1.0f, 1.0f});
        GrDeviceEndFrame(device);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[0], 0);
        EXPECT_EQ(viewport[1], 240);
        EXPECT_EQ(viewport[2], 640);
        EXPECT_EQ(viewport[3], 240);
        HandleClose(HandleOf(device));
    });
}

TEST(GlDev, APassIntoATextureDrawsThereAndReadsBackAtItsSize) {
    EXPECT_IN_CHILD({
        HGrDevice device = NewGlDevice(640, 480);
        HGrTexture target = GrTextureCreateRenderTarget({64, 32}, true);
        GrDeviceBeginSubFrame(device, target, true, nullptr);
        GrDeviceClear(device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &BOTTOM);
        EXPECT_TRUE(GrDeviceEndSubFrame(device));
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], 64);
        EXPECT_EQ(viewport[3], 32);
        // A colour texture and a depth texture are attached.
        GLint depth = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &depth);
        EXPECT_NE(depth, 0);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE);
        EXPECT_EQ(ReadBackRaw(device), 1u);
        EXPECT_EQ(s_capture.dims.x, 64u);
        EXPECT_EQ(s_capture.dims.y, 32u);
        ASSERT_EQ(s_capture.pixels.size(), 64u * 32 * 4);
        std::vector<uint8_t> want = Rgba(BOTTOM);
        EXPECT_TRUE(std::equal(want.begin(), want.end(), s_capture.pixels.begin()));
        // Back on the window surface, the texture's release takes its depth texture along.
        GrDeviceBeginSubFrame(device, nullptr, true, nullptr);
        GrDeviceEndFrame(device);
        HandleClose(HandleOf(target));
        GrDeviceEndFrame(device);
        EXPECT_FALSE(glIsTexture((GLuint)depth));
        HandleClose(HandleOf(device));
    });
}

// A target that has no pixels (resized to nothing, as for a minimised window) has nothing to
// read back: the caller's buffer is cleared and the read-back answers failure.
TEST(GlDev, ReadBackOfATargetWithoutPixelsClearsTheBufferAndFails) {
    EXPECT_IN_CHILD({
        HGrDevice device = NewGlDevice(64, 64);
        HGrTexture target = GrTextureCreateRenderTarget({16, 16}, true);
        GrTextureResizeRenderTarget(target, {0, 0}, GR_FORMAT_ARGB8888);
        GrDeviceBeginSubFrame(device, target, false, nullptr);
        uint32_t bits[2 * 2] = {1, 2, 3, 4};
        EXPECT_FALSE(GrDeviceReadBackBuffer(device, GR_FORMAT_ARGB8888, 2, 2, bits));
        for (uint32_t argb : bits) EXPECT_EQ(argb, 0u);
        GrDeviceBeginSubFrame(device, nullptr, true, nullptr);
        GrDeviceEndFrame(device);
        HandleClose(HandleOf(target));
        HandleClose(HandleOf(device));
    });
}

// Command 32: the back end makes the material's shader now and says whether it can draw; a
// material that is not ready never reaches it.
TEST(GlDev, ValidatingAMaterialAnswersWhetherItCanDraw) {
    EXPECT_IN_CHILD({
        HGrDevice device = NewGlDevice(64, 64);
        HGrMaterial material = GrMaterialCreateColorSimple(&TOP);
        EXPECT_TRUE(GrDeviceValidateMaterial(device, material));
        HGrMaterial broken = GrMaterialCreateFromData(4, "junk", 0, nullptr, 0, nullptr, 0);  // never valid
        EXPECT_FALSE(GrDeviceValidateMaterial(device, broken));
        HandleClose(HandleOf(broken));
        HandleClose(HandleOf(material));
        HandleClose(HandleOf(device));
    });
}

// A pass that names a depth texture draws into that texture; without one the target takes
// the shared depth texture of its size. The named one goes with its own handle.
TEST(GlDev, APassDrawsIntoTheDepthTextureItNames) {
    EXPECT_IN_CHILD({
        HGrDevice device = NewGlDevice(640, 480);
        HGrTexture target = GrTextureCreateRenderTarget({64, 32}, true);
        HGrTexture depthTexture = GrTextureCreateRenderTargetEx({64, 32}, GR_FORMAT_INTZ, false);
        auto attachedDepth = [&](HGrTexture depth) {
            GrDeviceBeginSubFrame(device, target, true, depth);
            GrDeviceClear(device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &BOTTOM);
            EXPECT_TRUE(GrDeviceEndSubFrame(device));
            GLint name = 0;
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT,
                                                  GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
            EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE);
            return (GLuint)name;
        };
        const GLuint named = attachedDepth(depthTexture);
        const GLuint shared = attachedDepth(nullptr);
        EXPECT_NE(named, 0u);
        EXPECT_NE(shared, 0u);
        EXPECT_NE(named, shared);
        EXPECT_EQ(attachedDepth(depthTexture), named);
        GrDeviceBeginSubFrame(device, nullptr, true, nullptr);
        GrDeviceEndFrame(device);
        HandleClose(HandleOf(depthTexture));
        GrDeviceEndFrame(device);
        EXPECT_FALSE(glIsTexture(named));
        EXPECT_TRUE(glIsTexture(shared));  // the colour target still holds it
        HandleClose(HandleOf(target));
        HandleClose(HandleOf(device));
    });
}

TEST(GlDev, AUsedTextureSetIsTakenWholeOrRefused) {
    EXPECT_IN_CHILD({
        HGrDevice device = NewGlDevice(64, 64);
        GrDevice* ptr = GrDeviceResolve(device);
        HGrTexture texture = GrTextureCreateRenderTarget({16, 16}, true);
        uint32_t id = IGrTextureGetId(IGrTextureFromHandle(texture));
        // Words of the used-texture bit set: the texture's bit in the word it falls in.
        std::vector<uint32_t> words(id / 32 + 1, 0);
        words.back() = 1u << (id % 32);
        uint32_t size = (uint32_t)(sizeof(DdiCmdTexturesUsed) + words.size() * 4);
        uint8_t* at = GrDeviceQueueWrite(ptr, 1, size);
        DdiRecordStore(at, DdiCmdTexturesUsed{{size, DDI_CMD_TEXTURES_USED}, (uint32_t)words.size()});
        memcpy(at + sizeof(DdiCmdTexturesUsed), words.data(), words.size() * 4);
        EXPECT_EQ(GrDeviceFlush(ptr), 1u);  // accepted
        // One word fewer than the record claims: refused and logged, nothing read past it.
        {
            CLogCapture log;
            uint32_t shortSize = (uint32_t)(sizeof(DdiCmdTexturesUsed) + 4);
            at = GrDeviceQueueWrite(ptr, 1, shortSize);
            DdiRecordStore(at, DdiCmdTexturesUsed{{shortSize, DDI_CMD_TEXTURES_USED}, 2});
            ByteStoreLe32(at + sizeof(DdiCmdTexturesUsed), 1);
            EXPECT_EQ(GrDeviceFlush(ptr), 0u);  // refused
            EXPECT_TRUE(log.Contains("Used-texture record of 16 bytes for 2 words"));
        }
        HandleClose(HandleOf(texture));
        GrDeviceEndFrame(device);
        HandleClose(HandleOf(device));
    });
}

TEST(GlDev, AResizedWindowGetsASurfaceOfItsNewSize) {
    EXPECT_IN_CHILD({
        HGrDevice device = NewGlDevice(640, 480);
        HWindow window = GrDeviceGetWindow(device);
        ASSERT_NE(window, nullptr);
        int32_t width, height;
        WindowGetClientSize(window, &width, &height);
        EXPECT_EQ(width, 640);
        EXPECT_EQ(height, 480);
        // The user drags the window's edge.
        WindowMsg size = {window, WM_SIZE, SIZE_RESTORED, (intptr_t)(600 << 16 | 800)};
        WindowDispatchMessage(&size);
        EXPECT_EQ(GrDeviceGetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH), 800u);
        EXPECT_TRUE(GrDeviceValidate(device));
        EXPECT_EQ(ReadBackRaw(device), 1u);
        EXPECT_EQ(s_capture.dims.x, 800u);
        EXPECT_EQ(s_capture.dims.y, 600u);
        HandleClose(HandleOf(device));
    });
}

// Frames as the event loop runs them: the window's messages first, then the frame.
void RunFrames(HGrDevice device, int frames) {
    for (int i = 0; i < frames; ++i) {
        bool quit = false;
        while (!quit && OsPumpOneMessage(&quit)) {
        }
        GrDeviceClear(device, GR_CLEAR_COLOR, &TOP);
        GrDeviceEndFrame(device);
    }
}

TEST(GlDev, AWindowThatStaysPutKeepsItsSurface) {
    EXPECT_IN_CHILD({
        HGrDevice device = NewGlDevice(640, 480);
        // The window system reports the move and size the device gave its window after
        // the fact: nothing changes then.
        EGLSurface settled = eglGetCurrentSurface(EGL_DRAW);
        RunFrames(device, 5);
        EXPECT_EQ(eglGetCurrentSurface(EGL_DRAW), settled);
        HandleClose(HandleOf(device));
    });
}

TEST(GlDev, TheDeviceReportsWhatItCanDo) {
    EXPECT_IN_CHILD({
        HGrDevice device = NewGlDevice(320, 240);
        EXPECT_EQ(GrDeviceGetMetric(device, GR_METRIC_CAPS), 0x07F7C1F1u);
        for (uint32_t mode = 0; mode < GR_MODES; ++mode)
            EXPECT_EQ(GrDeviceGetModeMetric(device, mode, GR_METRIC_VIDEO_MEMORY), 0x4000000u) << mode;
        HandleClose(HandleOf(device));
    });
}

TEST(GlDev, TheAdapterProbeAnswersOnlyTheCapabilityWordAndFreesTheBackEnd) {
    EXPECT_IN_CHILD({
        char16_t name[8] = u"unset";
        uint32_t flags = 0;
        const GrAdapterData* data = nullptr;
        EXPECT_TRUE(GrEnumAdapter(GR_INTERFACE_GLES3, 5, 8, name, &flags, &data));
        EXPECT_EQ(flags, 0x07F7C1F1u);
        EXPECT_EQ(name[0], 0);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->videoMemory, 0u);
        // The probe left no context: another thread may take the back end.
        bool answered = false;
        std::thread([&] { answered = GrEnumAdapter(GR_INTERFACE_GLES3, 0, 0, nullptr, nullptr, nullptr); }).join();
        EXPECT_TRUE(answered);
        uint32_t w, h, c, r;
        EXPECT_FALSE(GrEnumModes(GR_INTERFACE_GLES3, 0, 0, &w, &h, &c, &r));
    });
}

TEST(GlDev, CreationOnAnotherAdapterIsRefusedAndLeavesNothing) {
    EXPECT_IN_CHILD({
        // A device made and ended first keeps Mesa's driver loaded: the refused creation
        // loads and unloads it otherwise, and blocks the driver keeps for itself would show
        // as leaks of an unknown module.
        HandleClose(HandleOf(NewGlDevice(64, 64)));
        ASSERT_EQ(IGrDeviceGetCount(), 0u);
        EXPECT_EQ(GrDeviceCreate(GR_INTERFACE_GLES3, 1, nullptr), nullptr);
        EXPECT_EQ(Win32WindowGetLiveCount(), 0u);
        EXPECT_EQ(IGrDeviceGetCount(), 0u);
    });
}

TEST(GlDev, CommandsItDoesNotOfferAnswerNineAndSayWhich) {
    EXPECT_IN_CHILD({
        CLogCapture log;
        DdiCmdWord describe = {{sizeof(DdiCmdWord), DDI_CMD_GET_DESCRIPTION}, 0};
        EXPECT_EQ(GlDdiEntry(0, sizeof(describe), (const uint8_t*)&describe), DDI_RESULT_ERROR);
        EXPECT_EQ(log.Lines(), std::vector<std::string>{"0 GlES DDI command not implemented: 7"});
    });
}

TEST(GlDev, ALightSlotPastTheLastIsRefused) {
    EXPECT_IN_CHILD({
        HGrDevice device = NewGlDevice(64, 64);
        GrDevice* ptr = GrDeviceResolve(device);
        for (uint32_t slot : {31u, 32u}) {
            DdiCmdSetLight light = {{sizeof(DdiCmdSetLight), DDI_CMD_SET_LIGHT}, slot, 1, {}, {}, {}, 0, 10.0f};
            GrDeviceQueuePut(ptr, 2, light);
            EXPECT_EQ(GrDeviceFlush(ptr), slot < 32 ? 1u : 0u) << slot;
        }
        HandleClose(HandleOf(device));
    });
}

TEST(GlDev, AWindowTheUserClosedLeavesADeviceThatStillGoesQuietly) {
    EXPECT_IN_CHILD({
        HGrDevice device = NewGlDevice(64, 64);
        HWindow window = GrDeviceGetWindow(device);
        WindowDestroy(window);  // what the input layer does with a close request
        EXPECT_EQ(Win32WindowGetLiveCount(), 0u);
        EXPECT_EQ(GrDeviceGetWindow(device), nullptr);
        GrDeviceClear(device, GR_CLEAR_COLOR, &TOP);
        GrDeviceEndFrame(device);
        HandleClose(HandleOf(device));
        EXPECT_EQ(IGrDeviceGetCount(), 0u);
    });
}

}  // namespace
