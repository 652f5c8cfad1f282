#include "Engine/Frame/FrameForm.h"

#include "Engine/Frame/FrameInternal.h"

// Least bodies while the form tables are written.

void FrameLoadFormFile(const char16_t*) {}
void FrameDefineForm(uint32_t, const char16_t*, MathVec2, uint32_t, const FrameFormControl*) {}
bool FrameApplyForm(uint32_t, const char16_t*) { return false; }
void FrameFormResetAll() {}
void FrameFormGetDesignSize(MathVec2* out, const Frame*) { *out = {0, 0}; }
void FrameFormGetDefaultSize(MathVec2* out, const Frame*) { *out = {0, 0}; }
bool FrameFormIsScreenRelative(const Frame*) { return false; }
void FrFormControlSize(MathVec2* out, const Frame*, MathVec2) { *out = {0, 0}; }
void FrFormControlPos(MathVec2* out, const Frame*, MathVec2, MathVec2, MathVec2) { *out = {0, 0}; }
namespace IFrame {
void FrameFormConstruct(Frame*) {}
}  // namespace IFrame
