// Ground cover: every sprite the map's definitions use packed into one DXT3 atlas, and each
// 4 x 4 block of level-0 cells drawn as one instanced model from it, optionally lit by the
// terrain's light map and swayed by a vertex program, faded out with distance.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/Ddi/DdiFvf.h"
#include "Engine/Gr/GrMatConst.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Gr/Img/ImgFormat.h"
#include "Engine/Gr/Img/ImgLevels.h"
#include "Engine/Map/Zones/ZnCluster.h"

namespace IZones {

namespace {

// Packs ground-cover sprites into one texture and turns blocks of cells into instanced models that
// draw from it. ZnAtlasBuild has to run first: it fills map->cover, indexed by sprite id, and
// ZnClusterBuild takes each prop's geoset and texture rows from there, leaving out props that have
// no entry. Choosing the material writes flags into the cluster record, and those flags then
// decide the model's variant and whether ZnClusterSetTexMatrix may be called. While drawing, fade
// and wind change only colour and shader constants, so no model is rebuilt. Records sit in a
// wrapping grid, so one slot can serve different blocks over time.
constexpr uint32_t ZN_ATLAS_CLASSES = 17;  // 8 x 8 (class 0) to 2048 x 2048 (class 16)
constexpr uint32_t ZN_CLUSTER_LAYER = 8;
constexpr uint32_t ZN_GR_METRIC_CAPS = 19;
constexpr uint32_t ZN_CAP_NO_PROGRAMS = 0x200, ZN_CAP_PIXEL = 0x2000000, ZN_CAP_VERTEX = 0x8000;
constexpr float ZN_TWO_PI = 2.0f * std::numbers::pi_v<float>;

// The file-level scratch list of one block's props, kept between builds.
Array<const Prop*> s_scratch{64};

uint32_t ZnLog2(uint32_t v) {
    uint32_t n = 0;
    while (v > 1) v >>= 1, ++n;
    return n;
}

bool ZnPow2(uint32_t v) { return v && !(v & (v - 1)); }

// The class of a sprite size, 0 (8 x 8) for a size the atlas does not take as it is.
uint32_t ZnAtlasClass(uint32_t w, uint32_t h) {
    if (!ZnPow2(w) || !ZnPow2(h) || w < 8 || w > 512 || h < 8 || h > 512 || h > w || w > 2 * h) return 0;
    // The class is the base-2 logarithm of the area less 6: 64 x 32 has area 2^11 and gives 5. The
    // largest accepted size, 512 x 512, gives 12, so classes 13 to 16 arise only as blocks that
    // hold smaller ones.
    return ZnLog2(w * h) - 6;
}

// Constants go to the current device; without one (a tool, a headless test) there is
// nothing to sway.
void ZnSetConstant(uint32_t index, const float value[4]) {
    if (GrDeviceGetCurrentId() != DDI_INVALID_ID) GrDeviceSetShaderConstant(nullptr, index, value);
}

void ZnRelease(HHandle& h) {
    if (h) HandleClose(h);
    h = nullptr;
}

}  // namespace

// A listed 8 x 8 is class 0 too and takes the second branch, with the same result.
Coord2u ZnAtlasPlace(Coord2u listed) { return ZnAtlasClass(listed.x, listed.y) ? listed : Coord2u{8, 8}; }

// Inverse of ZnAtlasClass: even classes are square, odd ones twice as wide as high. Class 5 gives
// h = 1 << 5 and so 64 x 32; class 6 gives 64 x 64.
Coord2u ZnAtlasClassSize(uint32_t c) {
    const uint32_t h = 1u << ((c + 6) / 2);
    return {c & 1 ? 2 * h : h, h};
}

// Works like a buddy allocator: two blocks of one class fill exactly one block of the next, so
// sizes are counted upwards and positions handed out downwards. Three 8 x 8 sprites need 3 blocks
// of class 0, 2 of class 1 and 1 of class 2, giving a 16 x 16 atlas with sprite 2 at (0, 0),
// sprite 1 at (8, 0) and sprite 0 at (0, 8).
Coord2u ZnAtlasPack(uint32_t count, const Coord2u* sizes, Coord2u* positions) {
    std::vector<uint32_t> cls(count);
    uint32_t need[ZN_ATLAS_CLASSES] = {};
    for (uint32_t i = 0; i < count; ++i) ++need[cls[i] = ZnAtlasClass(sizes[i].x, sizes[i].y)];
    // From here need[c] counts the sprites of class c plus the blocks split to hold class c - 1,
    // rounded up because an odd block still uses a whole parent.
    for (uint32_t c = 0; c + 1 < ZN_ATLAS_CLASSES; ++c) need[c + 1] += (need[c] + 1) / 2;
    if (!count) return {0, 0};
    // More than one block of the top class means the sprites do not fit 2048 x 2048. Every
    // position is still written, so the caller can go on with valid coordinates.
    if (need[ZN_ATLAS_CLASSES - 1] > 1) {
        LogMsgA(LOG_ERROR, "Maximum groundcover texture budget exceeded");
        for (uint32_t i = 0; i < count; ++i) positions[i] = {0, 0};
        return ZnAtlasClassSize(ZN_ATLAS_CLASSES - 1);
    }
    // The atlas shrinks while a single block of the class below holds everything; a dropped class
    // then has no sprites of its own. The loop stops at class 1, so the smallest atlas is 16 x 8.
    uint32_t top = ZN_ATLAS_CLASSES - 1;
    while (top > 1 && need[top - 1] == 1) --top;
    // Largest class first; among equals the higher index first.
    std::vector<uint32_t> order(count);
    for (uint32_t i = 0; i < count; ++i) order[i] = i;
    // The index breaks ties, so no two entries compare equal and the layout is the same for the
    // same input.
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return cls[a] != cls[b] ? cls[a] > cls[b] : a > b;
    });
    // Block positions level by level from the top: the first blocks of a level hold the
    // pairs of the level below, the rest are leaves taking the next sprites in order.
    std::vector<Coord2u> level{{0, 0}}, below;
    uint32_t next = 0;
    for (uint32_t c = top + 1; c-- > 0;) {
        // This many blocks of the level are split; the remaining ones equal the number of sprites
        // of class c, which the assertion below relies on.
        const uint32_t inner = c ? (need[c - 1] + 1) / 2 : 0;
        below.clear();
        const Coord2u size = ZnAtlasClassSize(c);
        for (uint32_t j = 0; j < level.size(); ++j) {
            if (j < inner) {
                below.push_back(level[j]);
                // With an odd number of children the last parent's second half stays empty. Wide
                // blocks split left and right, square ones top and bottom.
                if (below.size() < need[c - 1])
                    below.push_back(c & 1 ? Coord2u{level[j].x + size.x / 2, level[j].y}
                                          : Coord2u{level[j].x, level[j].y + size.y / 2});
                continue;
            }
            ASSERT_TEXT(next < count && cls[order[next]] == c, "leaf of its class");
            positions[order[next++]] = level[j];
        }
        level.swap(below);
    }
    ASSERT_TEXT(next == count, "every sprite placed");
    return ZnAtlasClassSize(top);
}

