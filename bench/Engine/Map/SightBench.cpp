// Line-of-sight queries over 10,000 placed pillars: our sight tree's ray and swept-sphere
// tests against Bullet's rayTest and convexSweepTest over convex hulls of the same boxes
// in a dynamic-tree broadphase. The same seeded segments run through both; the model
// collision data stands in (FakeModelCollision.cpp). Our swept test is conservative: it
// grows each face of a box by the radius, without rounding its edges and corners, so it
// answers "blocked" for segments that pass a corner within the radius. Like for like, it is
// timed against Bullet's rayTest over the boxes grown the same way; Bullet's exact sphere
// sweep is timed beside it. A ray that starts inside a convex hull does not hit it in Bullet,
// nor does our ray test, but our swept test calls a segment that starts inside a grown box
// blocked: over the grown boxes Bullet is asked both ways (a segment is longer than a box, so
// one way always enters it). The hulls have no collision margin, so both sides ask about the
// same boxes. Before timing
// every segment runs through both sides: each label gives the blocked count, the segments the
// other side answers otherwise are listed on the error output, and any such segment fails
// the like-for-like benchmarks.
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "Engine/Map/Props/Props.h"
#include "Engine/Map/Sight/Sight.h"
#include "support/fakes/FakeModelCollision.h"

namespace {

constexpr uint32_t PILLARS = 10000;
constexpr float HALF = 10, TOP = -100;  // boxes 20 x 20 from z -100 to 0
constexpr float RADIUS = 30;

struct Segment {
    float a[3], b[3];
};

struct World {
    std::vector<std::array<float, 2>> centres;
    std::vector<Segment> segments;
    SightSet* sight = nullptr;
    PropsSet* props = nullptr;

    World() {
        std::mt19937 rng(89);
        std::uniform_real_distribution<float> at(-8000, 8000), turn(0, 6.2831853f), len(500, 3000);
        for (uint32_t i = 0; i < PILLARS; ++i) centres.push_back({at(rng), at(rng)});
        for (uint32_t i = 0; i < 1000; ++i) {
            const float x = at(rng), y = at(rng), a = turn(rng), l = len(rng);
            segments.push_back({{x, y, -50}, {x + l * std::cos(a), y + l * std::sin(a), -50}});
        }
        const float lo[3] = {-HALF, -HALF, TOP}, hi[3] = {HALF, HALF, 0};
        FakeModelCollisionDeclare(u"pillar", {{}, {}, {FakeSolidBox(0x8, lo, hi)}});
        MapParams params{};
        params.rect = {-8192, -8192, 8192, 8192};
        props = PropsCreate(&params);
        for (uint32_t i = 0; i < PILLARS; ++i) {
            IProps::Prop* prop = new IProps::Prop;
            prop->index = i;
            prop->position[0] = centres[i][0], prop->position[1] = centres[i][1];
            prop->forward[1] = 1, prop->up[2] = -1;
            props->propArray.push_back(prop);
            PropsPlace(props, u"pillar", 0, 0, prop);
        }
        const uint8_t stripped[] = {0x54, 0x48, 0x47, 0x53, 2, 0, 0, 0, 255};
        Array<uint8_t> out;
        SightBloat(&params, 0, sizeof(stripped), stripped, props, nullptr, nullptr, &out);
        const uint32_t nav[4] = {};
        sight = SightImport(nav, &params, out.Count(), out.Ptr());
    }
};

World& TheWorld() {
    static World world;
    return world;
}

struct BulletWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    btConvexHullShape hull;
    btSphereShape sphere{RADIUS};
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    // grow: how far every face moves out (0: the boxes themselves).
    explicit BulletWorld(float grow) {
        for (int i = 0; i < 8; ++i)
            hull.addPoint(btVector3(i & 1 ? HALF + grow : -HALF - grow, i & 2 ? HALF + grow : -HALF - grow,
                                    i & 4 ? grow : TOP - grow));
        hull.setMargin(0);
        for (const auto& c : TheWorld().centres) {
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(&hull);
            btTransform t;
            t.setIdentity();
            t.setOrigin(btVector3(c[0], c[1], 0));
            o->setWorldTransform(t);
            world.addCollisionObject(o.get());
            objects.push_back(std::move(o));
        }
        world.updateAabbs();
    }
    ~BulletWorld() {
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }
};

BulletWorld& TheBullet() {
    static BulletWorld world(0);
    return world;
}

BulletWorld& TheGrownBullet() {
    static BulletWorld world(RADIUS);
    return world;
}

bool OursBlocked(const Segment& s, float radius) {
    float fraction;
    return SightTest(TheWorld().sight, s.a, s.b, 0xC, &fraction, radius);
}

bool BulletRayHit(BulletWorld& b, const btVector3& from, const btVector3& to) {
    btCollisionWorld::ClosestRayResultCallback result(from, to);
    b.world.rayTest(from, to, result);
    return result.hasHit();
}

// bothWays: a ray from inside a hull does not hit it, the way back enters it.
bool BulletRayBlocked(BulletWorld& b, const Segment& s, bool bothWays) {
    const btVector3 from(s.a[0], s.a[1], s.a[2]), to(s.b[0], s.b[1], s.b[2]);
    return BulletRayHit(b, from, to) || (bothWays && BulletRayHit(b, to, from));
}

