// The terrain's tile texture set: the map's texture files, one per tile texture type, packed
// into the near terrain's atlas, and the atlas slot each type got. Made at terrain creation
// and import once a device exists (without one no chunk is ever textured). Game thread.
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrMatConst.h"
#include "Engine/Map/Terrain/TrnTerrain.h"

namespace {

// The set's records by name, taken out of the atlas so that it can be laid out again.
void TakeRecords(TrnTexAtlas* atlas, Array<TrnTexFile*>* out) {
    while (TrnTexFile* file = atlas->files.Head()) {
        file->hashLink.Unlink();
        out->Add(file);
    }
}

TrnTexFile* FindRecord(const Array<TrnTexFile*>& records, const char16_t* name) {
    for (uint32_t i = 0; i < records.Count(); ++i)
        if (records[i] && StrCmpI(records[i]->name, name) == 0) return records[i];
    return nullptr;
}

// The file's place in the atlas, row by row: the neutral tile is place 0, and so is a file
// that found no room.
uint16_t AtlasPlace(const TrnTexAtlas& atlas, const TrnTexFile* file) {
    const uint32_t x = MathRoundToUnsigned(file->atlasPos[0] * (float)atlas.m_tileDims[0]);
    const uint32_t y = MathRoundToUnsigned(file->atlasPos[1] * (float)atlas.m_tileDims[1]);
    return (uint16_t)(y * atlas.m_tileDims[0] + x);
}

TrnTexFile* OpenRecord(const char16_t* name) {
    HFile file = FileOpen(name, FILE_OPEN_READ, nullptr);
    TrnTexFile* record = TrnTexFileCreate(name, file);
    if (file) HandleClose(HandleOf(file));
    return record;
}

}  // namespace

void TrnTexSetTileTextures(TrnTerrain* terrain, uint32_t count, const char16_t* const* names) {
    CTrnTex& tex = terrain->tex;
    Array<TrnTexFile*> old;
    TakeRecords(&tex.atlas, &old);
    // Every record of the new list, each name once. A record of the old set is kept while it
    // still holds its image; one that gave its tile to the old atlas is read again.
    Array<TrnTexFile*> records;
    for (uint32_t i = 0; i < count; ++i) {
        TrnTexFile* record = FindRecord(records, names[i]);
        if (!record) {
            record = FindRecord(old, names[i]);
            if (record) {
                for (uint32_t k = 0; k < old.Count(); ++k)
                    if (old[k] == record) old[k] = nullptr;
                if (!record->hiRes) {
                    TrnTexFileDestroy(record);
                    record = nullptr;
                }
            }
            if (!record) record = OpenRecord(names[i]);
        }
        records.Add(record);
    }
    for (uint32_t k = 0; k < old.Count(); ++k) TrnTexFileDestroy(old[k]);
    old.Free();
    if (!count) records.Add(TrnTexFileCreateSolid());

    // A name listed again shares the first one's record and place in the atlas.
    auto firstIndex = [&](uint32_t i) {
        uint32_t k = 0;
        while (records[k] != records[i]) ++k;
        return k;
    };
    uint32_t distinct = 0;
    for (uint32_t i = 0; i < records.Count(); ++i)
        if (firstIndex(i) == i) ++distinct;
    TrnTexAtlasInit(&tex.atlas, distinct);
    tex.tileSlots.SetCount(records.Count());
    tex.byType.SetCount(records.Count());
    for (uint32_t i = 0; i < records.Count(); ++i) {
        tex.byType[i] = records[i];
        const uint32_t first = firstIndex(i);
        if (first == i) {
            TrnTexAtlasAddFile(&tex.atlas, records[i]);
            tex.tileSlots[i] = AtlasPlace(tex.atlas, records[i]);
        } else {
            tex.tileSlots[i] = tex.tileSlots[first];
        }
    }
    records.Free();
}

void TrnTexSetDeviceConstant(const char* name, const float value[4]) {
    if (GrDeviceIsCreated()) GrDeviceSetShaderConstant(nullptr, GrMatConstRegister(name), value);
}

void TrnTexStart(TrnTerrain* terrain) {
    CTrnTex& tex = terrain->tex;
    if (!GrDeviceIsCreated()) return;
    TrnTexSetTileTextures(terrain, tex.files.Count(), tex.files.Ptr());
    if (tex.shinyTexture) HandleClose(HandleOf(tex.shinyTexture));
    tex.shinyTexture = tex.specularPath ? GrTextureCreateFromFile(tex.specularPath, 0) : nullptr;
    const TrnSpecular& s = tex.specular;
    TrnTexShinyConstantsFor(s.strength, s.scale, s.normalScale, s.height, &tex.shiny);
    TrnTexSetShinyConstants(&tex);
}

void TrnTexSetShinyConstants(const CTrnTex* tex) {
    const TrnShinyConstants& c = tex->shiny;
    TrnTexSetDeviceConstant("trnShinyScale", c.scale);
    TrnTexSetDeviceConstant("trnShinyStrength", c.strength);
    TrnTexSetDeviceConstant("trnShinyHeight", c.height);
    TrnTexSetDeviceConstant("trnNScale", c.nScale);
    TrnTexSetDeviceConstant("trnConst0", c.const0);
    TrnTexSetDeviceConstant("trnShinyStep", c.step);
}

void TrnTexTilesFree(CTrnTex* tex) {
    TrnTexAtlasDestroy(&tex->atlas);
    tex->tileSlots.Free();
    tex->byType.Free();
}

void TrnTexPrepareCells(TrnTerrain* terrain) {
    CTrnTex& tex = terrain->tex;
    const CTrnMapMgr& mgr = terrain->mapMgr;
    ASSERT(tex.byType.Count());
    // The layer entries name tile ids: each id takes the file of its texture type.
    const uint32_t tiles = mgr.tileTypes.Count();
    tex.atlas.tiles.SetCount(tiles);
    for (uint32_t t = 0; t < tiles; ++t) {
        const uint32_t type = mgr.tileTypes[t];
        tex.atlas.tiles[t] = tex.byType[type < tex.byType.Count() ? type : 0];
    }
    tex.cells.atlas = &tex.atlas;
    tex.cells.tileType = mgr.tileTypes.Ptr();
    tex.cells.tileTypeCount = tiles;
}

const uint16_t* TrnGetTileSlots(TrnTerrain* terrainPtr, uint32_t* count) {
    ASSERT_TEXT(terrainPtr, "terrainPtr");
    ASSERT_TEXT(terrainPtr->type == TERRAIN_TYPE_CLIENT, "terrainPtr->type == TERRAIN_TYPE_CLIENT");
    *count = terrainPtr->tex.tileSlots.Count();
    return terrainPtr->tex.tileSlots.Ptr();
}
