// The command records of the graphics queues, one structure per record layout.
//
// A record is {u32 size of the whole record in bytes, u32 command, payload}. Records follow
// one another in a queue's bytes without gaps, so a record starts on any 4-byte boundary.
// Payload words are u32 or f32, in the order given below. A field that holds an address is
// pointer-sized (8 bytes here) and sits on an 8-byte boundary of the record; a record that
// holds one is a multiple of 8 bytes long. That is exactly the layout the structures below
// get from the compiler, so each record's size is sizeof its structure:
//
//   record                      words-only size   here   why
//   8  GET_WINDOW                     12            16   the result address widens to 8
//   12 CREATE_DEVICE                  16            24   4 bytes before the table address
//   16 READ_BACK_BUFFER               28            40   callback 8, 4 bytes before the bits
//   23, 24 DRAW_DYNASET/GEOSET        48            56   constants address 8, 4 at the end
//   26 ENUM_ADAPTERS                  28            40   three addresses of 8
//   27 ENUM_MODES                     32            48   four addresses of 8
//   30 PERF_HUD                       16            24   4 bytes before the values address
//
// Every other record keeps its words-only size. Because a record may start on a 4-byte
// boundary only, nobody reads or writes a record in place through these structures: a
// writer fills one and stores it with DdiRecordStore, a reader copies it out with
// DdiRecordLoad. Both are plain byte copies, which the queue's alignment cannot break.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

struct DdiQueryTable;
struct WindowHandle;
typedef void (*DdiReadBackProc)(void* destBits, uint32_t destFormat, const struct Coord2u* destDims,
                                const void* sourceBits, uint32_t sourceFormat, uint32_t sourcePitch,
                                const struct Coord2u* sourceDims);