// Collects the sprite names, packs and copies their textures, then records per sprite id where its
// picture lies. With no usable names it returns early and leaves map->atlas and map->cover
// untouched.
void ZnAtlasBuild(ZoneMap* map) {
    Array<const char16_t*> listed{16}, names{16};
    ZnDefCollectCoverNames(map->set->defs, true, &listed);
    // A name the chunk's ground-cover list lacks places nothing (the population finds no
    // record for it), so it takes no room in the atlas.
    for (uint32_t i = 0; i < listed.Count(); ++i)
        if (ZnModelStoreFind(map->set->models, listed[i])) names.Add(listed[i]);
    const uint32_t count = names.Count();
    if (!count) return;
    std::vector<uint32_t> raw(2 * count);
    // ZnCoverTexturesGetSizes asserts that each name is registered, which the filter above has
    // ensured. It writes width and height alternately.
    ZnCoverTexturesGetSizes(map->set->models, count, names.Ptr(), raw.data());
    std::vector<Coord2u> listedSizes(count);
    for (uint32_t i = 0; i < count; ++i) listedSizes[i] = {raw[2 * i], raw[2 * i + 1]};
    CoverSprites sprites;
    ZnCoverTexturesLoad(count, names.Ptr(), listedSizes.data(), &sprites);
    // Each texture takes the listed size of the names that use it (the last one's when they
    // differ); an unfit size takes an 8 x 8 place.
    const uint32_t textureCount = (uint32_t)sprites.textures.size();
    std::vector<Coord2u> sizes(textureCount, Coord2u{8, 8}), positions(textureCount);
    for (uint32_t i = 0; i < count; ++i) {
        ASSERT_TEXT(sprites.textureIndices[i] < textureCount, "texIndex[index] < texCount");
        sizes[sprites.textureIndices[i]] = ZnAtlasPlace(listedSizes[i]);
    }
    const Coord2u atlasSize = ZnAtlasPack(textureCount, sizes.data(), positions.data());
    map->atlas = GrTextureCreateEmpty(GR_FORMAT_DXT3, atlasSize, 0, GR_TEXTURE_ENABLE_MODIFICATION);
    // A texture file of another size than listed gives what fits its place.
    for (uint32_t t = 0; t < textureCount; ++t)
        if (sprites.textures[t])
            GrTextureBltRect(map->atlas, positions[t], sprites.textures[t], {0, 0, sizes[t].x, sizes[t].y}, 0, 0);
    // Sprite ids start at 1 and index map->cover directly, so the array needs one entry more than
    // the highest id. Entry 0 stays empty, matching model 0 being skipped in ZnClusterBuild.
    uint32_t top = 0;
    for (uint32_t i = 0; i < count; ++i) top = std::max(top, ZnModelStoreFind(map->set->models, names[i])->id);
    map->cover.SetCount(top + 1);
    // Ids that no name uses must have a null geoset, since ZnClusterBuild takes that as the sign
    // to skip a prop.
    for (uint32_t i = 0; i <= top; ++i) map->cover[i] = CoverEntry{};
    for (uint32_t i = 0; i < count; ++i) {
        CoverEntry& e = map->cover[ZnModelStoreFind(map->set->models, names[i])->id];
        const uint32_t t = sprites.textureIndices[i];
        if (e.geoset) HandleClose(HandleOf(e.geoset));  // a name listed twice keeps its last sprite
        // The entry now owns the geoset; ZnClusterReleaseAll closes it.
        e.geoset = sprites.geosets[i];
        // Each row is scale, zero, offset, mapping a sprite's own 0 to 1 range into its place. A
        // sprite 64 wide at x = 128 in an atlas 512 wide gets u * 0.125 + 0.25.
        e.uRow[0] = (float)sizes[t].x / (float)atlasSize.x;
        e.uRow[1] = 0;
        e.uRow[2] = (float)positions[t].x / (float)atlasSize.x;
        e.vRow[0] = 0;
        e.vRow[1] = (float)sizes[t].y / (float)atlasSize.y;
        e.vRow[2] = (float)positions[t].y / (float)atlasSize.y;
        e.clusterFlags = sprites.clusterFlags[i];
    }
    // The pixels are in the atlas by now, so the source textures can go.
    for (HGrTexture texture : sprites.textures)
        if (texture) HandleClose(HandleOf(texture));
}

