// The per-frame blend: the zones covering the camera's target point are weighted by how
// deep the point lies inside them, the rest of the weight goes to the global record, and
// each parameter group is blended on its own. The blended record then drives the device fog
// and haze (written only on change), post-processing, the models' wind and the sun.
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Map/Environment/EnvApi.h"
#include "Engine/Map/Environment/EnvFrame.h"
#include "Engine/Map/Environment/EnvFrameTestHooks.h"
#include "Engine/Map/Environment/EnvInternal.h"
#include "Engine/Model/Model.h"
#include "Engine/Services/PostProc/PostProc.h"

namespace {

// The square extends only towards larger x and y from the point. It just picks partition cells;
// whether a zone really covers the point is settled later by EnvZoneWeight.
constexpr float ENV_QUERY_SPAN = 16.0f;  // the query square's side from the focus point

// File-wide and advanced only by UpdateWind, so the gust phase stands still in frames where the
// wind is not updated.
float s_windTime = 0.0f;
// Scratch list refilled by CollectZones on every update. It holds plain pointers to records owned
// elsewhere, so its contents mean nothing after the update that filled them.
Array<EnvRecord*> s_envCollected(64);

// Every blended group travels as a row of floats, colours as one float per byte.
constexpr uint32_t G_POST = 0, G_FOG = 1, G_LIGHT = 2, G_SKY = 3, G_WATER = 4, G_WIND = 5, G_GROUPS = 6;
static_assert(G_WIND == G_GROUPS - 1, "the wind is the switches' default group");
// Indexed by the G_ constants above, so both must keep the same order.
constexpr uint32_t GROUP_FLAGS[G_GROUPS] = {ENV_OVERRIDE_POST, ENV_OVERRIDE_FOG,   ENV_OVERRIDE_LIGHT,
                                            ENV_OVERRIDE_SKY,  ENV_OVERRIDE_WATER, ENV_OVERRIDE_WIND};
// The widest group sets the size: water takes slots 0 to 8 for values and 9 to 16 for two
// four-byte colours. A wider group needs a larger number here, or the local arrays overrun.
constexpr uint32_t ENV_GROUP_FLOATS = 17;

// The running weighted sum of one group. It must start zeroed, and dividing sum by weight gives
// the average.
struct Accumulator {
    float weight;
    float sum[ENV_GROUP_FLOATS];
};

void PutColour(float* out, const EnvColor3& c) {
    out[0] = c.b;
    out[1] = c.g;
    out[2] = c.r;
}
// The lowest byte goes first, so 0x80FF4020 becomes 32, 64, 255, 128. PackColour4 reads the slots
// back in the same order.
void PutArgb(float* out, uint32_t c) {
    for (uint32_t i = 0; i < 4; ++i) out[i] = (float)(c >> (8 * i) & 0xFF);
}
// Rounds to nearest, so 254.6 gives 255. From 255.5 upwards the result would be 256, which wraps
// to 0 in a byte, hence the assertion.
uint8_t PackChannel(float value, const char* text) {
    ASSERT_TEXT(value < 255.5f, text);
    return (uint8_t)std::lround(value);
}
EnvColor3 PackColour3(const float* in) {
    return {PackChannel(in[0], "color.b < 255.5"), PackChannel(in[1], "color.g < 255.5"),
            PackChannel(in[2], "color.r < 255.5")};
}
uint32_t PackColour4(const float* in) {
    EnvColor3 c = PackColour3(in);
    return (uint32_t)PackChannel(in[3], "color.a < 255.5") << 24 | (uint32_t)c.r << 16 | (uint32_t)c.g << 8 | c.b;
}

// Returns how many slots were filled; the rest of out stays unset, so callers must not read past
// the count. The slot order is a contract with SetGroup, and a change in one switch needs the same
// change in the other.
uint32_t GroupFloats(const EnvParams& p, uint32_t group, float* out) {
    switch (group) {
        case G_POST:
            out[0] = p.post.postValue0;
            out[1] = p.post.postValue1;
            out[2] = p.post.postValue2;
            PutColour(out + 3, p.post.postColor);
            return 6;
        case G_FOG:
            PutColour(out, p.fog.fogColor);
            out[3] = p.fog.fogStart;
            out[4] = p.fog.fogEnd;
            out[5] = p.fog.hazeNear;
            out[6] = p.fog.hazeFar;
            return 7;
        case G_LIGHT:
            PutColour(out, p.light.dualColor);
            out[3] = p.light.dualIntensity;
            PutColour(out + 4, p.light.lightColor);
            out[7] = p.light.lightIntensity;
            return 8;
        case G_SKY:
            out[0] = p.sky.skyCloudDomeScale;
            out[1] = p.sky.skyHazeBias;
            out[2] = p.sky.skyHazeRange;
            out[3] = p.sky.skyScrollU;
            out[4] = p.sky.skyScrollV;
            out[5] = p.sky.sunSize;
            return 6;
        case G_WATER:
            for (uint32_t i = 0; i < ENV_WATER_VALUES; ++i) out[i] = p.water.waterValue[i];
            PutArgb(out + 9, p.water.waterColor0);
            PutArgb(out + 13, p.water.waterColor1);
            return 17;
        default:  // G_WIND
            out[0] = p.wind.windAzimuth;
            out[1] = p.wind.windElevation;
            out[2] = p.wind.windGust;
            out[3] = p.wind.windSpeed;
            return 4;
    }
}

// Inverse of GroupFloats. Sky and water are written field by field because they also hold
// textures, modes and flags that cannot be averaged; those keep what *p already had until
// EnvUpdate picks them from a single record.
void SetGroup(EnvParams* p, uint32_t group, const float* in) {
    switch (group) {
        case G_POST: p->post = {in[0], in[1], in[2], PackColour3(in + 3)}; break;
        case G_FOG: p->fog = {PackColour3(in), in[3], in[4], in[5], in[6]}; break;
        case G_LIGHT:
            p->light.dualColor = PackColour3(in);
            p->light.dualIntensity = in[3];
            p->light.lightColor = PackColour3(in + 4);
            p->light.lightIntensity = in[7];
            break;
        case G_SKY:
            p->sky.skyCloudDomeScale = in[0];
            p->sky.skyHazeBias = in[1];
            p->sky.skyHazeRange = in[2];
            p->sky.skyScrollU = in[3];
            p->sky.skyScrollV = in[4];
            p->sky.sunSize = in[5];
            break;
        case G_WATER:
            for (uint32_t i = 0; i < ENV_WATER_VALUES; ++i) p->water.waterValue[i] = in[i];
            p->water.waterColor0 = PackColour4(in + 9);
            p->water.waterColor1 = PackColour4(in + 13);
            break;
        default: p->wind = {in[0], in[1], in[2], in[3]}; break;  // G_WIND
    }
}

void Accumulate(Accumulator* a, const EnvParams& p, uint32_t group, float w) {
    float values[ENV_GROUP_FLOATS];
    uint32_t n = GroupFloats(p, group, values);
    a->weight += w;
    for (uint32_t i = 0; i < n; ++i) a->sum[i] += w * values[i];
}

// Gathers each record tagged in the cells around the point once. Without a created partition the
// list stays empty and the blend falls back to the global record alone.
void CollectZones(Environment* environment, const MathVec3& c) {
    s_envCollected.SetCount(0);
    Partition* partition = &environment->partition;
    if (!partition->m_created) return;
    MathRect area = {c.x, c.y, c.x + ENV_QUERY_SPAN, c.y + ENV_QUERY_SPAN};
    PartitionRange range;
    PartitionRectToCells(partition, &range, &area);
    PartitionQueryRect(partition, &range);
    // A record can be tagged in several cells. Stamping it with this query's number lets later
    // cells skip it, without a pass to clear marks beforehand; otherwise its weight would count
    // twice.
    uint32_t counter = ++environment->queryCounter;
    for (uint32_t i = 0; i < partition->m_query.Count(); ++i) {
        PartitionCell* cell = partition->m_query[i];
        for (IPartition::Tag* tag = cell->m_tags.Head(); tag; tag = cell->m_tags.Next(tag)) {
            EnvRecord* record = (EnvRecord*)tag->m_item;
            if (record->visitStamp == counter) continue;
            record->visitStamp = counter;
            s_envCollected.Add(record);
        }
    }
}

// Mixes a steady direction, given by azimuth and elevation, with a horizontal direction that
// swings over time, then rescales the mix to windSpeed. A gust of 0 keeps the steady direction and
// a gust of 1 follows the swing alone.
void UpdateWind(Environment* environment, const EnvWindGroup& wind, float dt) {
    s_windTime += dt;
    float t = s_windTime;
    // The two sines run at different rates so the swing does not simply circle. The phase offset
    // keeps s1 away from 0 at time 0, where s2 is 0 and the normalisation below would otherwise
    // divide by zero.
    float s1 = std::sin(t * 3.223f + 0.1243123f), s2 = std::sin(t * 2.223f);
    float n = 1.0f / std::sqrt(s1 * s1 + s2 * s2);
    float a = wind.windAzimuth, e = wind.windElevation, g = wind.windGust;
    MathVec3 d = {std::cos(a) * std::cos(e), std::sin(a) * std::cos(e), std::sin(e)};
    // Stored before the gust is mixed in, so the clouds drift along the steady direction while the
    // models sway.
    environment->windDirection = d;
    MathVec3 w = {d.x + g * (n * s2 - d.x), d.y + g * (n * s1 - d.y), d.z + g * (0.0f - d.z)};
    float length = std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
    // The two directions can cancel out; the models then get no wind instead of a division by
    // zero.
    float scale = length > 0.0f ? wind.windSpeed / length : 0.0f;
    float modelWind[3] = {w.x * scale, w.y * scale, w.z * scale};
    ModelSetWind(modelWind);
}

}  // namespace