bool BulletSweepBlocked(const Segment& s) {
    BulletWorld& b = TheBullet();
    btTransform from, to;
    from.setIdentity();
    to.setIdentity();
    from.setOrigin(btVector3(s.a[0], s.a[1], s.a[2]));
    to.setOrigin(btVector3(s.b[0], s.b[1], s.b[2]));
    btCollisionWorld::ClosestConvexResultCallback result(from.getOrigin(), to.getOrigin());
    b.world.convexSweepTest(&b.sphere, from, to, result);
    return result.hasHit();
}

// The answers of every pair, segment by segment, before anything is timed: the ray tests
// and the conservative sweeps must agree; the exact sweep's count is only reported.
struct Answers {
    uint32_t ray = 0, swept = 0, exact = 0, bulletRay = 0, grown = 0;
    uint32_t rayDiffer = 0, sweptDiffer = 0;  // segments Bullet's like test answers otherwise
};

const Answers& CheckedAnswers() {
    static const Answers s_answers = [] {
        Answers a;
        uint32_t segment = 0;
        for (const Segment& s : TheWorld().segments) {
            const bool ray = OursBlocked(s, 0), swept = OursBlocked(s, RADIUS);
            const bool bulletRay = BulletRayBlocked(TheBullet(), s, false);
            const bool grown = BulletRayBlocked(TheGrownBullet(), s, true);
            if (ray != bulletRay || swept != grown)
                std::fprintf(stderr, "segment %u: ray ours %d Bullet %d; swept ours %d, Bullet's grown boxes %d\n",
                             segment, ray, bulletRay, swept, grown);
            a.bulletRay += bulletRay;
            a.grown += grown;
            a.rayDiffer += ray != bulletRay;
            a.sweptDiffer += swept != grown;
            a.ray += ray;
            a.swept += swept;
            a.exact += BulletSweepBlocked(s);
            ++segment;
        }
        return a;
    }();
    return s_answers;
}

// like: the pair asks the same question, so a segment answered otherwise fails it.
void Label(benchmark::State& state, const char* what, uint32_t blocked, uint32_t differ, bool like = true) {
    char text[200];
    std::snprintf(text, sizeof(text), "%s: %u of %zu segments blocked, %u answered otherwise by the other side", what,
                  blocked, TheWorld().segments.size(), differ);
    state.SetLabel(text);
    if (like && differ) state.SkipWithError("the like-for-like pair answers some segments otherwise (error output)");
}

void BM_SightRay(benchmark::State& state) {
    World& w = TheWorld();
    Label(state, "ours, ray", CheckedAnswers().ray, CheckedAnswers().rayDiffer);
    for (auto _ : state)
        for (const Segment& s : w.segments) benchmark::DoNotOptimize(OursBlocked(s, 0));
    state.SetItemsProcessed(state.iterations() * w.segments.size());
}

void BM_BulletRayTest(benchmark::State& state) {
    World& w = TheWorld();
    BulletWorld& b = TheBullet();
    Label(state, "Bullet rayTest", CheckedAnswers().bulletRay, CheckedAnswers().rayDiffer);
    for (auto _ : state)
        for (const Segment& s : w.segments) benchmark::DoNotOptimize(BulletRayBlocked(b, s, false));
    state.SetItemsProcessed(state.iterations() * w.segments.size());
}

void BM_SightSwept(benchmark::State& state) {
    World& w = TheWorld();
    Label(state, "ours, sphere swept past faces grown by the radius", CheckedAnswers().swept, CheckedAnswers().sweptDiffer);
    for (auto _ : state)
        for (const Segment& s : w.segments) benchmark::DoNotOptimize(OursBlocked(s, RADIUS));
    state.SetItemsProcessed(state.iterations() * w.segments.size());
}

void BM_BulletRayTestGrownBoxes(benchmark::State& state) {
    World& w = TheWorld();
    BulletWorld& b = TheGrownBullet();
    Label(state, "Bullet rayTest over boxes grown by the radius", CheckedAnswers().grown, CheckedAnswers().sweptDiffer);
    for (auto _ : state)
        for (const Segment& s : w.segments) benchmark::DoNotOptimize(BulletRayBlocked(b, s, true));
    state.SetItemsProcessed(state.iterations() * w.segments.size());
}

void BM_BulletConvexSweepTest(benchmark::State& state) {
    World& w = TheWorld();
    Label(state, "Bullet exact sphere sweep (not the same test)", CheckedAnswers().exact,
          CheckedAnswers().swept - CheckedAnswers().exact, false);
    for (auto _ : state)
        for (const Segment& s : w.segments) benchmark::DoNotOptimize(BulletSweepBlocked(s));
    state.SetItemsProcessed(state.iterations() * w.segments.size());
}

BENCHMARK(BM_SightRay);
BENCHMARK(BM_BulletRayTest);
BENCHMARK(BM_SightSwept);
BENCHMARK(BM_BulletRayTestGrownBoxes);
BENCHMARK(BM_BulletConvexSweepTest);

}  // namespace
