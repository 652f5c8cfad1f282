// Timed decals: map overlays that show, scale and fade in and out over their class's life
// and then go.
#include <cmath>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"
#include "Game/AgentView/AvMap.h"

namespace {

// All times are ages counted from the moment the decal was added, in the unit of AvDecalUpdate's
// elapsed.
struct DecalClass {
    float showTime;
    float lifeTime;
    float scaleStart, scaleEnd;
    float fadeInStart, fadeInEnd;
    float fadeOutStart, fadeOutEnd;
    float scaleFrom, scaleTo;
    uint8_t color[4];  // alpha last
};

// No class names a texture, so the classes have none to load.
const DecalClass s_decalClass[AV_DECAL_CLASSES] = {
    {0, 180, 0, 0, 0, 1, 160, 180, 1, 1, {0xff, 0xff, 0xff, 0xff}},
    {0, 30, 0, 0, 0, 0, 20, 30, 1, 1, {0x00, 0x00, 0x00, 0x80}},
};

// The decal owns its overlay. Each flag is a step still to be done, and Step clears it once its
// end value is set.
struct Decal {
    uint32_t decalClass;
    HMapOverlay overlay;
    float age;
    uint32_t flags;
};

Array<Decal> s_decals;

float Recip(float value) {
    MathFastRecip(&value);
    return value;
}

// Advances one decal; false when its life has ended.
bool Step(Decal* decal, float elapsed) {
    // The class indexes the table, so a bad one must stop here.
    ASSERT_TEXT(decal->decalClass < arrsize(s_decalClass), "ptr->decalClass < arrsize(s_decalClass)");
    const DecalClass& c = s_decalClass[decal->decalClass];
    float age = decal->age += elapsed;
    uint8_t alpha = c.color[3];
    if (decal->flags & AV_DECAL_SCALE) {
        // Past the end the exact final scale is set once, however large the step in time was.
        if (c.scaleEnd < age) {
            MapOverlaySetScale(decal->overlay, c.scaleTo);
            decal->flags &= ~AV_DECAL_SCALE;
        } else if (c.scaleStart < age) {
            // This branch needs start < age <= end, so the span is above 0 and the division is
            // valid; the fades rely on the same.
            float t = (age - c.scaleStart) * Recip(c.scaleEnd - c.scaleStart);
            MapOverlaySetScale(decal->overlay, c.scaleFrom + t * (c.scaleTo - c.scaleFrom));
        }
    }
    if (decal->flags & AV_DECAL_FADE_IN) {
        if (c.fadeInEnd < age) {
            MapOverlaySetAlpha(decal->overlay, alpha);
            decal->flags &= ~AV_DECAL_FADE_IN;
        } else if (c.fadeInStart < age) {
            float t = (age - c.fadeInStart) / (c.fadeInEnd - c.fadeInStart);
            // Class 0 at age 0.25 has alpha 255 * 0.25, rounded to 64.
            MapOverlaySetAlpha(decal->overlay, (uint8_t)std::lround((float)alpha * t));
        }
    }
    if (decal->flags & AV_DECAL_FADE_OUT) {
        if (c.fadeOutEnd < age) {
            MapOverlayHide(decal->overlay);
            decal->flags &= ~AV_DECAL_FADE_OUT;
        } else if (c.fadeOutStart < age) {
            float t = (age - c.fadeOutStart) / (c.fadeOutEnd - c.fadeOutStart);
            // Class 0 at age 170 is halfway through its fade and gets alpha 128.
            MapOverlaySetAlpha(decal->overlay, (uint8_t)std::lround((float)alpha * (1 - t)));
        }
    }
    // Showing comes after scale and alpha, so the overlay first appears with its values for this
    // age.
    if ((decal->flags & AV_DECAL_SHOW) && c.showTime < age) {
        MapOverlayShow(decal->overlay);
        decal->flags &= ~AV_DECAL_SHOW;
    }
    return !(c.lifeTime < age);
}

}  // namespace

void AvDecalInit() {}

// The array holds bare handles, so each overlay is closed before the array is freed.
void AvDecalDestroy() {
    for (uint32_t i = 0; i < s_decals.Count(); ++i) MapOverlayClose(s_decals[i].overlay);
    s_decals.Free();
}

// Takes over the overlay, which is closed when the decal's life ends or in AvDecalDestroy.
void AvDecalAdd(uint32_t decalClass, HMapOverlay overlay, uint32_t flags) {
    ASSERT_TEXT(decalClass < arrsize(s_decalClass), "ptr->decalClass < arrsize(s_decalClass)");
    s_decals.Add({decalClass, overlay, 0, flags});
}

uint32_t AvDecalCount() { return s_decals.Count(); }

void AvDecalUpdate(float elapsed) {
    uint32_t count = s_decals.Count();
    bool removed = false;
    for (uint32_t i = 0; i < count;) {
        if (Step(&s_decals[i], elapsed)) {
            ++i;
            continue;
        }
        MapOverlayClose(s_decals[i].overlay);
        // The last decal fills the gap, and i stays put so that this one is stepped too. The order
        // of decals is therefore not kept.
        s_decals[i] = s_decals[--count];
        removed = true;
    }
    if (removed) s_decals.SetCount(count);
}
