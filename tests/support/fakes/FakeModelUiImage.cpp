// Stand-ins of the model module's interface-image services (FakeModelUiImage.h).
#include "support/fakes/FakeModelUiImage.h"

#include "Base/Rtl/Exe/File.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Model/Intern/MdlDecomp.h"
#include "Engine/Model/Model.h"
#include "support/fakes/FakeCallArgs.h"

using namespace IFakeCall;

FakeModelUiImageKnobs g_fakeModelUiImage;

uint32_t IMdlDecompUnpackUiImpostor(uint32_t fileId) {
    Call("IMdlDecompUnpackUiImpostor", Arg(fileId));
    if (g_fakeModelUiImage.unpacked.empty()) return 0;
    HFile file = FileOpenInArchive(nullptr, fileId, 1, FILE_OPEN_WRITE, nullptr);
    if (!file) return 0;
    FileWrite(file, g_fakeModelUiImage.unpacked.data(), (uint32_t)g_fakeModelUiImage.unpacked.size());
    HandleClose(HandleOf(file));
    return 1;
}

// Opaque white, so that a test tells it from its own images by their alpha.
HGrTexture ModelTexCreatePlaceholder(uint32_t flags) {
    Call("ModelTexCreatePlaceholder", Arg(flags));
    const uint32_t white = 0xFFFFFFFF;
    return GrTextureCreateColorEx(&white, flags);
}
