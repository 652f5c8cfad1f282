#include "Engine/Sound/SndCategory.h"

#include <unordered_map>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"
#include "Base/Services/Profile.h"
#include "Engine/Sound/Snd.h"

// Fixed ids: other modules and scripts use these numbers, never the names behind them.
constexpr uint32_t SND_CATEGORY_DEFAULT_ID = 0xd2fa8d3f;
constexpr uint32_t SND_CATEGORY_MUSIC_ID = 0x300a2b5b;
constexpr uint32_t SND_CATEGORY_NAME_MAX = 7;

static std::unordered_map<uint32_t, SndCategory*> s_categories;
static std::vector<SndCategory*> s_categoryList;  // creation order
// Until a category file has been read every category gets a usable voice range; once one
// is read, a category it does not define is silent (limit 0).
static bool s_noCategoryFile = true;
static bool s_soloExists = false;  // never cleared: a solo lasts until the process ends

void SndCategory::DecPlaying() {
    ASSERT_TEXT(m_numPlaying != 0, "m_category->GetNumPlaying()");
    --m_numPlaying;
}

uint32_t SndCategoryIdFromName(const char16_t* name) {
    uint32_t digit[SND_CATEGORY_NAME_MAX] = {};
    uint32_t base[SND_CATEGORY_NAME_MAX] = {};
    bool ended = false;
    for (uint32_t i = 0; i < SND_CATEGORY_NAME_MAX; ++i) {
        char16_t c = ended ? 0 : name[i];
        if (c == 0) ended = true;
        if (c >= u'a' && c <= u'z') {
            // k, v and z share the digits of j, q and x: 23 digits for 26 letters.
            digit[i] = (uint32_t)(c - u'a') - (c >= u'k') - (c >= u'v') - 4 * (c == u'v') - (c >= u'z') - (c == u'z');
            base[i] = 23;
        } else {
            digit[i] = 0;
            base[i] = 1;
        }
    }
    uint32_t id = digit[6];
    for (int i = 5; i >= 0; --i) id = id * base[i] + digit[i];
    return id + 0x30000000u;
}

static SndCategory* SndCategoryCreate(uint32_t id) {
    SndCategory* cat = new SndCategory;
    cat->m_id = id;
    if (s_noCategoryFile) {
        cat->m_minSounds = 4;
        cat->m_limit = 8;
        cat->m_maxSounds = 12;
    }
    s_categories.emplace(id, cat);
    s_categoryList.push_back(cat);
    return cat;
}

SndCategory* SndGetOrCreateCategory(uint32_t id) {
    auto it = s_categories.find(id);
    return it != s_categories.end() ? it->second : SndCategoryCreate(id);
}

SndCategory* SndGetCategory(uint32_t id) {
    auto it = s_categories.find(id);
    return it != s_categories.end() ? it->second : SndGetOrCreateCategory(SND_CATEGORY_DEFAULT_ID);
}

uint32_t SndGetDefaultCategoryId() { return SND_CATEGORY_DEFAULT_ID; }
uint32_t SndGetMusicCategoryId() { return SND_CATEGORY_MUSIC_ID; }

static void SndCategoryUpdateLimit(SndCategory* cat, float freeVoiceFraction) {
    if ((s_soloExists && !cat->m_solo) || cat->m_mute) {
        cat->m_limit = 0;
        return;
    }
    int32_t c = (int32_t)MathRound((float)cat->m_minSounds +
                                   (float)(cat->m_maxSounds - cat->m_minSounds) * freeVoiceFraction);
    // A step of one either way is ignored, so a limit does not flicker with the smoothing.
    if (c - cat->m_limit > 1 || cat->m_limit - c > 1) cat->m_limit = c;
}

void SndUpdateCategoryLimits(float freeVoiceFraction) {
    for (SndCategory* cat : s_categoryList) SndCategoryUpdateLimit(cat, freeVoiceFraction);
}

void SndDestroyCategories() {
    for (SndCategory* cat : s_categoryList) delete cat;
    s_categoryList.clear();
    s_categories.clear();
}

static void SndLogPathFailure(const char16_t* path) {
    uint32_t stream = 0;
    uint32_t fileId = ExtractArchiveFileId(path, &stream);
    if (fileId)
        LogMsgA(LOG_ERROR, "Sound: Failed to load category init file %#08x", fileId);
    else
        LogMsg(LOG_ERROR, u"Sound: Failed to load category init file %s", path);
}

void SndLoadCategories(const char16_t* path) {
    s_noCategoryFile = false;
    if (!path || !path[0]) {
        s_noCategoryFile = true;
        return;
    }
    HProfile profile = ProfileCreate();
    if (!ProfileAddFile(profile, path)) {
        SndLogPathFailure(path);
        s_noCategoryFile = true;
        HandleClose(HandleOf(profile));
        return;
    }
    HProfSectionEnum sections = ProfileSectionEnumCreate(profile);
    while (const char16_t* name = ProfileSectionEnumNext(sections)) {
        uint32_t len = 0;
        while (name[len]) ++len;
        if (len > SND_CATEGORY_NAME_MAX) {
            LogMsgA(LOG_ERROR, "Sound: Category name '%S' is longer than seven characters", name);
            continue;
        }
        SndCategory* cat = SndGetOrCreateCategory(SndCategoryIdFromName(name));
        cat->m_volume = ProfileGetInt(profile, name, u"Volume", 0, 0);
        cat->m_effects = ProfileGetInt(profile, name, u"Effects", -10000, 0);
        cat->m_minSounds = ProfileGetInt(profile, name, u"MinSounds", 4, 0);
        cat->m_maxSounds = ProfileGetInt(profile, name, u"MaxSounds", 8, 0);
        cat->m_limit = cat->m_maxSounds;
        cat->m_soundType = ProfileGetInt(profile, name, u"SoundType", 0, 0);
        // The type picks a volume slot; a type no slot has would stop the program where the
        // volume is computed, so the category adds no type instead.
        if (cat->m_soundType < 0 || cat->m_soundType >= (int32_t)SND_NUM_TYPES) {
            LogMsgA(LOG_ERROR, "Sound: Category '%S' has sound type %d, outside 0 to %u; it adds none", name,
                    cat->m_soundType, SND_NUM_TYPES - 1);
            cat->m_soundType = 0;
        }
        cat->m_3dMode = ProfileGetInt(profile, name, u"3DMode", 0, 0);
        cat->m_solo = ProfileGetInt(profile, name, u"Solo", 0, 0);
        if (cat->m_solo) s_soloExists = true;
        cat->m_mute = ProfileGetInt(profile, name, u"Mute", 0, 0);
        for (uint32_t i = 0; i < len; ++i) cat->m_name[i] = (char)name[i];
        cat->m_name[len] = 0;
        SndCategoryUpdateLimit(cat, 1.0f);  // no voice is taken before the first update
    }
    HandleClose(HandleOf(sections));
    HandleClose(HandleOf(profile));
}