// Only the end distance is scaled, not the start. EnvUpdate therefore has to call this when the
// scale alone changes.
void EnvWriteFog(const EnvFogGroup& fog, float scale) {
    if (!EnvDeviceReady()) return;
    uint32_t colour = 0xFF000000u | (uint32_t)fog.fogColor.r << 16 | (uint32_t)fog.fogColor.g << 8 | fog.fogColor.b;
    GrDeviceSetFog(nullptr, &colour, fog.fogStart, fog.fogEnd * scale);
}

void EnvWriteHaze(const EnvFogGroup& fog) {
    if (EnvDeviceReady()) GrDeviceSetHaze(nullptr, -fog.hazeNear, -fog.hazeFar);
}

// Returns false and leaves *weight untouched when the point is outside, so callers must test the
// result first. Both shapes work in squared distances, which avoids roots but makes the ramp
// linear in the square of the distance.
bool EnvZoneWeight(const MathVec2& p, const EnvRecord* r, float* weight) {
    const EnvParams& z = r->params;
    if (r->polygon.Count()) {
        const Array<MathVec2>& outline = r->polygon;
        if (!MathPointInPolygon2(&p, outline.Ptr(), outline.Count())) return false;
        // For a polygon, innerRadiusSq is the squared width of the fade band along the outline.
        // Zero means no band, and leaving early avoids 0 / 0 for a point on the edge.
        if (z.innerRadiusSq == 0.0f) {
            *weight = 1.0f;
            return true;
        }
        float d = INFINITY;
        for (uint32_t i = 0; i < outline.Count(); ++i) {
            const MathVec2& b = outline[i + 1 < outline.Count() ? i + 1 : 0];  // closed by the first point
            float s = MathDistSqPointSegment2(&p, &outline[i], &b);
            if (s < d) d = s;
        }
        *weight = std::fmin(1.0f, d / z.innerRadiusSq);
        return true;
    }
    float dx = p.x - z.centre.x, dy = p.y - z.centre.y;
    float s = dx * dx + dy * dy;
    if (s > z.outerRadiusSq) return false;
    // With squared radii 100 and 400, a point at squared distance 250 gets (400 - 250) / 300 =
    // 0.5.
    if (s < z.innerRadiusSq) *weight = 1.0f;
    else if (z.outerRadiusSq > z.innerRadiusSq) *weight = (z.outerRadiusSq - s) / (z.outerRadiusSq - z.innerRadiusSq);
    else *weight = 0.0f;  // equal radii: the rim itself, where the zone has faded out
    return true;
}

