#include "CntContent.h"
#include "CntModelInternal.h"

// The effect lines of a model source. In the geometry block:
//   light_anim LIGHT { color SECONDS R G B | intensity SECONDS V | near SECONDS V | far SECONDS V }
//   cloth { material M; flags F; weight W; rigidness R; bend B;
//           grid X Y Z COLUMNS ROWS STEP   (a banner in the x-z plane hanging from its top row,
//                                           which is locked unless "locks N" says otherwise);
//           list_a V...; list_b V...; lock_weights W...; spring A B X Y Z X Y Z V; soft_lock VERTEX BYTE }
//   lightning { flags; material; lifetime MIN MAX; restrike; segments; scroll; texture_length;
//               half_width; jitter; source POINT KIND PERIOD MIN MAX TARGETMASK; target POINT KIND MIN MAX }
//   streak { material; transform; emitter FLAGS POINT_A POINT_B AX AY AZ BX BY BZ LIFETIME PERIOD VALUE HASH }
//   emitter_group { flags; transform; material; scale_hash; scale; value; force X Y Z; gravity X Y Z;
//                   lifetime MIN MAX; flipbook ACROSS DOWN FIRST COUNT FPS;
//                   emitter POINT KIND PERIOD { spread, velocity, inherit, outward, jitter, mass };
//                   plane NX NY NZ D DRAG TYPE }
//   vis_list TYPE INDEX TYPE INDEX ...
// In the skeleton block:
//   color_anim HASH { key TICKS ARGB }     scale_anim HASH { key TICKS SCALE }
// POINT is an action point's index in the skeleton's list.

namespace {

void FloatsAt(const CntNode& line, size_t first, float* out, size_t n) {
    for (size_t i = 0; i < n; ++i) out[i] = line.F32(first + i);
}

// A child line's floats into out, or nothing when the line is absent.
void FloatsOf(const CntNode& node, const char* key, float* out, size_t n) {
    if (const CntNode* line = node.Find(key)) FloatsAt(*line, 0, out, n);
}

CntLightAnim LightAnim(const CntNode& node) {
    CntLightAnim a;
    a.light = node.U32(0);
    for (const CntNode& k : node.children) {
        if (k.key == "color") a.colors.push_back({k.F32(0), {(uint8_t)k.U32(1), (uint8_t)k.U32(2), (uint8_t)k.U32(3)}});
        else if (k.key == "intensity") a.intensity.push_back({k.F32(0), {k.F32(1)}});
        else if (k.key == "near") a.nearRange.push_back({k.F32(0), {k.F32(1)}});
        else if (k.key == "far") a.farRange.push_back({k.F32(0), {k.F32(1)}});
        else k.Fail("is not a light track");
    }
    return a;
}

std::vector<uint32_t> Words(const CntNode* line) {
    std::vector<uint32_t> out;
    if (line)
        for (size_t i = 0; i < line->Count(); ++i) out.push_back(line->U32(i));
    return out;
}

CntCloth Cloth(const CntNode& node) {
    CntCloth c;
    c.material = node.U32Or("material", 0);
    c.flags = (uint8_t)node.U32Or("flags", 0);
    c.weight = (float)node.NumOr("weight", 1);
    c.rigidness = (uint8_t)node.U32Or("rigidness", 8);
    c.bend = (uint8_t)node.U32Or("bend", 0);
    const CntNode& grid = node.Need("grid");
    const uint32_t columns = grid.U32(3), rows = grid.U32(4);
    const float step = grid.F32(5);
    if (columns < 2 || rows < 2) grid.Fail("needs two columns and two rows at least");
    c.uvSets.resize(1);
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t col = 0; col < columns; ++col) {
            c.positions.push_back({grid.F32(0) + step * (float)col, grid.F32(1), grid.F32(2) + step * (float)r});
            c.uvSets[0].push_back({(float)col / (float)(columns - 1), (float)r / (float)(rows - 1)});
        }
    for (uint32_t r = 0; r + 1 < rows; ++r)
        for (uint32_t col = 0; col + 1 < columns; ++col) {
            const uint16_t a = (uint16_t)(r * columns + col), b = (uint16_t)(a + 1), d = (uint16_t)(a + columns);
            for (uint16_t i : {a, d, b, b, d, (uint16_t)(d + 1)}) c.indices.push_back(i);
        }
    c.locks = node.U32Or("locks", columns);
    c.listA = Words(node.Find("list_a"));
    c.listB = Words(node.Find("list_b"));
    if (const CntNode* w = node.Find("lock_weights")) {
        for (size_t i = 0; i < w->Count(); ++i) c.lockWeights.push_back(w->F32(i));
    } else {
        // Locked vertices weigh 1, free ones 0.
        const size_t count = (c.flags & 0x40) ? c.positions.size() : c.locks;
        for (size_t i = 0; i < count; ++i) c.lockWeights.push_back(i < c.locks ? 1.0f : 0.0f);
    }
    for (const CntNode* s : node.All("spring")) {
        CntClothSpring spring{{s->U32(0), s->U32(1)}, {}, {}, s->F32(8)};
        FloatsAt(*s, 2, spring.first, 3);
        FloatsAt(*s, 5, spring.second, 3);
        c.springs.push_back(spring);
    }
    for (const CntNode* s : node.All("soft_lock")) c.softLocks.push_back({(uint16_t)s->U32(0), (uint8_t)s->U32(1)});
    return c;
}

