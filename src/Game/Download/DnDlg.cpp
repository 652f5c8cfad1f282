/*
 * Turns input events into flag changes on a list of owned controls, and into commands for the
 * window that derives from the dialog. Focus, hover, pressed and default marks live only in each
 * control's flags, so handlers search the list for a flag instead of keeping pointers. A press
 * sets a flag on key or button down, and the matching release clears it and may send the command.
 * Changes just mark the dialog dirty; DnDlgRedrawIfDirty must be called afterwards to show them.
 */
#include "Game/Download/DnDlg.h"

#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"

// Focus moves through the focusable controls in list order; the default button is the one
// Return presses when no button has the focus.

static constexpr uint32_t DN_HOVER_MS = 500;

CDnDlg::CDnDlg() {}

CDnDlg::~CDnDlg() { Clear(); }

bool CDnDlg::IsShiftDown() { return OsInputIsKeyDownAsync(OS_INPUT_KEY_SHIFT); }

CDnCtl* CDnDlg::Add(CDnCtl* control) {
    m_controls.Add(control);
    m_dirty = true;
    return control;
}

// With duplicate ids the control added first wins.
CDnCtl* CDnDlg::Find(uint32_t id) {
    for (uint32_t i = 0; i < m_controls.Count(); ++i)
        if (m_controls[i]->m_id == id) return m_controls[i];
    return nullptr;
}

// Pointers obtained from Add, Find or At dangle after this.
void CDnDlg::Clear() {
    for (uint32_t i = m_controls.Count(); i-- > 0;) delete m_controls[i];
    m_controls.SetCount(0);
    m_dirty = true;
}

void DnDlgSetData(CDnDlg* dlg, uint32_t id, const void* data, uint32_t bytes) {
    CDnCtl* control = dlg->Find(id);
    ASSERT(control);
    control->SetData(data, bytes);
    dlg->m_dirty = true;
}

void DnDlgSetText(CDnDlg* dlg, uint32_t id, const char* text) { DnDlgSetData(dlg, id, text, StrLenA(text) + 1); }

// Stored low byte first whatever the machine: 0x01020304 becomes 04 03 02 01.
void DnDlgSetValue(CDnDlg* dlg, uint32_t id, uint32_t value) {
    uint8_t bytes[4];
    ByteStoreLe32(bytes, value);
    DnDlgSetData(dlg, id, bytes, 4);
}

// Bits outside mask keep their state. With flags 0x19, value 0x40 and mask 0x40 the result is
// 0x59. An unchanged result returns early, so repeated events such as key repeat cause no repaint.
void DnDlgSetFlags(CDnDlg* dlg, CDnCtl* control, uint32_t value, uint32_t mask) {
    uint32_t flags = (value & mask) | (control->m_flags & ~mask);
    if (flags == control->m_flags) return;
    control->m_flags = flags;
    dlg->m_dirty = true;
}

void DnDlgPaint(CDnDlg* dlg, DnCanvas& canvas) {
    for (uint32_t i = 0; i < dlg->Count(); ++i) dlg->At(i)->Draw(canvas);
}

void DnDlgRedrawIfDirty(CDnDlg* dlg) {
    if (!dlg->m_dirty) return;
    // Cleared before painting, so that a change made during Repaint stays marked for the next
    // call.
    dlg->m_dirty = false;
    dlg->Repaint();
}

void DnDlgCentreRect(DnRect* out, const DnRect& container, int32_t width, int32_t height, int32_t limitWidth,
                     int32_t limitHeight) {
    int32_t left = container.left + ((container.right - container.left) - width) / 2;
    int32_t top = container.top + ((container.bottom - container.top) - height) / 2;
    // A container of 600 to 1000 and a width of 500 give left 550; with a limit of 1024 the box
    // would end at 1050, so left becomes 524.
    if (left + width > limitWidth) left = limitWidth - width;
    if (top + height > limitHeight) top = limitHeight - height;
    // Comes after the limit checks, so a box larger than the limit starts at 0 and sticks out on
    // the far side.
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    *out = {left, top, left + width, top + height};
}

