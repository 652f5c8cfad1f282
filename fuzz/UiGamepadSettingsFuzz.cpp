// The gamepad settings file over arbitrary UTF-16LE text (the byte-order mark put in front):
// whatever it holds, every setting ends within its key's bounds, so nothing the frame system
// is handed can be NaN, infinite, negative or a cursor past a texture's side.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Base/Services/Profile.h"
#include "Game/Ui/Controls/UiInput.h"

namespace {

void Check(bool ok) {
    if (!ok) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char16_t> text;
    text.push_back(0xFEFF);
    for (size_t i = 0; i + 1 < size; i += 2) text.push_back((char16_t)(data[i] | data[i + 1] << 8));
    HProfile profile = ProfileCreate();
    ProfileParseText(profile, text.data(), (uint32_t)text.size());
    UiGamepadSettings s;
    UiGamepadReadSettings(profile, &s);
    HandleClose(HandleOf(profile));
    const float floats[] = {s.autorunCancelCos,
                            s.cursorAccelerationTime,
                            s.cursorMaxSnapArea,
                            s.cursorSpeeds[0],
                            s.cursorSpeeds[1],
                            s.cursorSpeeds[2],
                            s.cursorDeadzone[0],
                            s.cursorDeadzone[1],
                            s.flickThreshold,
                            s.flickTimeout,
                            s.touchSynthMouseDeltaScale,
                            s.tapHoldTime,
                            s.tapDragDistance,
                            s.swipeZone[0],
                            s.swipeZone[1],
                            s.swipeZone[2],
                            s.swipeZone[3],
                            s.swipeZone[4]};
    for (float f : floats) Check(std::isfinite(f) && f >= -1.0f);
    Check(s.cursorDiameter >= 1 && s.cursorDiameter <= 512);
    Check(s.cursorOverlaySize >= 1 && s.cursorOverlaySize <= 512);
    Check(s.cursorDeadzone[0] < 1.0f && s.cursorDeadzone[1] < 1.0f);
    return 0;
}
