// The dialog logic of the download windows: the owned list of controls, keyboard focus,
// hover, pressing and activating buttons, and setting a control's contents by its id. A
// window derives from it and supplies the hooks. The thread that pumps the windows.
#pragma once

#include <cstdint>

#include "Base/Os/Win32/OsInputTypes.h"
#include "Base/Rtl/Array.h"
#include "Game/Download/DnCtl.h"

class CDnDlg {
public:
    CDnDlg();
    virtual ~CDnDlg();  // deletes the controls, last first

    // Hooks of the window.
    virtual void OnCommand(uint32_t) {}  // an activated control's id (not 0)
    virtual void OnDevice() {}           // a device arrived (a disc, say)
    virtual void StartHoverTimer(uint32_t) {}
    virtual void StopHoverTimer() {}
    virtual bool IsShiftDown();
    virtual void Repaint() {}  // paint the native window from the canvas now

    CDnCtl* Add(CDnCtl* control);  // takes ownership; drawn in list order
    CDnCtl* Find(uint32_t id);
    uint32_t Count() const { return m_controls.Count(); }
    CDnCtl* At(uint32_t index) { return m_controls[index]; }
    void Clear();  // deletes every control

    bool m_dirty = false;

protected:
    Array<CDnCtl*> m_controls{64};
};

// Replaces the contents of the control with that id ("control" when there is none).
void DnDlgSetData(CDnDlg* dlg, uint32_t id, const void* data, uint32_t bytes);
void DnDlgSetText(CDnDlg* dlg, uint32_t id, const char* text);  // with its terminator
void DnDlgSetValue(CDnDlg* dlg, uint32_t id, uint32_t value);   // a u32 value
// Sets the bits of mask to value's and marks the window dirty.
void DnDlgSetFlags(CDnDlg* dlg, CDnCtl* control, uint32_t value, uint32_t mask);
void DnDlgPaint(CDnDlg* dlg, DnCanvas& canvas);
void DnDlgOnEvent(CDnDlg* dlg, const OsInputEvent& event);
void DnDlgRedrawIfDirty(CDnDlg* dlg);
// A box of size centred in container, moved back inside 0..limit where it sticks out.
void DnDlgCentreRect(DnRect* out, const DnRect& container, int32_t width, int32_t height, int32_t limitWidth,
                     int32_t limitHeight);
