// What the game view's HUD frame tests share: the frame system on the recording device with
// the root placed, coded texts that resolve to nothing (no string files), frame time moved
// only by the test, and a frame's coded text read as "id{params}".
#pragma once

#include <string>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameLayout.h"
#include "support/FrameHarnessText.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/fakes/FakeGmNeighbours.h"

namespace GmHudKit {

struct Hud {
    CFrameDriverHarness h{1024, 768};
    uint32_t parent = 0;
    Hud() {
        FakeGmReset();
        FrameTestWaitingTexts();
        FrameKit::PlaceRoot();
        parent = FrameCreate(0, FRAME_STYLE_FILL, 6, CFrameHarness::Proc(0), nullptr, u"GmView");
        FrameLayoutRun();
    }
    ~Hud() { FrameDestroy(parent); }
    // Frame time: timers, then fades (the content step), in steps of a quarter second.
    void Advance(float seconds) {
        for (float done = 0.0f; done < seconds - 1e-4f; done += 0.25f) {
            IFrame::FrameTimersAdvance(0.25f);
            FrameContentUpdate(0.25f);
            FrameLayoutRun();
        }
    }
};

inline std::string CodedText(uint32_t frame) {
    if (!frame) return "(none)";
    Array<char16_t> coded;
    CtlTextGetCodedText(frame, &coded);
    return coded.Count() && coded[0] ? FrameTestReadableText(coded.Ptr()) : "";
}

}  // namespace GmHudKit
