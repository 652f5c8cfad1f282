// What the interface screens' golden pictures share: the string files and the interface's
// form file as the root has them at start, and a frame over the whole screen (the harness's
// class "A") that the screen under test is made in, clearing the device to a backdrop before
// each frame is drawn. GoldenImage.h compares the pictures.
#pragma once

#include <cstdint>

#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Controls/UiArt.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/fakes/FakeUiNeighbours.h"

namespace UiGolden {

constexpr uint32_t FORM_FILE = 96337;
constexpr uint32_t BACKDROP = 0xFF283040;  // slate

inline void LoadTextsAndForms() {
    FakeUiRegisterTextFilesOnce();
    FrameLoadFormFile(UiArtPath(FORM_FILE).path);
}

// backdrop 0: the screen under test draws its own background.
inline uint32_t CreateScreen(CFrameDriverHarness& h, uint32_t backdrop = BACKDROP) {
    if (backdrop) return FrameGolden::ScreenParent(h, backdrop);
    const uint32_t parent = FrameCreate(0, 0, 9, CFrameHarness::Proc(0), nullptr, nullptr);
    FrameGolden::FillScreen(parent);
    return parent;
}

}  // namespace UiGolden