// Finds the record by wrapping block coordinates, with columns counted from the left edge and rows
// down from the top. With 10 columns, block column 12 lands in slot 2, shared with column 2. The
// cell must not lie left of or above the map rectangle, because the differences are cast to
// unsigned. Returns null when no grid has been set up.
ChunkRecord* ZnMapClusterAt(ZoneMap* map, int32_t x, int32_t y) {
    if (!map->clusterCols) return nullptr;
    const IRect& r = map->levels[0].mapRect;
    const uint32_t col = (uint32_t)(x - r.x0) >> 2, row = (uint32_t)(r.y1 - 1 - y) >> 2;
    const uint32_t index = col % map->clusterCols + map->clusterCols * (row % map->clusterRows);
    ASSERT_TEXT(index < map->clusters.Count(), "index < m_count");
    return &map->clusters[index];
}

// Accepts a record without a model. Only the model goes; the other fields keep their values until
// the next build.
void ZnClusterRelease(ChunkRecord* cluster) {
    HHandle h = cluster->model ? HandleOf(cluster->model) : nullptr;
    ZnRelease(h);
    cluster->model = nullptr;
}

void ZnClusterReleaseAll(ZoneMap* map) {
    for (uint32_t i = 0; i < map->clusters.Count(); ++i) ZnClusterRelease(&map->clusters[i]);
    for (uint32_t i = 0; i < map->cover.Count(); ++i)
        if (map->cover[i].geoset) HandleClose(HandleOf(map->cover[i].geoset));
    map->cover.Free();
    if (map->atlas) HandleClose(HandleOf(map->atlas));
    map->atlas = nullptr;
    // The visible lists may still point at records whose model is now null, so they must be
    // gathered again before ZnMapGetModels uses them.
    map->m_propsInvalid = 1;
    s_scratch.Free();
}

