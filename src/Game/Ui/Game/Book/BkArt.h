// The book art: the page papers, cover strip, marks, shadows and corner of the four book
// types, loaded as one-layer materials for the open book's type and released as a set when
// the book window goes. Each book body loads its type's set when it is created. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrMat.h"

enum BkArtFile : uint32_t {
    BK_ART_SLOT_PAPER = 0,     // page paper of the slot book
    BK_ART_SLOT_COVER = 1,     // cover strip of the slot book
    BK_ART_SLOT_FRAME = 2,     // frame of the slot book's contents slot
    BK_ART_LEFT_PICTURE = 3,   // left paper of a page with a picture, and of the contents
    BK_ART_LEFT_PLAIN = 4,     // left paper without a picture
    BK_ART_MISSING = 5,        // the missing-page mark
    BK_ART_RIGHT = 6,          // right page paper
    BK_ART_NOTE = 7,           // note paper
    BK_ART_SHADOW_A = 8,       // shadows on the two sides of a turning sheet
    BK_ART_SHADOW_B = 9,
    BK_ART_CORNER = 10,        // page corner
    BK_ART_FILES = 11,
};

// Releases what is loaded, then loads every art file whose types include bookType. A file
// that fails to load leaves its slot empty (logged); asking for it is then fatal as for a file
// of another type.
void BkArtLoad(uint32_t bookType);
// A second handle to a loaded file's material; the caller closes it. Fatal: nothing loaded
// ("s_artManager"), a file past the table, or one not loaded for the current type
// ("m_materials[file]").
HGrMaterial BkArtGetMaterial(uint32_t file);
// True while the current type's set holds the file (tests, and callers with optional art).
bool BkArtIsLoaded(uint32_t file);
// The art's size in pixels. Fatal: a file past the table ("file < ART_FILES").
void BkArtGetDims(MathVec2* out, uint32_t file);
// Releases every material; the window calls it when it is destroyed.
void BkArtRelease();
// The page corner at the top outer corner of a page rect, in the page's client space (its
// outer rect: the corner lies on the paper's edge), mirrored on the left page.
void BkArtDrawCorner(uint32_t frame, bool left, const MathRect* rect);