// A control must have all the given flags; the first in list order is returned.
static CDnCtl* DnDlgFindFlag(CDnDlg* dlg, uint32_t flags) {
    for (uint32_t i = 0; i < dlg->Count(); ++i)
        if ((dlg->At(i)->m_flags & flags) == flags) return dlg->At(i);
    return nullptr;
}

// The last control in the list holds the point: later controls lie on top.
static CDnCtl* DnDlgHit(CDnDlg* dlg, int32_t x, int32_t y) {
    for (uint32_t i = dlg->Count(); i-- > 0;) {
        const DnRect& r = dlg->At(i)->m_rect;
        // Right and bottom are exclusive, so neighbours sharing an edge never both match.
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return dlg->At(i);
    }
    return nullptr;
}

static void DnDlgSetDefaultMark(CDnDlg* dlg) {
    CDnCtl* def = DnDlgFindFlag(dlg, DN_CTL_DEFAULT);
    if (def) DnDlgSetFlags(dlg, def, DN_CTL_DRAW_DEFAULT, DN_CTL_DRAW_DEFAULT);
}

static void DnDlgMoveFocus(CDnDlg* dlg, bool forwards) {
    int32_t focused = -1;
    for (uint32_t i = 0; i < dlg->Count(); ++i) {
        if (dlg->At(i)->m_flags & DN_CTL_FOCUSED) focused = (int32_t)i;
        // Old marks go first, so that at most one control ends up focused.
        DnDlgSetFlags(dlg, dlg->At(i), 0, DN_CTL_FOCUSED | DN_CTL_DRAW_DEFAULT);
    }
    int32_t count = (int32_t)dlg->Count();
    CDnCtl* target = nullptr;
    // The last step comes back to the focused control itself, so a lone focusable control keeps
    // the focus. An empty list skips the loop and its division by count.
    for (int32_t step = 1; step <= count && !target; ++step) {
        int32_t start = focused >= 0 ? focused : (forwards ? -1 : count);
        int32_t i = forwards ? start + step : start - step;
        // Wraps both ways, as % can be negative: from 0 backwards with 3 controls, -1 becomes 2.
        i = ((i % count) + count) % count;
        if (dlg->At((uint32_t)i)->m_flags & DN_CTL_FOCUSABLE) target = dlg->At((uint32_t)i);
    }
    if (!target) {
        DnDlgSetDefaultMark(dlg);
        return;
    }
    uint32_t marks = DN_CTL_FOCUSED | ((target->m_flags & DN_CTL_BUTTON) ? DN_CTL_DRAW_DEFAULT : 0);
    DnDlgSetFlags(dlg, target, marks, marks);
    // When a non-button takes the focus, Return still needs a marked button, so the mark goes back
    // to the default one.
    if (!(target->m_flags & DN_CTL_BUTTON)) DnDlgSetDefaultMark(dlg);
}

static void DnDlgActivate(CDnDlg* dlg, CDnCtl* control) {
    // The id is read before the loop clears the pressed flags. Releasing over a control that was
    // not pressed gives 0, which cancels the press without a command.
    uint32_t id = control && (control->m_flags & DN_CTL_PRESSED) ? control->m_id : 0;
    for (uint32_t i = 0; i < dlg->Count(); ++i) DnDlgSetFlags(dlg, dlg->At(i), 0, DN_CTL_PRESSED);
    // Runs last and uses only the copied id, so the handler may delete the controls.
    if (id) dlg->OnCommand(id);
}

static void DnDlgPress(CDnDlg* dlg, CDnCtl* control) {
    if (control) DnDlgSetFlags(dlg, control, DN_CTL_PRESSED, DN_CTL_PRESSED);
}

