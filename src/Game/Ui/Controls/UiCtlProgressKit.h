// What the game bars share: fill sources (an art texture with its head), the flat fill of a
// bar without one, the rate arrows' image list and the per-layer model lists a bar keeps to
// re-colour what it built. Interactive thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"
#include "Engine/Controls/CtlProgress.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Gr/GrModel.h"
#include "Game/Ui/Controls/UiCtlProgress.h"

namespace IUiCtlProgress {

constexpr uint32_t LAYERS = 10;

// A fill source: the whole texture of an art file, its strip and the tint (ARGB) its models
// take.
struct FillSource {
    HGrMaterial material = nullptr;
    UiCtlProgressStrip strip = {};
    uint32_t tint = 0xFFFFFFFF;
};
void FillSourceLoad(FillSource* source, uint32_t fileId, UiCtlProgressStrip strip, uint32_t tint);
void FillSourceRelease(FillSource* source);

// Models a bar built, per content layer; the bar owns one reference of each.
class CModels {
public:
    ~CModels();
    void Reset(uint32_t layer);
    void ResetAll();
    void Add(uint32_t layer, HGrModel model);  // takes over the caller's reference
    const std::vector<HGrModel>& Layer(uint32_t layer) const { return m_layers[layer]; }
    void SetAlpha(uint32_t alpha);  // every model's
    void Rotate(uint32_t layer);    // turns a vertical bar's models of the layer back
    // A build of the layers: drops their old models and gives the bar's rect, turned when
    // the bar is vertical (the result); the end turns what was built back.
    bool BeginBuild(uint32_t layers, const MathRect* client, MathRect* bar);
    void EndBuild(uint32_t layers, bool vertical);

private:
    std::vector<HGrModel> m_layers[LAYERS];
};

// The fill for value of max over rect into layer: the source's spans, or without a source
// the flat two-colour fill. The models go into models' layer too; the first built (null when
// none) is returned without a reference of its own.
HGrModel AddFill(uint32_t frameId, const MathRect* rect, uint32_t value, uint32_t max, const FillSource* source,
                 uint32_t layer, CModels* models);
// Nine-part art over rect into layer, kept in models; returns the model (no own reference).
HGrModel AddGrid(uint32_t frameId, const MathRect* rect, uint32_t fileId, Coord2u artDims, uint32_t layer,
                 CModels* models);
// The rate arrows of the colour and stat bars.
void AddArrows(uint32_t frameId, const MathRect* bar, int32_t count, float h, float textWidth, uint32_t layer,
               CModels* models);
// Text into layer (centred on one line), kept in models; returns its width.
float AddText(uint32_t frameId, const char16_t* text, const MathRect* rect, uint32_t drawFlags, uint32_t layer,
              CModels* models);

// The shared arrow image list and flat material: each class load takes one reference, each
// unload gives one back ("sm_referenceCount" below 0 is fatal).
void SharedAcquire();
void SharedRelease();
// A quad of the white material over rect coloured color; the caller owns the model.
HGrModel WhiteQuad(const MathRect* rect, uint32_t color);

// The layers of a content build or invalidation bit n: layer n.
constexpr uint32_t Bit(uint32_t layer) { return 1u << layer; }

// The measure of the text bars: the given width, the font's height and 2.
void MeasureTextRow(uint32_t frameId, void* p1);

// The class procedure of a bar over the engine bar: T's statics LoadClass and UnloadClass
// serve the class, T(frameId) is the frame's record from FRAME_MSG_CREATE to
// FRAME_MSG_DESTROY, and T::OnMsg answers (true) or passes a message on.
template <class T>
void BarProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlProgressProc; return;
        case FRAME_MSG_CLASS_LOAD: T::LoadClass(); break;
        case FRAME_MSG_CLASS_UNLOAD: T::UnloadClass(); break;
        case FRAME_MSG_CREATE:
            ASSERT_TEXT(!*hdr->param, "!*hdr.param");
            *hdr->param = (uintptr_t) new T(hdr->frameId);
            break;
        case FRAME_MSG_DESTROY:
            delete (T*)*hdr->param;
            *hdr->param = 0;
            break;
        default:
            if (hdr->param && *hdr->param && ((T*)*hdr->param)->OnMsg(hdr->msgId, p1, p2)) return;
            break;
    }
    FrameDefProc(hdr, p1, p2);
}

}  // namespace IUiCtlProgress
