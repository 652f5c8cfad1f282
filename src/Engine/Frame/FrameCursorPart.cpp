// The cursor part of every frame record, and the choice of the image shown as the mouse
// focus moves. Kept apart from the setters and the drawing: the record code links this
// without the graphics engine's textures.

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Frame/FrameCursorInternal.h"
#include "Engine/Frame/FrameInput.h"
#include "Engine/Frame/FrameInternal.h"

using namespace IFrame;

// The state is built on the first call, so the file-level references to it bind correctly
// whichever source file is initialised first.
FrameCursorState& IFrame::FrCursorState() {
    static FrameCursorState s_state;
    return s_state;
}

namespace {
FrameCursorState& s_cursor = FrCursorState();
}  // namespace

void IFrame::FrCursorDropModel() {
    FrameCursorState& state = FrCursorState();
    if (state.swModel) HandleClose(HandleOf(state.swModel));
    state.swModel = nullptr;
}

// Closes the handles but leaves the struct usable; the nulled fields make a second call harmless.
void IFrame::FrCursorReleaseImage(FrameCursorArt* art) {
    if (art->material) HandleClose(HandleOf(art->material));
    if (art->texture) HandleClose(HandleOf(art->texture));
    art->material = nullptr;
    art->texture = nullptr;
}

void IFrame::FrCursorShow(FrameCursorArt* art, CCursor* owner) {
    // Two frames without their own image share sysArt[0], so moving the focus between them changes
    // only the owner and reloads nothing.
    if (art != s_cursor.activeArt) {
        s_cursor.activeArt = art;
        if (s_cursor.software) FrCursorDropModel();
        else art->dirty = true;
        // FrCursorUpdate passes the picture on later, once per change.
        s_cursor.padPicturePending = true;
    }
    s_cursor.owner = owner;
}

void FrCursorSelect(Frame* focus) {
    if (focus) {
        // A focused frame without an image gets the arrow, not sysArt[sysCursor]; that index
        // counts only while no frame is the owner.
        FrameCursorArt* art = focus->cursor.m_art ? focus->cursor.m_art : &s_cursor.sysArt[0];
        FrCursorShow(art, &focus->cursor);
    } else {
        FrCursorShow(&s_cursor.sysArt[s_cursor.sysCursor], nullptr);
    }
}

void FrCursorSetSystemIndex(uint32_t index) {
    ASSERT_TEXT(index < FRAME_CURSORS, "cursor < FRAME_CURSORS");
    s_cursor.sysCursor = index;
    // The index is kept and shows once the owner is gone.
    if (s_cursor.owner) return;
    FrCursorShow(&s_cursor.sysArt[index], nullptr);
}

void FrCursorOnPointerMove(const MathVec2* pos) {
    s_cursor.pointer = *pos;
    FrCursorDragFollow(pos);
}

// The shared images get their pictures when the frame system starts (FrCursorStart).
void IFrame::FrameCursorConstruct(Frame*) {
    // Only the first part, which finds the count at 0, resets the state.
    if (s_cursor.count++) return;
    s_cursor.showCount = 0;
    s_cursor.sysCursor = 0;
    s_cursor.owner = nullptr;
    s_cursor.activeArt = &s_cursor.sysArt[0];
}

void IFrame::FrameCursorTeardown(Frame* frame) {
    ASSERT_TEXT(s_cursor.count, "s_cursorCount");
    // Must run before the image is deleted below, as it moves activeArt to a shared one.
    if (s_cursor.owner == &frame->cursor) FrCursorShow(&s_cursor.sysArt[s_cursor.sysCursor], nullptr);
    if (FrameCursorArt* art = frame->cursor.m_art) {
        // The image can be active without this frame as owner; null makes update and draw skip it.
        if (s_cursor.activeArt == art) s_cursor.activeArt = nullptr;
        FrCursorReleaseImage(art);
        delete art;
        frame->cursor.m_art = nullptr;
    }
    // The last part releases what all parts shared.
    if (--s_cursor.count) return;
    FrCursorDropModel();
    for (FrameCursorArt& art : s_cursor.sysArt) FrCursorReleaseImage(&art);
    for (auto& entry : s_cursor.textures) HandleClose(HandleOf(entry.second));
    s_cursor.textures.clear();
    s_cursor.activeArt = nullptr;
    s_cursor.owner = nullptr;
}