void DnDlgOnEvent(CDnDlg* dlg, const OsInputEvent& event) {
    switch (event.kind) {
        case OS_INPUT_KIND_KEY_DOWN:
            if (event.value == OS_INPUT_KEY_RETURN) {
                dlg->StopHoverTimer();
                CDnCtl* target = DnDlgFindFlag(dlg, DN_CTL_FOCUSED | DN_CTL_BUTTON);
                if (!target) target = DnDlgFindFlag(dlg, DN_CTL_DRAW_DEFAULT | DN_CTL_BUTTON);
                DnDlgPress(dlg, target);
            } else if (event.value == OS_INPUT_KEY_SPACE) {
                DnDlgPress(dlg, DnDlgFindFlag(dlg, DN_CTL_FOCUSED | DN_CTL_BUTTON));
            } else if (event.value == OS_INPUT_KEY_TAB || event.value == OS_INPUT_KEY_DOWN ||
                       event.value == OS_INPUT_KEY_LEFT || event.value == OS_INPUT_KEY_RIGHT ||
                       event.value == OS_INPUT_KEY_UP) {
                dlg->StopHoverTimer();
                // Focus stays put while a control is held down, until its release.
                if (DnDlgFindFlag(dlg, DN_CTL_PRESSED)) break;
                bool backwards = (event.value == OS_INPUT_KEY_TAB && dlg->IsShiftDown()) ||
                                 event.value == OS_INPUT_KEY_LEFT || event.value == OS_INPUT_KEY_UP;
                DnDlgMoveFocus(dlg, !backwards);
            }
            break;
        case OS_INPUT_KIND_KEY_UP:
            if (event.value == OS_INPUT_KEY_RETURN || event.value == OS_INPUT_KEY_SPACE)
                DnDlgActivate(dlg, DnDlgFindFlag(dlg, DN_CTL_PRESSED | DN_CTL_BUTTON));
            break;
        case OS_INPUT_KIND_BUTTON_DOWN:
            dlg->StopHoverTimer();
            DnDlgPress(dlg, DnDlgHit(dlg, event.x, event.y));
            break;
        case OS_INPUT_KIND_BUTTON_UP: DnDlgActivate(dlg, DnDlgHit(dlg, event.x, event.y)); break;
        case OS_INPUT_KIND_MOUSE_MOVE: {
            CDnCtl* under = DnDlgHit(dlg, event.x, event.y);
            if (under && !(under->m_flags & DN_CTL_HOVERABLE)) under = nullptr;
            CDnCtl* hovered = DnDlgFindFlag(dlg, DN_CTL_HOVERED);
            // Moving within the same control leaves the running timer alone, so the delay counts
            // from entry.
            if (under && under == hovered) break;
            if (hovered) DnDlgSetFlags(dlg, hovered, 0, DN_CTL_HOVERED);
            if (under) {
                DnDlgSetFlags(dlg, under, DN_CTL_HOVERED, DN_CTL_HOVERED);
                dlg->StartHoverTimer(DN_HOVER_MS);
            } else {
                dlg->StopHoverTimer();
            }
            break;
        }
        case OS_INPUT_KIND_TIMER: {
            // The pointer may have left before the timer event arrived; then the focus stays where
            // it is.
            CDnCtl* hovered = DnDlgFindFlag(dlg, DN_CTL_HOVERED);
            if (!hovered) break;
            CDnCtl* focused = DnDlgFindFlag(dlg, DN_CTL_FOCUSED);
            if (focused) DnDlgSetFlags(dlg, focused, 0, DN_CTL_FOCUSED);
            DnDlgSetFlags(dlg, hovered, DN_CTL_FOCUSED, DN_CTL_FOCUSED);
            break;
        }
        case OS_INPUT_KIND_DEVICE_CHANGE:
            if (event.value == 1) dlg->OnDevice();
            break;
        default: break;
    }
}
