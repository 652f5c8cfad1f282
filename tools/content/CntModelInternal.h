// What the stored and the expanded model writers lay out alike (CntModelParts.cpp, the
// effects CntModelEffects.cpp).
#pragma once

#include <vector>

#include "CntBytes.h"
#include "CntModel.h"

struct CntNode;

namespace ICnt {

void Light(const CntLight& light, CntBytes* out);                 // 28 bytes
void GeometryHeader(const CntGeometry& g, CntBytes* out);        // the 48-byte stored header
void Materials(const CntGeometry& g, CntBytes* out);             // layered, then binary tables
void CollisionMeshes(const CntGeometry& g, CntBytes* out);       // the records, no count
void Seam(const CntSeam& seam, CntBytes* out);                   // 12 bytes
void SkeletonHeader(const CntSkeleton& s, CntBytes* out);        // the 44-byte stored header
void Cylinder(const CntCylinder& c, CntBytes* out);              // 16 bytes
void ActionPoint(const CntActionPoint& p, CntBytes* out);        // 24 bytes
void Tags(const CntSkeleton& s, CntBytes* out);                  // the times, then the tags
std::vector<CntSequence> SortedSequences(const CntSkeleton& s);  // by id, stable
void Sequence(const CntSequence& q, CntBytes* out);              // the 22 stored bytes
void SoundGroup(const CntSoundGroup& g, CntBytes* out);          // 12 bytes
void TextureAnimDescriptor(const CntTextureAnim& a, CntBytes* out);  // 20 bytes
void VisTrack(const CntVisTrack& v, CntBytes* out);
void StringList(const std::vector<std::u16string>& names, CntBytes* out);  // count, strings
// A keyed track of light animations and cameras: the times (f32 seconds), then the values.
template <size_t N>
void SecondsTrack(const std::vector<CntSecondsKey<N>>& keys, CntBytes* out) {
    for (const auto& k : keys) out->F32(k.seconds);
    for (const auto& k : keys)
        for (float v : k.value) out->F32(v);
}

// Effects: the records of each block, without its count words.
void EffectsCheck(const CntModel& m);  // what the instance build relies on, across blocks
void LightAnims(const CntGeometry& g, CntBytes* out);
void StoredCloths(const CntGeometry& g, CntBytes* out);    // {byte count, count}, raw records
void ExpandedCloths(const CntGeometry& g, CntBytes* out);  // {byte count, count}, expanded records
void LightningRecords(const CntGeometry& g, CntBytes* out);  // systems, sources, targets
uint32_t StreakEmitterCount(const CntGeometry& g);
void StreakRecords(const CntGeometry& g, CntBytes* out);   // systems, then emitters
void VisObjectLists(const CntGeometry& g, CntBytes* out);
struct EmitterCounts {
    uint32_t bytes = 0, groups = 0, emitters = 0, codes = 0;
};
EmitterCounts CountEmitters(const CntGeometry& g);
void EmitterBlock(const CntGeometry& g, CntBytes* out);    // groups, emitters, codes
void ColorAnims(const CntSkeleton& s, CntBytes* out);
void ScaleAnims(const CntSkeleton& s, CntBytes* out);
// Effect lines of a model source (CntModelEffectsSource.cpp): true when the line was one.
bool GeometryEffectLine(const CntNode& line, CntGeometry* g);
bool SkeletonEffectLine(const CntNode& line, CntSkeleton* s);

void CollisionRecords(const CntModel& m, CntBytes* out);         // count, records
void Cameras(const CntModel& m, CntBytes* out);                  // count, records
void PlaneSets(const CntModel& m, CntBytes* out);                // count, sets

}  // namespace ICnt