namespace {

// Only ever adds flags, which is why ZnClusterBuild zeroes them before asking for a material.
void ZnClusterSetFlags(ChunkRecord* cluster, uint32_t variantFlag) {
    cluster->flags |= CLUSTER_FLAG_MULTITEXTURED;
    if (variantFlag) cluster->flags |= CLUSTER_FLAG_VARIANT;
}

// The zero znAfs is a starting value that ZnClusterSetWind overwrites with the current sway.
void ZnClusterSetConstants() {
    static const struct {
        const char* name;
        float v[4];
    } s_constants[] = {
        {"znConst1", {ZN_TWO_PI, -std::numbers::pi_v<float>, 1.0f, -0.5f}},
        {"znConst2", {-2.523985e-7f, 2.47609e-5f, -1.3888397e-3f, 4.1666642e-2f}},
        {"znConst3", {0.15915494f, 0.25f, 0.001f, 0.0f}},
        {"znAfs", {0, 0, 0, 0}},
    };
    for (const auto& c : s_constants) ZnSetConstant(GrMatConstRegister(c.name), c.v);
}

}  // namespace

// Tries three routes in order: the stored material, the program material, then the plain atlas
// material. The first two need a light map and both program capabilities. The caller closes the
// returned handle, and the cluster's flags tell it which kind it got.
HGrMaterial ZnClusterMaterialCreateOn(ZoneMap* map, HGrTexture atlas, HGrTexture lightMap, ChunkRecord* cluster,
                                      uint32_t variantFlag, uint32_t caps, bool (*validate)(HGrMaterial)) {
    const bool programs = (caps & ZN_CAP_PIXEL) && (caps & ZN_CAP_VERTEX);
    // Bit 5 of mapValue picks the program variant.
    const uint32_t programVariant = (map->mapValue >> 5) & 1;
    const HGrTexture both[2] = {atlas, lightMap};
    if (!(caps & ZN_CAP_NO_PROGRAMS) && programs && lightMap) {
        ZnClusterSetFlags(cluster, variantFlag);
        // The stored material's programs read the same constants as the program material:
        // without them the sway program leaves every vertex at w = 0 and nothing is drawn.
        ZnClusterSetConstants();
        const std::vector<uint8_t>& data = ZnCoverMaterialData(variantFlag, programVariant);
        // Its one texture transform is the model's matrix 0, the light map's (ZnClusterSetTexMatrix).
        const int32_t lightMapMatrix = 0;
        return GrMaterialCreateFromData((uint32_t)data.size(), data.data(), 2, both, 1, &lightMapMatrix, 0);
    }
    // Given a light map and programs, this is reached only when ZN_CAP_NO_PROGRAMS is set.
    if (map->shaderState && lightMap && programs) {
        HGrMaterial m = ZnCoverProgramMaterial(both);
        if (!(map->shaderState & ZN_SHADER_UNTRIED)) {
            ZnClusterSetFlags(cluster, variantFlag);
            return m;
        }
        // Cleared before the trial so that validation runs once; its outcome stays in shaderState
        // for later clusters.
        map->shaderState &= ~ZN_SHADER_UNTRIED;
        if (validate(m)) {
            map->shaderState |= ZN_SHADER_WORKS;
            ZnClusterSetFlags(cluster, variantFlag);
            ZnClusterSetConstants();
            return m;
        }
        // A rejected material is closed here, and this cluster goes on to the plain one below.
        HandleClose(HandleOf(m));
        map->shaderState &= ~ZN_SHADER_WORKS;
    }
    // Without this flag ZnMapGetModels skips ZnClusterSetTexMatrix, which would otherwise set a
    // light-map matrix that this single-texture material has no use for.
    cluster->flags &= (uint8_t)~CLUSTER_FLAG_MULTITEXTURED;
    const uint32_t op = 7;
    const int32_t array = 18;
    return GrMaterialCreate(1, &atlas, &op, nullptr, &array, nullptr, 0x10080, 10);
}

namespace {

// With no current device the trial counts as failed.
bool ZnDeviceValidate(HGrMaterial m) {
    return GrDeviceGetCurrentId() != DDI_INVALID_ID && GrDeviceValidateMaterial(nullptr, m);
}

}  // namespace

