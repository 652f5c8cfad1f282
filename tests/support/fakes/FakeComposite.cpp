// A recording fake of the composite models' entry points: each writes its call with its
// arguments to the call log (see FakeCallArgs.h; handles and records as ptr or null) and
// answers from the knobs in FakeComposite.h. Link it in place of the composite-model module
// (MODULE_SOURCES of the module under test).
#include "support/fakes/FakeComposite.h"

#include "support/fakes/FakeCallArgs.h"

using namespace IFakeCall;

FakeCompositeKnobs g_fakeComposite;

namespace {

void FakeCompositeAppendFiles(Array<uint32_t>* files) {
    for (uint32_t file : g_fakeComposite.files) *files->New() = file;
}

}  // namespace

uint32_t CpsPlayerGetSummary(HComposite composite, CpsSummary* summary) {
    Call("CpsPlayerGetSummary", Arg((const void*)composite));
    *summary = g_fakeComposite.summary;
    return g_fakeComposite.summaryResult;
}
void CpsRefreshItem(uint32_t item) { Call("CpsRefreshItem", Arg(item)); }
void CpsAddManifestFiles(uint32_t count, const uint32_t* ids, Array<uint32_t>* files) {
    Call("CpsAddManifestFiles", Arg(count), Words(ids, count));
    FakeCompositeAppendFiles(files);
}
void CpsAddAllManifestFiles(Array<uint32_t>* files) {
    Call("CpsAddAllManifestFiles");
    FakeCompositeAppendFiles(files);
}
void CpsBlitTabard(HGrTexture texture, uint32_t resolution, uint32_t teamColor, const CpsTabard* tabard) {
    Call("CpsBlitTabard", Arg((const void*)texture), Arg(resolution), Arg(teamColor), Arg((const void*)tabard));
}