// The order matters: the zones are gathered and summed, the record is completed, changes against
// the previous frame are written out, and only then does the new record become current. Clouds,
// light and sky come after the blend because they take its results.
void EnvUpdate(Environment* environment, MapWaterSurface*, float dt, const MathVec3& c, const MathVec3& v) {
    if (environment->fireworks) FireworksUpdate(environment->fireworks, dt, v);
    const EnvRecord& global = environment->global;
    // Starting below zero lets even a zone of weight 0 displace the global record. The strict
    // comparison further down keeps the zone collected first on a tie.
    float best[3] = {-1.0f, -1.0f, -1.0f};  // clouds, sky, water
    const EnvRecord* dominant[3] = {&global, &global, &global};
    constexpr uint32_t DOMINANT_FLAGS[3] = {ENV_OVERRIDE_CLOUDS, ENV_OVERRIDE_SKY, ENV_OVERRIDE_WATER};
    float total = 0.0f;
    environment->cloudSelect.SetCount(0);
    environment->skySelect.SetCount(0);
    Accumulator acc[G_GROUPS] = {};
    CollectZones(environment, c);

    for (uint32_t i = 0; i < s_envCollected.Count(); ++i) {
        const EnvRecord* r = s_envCollected[i];
        float w;
        if (!EnvZoneWeight({c.x, c.y}, r, &w)) continue;
        // Tagged fade sources only supply parameters to EnvFade; standing inside one changes
        // nothing here.
        if (r->tag && (r->tag->flags & ENV_TAG_FADE_SOURCE)) continue;
        uint32_t flags = r->params.overrideFlags;
        for (uint32_t k = 0; k < 3; ++k) {
            if (w > best[k] && (flags & DOMINANT_FLAGS[k])) {
                best[k] = w;
                dominant[k] = r;
            }
        }
        // A zone that does not override the clouds gives its weight to key -1, the global record,
        // so the selection's weights still add up to total.
        EnvSelectionAdd(&environment->cloudSelect, flags & ENV_OVERRIDE_CLOUDS ? r->index : -1, w);
        EnvSelectionAdd(&environment->skySelect, flags & ENV_OVERRIDE_SKY ? r->index : -1, w);
        total += w;
        // A group the zone does not override is added with the global values at the same weight.
        // Every group therefore ends up with the same weight, and a zone pulls the groups it
        // leaves alone towards the global record.
        for (uint32_t g = 0; g < G_GROUPS; ++g)
            Accumulate(&acc[g], flags & GROUP_FLAGS[g] ? r->params : global.params, g, w);
    }

    EnvParams out = global.params;
    EnvSelectionNormalize(&environment->cloudSelect, total);
    EnvSelectionNormalize(&environment->skySelect, total);
    for (uint32_t g = 0; g < G_GROUPS; ++g) {
        Accumulator* a = &acc[g];
        // The global record fills only what is missing to 1. One zone of weight 0.25 with fogEnd
        // 1000 over a global 5000 gives 250 + 3750 = 4000. Once overlapping zones reach 1 or more
        // the global gets no extra share, and the division below brings the sum back to an
        // average; it also means the divisor is never near zero.
        if (a->weight < 1.0f) Accumulate(a, global.params, g, 1.0f - a->weight);
        for (float& sum : a->sum) sum /= a->weight;
        SetGroup(&out, g, a->sum);
    }
    // Textures, modes and flags have no average, so they come whole from the heaviest zone that
    // overrides them, or from the global record if none does.
    out.cloud = dominant[0]->params.cloud;
    out.sky.sunTexture = dominant[1]->params.sky.sunTexture;
    const EnvWaterGroup& water = dominant[2]->params.water;
    out.water.waterMode = water.waterMode;
    out.water.waterFlags = water.waterFlags;
    out.water.waterLevel = water.waterLevel;
    // A zone without a water texture keeps the global one, which out still holds from its initial
    // copy.
    if (water.waterTexture0) out.water.waterTexture0 = water.waterTexture0;
    if (water.waterTexture1) out.water.waterTexture1 = water.waterTexture1;

    PostProcSetEnvironment(out.post.postValue0, 0);
    uint8_t tint[3] = {out.post.postColor.b, out.post.postColor.g, out.post.postColor.r};
    PostProcSetBaseTint(out.post.postValue2, tint, out.post.postValue1);
    PostProcUpdate(dt);

    // A reference to last frame's record, not a copy, so current must not be assigned until the
    // comparisons and EnvLightUpdate below are done.
    const EnvParams& now = environment->current;
    float scale = EnvGetFogScale();
    if (environment->fogScaleInForce != scale || !(out.fog.fogColor == now.fog.fogColor) ||
        out.fog.fogStart != now.fog.fogStart || out.fog.fogEnd != now.fog.fogEnd)
        EnvWriteFog(out.fog, scale);
    if (out.fog.hazeNear != now.fog.hazeNear || out.fog.hazeFar != now.fog.hazeFar) EnvWriteHaze(out.fog);
    // A gust moves the wind every frame, even with unchanged parameters; a steady wind needs
    // passing on only when it changes.
    if (out.wind.windGust > 0.0f || !(out.wind == now.wind)) UpdateWind(environment, out.wind, dt);

    EnvCloudsUpdate(environment, dt, environment->windDirection);
    if (environment->bound) {
        EnvLightUpdate(&environment->lights, v, now.light, out.light);
        EnvSkyUpdate(environment, dt, out);
    }

    environment->current = out;
    environment->fogScaleInForce = scale;
}

