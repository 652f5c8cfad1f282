// The team colour and guild tabard painted into a texture of blit id 2's layout: the cape's
// base in the team's or the guild's colour, its pattern, its style layer and the emblem.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Game/Composite/Composite.h"
#include "Game/Composite/CpsCache.h"
#include "Game/Composite/CpsTex.h"
#include "Game/Const/ConstColor.h"
#include "Game/Const/ConstGuild.h"

namespace {

constexpr uint32_t TABARD_BLIT_ID = 2;
constexpr uint32_t BLT_COPY = 0;
constexpr uint32_t BLT_ALPHA = GR_BLT_PRESERVE_DEST_RGB;                  // the source becomes the alpha
constexpr uint32_t BLT_OVER = GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_ALPHA;  // colour blended by the source alpha
constexpr uint32_t BLT_ALPHA_OVER = GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_RGB;
constexpr uint32_t UNPACK_KEY = 1;
constexpr float PATTERN_DARKER = 0.25f;
// The emblem sits at two thirds of the full width (on a 4-pixel step) less its own 64.
constexpr uint32_t EMBLEM_X = (2 * 256 / 3 / 4 * 4) - 64;
constexpr uint32_t GUILD_COLORS = 256;

void Adjust(HGrTexture texture, const ConstColorTransform& t) {
    GrTextureAdjustColor(texture, t.c[0], t.c[1], t.c[2], t.c[3], t.c[4]);
}

// Tabard colours come from the server: one outside the packed range is read as colour 0.
ConstColorTransform GuildColor(uint32_t packed) {
    if (packed >= GUILD_COLORS) {
        LogMsgA(LOG_ERROR, "Composite: tabard colour %u is not a guild colour; colour 0 used", packed);
        packed = 0;
    }
    ConstColorTransform out;
    ConstColorGuildUnpack(packed, &out);
    return out;
}

void Close(HGrTexture texture) {
    if (texture) HandleClose(HandleOf(texture));
}

// A layer with its own alpha: first its shape joins the texture's alpha, then its colours,
// adjusted, go over the texture.
void PaintLayer(HGrTexture texture, HGrTexture layer, Coord2u at, const ConstColorTransform& adjust) {
    HGrTexture alias = GrTextureCreateAlias(layer);
    GrTextureBlt(texture, at, alias, BLT_ALPHA_OVER);
    Adjust(alias, adjust);
    GrTextureUnpack(alias, UNPACK_KEY);
    GrTextureBlt(texture, at, alias, BLT_OVER);
    Close(alias);
}

}  // namespace

void CpsBlitTabard(HGrTexture texture, uint32_t resolution, uint32_t teamColor, const CpsTabard* tabard) {
    ASSERT_TEXT(teamColor || tabard, "teamColorId || tabard");
    ASSERT_TEXT(resolution < CPS_RESOLUTIONS, "resolution < arrsize(s_scaleR)");
    // At half resolution the full files are used less their top level: file N + 1 is not
    // a half-resolution copy here but the next table entry.
    const uint32_t cacheFlags = resolution == 1 ? CPS_CACHE_HALF | CPS_CACHE_UPSCALE : 0;
    const ConstGuildCapeShape* shape = ConstGuildGetCapeShape(tabard ? tabard->shape : 0);

    HGrTexture base = CpsCacheGetTexture(shape->file, cacheFlags, nullptr);
    GrTextureBlt(texture, {0, 0}, base, BLT_COPY);
    const ConstColorTransform tint = teamColor ? *ConstColorGetTeamTint(teamColor) : GuildColor(tabard->mainColor);
    Adjust(texture, tint);
    if (!tabard) {
        Close(base);
        return;
    }

    if (const uint32_t patternFile = *ConstGuildGetCapeDesign(tabard->pattern)) {
        HGrTexture pattern = CpsCacheGetTexture(patternFile, cacheFlags, nullptr);
        HGrTexture alias = GrTextureCreateAlias(base);
        GrTextureBlt(alias, {0, 0}, pattern, BLT_ALPHA);
        ConstColorTransform adjust = tint;
        if (teamColor)
            adjust.c[0] -= PATTERN_DARKER;
        else
            adjust = GuildColor(tabard->patternColor);
        Adjust(alias, adjust);
        GrTextureBlt(texture, {0, 0}, alias, BLT_OVER);
        Close(alias);
        Close(pattern);
    }

    ConstColorTransform style;
    if (tabard->style && ICpsTex::StyleAdjust(tabard->style, &style)) {
        HGrTexture layer = CpsCacheGetTexture(shape->styleFile, cacheFlags, nullptr);
        PaintLayer(texture, layer, {0, 0}, style);
        Close(layer);
    }

    if (const uint32_t emblemFile = *ConstGuildGetEmblemFileId(tabard->emblem)) {
        HGrTexture emblem = CpsCacheGetTexture(emblemFile, cacheFlags, nullptr);
        PaintLayer(texture, emblem, {EMBLEM_X >> resolution, 0}, GuildColor(tabard->emblemColor));
        Close(emblem);
    }
    Close(base);
}

void CpsDrawCape(HGrTexture texture, uint32_t resolution, const uint32_t* cape, uint32_t teamColor) {
    ASSERT(cape);
    const CpsTabard tabard = {cape[0], cape[1], cape[2], cape[3], cape[4], cape[5], cape[6]};
    CpsBlitTabard(texture, resolution, teamColor, &tabard);
}

HGrTexture CpsCreateTabardTexture(uint32_t resolution) {
    return CpsCreateBlitTexture(TABARD_BLIT_ID, resolution, GR_TEXTURE_ENABLE_MODIFICATION);
}
