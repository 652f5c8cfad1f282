// The graphics engine's device front end: the device a program renders with, its display
// modes and metrics, fog, title and viewport, and the work it hands to the back end chosen
// for it (GrDdi.h). A device either keeps state or writes command records into its queues;
// operations that need an answer flush the queues at once. A null device argument means
// the current device. The interactive thread only, except GrImageBloat.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/Ddi/GrMode.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrTexture.h"

HANDLE_TYPE(HGrDevice);  // access key 'grdv'
HANDLE_TYPE(HGrModel);   // access key 'grmd'
struct WindowHandle;

// --- Creation and lifetime ---------------------------------------------------------------

// A device on a back end: an interface id (GrDdi.h), or 0 for the one GrDeviceChooseInterface
// picks. With a source device the new one starts in its mode, with its metrics and title.
// Null when the back end refuses to create it. The first device becomes current. Closing
// the last handle (HandleClose) destroys the device.
HGrDevice GrDeviceCreate(uint32_t interfaceId, uint32_t creationWord, HGrDevice source);
void GrDeviceSetCurrent(HGrDevice device);
bool GrDeviceIsCreated();         // a current device exists
uint32_t GrDeviceGetCurrentId();  // its DDI id, or DDI_INVALID_ID
uint32_t IGrDeviceGetCount();     // live devices
// The back end the process uses, chosen once: the first of the stub, Direct3D 9 and OpenGL
// ES 3 (in that order) whose adapter 0 is usable, else Direct3D 9.
uint32_t GrDeviceChooseInterface();

// --- Display modes and metrics (GrMode.h) -------------------------------------------------

// The current mode, GR_MODES until one is chosen or when there is no device at all.
uint32_t GrDeviceGetMode(HGrDevice device);
// A metric of the current mode; 0 when the mode lacks it or there is no device at all. A
// metric of GR_METRICS or more is fatal. These getters first hand pending changes to the
// back end when no frame is open.
uint32_t GrDeviceGetMetric(HGrDevice device, uint32_t metric);
uint32_t GrDeviceGetModeMetric(HGrDevice device, uint32_t mode, uint32_t metric);
uint32_t IGrDeviceGetDetailLevel(uint32_t deviceId);  // metric 9, 3 when never set
// Choosing another mode marks every setting changed (all change bits but 0x80000).
void GrDeviceSetMode(HGrDevice device, uint32_t mode);
// A metric of a mode; marks its change bits when mode is the current one. The texture
// size limits are the back end's to report (fatal here).
void GrDeviceSetModeMetric(HGrDevice device, uint32_t mode, uint32_t metric, uint32_t value);
uint32_t GrDeviceGetInterface(HGrDevice device);
uint32_t GrDeviceGetResetCount(HGrDevice device);
uint32_t GrDeviceGetDebugMode(HGrDevice device);

// --- Settings ----------------------------------------------------------------------------

void GrDeviceSetTitle(HGrDevice device, const char16_t* title);
// Fog {ARGB colour, start, end} and haze {start, end} of the top fog record. The stack
// starts with one record that can never be popped (fatal).
void GrDeviceSetFog(HGrDevice device, const uint32_t* color, float start, float end);
void GrDeviceSetHaze(HGrDevice device, float start, float end);
void GrDevicePushFog(HGrDevice device);
void GrDevicePopFog(HGrDevice device);
struct GrViewport {
    float x0, y0, x1, y1;  // fractions of the target, 0 <= x0 <= x1 <= 1, likewise y (upwards)
};
void GrDeviceSetViewport(HGrDevice device, const GrViewport& viewport);
void GrDeviceSetClipPlanes(HGrDevice device, uint32_t count, const float (*planes)[4]);
// A global shader constant (4 floats) the back ends read through the query table.
void GrDeviceSetShaderConstant(HGrDevice device, uint32_t index, const float value[4]);
constexpr uint32_t GR_DEBUGS = 6;
void GrDeviceSetDebugMode(HGrDevice device, uint32_t debugMode);
void GrDeviceDisableCaps(HGrDevice device, uint32_t mask);
// An input-method operation (0 to 6) on the device window; the flush result.
bool GrDeviceImeCommand(HGrDevice device, uint32_t operation, uint32_t arg1, uint32_t arg2);

// --- Work that needs the back end now ------------------------------------------------------