// Copies the source zone's parameters over the target at once. A target tag that is not found, or
// that names no zone, means the global record. When both tags name the same record nothing is
// copied, but clouds and sky are still reset.
void EnvFade(Environment* environment, uint32_t targetTag, uint32_t sourceTag, float) {
    EnvTag* target = EnvTagFind(environment, targetTag);
    EnvTag* source = EnvTagFind(environment, sourceTag);
    if (!source) {
        LogMsgA(LOG_ERROR, "EnvFade() could not find tagged environment %u", sourceTag);
        return;
    }
    if (target != source) {
        // Only zone records are ever faded from; one naming the global record is refused
        // rather than read as a zone.
        if (source->index >= environment->envArray.Count()) {
            LogMsgA(LOG_ERROR, "EnvFade() could not find tagged environment %u", sourceTag);
            return;
        }
        EnvRecord* to = target && target->index < environment->envArray.Count() ? environment->envArray[target->index]
                                                                                : &environment->global;
        EnvParams from = environment->envArray[source->index]->params;
        // Acquired before the target's names are released, so a name used by both records stays
        // held throughout.
        EnvRecordAcquireNames(&from);
        EnvRecordReleaseNames(&to->params);
        // Where the target applies and what it overrides stay its own; only the look is taken
        // over. Its polygon lies outside params and is not touched.
        from.centre = to->params.centre;
        from.innerRadiusSq = to->params.innerRadiusSq;
        from.outerRadiusSq = to->params.outerRadiusSq;
        from.overrideFlags = to->params.overrideFlags;
        to->params = from;
    }
    // The selection keys identify records, not their contents, so after the copy they would still
    // match and the old cloud models would stay in use.
    EnvCloudsReset(environment);
    EnvSkyReset(environment);
}

float EnvWindTime() { return s_windTime; }
