// Inside the marked-up text: the reader's shared pieces, the control's object and its
// passes over the markup.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlTextMlLang.h"
#include "Engine/Frame/FrameTypes.h"

namespace ICtlTextMl {

// Every markup problem: formatted into at most 1024 characters, cut after the first '>' (a
// context quoted from the text ends with the tag that caused it), logged at severity 2.
void CtlTextMlLog(const char16_t* format, ...);
// A tag name at *cursor (moved past it): its id with CTL_TEXTML_TAG_OPEN or _CLOSE.
bool CtlTextMlMatchTag(const char16_t** cursor, uint32_t* tag);

// Texture flag words of the one layer of image materials.
constexpr uint32_t IMAGE_LAYER_OPTION = 410;
constexpr uint32_t BULLET_LAYER_OPTION = 18;

constexpr uint32_t UNRESOLVED = 0xFFFFFFFF;  // decodedStart while no display text has arrived
constexpr uint32_t LITERAL = 0;              // decodedStart of a text shown as given

// The user value of an anchor button: what the anchor tag said.
struct CtlTextMlAnchorParam {
    uint32_t anchorId;
    char16_t text[CTL_TEXTML_TEXT_CHARS];
};

struct CtlTextMlObj {
    CtlTextMlObj();
    bool HasDisplay() const { return text.Count() && decodedStart != UNRESOLVED; }
    const char16_t* Display() const { return text.Ptr() + decodedStart; }

    uint32_t frameId = 0;
    // The coded text with its terminator, then the display text with its own; a literal
    // text is both (decodedStart LITERAL).
    Array<char16_t> text{128};
    uint32_t decodedStart = UNRESOLVED;
    uint32_t filter = 0;
    bool plain = false;  // a literal text shown without reading markup
    CtlTextMlStyle style;
    // The anchor list (CTL_TEXTML_STYLE_ANCHOR_LIST) and the view handed to the parent.
    std::vector<std::pair<uint32_t, std::u16string>> anchors;
    std::vector<CtlTextMlAnchor> anchorView;
    std::vector<CtlTextMlAnchorParam*> anchorParams;  // of the current anchor buttons
    std::vector<HGrMaterial> images;                  // null: a file that is no image
};

// The passes. area is in the frame's client space.
void CtlTextMlPassDraw(const FrameMsgHdr* hdr, CtlTextMlObj* obj, const MathRect* area);
void CtlTextMlPassMeasure(const FrameMsgHdr* hdr, CtlTextMlObj* obj, const MathRect* area, MathVec2* size);
// Creates the child frames: anchor buttons and images.
void CtlTextMlPassLayout(const FrameMsgHdr* hdr, CtlTextMlObj* obj, const MathRect* area);
// With CTL_TEXTML_STYLE_ANCHOR_LIST: rebuilds the anchor list and sends it to the parent.
void CtlTextMlCollectAnchors(CtlTextMlObj* obj);
// Gives back the records of the anchor buttons (before the buttons go).
void CtlTextMlReleaseAnchorParams(CtlTextMlObj* obj);

}  // namespace ICtlTextMl