// Hands pending changes to the back end; true when it took them (or none were pending).
bool GrDeviceValidate(HGrDevice device);
// Copies the current target into a texture of its size (not inside a pass); false when the
// back end could not (another size, or a back end without the copy).
bool GrDeviceCopyToTexture(HGrDevice device, HGrTexture texture);
// Has the back end make what drawing the material will need (its shader and passes) now
// rather than at the first draw; not inside a pass. False when the material is not ready
// to draw (invalid, or waiting for its textures), when the back end cannot draw it, or
// when it refused.
bool GrDeviceValidateMaterial(HGrDevice device, HGrMaterial material);
// Has the back end make the textures' device copies now: their ids go to it at once, as
// textures a draw used. The textures must be live (fatal otherwise).
void GrDevicePrefetchTextures(HGrDevice device, uint32_t count, const HGrTexture* textures);
// The device window's native handle, or null without one.
WindowHandle* GrDeviceGetWindow(HGrDevice device);
// Reads the frame's pixels into `bits` (width x height of `format`, rows packed, top row
// first) through the image library's converters; where the frame is smaller, the rest of
// `bits` is left as it was, and a back end without pixels to give zeroes it all. True when
// the back end answered.
bool GrDeviceReadBackBuffer(HGrDevice device, uint32_t format, uint32_t width, uint32_t height, void* bits);
// Flushes, has the back end rebuild its device state and counts the reset.
void GrDeviceReset(HGrDevice device);

// --- Frames -------------------------------------------------------------------------------

// A frame is a series of passes (sub-frames) ended by a present. The first drawing
// operation opens the frame and a pass; closing a pass hands its commands to the back end.

// Starts a pass into a colour texture, or into the back buffer (null: the target switch
// goes to the back end at once and the frame stays open). Fatal: no colour texture and no
// depth buffer, a depth texture without the depth buffer, a pass already open.
void GrDeviceBeginSubFrame(HGrDevice device, HGrTexture texture, bool useDepthBuffer, HGrTexture depthTexture);
// Closes the pass: its commands go to the back end. False when the back end refused them.
bool GrDeviceEndSubFrame(HGrDevice device);
// Clears the target (flags GR_CLEAR_*, colour ARGB); opens the frame.
void GrDeviceClear(HGrDevice device, uint32_t flags, const uint32_t* color);
// Draws models: their visible submodels sorted into the sort groups, cut into lit draw
// batches. Flags: GR_DRAW_KEEP_DISTANCES (0x1) keeps the nearest distances of the last call;
// 0x2 draws only sort group 16 (which is otherwise never drawn); 0x4 only groups 1 to 3;
// 0x8 never groups 1 to 3. The commands go with the next pass close.
void GrDeviceDrawModels(HGrDevice device, uint32_t count, const HGrModel* models, uint32_t flags);
// The hardware cursor: a 32 x 32 texture (its pending load and changes finish first) and
// the pixel of it that marks the pointer, counted from the top-left corner; null hides
// it. The device keeps a reference until the next call or its end; inside an open pass the
// command goes with that pass.
void GrDeviceSetCursor(HGrDevice device, HGrTexture texture, const uint32_t hotspot[2]);
// Presents the frame, hands everything queued to the back end, measures the frame time and
// runs the engine's per-frame steps.
void GrDeviceEndFrame(HGrDevice device);

// --- Adapters ------------------------------------------------------------------------------

// What the chosen adapter reports before any device exists.
struct GrAdapterData {
    uint32_t capabilities;  // the capability bits of GR_METRIC_CAPS
    uint32_t videoMemory;   // bytes, 0 when the back end does not tell
};
// Asks a back end (an interface id, or 0 for the chosen one) about an adapter. Clears the
// outputs it is given (the name's first character when nameChars and name are given),
// then fills them; *data points at a record that lives until the next call. True when the
// back end answered.
bool GrEnumAdapter(uint32_t interfaceId, uint32_t adapter, uint32_t nameChars, char16_t* name, uint32_t* flags,
                   const GrAdapterData** data);
// One display mode of an adapter; all outputs are required (fatal when null) and zeroed
// first. Callers count up from mode 0 until it answers false.
bool GrEnumModes(uint32_t interfaceId, uint32_t adapter, uint32_t mode, uint32_t* width, uint32_t* height,
                 uint32_t* colorBits, uint32_t* refreshRate);

// --- Images ------------------------------------------------------------------------------

// Converts a downloaded "ATEX" texture into its stored form in newData (which then begins
// with the received bytes). With a state pointer the work may take several calls: *state
// stays non-zero until it is finished. False when the data cannot be converted. Any thread.
bool GrImageBloat(uint32_t bytes, const void* data, Array<uint8_t>* newData, uint32_t* state);