HGrMaterial ZnClusterMaterialCreate(ZoneMap* map, HGrTexture atlas, HGrTexture lightMap, ChunkRecord* cluster,
                                    uint32_t variantFlag) {
    return ZnClusterMaterialCreateOn(map, atlas, lightMap, cluster, variantFlag,
                                     GrDeviceGetMetric(nullptr, ZN_GR_METRIC_CAPS), ZnDeviceValidate);
}

// Gathers the block's usable props first, since the arrays are sized by their number, then writes
// one set of rows per prop. The old model is released at the start, so an empty block or a failed
// creation leaves the record without one. The scratch list is shared, so builds must not overlap.
void ZnClusterBuild(ZoneMap* map, const IRect& blockRect, ChunkRecord* cluster) {
    ZnClusterRelease(cluster);
    s_scratch.SetCount(0);
    float sumZ = 0;
    for (int32_t y = blockRect.y0; y < blockRect.y1; ++y) {
        for (int32_t x = blockRect.x0; x < blockRect.x1; ++x) {
            uint32_t count = 0;
            Prop* props = nullptr;
            ZnMapGetCell(map, 0, x, y, &count, &props, nullptr);
            for (uint32_t i = 0; i < count; ++i) {
                if (!props[i].model || props[i].model >= map->cover.Count() || !map->cover[props[i].model].geoset)
                    continue;
                s_scratch.Add(&props[i]);
                sumZ += props[i].position[2];
            }
        }
    }
    const uint32_t n = s_scratch.Count();
    // The other fields keep old values here, which does no harm as ZnCollectClusters passes over
    // records without a model.
    if (!n) return;
    const IRect& r = map->levels[0].mapRect;
    cluster->centre[0] = ZN_CELL * (float)blockRect.x0 + 192;
    cluster->centre[1] = ZN_CELL * (float)blockRect.y0 + 192;
    cluster->meanZ = sumZ / (float)n;
    // Origin of the 32-cell light-map tile holding the block, counted from the map's left and top
    // edges. With x0 = 100 and a block at 140, 40 rounds down to 32 and tx is 132. With y1 = 200
    // and a block top of 160, ty is 200 - 32 - 32 = 136, the tile's lower edge.
    const int32_t tx = r.x0 + ((blockRect.x0 - r.x0) & ~31), ty = r.y1 - ((r.y1 - blockRect.y1) & ~31) - 32;
    cluster->lightMapOrigin[0] = -ZN_CELL * (float)tx;
    cluster->lightMapOrigin[1] = -ZN_CELL * (float)ty;
    cluster->flags = 0;
    std::vector<HGrGeoset> geosets(n);
    // Rows are grouped by kind, not by prop: with n = 10 the forward rows start at float 40, the
    // up rows at 80, and the v rows of tex at 30.
    std::vector<float> rows(n * 4 * 3), tex(n * 3 * 2);
    uint32_t flags = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const Prop& p = *s_scratch[i];
        const CoverEntry& e = map->cover[p.model];
        geosets[i] = e.geoset;
        const MathVec3 f{p.forward[0], p.forward[1], p.forward[2]}, u{p.up[0], p.up[1], p.up[2]};
        // Cross product of forward and up. Forward (0, 1, 0) and up (0, 0, 1) give (1, 0, 0).
        const MathVec3 s{f.y * u.z - f.z * u.y, f.z * u.x - f.x * u.z, f.x * u.y - f.y * u.x};
        // The first and third components are negated in all three rows, and the fourth carries one
        // coordinate of the position.
        const float side[4] = {-s.x, s.y, -s.z, p.position[0]};
        const float fwd[4] = {-f.x, f.y, -f.z, p.position[1]};
        const float up[4] = {-u.x, u.y, -u.z, p.position[2]};
        std::copy(side, side + 4, &rows[4 * i]);
        std::copy(fwd, fwd + 4, &rows[4 * (n + i)]);
        std::copy(up, up + 4, &rows[4 * (2 * n + i)]);
        std::copy(e.uRow, e.uRow + 3, &tex[3 * i]);
        std::copy(e.vRow, e.vRow + 3, &tex[3 * (n + i)]);
        // Bit 0 on a single prop's sprite is enough to make the whole cluster use the variant.
        flags |= e.clusterFlags;
    }
    HGrTexture lightMap = ZnMapLightMap(map, blockRect.x0 - r.x0, r.y1 - blockRect.y1);
    HGrMaterial material = ZnClusterMaterialCreate(map, map->atlas, lightMap, cluster, flags & 1);
    if (lightMap) HandleClose(HandleOf(lightMap));
    // Must agree with the white set below: ZnClusterFade does nothing when the new value equals
    // this one.
    cluster->alpha = 255;
    using Row4 = const float (*)[4];
    using Row3 = const float (*)[3];
    // cluster->flags is read only now because creating the material sets it.
    cluster->model = GrModelCreateInstanced(
        n, geosets.data(), material, (Row4)&rows[0], (Row4)&rows[4 * n], (Row4)&rows[8 * n], (Row3)&tex[0],
        (Row3)&tex[3 * n], cluster->flags & CLUSTER_FLAG_VARIANT ? GR_INSTANCED_VARIANT : 0);
    // Closed before the null check so that a failed model does not leak it.
    HandleClose(HandleOf(material));
    if (!cluster->model) return;
    const uint32_t white = 0xFFFFFFFF;
    GrModelSetSubmodelColor(cluster->model, 0, &white);
    // The instance rows already hold world positions, so the model itself gets an identity
    // transform.
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrModelSetTransform(cluster->model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    GrModelSetLayer(cluster->model, ZN_CLUSTER_LAYER);
}

