/*
 * Builds model files in memory, writes them to a temporary folder and creates model instances from
 * them. A description is expanded into a chunked file; Lay can rebuild the geometry chunk of that
 * file with effect blocks, which tests assemble from the record builders. A builder writes one
 * record with fixed values and a few arguments, and checks nothing, so counts and indices passed
 * to it have to agree with the records laid beside it. ModelFiles keeps the handles it creates in
 * m_models, and TearDown closes those found there.
 */
#include "MdlTestKit.h"

#include <filesystem>
#include <fstream>

#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Prop.h"
#include "CntRiff.h"

namespace MdlTest {

// The static flag lets each test's SetUp call this: the first call creates and sets the context,
// later calls return at once.
void BeInteractive() {
    static bool s_done = false;
    if (s_done) return;
    s_done = true;
    PropContextSet(PropContextCreate(PROP_CONTEXT_INTERACTIVE));
}

// The quad stands in the plane y = 0, x from -50 to 50 and z from -100 to 0. Its triangles share
// the diagonal 0-2. The single vertex group covers all 4 vertices and names transform 0, the only
// track, so added vertices must be counted in groupVertexCounts too.
CntModel Quad() {
    CntModel m;
    m.texturePaths = {u"quad.tex"};
    CntLayeredMaterial material;
    material.layers = {CntLayer{0x11, 0, 0, 0, 0, 0}};
    m.geometry.layered = {material};
    CntGeoset g;
    g.indices = {0, 1, 2, 0, 2, 3};
    g.positions = {{-50, 0, -100}, {50, 0, -100}, {50, 0, 0}, {-50, 0, 0}};
    g.normals = {{0, -1, 0}, {0, -1, 0}, {0, -1, 0}, {0, -1, 0}};
    g.uvSets = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    g.groupVertexCounts = {4};
    g.groupTransformCounts = {1};
    g.transformIds = {0};
    m.geometry.geosets = {g};
    m.skeleton.tracks = {CntTrack{}};
    m.skeleton.sequences = {CntSequence{0x1234, 0, 100000}};
    return m;
}

CntRiff Expanded(const CntModel& model) { return CntModelExpand(model).expanded; }

// Cuts the chunk after its material table: cloths and lightning go in at the cut, the rest of the
// base follows, then streaks, visibility lists and emitters. The header counts are overwritten
// even when zero, so these effects have to come from e, not from the description.
Bytes Lay(const CntModel& model, const Effects& e) {
    const Bytes base = *Expanded(model).Find(4000);
    uint32_t layers = 0;
    for (const CntLayeredMaterial& m : model.geometry.layered) layers += (uint32_t)m.layers.size();
    // A fixed 84 bytes, 28 per light, 8 per layered material and 9 per layer, or 10 with an option
    // word. Quad without one gives 84 + 8 + 9 = 101.
    const size_t materialsEnd = 84 + 28 * model.geometry.lights.size() + 8 * model.geometry.layered.size() +
                                9 * layers + (model.geometry.optionWord ? layers : 0);
    CntBytes out;
    out.Bytes(base.data(), materialsEnd);
    if (e.clothCount) {
        out.U32((uint32_t)e.cloths.size());
        out.U32(e.clothCount);
        out.Bytes(e.cloths);
    }
    out.Bytes(e.lightning);
    out.Bytes(base.data() + materialsEnd, base.size() - materialsEnd);
    out.Bytes(e.streaks);
    out.Bytes(e.visLists);
    out.Bytes(e.emitters);
    // A reference to the writer's own buffer, so the byte writes below and PatchU32 change the
    // same data.
    Bytes& b = out.Data();
    // Read low byte first, then only added to, so flags the encoder set survive. The cast keeps a
    // top byte of 0x80 or more from overflowing a signed int.
    uint32_t blocks = b[8] | b[9] << 8 | b[10] << 16 | (uint32_t)b[11] << 24;
    if (e.clothCount) blocks |= 0x20;
    if (e.lightningCount) blocks |= 0x80;
    if (e.streakSystems) blocks |= 0x200;
    if (e.visListCount) blocks |= 0x100;
    if (e.groups) blocks |= 0x4;
    out.PatchU32(0x08, blocks);
    b[0x31] = (uint8_t)e.streakSystems;
    b[0x32] = (uint8_t)e.streakEmitters;
    // The size of the emitter block in bytes; the number of emitters goes to 0x3C.
    out.PatchU32(0x34, (uint32_t)e.emitters.size());
    out.PatchU32(0x38, e.groups);
    out.PatchU32(0x3C, e.emitterCount);
    out.PatchU32(0x40, e.codes);
    out.PatchU32(0x48, e.visListCount);
    b[0x52] = (uint8_t)e.lightningCount;
    b[0x53] = (uint8_t)(e.lightningCount >> 8);
    return b;
}

static void Range(CntBytes* out, float lo, float hi) {
    out->F32(lo);
    out->F32(hi);
}

static void Vec(CntBytes* out, float x, float y, float z) {
    out->F32(x);
    out->F32(y);
    out->F32(z);
}

// emitters and codes are only the counts this group claims; the records themselves follow all
// groups in Effects::emitters.
Bytes EmitterGroup(uint32_t material, uint32_t emitters, uint32_t codes, int32_t transform) {
    CntBytes out;
    out.U32(0);  // cloud flags
    out.I32(transform);
    out.U32(material);
    out.U32(0);     // no scale animation
    out.F32(1.0f);  // scale
    out.U32(0);
    out.F32(0.1f);  // drag
    Vec(&out, 0, 0, 0);     // force
    Vec(&out, 0, 0, 100);   // gravity
    Range(&out, 1.0f, 2.0f);  // lifetime
    for (int i = 0; i < 4; ++i) out.U32(0);  // no flip-book
    out.F32(0);
    out.U32(emitters);
    out.U32(codes);
    return out.Data();
}

Bytes Emitter(uint32_t actionPoint, uint32_t kind) {
    CntBytes out;
    for (int i = 0; i < 4; ++i) out.U32(0);
    out.U32(actionPoint);
    out.U32(kind);
    out.F32(0.1f);  // period
    Range(&out, 0, 1);  // spread
    Vec(&out, 0, 0, -10);
    Range(&out, 0, 0);  // inherit
    Range(&out, 0, 0);  // outward
    Range(&out, 0, 0);  // jitter
    Range(&out, 1, 1);  // mass
    return out.Data();
}

Bytes LightningSystem(uint32_t material, uint32_t sources, uint32_t targets) {
    CntBytes out;
    Range(&out, 0.1f, 0.2f);
    out.F32(10);  // restrike
    out.U32(4);   // segments
    out.F32(1);   // scroll
    out.F32(50);  // texture length
    out.F32(4);   // half width
    out.F32(0.1f);
    out.U32(0);
    out.U32(material);
    out.U32(sources);
    out.U32(targets);
    return out.Data();
}

Bytes LightningSource() {
    CntBytes out;
    out.U32(0);
    out.U32(0);
    out.F32(0.5f);
    Range(&out, 0, 10);
    out.U32(1);
    return out.Data();
}

Bytes LightningTarget() {
    CntBytes out;
    out.U32(0);
    out.U32(1);
    Range(&out, 0, 5);
    return out.Data();
}

Bytes StreakSystem(uint32_t material, int32_t transform) {
    CntBytes out;
    out.U32(material);
    out.U32(0);
    out.I32(transform);
    out.U32(0);
    return out.Data();
}

Bytes StreakEmitter(uint32_t system, uint32_t index) {
    CntBytes out;
    out.U32(0);  // flags
    out.U32(system);
    out.U32(index);
    out.U32(0);
    out.U32(0);
    Vec(&out, 0, 0, 1);
    Vec(&out, 0, 0, 1);
    out.F32(0.5f);   // lifetime
    out.F32(0.05f);  // period
    out.F32(1.0f);   // texture scale
    out.U32(0);      // no colour animation
    for (int i = 0; i < 6; ++i) out.U32(0);
    return out.Data();
}

Bytes Cloth(uint32_t material) {
    CntBytes out;
    out.U32(0);  // list A
    out.U32(0);  // list B
    out.U32(material);
    out.U8(0x2);    // no second level
    out.F32(1.0f);  // weight
    out.U8(10);     // rigidness
    out.U8(0);      // bend
    out.U8(1);      // texture sets
    out.U16(4);     // vertices
    out.U32(6);     // indices
    out.U32(2);     // locked
    out.U32(0);     // colliders
    out.U16(0);     // soft locks
    out.U16(3);     // level-0 constraints
    out.U16(0);
    out.U16(0);
    out.U32(0);
    out.U32(0);  // lock groups of the two locked vertices
    out.U32(0);
    const float corners[4][2] = {{0, 0}, {20, 0}, {0, 20}, {20, 20}};
    for (const auto& c : corners) {
        Vec(&out, c[0], 0, c[1]);
        Range(&out, c[0] / 20, c[1] / 20);
    }
    for (uint16_t i : {0, 1, 2, 2, 1, 3}) out.U16(i);
    // Three constraints as vertex pairs, 0-2, 1-3 and 2-3, each with its rest length of 20 below,
    // the distance between those corners. No constraint joins 0 and 1.
    for (uint16_t i : {0, 2, 1, 3, 2, 3}) out.U16(i);
    for (float d : {20.0f, 20.0f, 20.0f}) out.F32(d);
    return out.Data();
}

// The stream closes on return, so the file is complete before the caller opens it.
std::u16string WriteFile(const CTempDir& dir, const std::string& name, const Bytes& bytes) {
    std::ofstream out(dir.Path(name), std::ios::binary);
    out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
    return dir.Path16(name);
}

// Closing comes first, because shared data still held by an instance is not yet unused.
void ModelFiles::TearDown() {
    for (HModel m : m_models) HandleClose(HandleOf(m));
    ModelReleaseUnused();
}

std::u16string ModelFiles::Write(const std::string& name, const CntModel& description) {
    return WriteFile(m_dir, name, Expanded(description).Write());
}

// The name comes from the number of handles held, m0.mdl then m1.mdl, so a second description does
// not overwrite the first one's file.
HModel ModelFiles::CreateHandle(const CntModel& description, uint32_t flags) {
    const std::string name = "m" + std::to_string(m_models.size()) + ".mdl";
    const float origin[3] = {0, 0, 0};
    m_models.push_back(ModelCreateFromFile(Write(name, description).c_str(), origin, flags, nullptr));
    return m_models.back();
}

CModel* Object(HModel model) { return ModelFromHandle(HandleOf(model)); }

// Both conditions count: a ready model may also have just one submodel.
bool IsPlaceholder(HModel model) {
    const CModel* m = Object(model);
    return !(m->m_flags & MODEL_FLAG_READY) && IGrModelGetSubmodelCount(IGrModelFromHandle(m->m_grModel)) == 1;
}

}  // namespace MdlTest
