// Form files: named layouts of a design size and controls (position, size, anchoring
// letters, default size), keyed by the names of the child frames they place. Forms come
// from form files (profile files, outside input: every fault is logged and skipped) or from
// tables in code. A frame bound to a form has its children placed by the form's controls
// whenever the layout places them: anchored to the parent's edges or centre, or the whole
// design scaled uniformly ("contain"). The tables grow for the program's life. Interactive
// thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Base/Services/Profile.h"

// Anchoring letters of a control.
constexpr uint32_t FRAME_FORM_BOTTOM = 0x01;   // B: keeps the distance to the bottom edge
constexpr uint32_t FRAME_FORM_LEFT = 0x02;     // L
constexpr uint32_t FRAME_FORM_RIGHT = 0x04;    // R
constexpr uint32_t FRAME_FORM_TOP = 0x08;      // T
constexpr uint32_t FRAME_FORM_SCREEN = 0x10;   // S: the reference is the screen, not the parent
constexpr uint32_t FRAME_FORM_HCENTER = 0x20;  // H: centred horizontally, x an offset
constexpr uint32_t FRAME_FORM_VCENTER = 0x40;  // V: centred vertically, y an offset
constexpr uint32_t FRAME_FORM_BY_CODE = 0x80000000u;  // defined in code: keyed by child code

enum FrameFormScale : uint32_t { FRAME_FORM_SCALE_NONE, FRAME_FORM_SCALE_CONTAIN, FRAME_FORM_SCALES };

// A control of a form defined in code.
struct FrameFormControl {
    uint32_t childCode;
    int32_t x, y;  // from the design's left and top edges
    int32_t w, h;  // 0: the frame's own size
    uint32_t flags;  // the letter bits
    int32_t defW, defH;
};

// --- Loading and binding -------------------------------------------------------------------------

// Reads a form file (a path or an archive file id path) and adds its forms. A file that
// cannot be opened, a form or key whose name hash is taken, a missing design size and a
// "contain" form without one are logged; the rest of the file still loads.
void FrameLoadFormFile(const char16_t* filename);
// Defines a form in code ("formName", "formControlCount", "formControls") unless one of
// that name exists, then applies it to the frame (0: the root).
void FrameDefineForm(uint32_t frameId, const char16_t* formName, int32_t defSizeX, int32_t defSizeY,
                     uint32_t controlCount, const FrameFormControl* controls);
// Binds the frame (0: the root) to the form and each child the form names to its control,
// queueing those children for layout. False, with nothing changed, for an unknown form.
bool FrameApplyForm(uint32_t frameId, const char16_t* formName);
// Forgets every form (frame-system tests; the game loads its forms once).
void FrameFormResetAll();

// --- For the placement and the layout ------------------------------------------------------------
// The reference size is the parent's client size (whole units); an S control measures
// against the screen instead, which these calls swap in themselves (a caller that passes
// the screen's already gets the same answer).

struct Frame;
// The design size of the form applied to the frame; {0, 0} without one.
void FrameFormGetDesignSize(MathVec2* out, const Frame* frame);
// The default size of the control that places the frame; {0, 0} without one.
void FrameFormGetDefaultSize(MathVec2* out, const Frame* frame);
// Whether the control that places the frame asks for the screen as its reference.
bool FrameFormIsScreenRelative(const Frame* frame);
// The size the control gives the frame; 0 in an axis: the frame's own size.
void FrFormControlSize(MathVec2* out, const Frame* frame, MathVec2 reference);
// The frame's offset from the parent's client left and top edges (y downwards).
// parentPos: the parent's position on the screen (top-down); frameSize: the frame's
// laid-out size.
void FrFormControlPos(MathVec2* out, const Frame* frame, MathVec2 parentPos, MathVec2 reference,
                      MathVec2 frameSize);

namespace IFrame {
// Adds the forms of a profile already filled (FrameLoadFormFile's second half; the fuzz
// target feeds it bytes).
void FrameFormLoadProfile(HProfile profile);
}  // namespace IFrame
