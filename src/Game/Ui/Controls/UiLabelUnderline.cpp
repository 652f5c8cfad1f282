#include "Game/Ui/Controls/UiLabelUnderline.h"

#include "Base/Rtl/Exe/File.h"
#include "Engine/Frame/FrameContent.h"

namespace {

// The underline lies in its own content part and layer, so the caption's text rebuilds
// without it and it draws beneath the text.
constexpr uint32_t UNDERLINE_PART = 0x4;
constexpr uint32_t UNDERLINE_LAYER = 2;
constexpr uint32_t UNDERLINE_TEX_OP = 7;

}  // namespace

void UiLabelUnderlineProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CONTENT_BUILD) {
        const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
        if (m->layers & UNDERLINE_PART) {
            // Along the bottom edge of the caption, its whole width (y grows upwards).
            const MathRect strip = {m->outer.x0, m->outer.y0 - UI_LABEL_UNDERLINE_HEIGHT / 2, m->outer.x1,
                                    m->outer.y0 + UI_LABEL_UNDERLINE_HEIGHT / 2};
            char16_t path[3];
            MakeArchiveFilePath(UI_LABEL_UNDERLINE_ART, path);
            FrameContentAddArtGrid(hdr->frameId, &strip, path, {512, 32}, UNDERLINE_TEX_OP, 0, UNDERLINE_LAYER, nullptr);
        }
    }
    FrameDefProc(hdr, p1, p2);
}
