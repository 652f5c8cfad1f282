#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/Gles3/GlInternal.h"
#include "Platform/Window/WindowPlace.h"

#include <EGL/eglext.h>

// The process's EGL display, shared by every device of this back end. On an X11 desktop it
// is the X server's (device windows get window surfaces); with no window system to render
// into (SDL's headless drivers, tests) it is Mesa's surfaceless platform, and the devices
// render into pbuffers.

namespace {

EGLDisplay s_display = EGL_NO_DISPLAY;
uint32_t s_refCount;
bool s_headless;

// A device that outlives the program's end leaves EGL running behind the window system's
// back; catching it here points at the missing destruction.
struct ExitCheck {
    ~ExitCheck() { ASSERT_TEXT(!s_refCount, "!m_refCount"); }
} s_exitCheck;

bool Load() {
    s_headless = WindowGetSystem() != WINDOW_SYSTEM_X11;
    EGLenum platform = s_headless ? EGL_PLATFORM_SURFACELESS_MESA : EGL_PLATFORM_X11_KHR;
    EGLDisplay display = eglGetPlatformDisplay(platform, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        LogMsgA(LOG_ERROR, "eglInitialize failed, EGL error 0x%04x", (uint32_t)eglGetError());
        return false;
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        LogMsgA(LOG_ERROR, "eglBindAPI failed, EGL error 0x%04x", (uint32_t)eglGetError());
        eglTerminate(display);
        return false;
    }
    s_display = display;
    return true;
}

}  // namespace

uint32_t IGles3::IGlBindAcquire() {
    if (s_display == EGL_NO_DISPLAY && !Load()) return 0;
    ++s_refCount;
    return 1;
}

void IGles3::IGlBindRelease() {
    ASSERT_TEXT(s_refCount, "m_refCount");
    if (--s_refCount) return;
    eglTerminate(s_display);
    s_display = EGL_NO_DISPLAY;
}

EGLDisplay IGles3::IGlBindGetDisplay() { return s_display; }

bool IGles3::IGlBindIsHeadless() { return s_headless; }

namespace {

// One id as sysfs writes it ("0x10de\n"); 0 when the file cannot be read.
uint32_t ReadSysfsId(const char* card, const char* what) {
    char path[128];
    snprintf(path, sizeof(path), "/sys/class/drm/%s/device/%s", card, what);
    FILE* file = fopen(path, "r");
    if (!file) return 0;
    char text[32] = {};
    size_t got = fread(text, 1, sizeof(text) - 1, file);
    fclose(file);
    text[got] = 0;
    return (uint32_t)strtoul(text, nullptr, 16);
}

}  // namespace

void IGles3::IGlBindGetPciIds(uint32_t* vendor, uint32_t* device) {
    *vendor = *device = 0;
    if (s_display == EGL_NO_DISPLAY) return;
    auto queryDisplay = (PFNEGLQUERYDISPLAYATTRIBEXTPROC)eglGetProcAddress("eglQueryDisplayAttribEXT");
    auto queryString = (PFNEGLQUERYDEVICESTRINGEXTPROC)eglGetProcAddress("eglQueryDeviceStringEXT");
    if (!queryDisplay || !queryString) return;
    EGLAttrib attrib = 0;
    if (!queryDisplay(s_display, EGL_DEVICE_EXT, &attrib) || !attrib) return;
    // A software device names no DRM file.
    const char* file = queryString((EGLDeviceEXT)attrib, EGL_DRM_DEVICE_FILE_EXT);
    eglGetError();  // the query's failure is the answer, not a fault
    if (!file) return;
    const char* card = strrchr(file, '/');
    card = card ? card + 1 : file;
    // Only a card node's own name goes into the path.
    if (strncmp(card, "card", 4) != 0 || !card[4] || strspn(card + 4, "0123456789") != strlen(card + 4)) return;
    *vendor = ReadSysfsId(card, "vendor");
    *device = ReadSysfsId(card, "device");
}

void IGles3::IGlCheckError(GLenum error, const char* file, int line) {
    char text[64];
    snprintf(text, sizeof(text), "result != GL_NO_ERROR, result = 0x%04x", (uint32_t)error);
    ErrAssertFailed(text, file, line);
}