struct DdiCommand {  // the header of every record; alone: 2 DESTROY_WINDOW, 5, 13
    uint32_t size;
    uint32_t command;
};
struct DdiCmdClear {  // 0
    DdiCommand header;
    uint32_t flags;  // 1 colour, 2 depth, 4 stencil
    uint32_t color;  // ARGB
};
struct DdiCmdSetClipPlanes {  // 1; followed by `count` planes of 4 f32 (a, b, c, d)
    DdiCommand header;
    uint32_t inFrame;  // 1: apply now; 0: only store (a change bit applies it later)
    uint32_t count;
};
struct DdiCmdTextureId {  // 3 COPY_TO_TEXTURE
    DdiCommand header;
    uint32_t textureId;
};
struct DdiCmdSetCursor {  // 4
    DdiCommand header;
    uint32_t textureId;  // DDI_INVALID_ID: no cursor image
    uint32_t hotX;
    uint32_t hotY;
};
struct DdiCmdWord {  // 6 DISABLE_CAPS, 14 PERF_HUD_ENABLE, 15 PRESENT, 17 APPLY_CHANGES, 32 VALIDATE_MATERIAL
    DdiCommand header;
    uint32_t value;  // caps to disable; enable; skip the present; change mask; shader id
};
struct DdiCmdGetDescription {  // 7
    DdiCommand header;
    uint32_t* driverCurrent;  // out: 1 when the driver is current
    uint32_t nameChars;       // capacity of name in characters
    uint32_t pad;
    char16_t* name;  // out: the adapter's vendor name
};
struct DdiCmdGetWindow {  // 8
    DdiCommand header;
    WindowHandle** window;  // out: the device window's native handle, or null
};
struct DdiCmdSetFog {  // 9
    DdiCommand header;
    uint32_t color;  // ARGB
    float start;
    float end;
    uint32_t inFrame;
};
struct DdiCmdSetHaze {  // 10
    DdiCommand header;
    float start;
    float end;
    uint32_t inFrame;
};
struct DdiCmdIme {  // 11
    DdiCommand header;
    uint32_t operation;  // 0 to 6
    uint32_t arg1;
    uint32_t arg2;
};
struct DdiCmdCreateDevice {  // 12
    DdiCommand header;
    uint32_t adapter;  // the creation word
    uint32_t pad;
    const DdiQueryTable* queryTable;
};
struct DdiCmdReadBack {  // 16
    DdiCommand header;
    DdiReadBackProc callback;
    uint32_t format;
    uint32_t width;
    uint32_t height;
    uint32_t pad;
    void* bits;
};
struct DdiCmdSetRenderTarget {  // 18
    DdiCommand header;
    uint32_t colorId;  // DDI_INVALID_ID: the back buffer
    uint32_t depthId;  // DDI_INVALID_ID: none
    uint32_t useDepth;
};
struct DdiCmdSetViewport {  // 20; fractions of the target, y upwards
    DdiCommand header;
    float x0, y0, x1, y1;
    uint32_t inFrame;
};
struct DdiCmdDrawBatch {  // 21; the batch's sub-records follow the header
    DdiCommand header;    // size 16: the header alone
    uint32_t ambient;     // the light state word
    uint32_t batchBytes;  // the whole batch with its header: what a reader consumes
};
struct DdiCmdSetMaterial {  // 22
    DdiCommand header;
    uint32_t materialKey;
    float distance;
};
struct DdiCmdDraw {  // 23 DRAW_DYNASET, 24 DRAW_GEOSET
    DdiCommand header;
    uint32_t modelId;
    uint32_t submodel;
    uint32_t geometryId;  // dynamic geometry id or geoset id
    uint32_t frustumId;
    uint32_t drawFlags;
    uint32_t color;  // ARGB
    uint32_t group;
    uint32_t lightMask;
    const void* constants;
    uint32_t constantCount;
};
struct DdiCmdSetShader {  // 25
    DdiCommand header;
    uint32_t shaderId;
    uint32_t shaderFlags;
};
struct DdiCmdEnumAdapters {  // 26
    DdiCommand header;
    uint32_t adapter;
    uint32_t nameChars;     // capacity of name in characters
    char16_t* name;         // out, or null
    uint32_t* caps;         // out: the capability word, or null
    uint32_t* videoMemory;  // out: bytes, or null
};
struct DdiCmdEnumModes {  // 27
    DdiCommand header;
    uint32_t adapter;
    uint32_t mode;
    uint32_t* width;  // outs
    uint32_t* height;
    uint32_t* colorBits;
    uint32_t* refreshRate;
};
struct DdiCmdRelease {  // 28
    DdiCommand header;
    uint32_t type;
    uint32_t id;
};
struct DdiCmdSetLight {  // 29
    DdiCommand header;
    uint32_t slot;       // below 32
    uint32_t lightWord;  // the light's type: 0 directional, 1 omni
    float first[3];      // colour: blue, green, red
    float second[3];     // second (dual-lighting) colour: blue, green, red
    uint32_t words[3];   // the bits of the position (omni) or unit direction, 3 f32
    uint32_t reserved;   // the bits of the near distance (f32), which the back ends ignore
    float range;         // the far distance; +infinity when unattenuated
};
struct DdiCmdPerfHud {  // 30
    DdiCommand header;
    uint32_t graphId;
    uint32_t pad;
    const float* values;
};
struct DdiCmdTexturesUsed {  // 33; followed by wordCount u32 words of the used-texture bit set
    DdiCommand header;
    uint32_t wordCount;
};
struct DdiCmdTextureOp {  // 34
    DdiCommand header;
    uint32_t textureId;
    uint32_t left, top, right, bottom;
};

// Copies a record out of a queue or into one; `at` needs no alignment.
template <typename T>
inline T DdiRecordLoad(const uint8_t* at) {
    static_assert(std::is_trivially_copyable_v<T>);
    T record;
    memcpy(&record, at, sizeof(T));
    return record;
}
template <typename T>
inline void DdiRecordStore(uint8_t* at, const T& record) {
    static_assert(std::is_trivially_copyable_v<T>);
    memcpy(at, &record, sizeof(T));
}
