// Stand-ins of the model module's interface-image services (FakeModelUiImage.cpp), recorded
// in the call log: "IMdlDecompUnpackUiImpostor(7000)", "ModelTexCreatePlaceholder(64)".
#pragma once

#include <cstdint>
#include <string>

struct FakeModelUiImageKnobs {
    // The image IMdlDecompUnpackUiImpostor writes to stream 1 of the id it is asked for;
    // empty: the model has none, and it answers 0.
    std::string unpacked;
};

extern FakeModelUiImageKnobs g_fakeModelUiImage;
