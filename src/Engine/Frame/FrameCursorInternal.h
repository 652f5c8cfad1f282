// What the cursor files share. Interactive thread only.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "Engine/Frame/FrameCursor.h"
#include "Engine/Frame/FrameRecord.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"

namespace IFrame {

// One cursor image: a shared one, or a frame's own (its cursor part points at it).
struct FrameCursorArt {
    uint32_t hotspotX = 0;
    uint32_t hotspotY = 0;
    HGrMaterial material = nullptr;  // made only for the software cursor, once per image
    HGrTexture texture = nullptr;    // FRAME_CURSOR_SIZE square; this image's own handle
    bool dirty = false;              // the hardware cursor must be loaded from it again
    bool plain = false;              // the gamepad cursor keeps its own picture meanwhile
};

constexpr uint32_t FRAME_CURSOR_FILE_FLAGS = 68;  // GR_TEXTURE_CURSOR and modifiable

struct FrameCursorState {
    FrameCursorArt sysArt[FRAME_CURSORS];
    FrameCursorArt* activeArt = nullptr;
    CCursor* owner = nullptr;  // the part of the frame whose image shows, or null
    uint32_t sysCursor = 0;
    int32_t showCount = 0;
    HGrModel swModel = nullptr;  // the software quad, built when first drawn after a change
    bool software = false;       // decided when the first cursor part is made
    uint32_t count = 0;          // live cursor parts
    MathVec2 pointer = {0.5f, 0.5f};
    bool padPicturePending = false;                           // the gamepad cursor is told at the next update
    std::unordered_map<std::u16string, HGrTexture> textures;  // keys in ASCII lower case
};

FrameCursorState& FrCursorState();
// Shows image art with owner (null: none): the common step of every selection.
void FrCursorShow(FrameCursorArt* art, CCursor* owner);
void FrCursorReleaseImage(FrameCursorArt* art);
// The software quad goes; the next draw builds it for the active image.
void FrCursorDropModel();

// The texture of a cursor file, loaded once per name (letter case ignored); the cache
// keeps it until the last cursor part goes.
HGrTexture FrCursorLoad(const char16_t* filename);
// The drag frame follows the pointer (fractions of the screen).
void FrCursorDragFollow(const MathVec2* pos);

}  // namespace IFrame
