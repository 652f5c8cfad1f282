#include "Game/Ui/Game/CharCreate/CrPickBackground.h"

#include "Base/Rtl/Exe/File.h"
#include "Engine/Frame/FrameContent.h"

namespace {

// The creation panels' nine-part art (the bordered panel's), so a picker sits in the same
// frame art as the pages around it.
constexpr uint32_t PICK_BACKGROUND_ART = 164437;  // 128 x 128
constexpr uint32_t PICK_BACKGROUND_PART = 0x1;
constexpr uint32_t PICK_BACKGROUND_LAYER = 0;

}  // namespace

void CrPickBackgroundProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CONTENT_BUILD) {
        const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
        if (m->layers & PICK_BACKGROUND_PART) {
            char16_t path[3];
            MakeArchiveFilePath(PICK_BACKGROUND_ART, path);
            FrameContentAddArtGrid(hdr->frameId, &m->outer, path, {128, 128}, 7, 0, PICK_BACKGROUND_LAYER, nullptr);
        }
    }
    FrameDefProc(hdr, p1, p2);
}
