// Collision data files of model files (archive stream 11) from outside, through both
// readers, the plane sets on into the diagnostic pieces made of them and the path points
// into the diagnostic path meshes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Engine/Model/Intern/MdlDiag.h"
#include "Engine/Model/Intern/MdlLoad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    uint32_t skelFlags = 0, geomFlags = 0;
    Array<uint8_t> records, cylinders;
    Array<uint32_t> flags, counts;
    Array<float> planes;
    IMdlReadCollisionData((uint32_t)size, data, &skelFlags, &geomFlags, &records, &cylinders);
    IMdlReadCollisionPlaneData((uint32_t)size, data, &flags, &counts, &planes);
    uint64_t at = 0;
    for (uint32_t i = 0; i < counts.Count(); ++i) {
        std::vector<float> positions;
        std::vector<uint16_t> indices;
        IMdlDiagPiece(planes.Ptr() + 4 * at, counts[i], &positions, &indices);
        at += counts[i];
        for (uint16_t k : indices)
            if (k >= positions.size() / 3) abort();  // a piece names only its own vertices
    }
    std::vector<MdlDiagPoint> points;
    IMdlDiagPathPoints(records.Ptr(), records.Count() / MODEL_DIAG_POINT_BYTES, &points);
    MdlDiagMeshes quads[2], flat[3];
    IMdlDiagPathQuads(points, quads);
    IMdlDiagFlatPaths(points, flat);
    for (const MdlDiagMeshes* group : {&quads[0], &quads[1], &flat[0], &flat[1], &flat[2]})
        for (const MdlDiagMesh& mesh : *group)
            for (uint16_t k : mesh.indices)
                if (k >= mesh.positions.size() / 3) abort();  // within the mesh's own vertices
    return 0;
}