void ZnClusterSetWind(ZoneMap* map, float a, float b) {
    // Wrapping keeps the phase small however long the map runs: 6.2 plus a step of 0.2 becomes
    // about 0.117.
    map->swayPhase = std::fmod(map->swayPhase + a * b, ZN_TWO_PI);
    // A negative index means the register has not been looked up yet.
    if (map->afsIndex < 0) map->afsIndex = (int32_t)GrMatConstRegister("znAfs");
    const float afs[4] = {16.0f, 0.2f, 0.0f, map->swayPhase};
    ZnSetConstant((uint32_t)map->afsIndex, afs);
}

// Takes the squared distance, so the root is needed only inside the 768-unit fade band. Detail 1
// gives far = (20 + 3) * 96 = 2208 and near = 1440; a distance of 1824 is halfway and yields 0.5.
float ZnClusterFadeAlpha(uint32_t detail, float d2) {
    const int32_t far = ((int32_t)detail * (detail < 2 ? 1920 : 3840) / 96 + 3) * 96, near = far - 768;
    if (d2 > (float)far * (float)far) return 0;
    if (d2 <= (float)near * (float)near) return 1;
    const float a = 1.0f - (std::sqrt(d2) - (float)near) / (float)(far - near);
    return a < 0 ? 0 : a;
}

void ZnClusterFade(ZoneMap* map, ChunkRecord* cluster) {
    const float dx = map->eye.x - cluster->centre[0], dy = map->eye.y - cluster->centre[1];
    const uint8_t byte = (uint8_t)MathRoundToUnsigned(ZnClusterFadeAlpha(map->detail, dx * dx + dy * dy) * 255.0f);
    // Comparing rounded bytes spares the model a colour change for movements too small to show.
    if (byte == cluster->alpha) return;
    cluster->alpha = byte;
    const uint32_t colour = (uint32_t)byte << 24 | 0xFFFFFF;
    if (cluster->model) GrModelSetSubmodelColor(cluster->model, 0, &colour);
}

// Maps world x and y to the light-map tile: the origin moves the tile's corner to zero, then 3072
// units scale to 1 and y is flipped. A point 768 right of and 768 above the corner gets (0.25,
// 0.75). The cluster must have a model.
void ZnClusterSetTexMatrix(ChunkRecord* cluster) {
    ASSERT_TEXT(cluster->flags & CLUSTER_FLAG_MULTITEXTURED, "cluster->flags & CLUSTER_FLAG_MULTITEXTURED");
    GrTransformPush(GR_TRANSFORM_TEXTURE);
    GrTransformIdentity(GR_TRANSFORM_TEXTURE);
    const MathVec3 scale{1.0f / 3072.0f, -1.0f / 3072.0f, 1.0f}, shift{0, 1, 0};
    GrTransformScaleTranslate(GR_TRANSFORM_TEXTURE, &scale, &shift);
    const MathVec3 origin{cluster->lightMapOrigin[0], cluster->lightMapOrigin[1], 0};
    GrTransformTranslate(GR_TRANSFORM_TEXTURE, &origin);
    GrModelSetMatrix(cluster->model, 0);
    GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
}

}  // namespace IZones
