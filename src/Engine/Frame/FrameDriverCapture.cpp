/*
 * Saves what the device has drawn as numbered BMP files. Starting does nothing unless a directory
 * named Capture exists; otherwise it puts the device into a hidden 640 x 480 mode and allocates
 * two images, and the first of them being non-null is what marks capturing as on. A frame goes
 * from the back buffer into that ARGB image, is converted into the RGB one and written from there,
 * so a frame may be captured only between start and stop.
 */
#include "Base/Os/Win32/OsFile.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Frame/FrameDriverInternal.h"
#include "Engine/Gr/GrImage.h"

// While the event loop replays a recording into a "Capture" folder, every drawn frame is
// read back at a fixed size and written there as a numbered BMP, so replays can be
// compared frame by frame.

namespace {

const char16_t FRAME_CAPTURE_FOLDER[] = u"Capture";
constexpr Coord2u FRAME_CAPTURE_DIMS = {640, 480};

uint8_t** s_captureBits;  // ARGB 8888, as read back
uint8_t** s_bufferBits;   // RGB 888, as written
uint32_t s_frameCounter;

bool CaptureFolderExists() {
    OsFindData data;
    HOsFind find = OsFindFirstFile(FRAME_CAPTURE_FOLDER, &data);
    bool found = false;
    // A plain file named Capture does not count: the search goes on until an entry is a directory
    // of that name.
    for (bool more = find != nullptr; more && !found; more = OsFindNextFile(find, &data))
        found = (data.attributes & OS_FILE_ATTRIBUTE_DIRECTORY) && !StrCmp(data.name, FRAME_CAPTURE_FOLDER);
    OsFindClose(find);
    return found;
}

}  // namespace

void IFrameCaptureStart(HGrDevice device) {
    if (!CaptureFolderExists()) return;
    GrDeviceSetModeMetric(device, GR_MODE_HIDDEN, GR_METRIC_WIDTH, FRAME_CAPTURE_DIMS.x);
    GrDeviceSetModeMetric(device, GR_MODE_HIDDEN, GR_METRIC_HEIGHT, FRAME_CAPTURE_DIMS.y);
    GrDeviceSetMode(device, GR_MODE_HIDDEN);
    ASSERT_TEXT(!s_captureBits, "!s_captureBits");
    s_captureBits = GrImageAlloc(GR_FORMAT_ARGB8888, FRAME_CAPTURE_DIMS, 1, nullptr);
    ASSERT_TEXT(!s_bufferBits, "!s_bufferBits");
    s_bufferBits = GrImageAlloc(GR_FORMAT_RGB888, FRAME_CAPTURE_DIMS, 1, nullptr);
}

bool IFrameCaptureIsOn() { return s_captureBits != nullptr; }

void IFrameCaptureFrame(HGrDevice device) {
    ASSERT_TEXT(s_bufferBits, "s_bufferBits");
    char16_t path[64];
    // Eight digits keep the names in frame order when sorted. A stop does not reset the counter,
    // so a second start goes on from the last number.
    StrPrintf(path, 64, u"%s/%08u.bmp", FRAME_CAPTURE_FOLDER, s_frameCounter++);
    GrDeviceReadBackBuffer(device, GR_FORMAT_ARGB8888, FRAME_CAPTURE_DIMS.x, FRAME_CAPTURE_DIMS.y, s_captureBits[0]);
    GrImageBlt(s_bufferBits, nullptr, GR_FORMAT_RGB888, s_captureBits, nullptr, GR_FORMAT_ARGB8888, FRAME_CAPTURE_DIMS,
               1, 0);
    if (!GrImageWriteFile(path, s_bufferBits, nullptr, GR_FORMAT_RGB888, FRAME_CAPTURE_DIMS, 1))
        LogMsg(LOG_ERROR, u"Frame capture: unable to write %s", path);
}

void IFrameCaptureStop() {
    if (s_captureBits) ASSERT_TEXT(s_bufferBits, "s_bufferBits");
    GrImageFree(s_captureBits);
    GrImageFree(s_bufferBits);
    // With the pointers null again, capturing reads as off and a later start passes its checks.
    s_captureBits = nullptr;
    s_bufferBits = nullptr;
}