CntLightning Lightning(const CntNode& node) {
    CntLightning l;
    l.flags = node.U32Or("flags", 0);
    l.material = node.U32Or("material", 0);
    FloatsOf(node, "lifetime", l.lifetime, 2);
    l.restrike = (float)node.NumOr("restrike", 0);
    l.segments = node.U32Or("segments", 1);
    l.scroll = (float)node.NumOr("scroll", 0);
    l.textureLength = (float)node.NumOr("texture_length", 1);
    l.halfWidth = (float)node.NumOr("half_width", 1);
    l.jitter = (float)node.NumOr("jitter", 0);
    for (const CntNode* s : node.All("source"))
        l.sources.push_back({s->U32(0), s->U32(1), s->F32(2), {s->F32(3), s->F32(4)}, s->U32(5)});
    for (const CntNode* t : node.All("target")) l.targets.push_back({t->U32(0), t->U32(1), {t->F32(2), t->F32(3)}});
    return l;
}

CntStreakSystem Streak(const CntNode& node) {
    CntStreakSystem s;
    s.material = node.U32Or("material", 0);
    if (const CntNode* t = node.Find("transform")) s.transform = t->I32(0);
    for (const CntNode* e : node.All("emitter")) {
        CntStreakEmitter emitter;
        emitter.flags = e->U32(0);
        emitter.actionPoints[0] = e->U32(1);
        emitter.actionPoints[1] = e->U32(2);
        FloatsAt(*e, 3, emitter.directions[0], 3);
        FloatsAt(*e, 6, emitter.directions[1], 3);
        emitter.lifetime = e->F32(9);
        emitter.period = e->F32(10);
        emitter.value = e->F32(11);
        emitter.colorHash = e->U32(12);
        s.emitters.push_back(emitter);
    }
    return s;
}

CntEmitterGroup EmitterGroup(const CntNode& node) {
    CntEmitterGroup g;
    g.flags = node.U32Or("flags", 0);
    if (const CntNode* t = node.Find("transform")) g.transform = t->I32(0);
    g.material = node.U32Or("material", 0);
    g.scaleHash = node.U32Or("scale_hash", 0);
    g.scale = (float)node.NumOr("scale", 1);
    g.value = (float)node.NumOr("value", 0);
    FloatsOf(node, "force", g.force, 3);
    FloatsOf(node, "gravity", g.gravity, 3);
    FloatsOf(node, "lifetime", g.lifetime, 2);
    if (const CntNode* f = node.Find("flipbook")) {
        for (size_t i = 0; i < 4; ++i) g.flipbook[i] = f->U32(i);
        g.framesPerSecond = f->F32(4);
    }
    for (const CntNode* e : node.All("emitter")) {
        CntEmitter emitter;
        emitter.actionPoint = e->U32(0);
        emitter.kind = e->U32(1);
        emitter.period = e->F32(2);
        FloatsOf(*e, "spread", emitter.spread, 2);
        FloatsOf(*e, "velocity", emitter.velocity, 3);
        FloatsOf(*e, "inherit", emitter.inherit, 2);
        FloatsOf(*e, "outward", emitter.outward, 2);
        FloatsOf(*e, "jitter", emitter.jitter, 2);
        FloatsOf(*e, "mass", emitter.mass, 2);
        g.emitters.push_back(emitter);
    }
    for (const CntNode* p : node.All("plane")) {
        CntEmitterPlane plane{};
        FloatsAt(*p, 0, plane.plane, 4);
        plane.drag = p->F32(4);
        plane.type = p->U32(5);
        g.planes.push_back(plane);
    }
    return g;
}

}  // namespace

namespace ICnt {

bool GeometryEffectLine(const CntNode& line, CntGeometry* g) {
    if (line.key == "light_anim") g->lightAnims.push_back(LightAnim(line));
    else if (line.key == "cloth") g->cloths.push_back(Cloth(line));
    else if (line.key == "lightning") g->lightning.push_back(Lightning(line));
    else if (line.key == "streak") g->streaks.push_back(Streak(line));
    else if (line.key == "emitter_group") g->emitterGroups.push_back(EmitterGroup(line));
    else if (line.key == "vis_list") {
        if (line.Count() % 2) line.Fail("holds type and index pairs");
        std::vector<CntVisObject> list;
        for (size_t i = 0; i < line.Count(); i += 2) list.push_back({line.U32(i), line.U32(i + 1)});
        g->visObjectLists.push_back(list);
    } else {
        return false;
    }
    return true;
}

bool SkeletonEffectLine(const CntNode& line, CntSkeleton* s) {
    if (line.key == "color_anim") {
        CntColorAnim a{line.U32(0), {}};
        for (const CntNode* k : line.All("key")) a.keys.push_back({k->U32(0), k->U32(1)});
        s->colorAnims.push_back(a);
    } else if (line.key == "scale_anim") {
        CntScaleAnim a{line.U32(0), {}};
        for (const CntNode* k : line.All("key")) a.keys.push_back({k->U32(0), k->F32(1)});
        s->scaleAnims.push_back(a);
    } else {
        return false;
    }
    return true;
}

}  // namespace ICnt
