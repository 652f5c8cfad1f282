// A height field of the peer physics library over the same heights as a terrain, so that
// rays can be cast through both: the ray test's reference and the picking benchmark's peer.
// Its quads are cut along the same north-east to south-west diagonal as the terrain's
// cells.
#pragma once

#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <memory>
#include <vector>

#include "Engine/Map/Terrain/TrnTerrain.h"

class TrnBulletField {
public:
    explicit TrnBulletField(TrnTerrain* terrain) {
        m_w = terrain->dims[0] + 1;
        m_h = terrain->dims[1] + 1;
        m_heights.resize((size_t)m_w * m_h);
        float lo = 1e30f, hi = -1e30f;
        // Bullet's rows run north from the south edge; the terrain's south from the north.
        for (uint32_t j = 0; j < m_h; ++j)
            for (uint32_t i = 0; i < m_w; ++i) {
                const float z = terrain->mapMgr.heights.At(i, m_h - 1 - j);
                m_heights[(size_t)j * m_w + i] = z;
                lo = z < lo ? z : lo;
                hi = z > hi ? z : hi;
            }
        m_shape = std::make_unique<btHeightfieldTerrainShape>((int)m_w, (int)m_h, m_heights.data(), lo, hi, 2, true);
        m_shape->setLocalScaling(btVector3(TRN_XY_DIST, TRN_XY_DIST, 1.0f));
        // No accelerator: with a scaled field its block skipping loses most hits.
        // The shape is centred on its box: local (0, 0, 0) is the middle of the grid and
        // of the height range.
        m_origin = btVector3(terrain->rect.x0 + TRN_XY_DIST * (float)(m_w - 1) / 2,
                             terrain->rect.y0 + TRN_XY_DIST * (float)(m_h - 1) / 2,
                             (lo + hi) / 2);
    }

    // The nearest hit on the segment from-to, as its parameter; false without one.
    bool Cast(const MathVec3& from, const MathVec3& to, float* t) const {
        Nearest cb(Local(from), Local(to));
        m_shape->performRaycast(&cb, cb.m_from, cb.m_to);
        if (cb.m_hitFraction >= 1.0f) return false;
        *t = cb.m_hitFraction;
        return true;
    }

private:
    struct Nearest : btTriangleRaycastCallback {
        Nearest(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to, kF_None) {}
        btScalar reportHit(const btVector3&, btScalar fraction, int, int) override { return fraction; }
    };
    btVector3 Local(const MathVec3& p) const { return btVector3(p.x, p.y, p.z) - m_origin; }

    uint32_t m_w = 0, m_h = 0;
    std::vector<float> m_heights;
    std::unique_ptr<btHeightfieldTerrainShape> m_shape;
    btVector3 m_origin;
};
