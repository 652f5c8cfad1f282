#include <cstdint>

#include "Base/Rtl/Log.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Game/GmViewInternal.h"

// The view's floating dialogs. Their table (procedures, forms, window preferences) comes with
// the windows it opens; until then opening one makes nothing and closing destroys what is
// there.

uint32_t GmViewDialogOpen(uint32_t view, uint32_t index, uint32_t open, uint32_t param) {
    if (!open) {
        if (uint32_t dialog = FrameGetChild(view, index + GM_VIEW_DIALOG_FIRST_CHILD)) FrameDestroy(dialog);
        return 0;
    }
    if (uint32_t dialog = FrameGetChild(view, index + GM_VIEW_DIALOG_FIRST_CHILD)) return dialog;
    LogMsg(LOG_DEBUG, u"GmView: floating dialog %u (param %u) has no window yet; not opened", index, param);
    return 0;
}
