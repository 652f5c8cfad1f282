// The store pages' decoration: the panel frame, the hover highlight, the badge and the art
// materials of the pages' pictures.
#include <algorithm>

#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Store/StoreStart.h"

namespace {

// Draws the store's shared decoration and builds its picture materials. The panel and hover
// procedures are class layers: each adds its art when the matching content layer is rebuilt and
// then passes the message on to FrameDefProc. The badge is a frame of its own, with a text child
// whose caption is chosen at creation. All of them name their art by file id, turned into a short
// archive path just before use, and nothing is kept between messages.
constexpr uint32_t PANEL_LAYER = 0, PANEL_CONTENT = 0x1;  // the layer its content bit names
// How far the panel's art reaches past the page, as {left, bottom, right, top}.
constexpr MathRect PANEL_GROW = {13, 26, 11, 16};
// Reported as all four insets of a panel, in answer to FRAME_MSG_GET_INSETS.
constexpr float PANEL_MARGIN = 5;
constexpr uint32_t HOVER_LAYER = 5;  // the layer of STORE_HOVER_PART
constexpr float HOVER_GROW = 4;
constexpr uint32_t ART_TEX_OP = 7;
constexpr uint32_t BADGE_TEXT_STYLE = 0x24000, BADGE_TEXT_FLAGS = 8;
constexpr float BADGE_INSET = 5;
constexpr uint32_t FILL = FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM | FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_FILL_HEIGHT;
constexpr uint32_t MATERIAL_TEXTURE_FLAGS = 48, MATERIAL_TEXTURE_FLAGS_GREYED = 112;
constexpr uint32_t MATERIAL_LAYER_VALUE = 18, MATERIAL_FLAGS = 0x20003E0;
constexpr float GREYED_SATURATION = 0.3f, GREYED_VALUE = 0.8f;

// Shared by the panel and the hover highlight. The caller picks the cell side, 128 or 32, and the
// layer the art goes on; the path lives on the stack for this call only.
void AddArtGrid(uint32_t frameId, const MathRect& rect, uint32_t art, uint32_t side, uint32_t layer) {
    char16_t path[3];
    MakeArchiveFilePath(art, path);
    FrameContentAddArtGrid(frameId, &rect, path, {side, side}, ART_TEX_OP, 0, layer, nullptr);
}

}  // namespace

void StorePanelClassProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CONTENT_BUILD: {
            const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
            // A rebuild may concern other layers only; adding the art then would put it on a layer
            // that was not being rebuilt.
            if (!(m->layers & PANEL_CONTENT)) break;
            // The art reaches past the frame by a different amount on each side: an outer
            // rectangle from (0, 0) to (200, 100) becomes (-13, -26) to (211, 116).
            const MathRect rect = {m->outer.x0 - PANEL_GROW.x0, m->outer.y0 - PANEL_GROW.y0,
                                   m->outer.x1 + PANEL_GROW.x1, m->outer.y1 + PANEL_GROW.y1};
            // The lowest class flag selects the alternative panel art, so both looks share this
            // procedure.
            AddArtGrid(hdr->frameId, rect, (hdr->classFlags & 1) ? STORE_PANEL_ART_ALT : STORE_PANEL_ART, 128,
                       PANEL_LAYER);
            break;
        }
        // p2 must point to four floats. The message ends here and does not reach FrameDefProc.
        case FRAME_MSG_GET_INSETS: std::fill_n((float*)p2, 4, PANEL_MARGIN); return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void StoreHoverClassProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CONTENT_BUILD: {
            const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
            // Focus is tested while the layer is built, so the highlight exists only in content
            // built with the mouse on the frame.
            if (!(m->layers & STORE_HOVER_PART) || !FrameHasMouseFocus(hdr->frameId)) break;
            // Grows by the same 4 on every side: a frame of 40 by 40 gets a highlight of 48 by 48.
            const MathRect rect = {m->outer.x0 - HOVER_GROW, m->outer.y0 - HOVER_GROW, m->outer.x1 + HOVER_GROW,
                                   m->outer.y1 + HOVER_GROW};
            AddArtGrid(hdr->frameId, rect, STORE_HOVER_ART, 32, HOVER_LAYER);
            break;
        }
        // Both gaining and losing the focus need a rebuild, because only the build above adds the
        // highlight or leaves it out.
        case FRAME_MSG_MOUSE_FOCUS: FrameInvalidate(hdr->frameId); break;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void StoreBadgeProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            // p1 points to the creation parameter, not to a flag. A frame created with a null
            // parameter gets the new caption, one created with any other value the sale caption.
            const bool sale = p1 && *(void* const*)p1;
            const uint32_t text =
                FrameCreate(hdr->frameId, BADGE_TEXT_STYLE, 0, CtlTextProc,
                            (void*)TextCode(sale ? STORE_BADGE_TEXT_SALE : STORE_BADGE_TEXT_NEW), nullptr);
            CtlSendMsg90(text, BADGE_TEXT_FLAGS);
            break;
        }
        case FRAME_MSG_CONTENT_BUILD: {
            const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
            if (!(m->layers & 1)) break;
            char16_t path[3];
            MakeArchiveFilePath(STORE_BADGE_ART, path);
            FrameContentAddArt(hdr->frameId, &m->outer, path, {STORE_BADGE_SIDE, STORE_BADGE_SIDE}, {0, 0},
                               {STORE_BADGE_SIDE, STORE_BADGE_SIDE}, ART_TEX_OP, 0, 0, nullptr);
            break;
        }
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
            if (!m) break;
            // The far edges never fall below the near ones: a client width of 8 would give 3, so 5
            // is used and the text area has width 0 instead of a negative one.
            MathRect rect = {BADGE_INSET, BADGE_INSET, std::max(m->clientW - BADGE_INSET, BADGE_INSET),
                             std::max(m->clientH - BADGE_INSET, BADGE_INSET)};
            if (const uint32_t text = FrameGetChild(hdr->frameId, 0)) FrameSetMargins(text, FILL, &rect, nullptr);
            break;
        }
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            // The badge asks for the size of its art, whatever space is offered, and FrameDefProc
            // does not get to change that.
            if (m && m->result) *m->result = {(float)STORE_BADGE_SIDE, (float)STORE_BADGE_SIDE};
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

// Makes a material with one texture layer. The handle returned is the caller's to close.
HGrMaterial StoreArtMaterial(const char16_t* artPath, bool greyed) {
    HGrTexture texture =
        GrTextureCreateFromFile(artPath, greyed ? MATERIAL_TEXTURE_FLAGS_GREYED : MATERIAL_TEXTURE_FLAGS);
    // Applied to the texture before the material is built on it, and only for the greyed look,
    // which also loads the texture with its own flags.
    if (greyed) GrTextureAdjustColor(texture, 0.0f, 1.0f, 0.0f, GREYED_SATURATION, GREYED_VALUE);
    const uint32_t op = ART_TEX_OP, layer = MATERIAL_LAYER_VALUE;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, &layer, nullptr, nullptr, MATERIAL_FLAGS, 0);
    // Only the local texture handle is given up here; the material goes on using the texture.
    HandleClose(HandleOf(texture));
    return material;
}
