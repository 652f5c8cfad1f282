// The skill list: one array of records per chapter and profession, filled from the skill
// table, named through the frame system's text resolution, and shown two to a row.
#include "Game/Ui/Store/StoreSkillList.h"

#include <algorithm>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Store/StoreFile.h"
#include "Game/Ui/Store/StoreMsg.h"
#include "Game/Ui/UiIcon.h"

namespace {

// One slot per chapter and profession, 6 * 11 = 66, indexed as chapter * STORE_SKILL_PROFESSIONS +
// profession; chapter 2, profession 3 is slot 25.
constexpr uint32_t ARRAYS = STORE_SKILL_CHAPTERS * STORE_SKILL_PROFESSIONS;
constexpr uint32_t VIEW_STYLE = 0x20300, CHILD_STYLE = 0x300;
constexpr uint32_t TITLE_TEXT = 353, TITLE_COLOR = 0xFFFFEAB8, TITLE_TEXT_FLAGS = 0x10, HEADING_TEXT_STYLE = 8;
constexpr uint32_t PLACE_TITLE = 0x130, PLACE_VIEW = 0x60;
// Skills the store never shows, whatever their chapter.
constexpr uint32_t SKILL_FLAGS_HIDDEN = SKILLFLAG_LIMITED | 0x2000000;

// What one store entry lists: a single chapter, for the first so many professions.
struct ProductSkills {
    uint32_t entry;
    uint32_t chapter;
    uint32_t professions;  // 0 .. professions - 1
    bool withCore;         // the core skills listed first, counted apart
};
// Chapter and profession count index the slot arrays unchecked, so a new row must keep chapter
// below STORE_SKILL_CHAPTERS and professions at or below STORE_SKILL_PROFESSIONS. Entry 27 lists
// chapter 1 for professions 0 to 6, each with its core skills in front.
constexpr ProductSkills PRODUCTS[] = {
    {27, 1, 7, true}, {28, 2, 9, true}, {29, 3, 11, true}, {49, 0, 6, false},
    {50, 1, 6, false}, {51, 2, 8, false}, {52, 3, 11, false}, {53, 4, 11, false},
};

// The header's divider and the skill icons' frames (56 x 56 images: 0 the frame, 2 the elite
// mark), copied onto the icons' overlay layer, replacing or blended.
constexpr uint32_t DIVIDER_ART = 200559, OVERLAY_ART = 104946, OVERLAY_IMAGES = 5;
constexpr uint32_t OVERLAY_FRAME = 0, OVERLAY_ELITE = 2, OVERLAY_REPLACE = 2, OVERLAY_BLEND = 3;
constexpr uint32_t ART_TEXTURE_FLAGS = 48, ART_TEX_OP = 7, ART_LAYER_VALUE = 402, ART_MATERIAL_FLAGS = 0x20003E0;
constexpr float DIVIDER_SIDE = 16.0f;

// One overlay list shared by the rows: StoreSkillRowProc creates it on class load and releases it
// on class unload. OnContentBuild tests it for null and then draws the bare icon.
HFrameImageList s_overlaysSkills;

// The caller owns the returned handle and closes it; it can be null, which both callers test for.
HGrTexture ArtTexture(uint32_t fileId, uint32_t flags) {
    char16_t path[3];
    MakeArchiveFilePath(fileId, path);
    return GrTextureCreateFromFile(path, flags);
}

// The name request's tag: chapter, profession and skill in one word.
uint32_t NameKey(const SkillListRecord& r) {
    // The asserts keep each field inside its bits, 8 for chapter, 8 for profession, 16 for skill,
    // so that OnNameResolved can split the key again. Chapter 1, profession 3, skill 300 gives
    // 0x0103012C.
    ASSERT_TEXT(r.chapter < 0xFF, "chapter < 0xFF");
    ASSERT_TEXT(r.profession < 0xFF, "profession < 0xFF");
    ASSERT_TEXT(r.skill < 0xFFFF, "skillId < 0xFFFF");
    return r.chapter << 24 | r.profession << 16 | r.skill;
}

// Builds the list in two passes. ShowEntry adds headers and blank rows at once and asks for the
// names; each answer comes back through OnNameResolved, and when a profession has its last name
// its records are sorted and Refill sends the records to the rows. Rows are found by item code
// alone, so the order in which ShowEntry hands out codes and the order in which Refill counts them
// must stay the same.
class CSkillList : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        const uint32_t title =
            FrameCreate(m_frameId, CHILD_STYLE, STORE_SKILL_LIST_CHILD_TITLE, CtlTextProc, (void*)TextCode(TITLE_TEXT), nullptr);
        FrameSetTextStyle(title, HEADING_TEXT_STYLE);
        CtlSendMsg90(title, TITLE_TEXT_FLAGS);
        const uint32_t color = TITLE_COLOR;
        FrameSendMsg(title, CTL_TEXT_MSG_SET_COLOR, (void*)&color, nullptr);
        const uint32_t view = FrameCreate(m_frameId, VIEW_STYLE, STORE_SKILL_LIST_CHILD_VIEW, UiCtlViewProc, nullptr, nullptr);
        // The frame list is the view's page 0, not a direct child, which is why List() goes
        // through the view to reach it.
        CtlViewSetPage(view, 0, CtlFrameListProc, nullptr);
    }
    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m || m->clientW <= 0.0f || m->clientH <= 0.0f) return;
        MathRect rect = {0.0f, 0.0f, m->clientW, m->clientH};
        FrameSetMargins(FrameGetChild(m_frameId, STORE_SKILL_LIST_CHILD_TITLE), PLACE_TITLE, &rect, nullptr);
        // The same rect runs through all three calls: the title is placed first, half a font
        // height comes off the top as a gap, and the view is placed last.
        FrameInsetMargins(FrameGetFontHeight(m_frameId) * 0.5f, FRAME_PLACE_TOP, &rect);
        FrameSetMargins(FrameGetChild(m_frameId, STORE_SKILL_LIST_CHILD_VIEW), PLACE_VIEW, &rect, nullptr);
    }

    // Rebuilds everything for one entry. The counts are zeroed first, so an entry that is not in
    // PRODUCTS leaves an empty list and counts of 0 and 0. The counts are complete on return,
    // although the names may arrive later.
    void ShowEntry(uint32_t entry, uint32_t counts[2]) {
        counts[0] = counts[1] = 0;
        CtlSendMsg85(List());
        // Codes restart at 0 because Refill also counts from 0.
        m_nextCode = 0;
        for (uint32_t i = 0; i < ARRAYS; ++i) {
            m_arrays[i].clear();
            m_populated[i] = false;
        }
        const ProductSkills* product = nullptr;
        for (const ProductSkills& p : PRODUCTS) {
            if (p.entry == entry) product = &p;
        }
        if (!product) return;
        // A product has one chapter, so rising professions also mean rising slots, the order in
        // which Refill walks them.
        for (uint32_t profession = 0; profession < product->professions; ++profession) {
            if (product->withCore) counts[1] += AddChapterWithCore(product->chapter, profession, counts);
            else counts[1] += AddChapter(product->chapter, profession);
        }
    }

    void OnNameResolved(uint32_t key, const char16_t* text) {
        // Undoes NameKey: 0x0103012C gives chapter 1, profession 3, skill 300. The range check
        // below guards the array index.
        const uint32_t chapter = key >> 24, profession = (key >> 16) & 0xFF, skill = key & 0xFFFF;
        if (chapter >= STORE_SKILL_CHAPTERS || profession >= STORE_SKILL_PROFESSIONS) return;
        std::vector<SkillListRecord>& records = m_arrays[chapter * STORE_SKILL_PROFESSIONS + profession];
        bool waiting = false;
        for (SkillListRecord& r : records) {
            // Other records with an empty name hold back the sort. With three skills, the first
            // two answers only store their names, and the third goes on to sort and refill.
            if (r.skill == skill) StrCopy(r.name, text ? text : u"", STORE_SKILL_NAME_CHARS);
            else if (!r.name[0]) waiting = true;
        }
        if (waiting) return;
        // A stable sort: equal names keep the enumeration's order.
        std::stable_sort(records.begin(), records.end(), [](const SkillListRecord& a, const SkillListRecord& b) {
            return StrCmp(a.name, b.name) < 0;
        });
        // Refill goes over the whole list, so professions still waiting are shown too, in
        // enumeration order and with whatever names they have so far.
        Refill();
    }

private:
    uint32_t List() const { return CtlViewGetPage(FrameGetChild(m_frameId, STORE_SKILL_LIST_CHILD_VIEW)); }

    // Appends the chapter's listed skills of the profession; returns how many.
    uint32_t Enumerate(std::vector<SkillListRecord>* records, uint32_t chapter, uint32_t profession) {
        // index is the table's cursor: it starts at 0 and must be kept between calls for the
        // search to move on. Hidden skills are neither stored nor counted.
        uint32_t index = 0, skill = 0, added = 0;
        while (CharCliSkillTableFindNext(chapter, profession, &index, &skill)) {
            if (ConstSkillGet(skill)->flags & SKILL_FLAGS_HIDDEN) continue;
            // Zeroing the record leaves the name empty, which is what marks it as unresolved.
            SkillListRecord r = {};
            r.chapter = chapter;
            r.profession = profession;
            r.skill = skill;
            records->push_back(r);
            ++added;
        }
        return added;
    }

    uint32_t AddHeader(uint32_t profession) {
        const uint32_t code = m_nextCode++;
        // The parameter is the address of a local, good only during this call; CSkillHeader reads
        // the value in OnCreate and does not keep the pointer.
        CtlFrameListAddItem(List(), 0, code, StoreSkillHeaderProc, (void*)&profession);
        return code;
    }

    void AddRowsAndRequestNames(uint32_t chapter, uint32_t profession) {
        const std::vector<SkillListRecord>& records = m_arrays[chapter * STORE_SKILL_PROFESSIONS + profession];
        // Rounds up so an odd last skill gets a row: 5 skills make 3 rows, none make none. The
        // rows start blank and get their skills from Refill.
        for (size_t i = 0; i < (records.size() + 1) / 2; ++i) {
            CtlFrameListAddItem(List(), 0, m_nextCode++, StoreSkillRowProc, nullptr);
        }
        // Names are asked for after the rows are added, so the rows exist by the time an answer
        // leads to Refill. The key returns as the tag of FRAME_MSG_TEXT_RESOLVED.
        for (const SkillListRecord& r : records) {
            FrameTextSetString(m_frameId, TextCode(ConstSkillGet(r.skill)->nameText), NameKey(r));
        }
    }

    uint32_t AddChapter(uint32_t chapter, uint32_t profession) {
        const uint32_t header = AddHeader(profession);
        const uint32_t slot = chapter * STORE_SKILL_PROFESSIONS + profession;
        m_populated[slot] = true;
        const uint32_t listed = Enumerate(&m_arrays[slot], chapter, profession);
        AddRowsAndRequestNames(chapter, profession);
        // An empty profession's header is hidden, not removed. It keeps its code and its slot
        // stays populated, so the codes Refill counts for later rows still match.
        if (!listed) CtlFrameListShowItem(List(), header, false);
        return listed;
    }

    // The core skills (chapter 0) go into the chapter's array first, counted in counts[0].
    uint32_t AddChapterWithCore(uint32_t chapter, uint32_t profession, uint32_t counts[2]) {
        AddHeader(profession);
        const uint32_t slot = chapter * STORE_SKILL_PROFESSIONS + profession;
        m_populated[slot] = true;
        std::vector<SkillListRecord>* records = &m_arrays[slot];
        // The core count goes straight to counts[0], adding up over the professions, while the
        // return value covers only the chapter's own skills, which ShowEntry adds to counts[1].
        counts[0] += Enumerate(records, 0, profession);
        // Taken between the two passes, this marks where the core records end, so only they are
        // given a new chapter below.
        const size_t core = records->size();
        const uint32_t listed = Enumerate(records, chapter, profession);
        // One array holds both: name answers are keyed by the array, so the core records
        // take the chapter they are listed under.
        for (size_t i = 0; i < core; ++i) (*records)[i].chapter = chapter;
        AddRowsAndRequestNames(chapter, profession);
        return listed;
    }

    // Hands every skill row its pair, in list order.
    void Refill() {
        // Counts the codes again just as they were handed out: with 3 skills in the first
        // profession, its header is 0, its rows 1 and 2, and the next header 3. Any new kind of
        // item must be counted here as well.
        uint32_t code = 0;
        for (uint32_t slot = 0; slot < ARRAYS; ++slot) {
            if (!m_populated[slot]) continue;
            ++code;  // the header row
            const std::vector<SkillListRecord>& records = m_arrays[slot];
            for (size_t i = 0; i < records.size(); i += 2) {
                // With an odd count the second half stays zeroed, and skill 0 tells the row that
                // the slot is empty.
                SkillListRecord pair[2] = {records[i], {}};
                if (i + 1 < records.size()) pair[1] = records[i + 1];
                const uint32_t row = CtlFrameListGetItemFrameId(List(), code++);
                // A code with no frame is passed over, but it has already been counted, so the
                // rows after it still line up.
                if (row) FrameSendMsg(row, STORE_SKILL_ROW_MSG_SET, pair, nullptr);
            }
        }
    }

    uint32_t m_nextCode = 0;
    // True once a slot has a header in the list, even if its array is empty; Refill needs this to
    // count the header's code.
    bool m_populated[ARRAYS] = {};
    std::vector<SkillListRecord> m_arrays[ARRAYS];
};

// A profession's heading: its name as child 0 and the divider image as child 1.
class CSkillHeader : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        // p1 points to the create parameter, itself a pointer to the profession, hence two steps.
        // If either is null the heading falls back to profession 0.
        const uint32_t* profession = p1 ? *(const uint32_t* const*)p1 : nullptr;
        const uint32_t name = FrameCreate(m_frameId, CHILD_STYLE, 0, CtlTextProc,
                                          (void*)TextCode(StoreSkillProfessionText(profession ? *profession : 0)), nullptr);
        FrameSetTextStyle(name, HEADING_TEXT_STYLE);
        const uint32_t divider = FrameCreate(m_frameId, CHILD_STYLE, 1, CtlImgProc, nullptr, nullptr);
        HGrTexture texture = ArtTexture(DIVIDER_ART, ART_TEXTURE_FLAGS);
        HGrMaterial material = nullptr;
        if (texture) {
            const uint32_t op = ART_TEX_OP, layer = ART_LAYER_VALUE;
            material = GrMaterialCreate(1, &texture, &op, &layer, nullptr, nullptr, ART_MATERIAL_FLAGS, 0);
        }
        const CtlImgImage image = {material, {1.0f, 1.0f}, {0.0f, 0.0f}, {DIVIDER_SIDE, DIVIDER_SIDE}};
        FrameSendMsg(divider, CTL_IMG_MSG_SET_IMAGE, (void*)&image, nullptr);
        // Both handles belong to this method and are closed only after the image has been sent.
        // Without a texture the material stays null and there is nothing to close.
        if (material) HandleClose(HandleOf(material));
        if (texture) HandleClose(HandleOf(texture));
    }
    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m || m->clientW <= 0.0f || m->clientH <= 0.0f) return;
        MathRect rect = {0.0f, 0.0f, m->clientW, m->clientH};
        FrameInsetMargins(FrameGetFontHeight(m_frameId), FRAME_PLACE_TOP, &rect);
        FrameSetMargins(FrameGetChild(m_frameId, 0), PLACE_TITLE, &rect, nullptr);
        // The divider across the row under the name.
        const uint32_t divider = FrameGetChild(m_frameId, 1);
        // y grows upward, so y1 is the top of the space left under the name and the divider hangs
        // from it. Its height is cut to fit: 10 units left give 10, and a negative rest gives 0.
        const float h = std::min(DIVIDER_SIDE, std::max(rect.y1 - rect.y0, 0.0f));
        const MathVec2 at = {rect.x0, rect.y1 - h}, size = {std::max(rect.x1 - rect.x0, 0.0f), h};
        FrameSetRect(divider, &at, &size);
    }
    // Takes the full width offered. The height is the name, the divider and two font heights, one
    // of which OnSized puts above the name: a name of 20 and a font height of 14 give 20 + 16 + 28
    // = 64.
    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (!m || !m->result) return;
        MathVec2 name = {}, offered = {m->availW, m->availH};
        FrameGetDesiredSize(&name, FrameGetChild(m_frameId, 0), &offered);
        *m->result = {m->availW, name.y + DIVIDER_SIDE + 2.0f * FrameGetFontHeight(m_frameId)};
    }
};

// Shows up to two skills, slot 0 on the left and slot 1 on the right. Set stores the skills and
// asks for their icons, OnTick keeps asking until they arrive, and the redraw that follows puts
// them together in OnContentBuild. The slot number also serves as the text child's id.
class CSkillRow : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        // Each slot has its own image list, because the frame and elite mark are copied into the
        // icon's image; a shared list would mix the two skills.
        for (HFrameImageList& icons : m_icons) icons = UiIconCreateList(1, 0);
        FrameCreate(m_frameId, CHILD_STYLE, STORE_SKILL_ROW_CHILD_LEFT, CtlTextProc, nullptr, nullptr);
        FrameCreate(m_frameId, CHILD_STYLE, STORE_SKILL_ROW_CHILD_RIGHT, CtlTextProc, nullptr, nullptr);
        FrameSubscribeMsg(m_frameId, FRAME_MSG_TICK);
    }
    void OnDestroy() override {
        for (HFrameImageList& icons : m_icons) UiArtReleaseImageList(&icons);
    }
    void OnTick(void*) override {
        // Ticks retry icons that were not in yet; slots that are empty or already ready return at
        // once.
        for (uint32_t slot = 0; slot < 2; ++slot) RequestIcon(slot);
    }
    // Each ready icon in its frame (and the elite mark), 32 x 32 at the left of its half.
    void OnContentBuild(void* p1) override {
        const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
        if (!m || !(m->layers & 1)) return;
        const float half = m->clientW * 0.5f, top = m->clientH - FrameGetFontHeight(m_frameId) * 0.5f;
        for (uint32_t slot = 0; slot < 2; ++slot) {
            if (!m_skills[slot] || !m_iconReady[slot] || !m_icons[slot]) continue;
            if (HGrTexture texture = ArtTexture(UiSkillGetIconFileId(m_skills[slot], true), UI_ICON_TEXTURE_FLAGS)) {
                // Image 0 is overwritten on each build. The frame then goes in with replace, which
                // clears an elite mark left by an earlier skill, and only after that is the mark
                // blended on top, so the order matters.
                FrameImageListSetImage(m_icons[slot], 0, texture, {0, 0}, 0, 0);
                HandleClose(HandleOf(texture));
            }
            if (s_overlaysSkills) {
                FrameImageListCopyImage(m_icons[slot], 0, s_overlaysSkills, OVERLAY_FRAME, OVERLAY_REPLACE);
                if (ConstSkillGet(m_skills[slot])->flags & SKILLFLAG_ELITE)
                    FrameImageListCopyImage(m_icons[slot], 0, s_overlaysSkills, OVERLAY_ELITE, OVERLAY_BLEND);
            }
            // In a row 400 wide, slot 1 has its icon from x = 200 to 232, its upper edge half a
            // font height below the row's top.
            const MathRect rect = {half * slot, top - ICON_SIDE, half * slot + ICON_SIDE, top};
            FrameContentAddImage(m_frameId, &rect, m_icons[slot], 0, 0, nullptr);
        }
    }
    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m || m->clientW <= 0.0f || m->clientH <= 0.0f) return;
        const float half = m->clientW * 0.5f, gap = FrameGetFontHeight(m_frameId) * 0.5f;
        for (uint32_t slot = 0; slot < 2; ++slot) {
            const MathVec2 offset = {half * slot + ICON_SIDE + gap, 0.0f};
            // The text takes what the icon and gap leave of the half: with half 200 and gap 7,
            // slot 1 starts at 239 and is 161 wide. The minimum of 1 keeps the width positive in a
            // narrow row.
            const MathVec2 size = {std::max(half - ICON_SIDE - gap, 1.0f), m->clientH};
            FrameSetRect(FrameGetChild(m_frameId, slot), &offset, &size);
        }
    }
    // Takes exactly two records. Refill may send a row new skills at any time, so the ready flags
    // are cleared and the icons asked for again, even if the skill is the same.
    void Set(const SkillListRecord pair[2]) {
        for (uint32_t slot = 0; slot < 2; ++slot) {
            const SkillListRecord& r = pair[slot];
            m_skills[slot] = r.skill;
            m_iconReady[slot] = false;
            const uint32_t text = FrameGetChild(m_frameId, slot);
            CtlTextSetText(text, r.skill ? r.name : u"");
            if (!r.skill) continue;
            const uint32_t color =
                ConstSkillGet(r.skill)->flags & SKILLFLAG_ELITE ? STORE_SKILL_COLOR_ELITE : STORE_SKILL_COLOR;
            FrameSendMsg(text, CTL_TEXT_MSG_SET_COLOR, (void*)&color, nullptr);
            RequestIcon(slot);
        }
    }

private:
    static constexpr float ICON_SIDE = 32.0f;

    // Icons come through the store's art cache; a slot redraws once its icon is in.
    void RequestIcon(uint32_t slot) {
        if (!m_skills[slot] || m_iconReady[slot]) return;
        // Once the request succeeds, the flag stops further asking and the invalidate brings on
        // the build that draws the icon. Otherwise nothing changes and the next tick tries again.
        if (StoreFileRequest(UiSkillGetIconFileId(m_skills[slot], true), 1)) {
            m_iconReady[slot] = true;
            FrameInvalidate(m_frameId);
        }
    }

    // 0 means an empty slot, which gets no icon request and no drawing.
    uint32_t m_skills[2] = {};
    bool m_iconReady[2] = {};
    HFrameImageList m_icons[2] = {};
};

}  // namespace

uint32_t StoreSkillProfessionText(uint32_t profession) {
    if (profession == 0) return 57818;
    // Professions 1 to 8 have consecutive texts, 2041 to 2048; 0, 9 and 10 have their own. Any
    // value above 10 gets the text of 10.
    if (profession <= 8) return 2040 + profession;
    return profession == 9 ? 31548 : 31549;
}

void StoreSkillListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The instance slot can still be empty when a message arrives, so list may be null and both
    // cases below test it.
    CSkillList* list = hdr->param && *hdr->param ? static_cast<CSkillList*>(UiCtlInstanceGet(hdr)) : nullptr;
    switch (hdr->msgId) {
        case STORE_SKILL_LIST_MSG_SHOW:
            // Ignored without a place for the counts, since ShowEntry writes to it
            // unconditionally.
            if (list && p2) list->ShowEntry(StoreMsgValue(p1), (uint32_t*)p2);
            return;
        case FRAME_MSG_TEXT_RESOLVED:
            if (list && p1) {
                const FrameTextResolvedMsg* m = (const FrameTextResolvedMsg*)p1;
                list->OnNameResolved(m->tag, m->text);
            }
            return;
    }
    UiCtlInstance<CSkillList>(hdr, p1, p2);
}

void StoreSkillHeaderProc(const FrameMsgHdr* hdr, void* p1, void* p2) { UiCtlInstance<CSkillHeader>(hdr, p1, p2); }

void StoreSkillRowProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Class load and unload concern the shared overlay list, not a single row, so they are handled
    // before any instance is touched. The assert catches a second load without an unload between,
    // which would lose the first list.
    if (hdr->msgId == FRAME_MSG_CLASS_LOAD) {
        ASSERT_TEXT(!s_overlaysSkills, "!s_overlaysSkills");
        s_overlaysSkills = UiArtCreateImageList(0, 7, OVERLAY_ART, {56, 56}, {256, 128}, OVERLAY_IMAGES);
        return;
    }
    if (hdr->msgId == FRAME_MSG_CLASS_UNLOAD) {
        UiArtReleaseImageList(&s_overlaysSkills);
        return;
    }
    if (hdr->msgId == STORE_SKILL_ROW_MSG_SET) {
        // p1 must point to two records, as Set reads both; a null p1 or a row without an instance
        // is ignored.
        if (p1 && hdr->param && *hdr->param) static_cast<CSkillRow*>(UiCtlInstanceGet(hdr))->Set((const SkillListRecord*)p1);
        return;
    }
    UiCtlInstance<CSkillRow>(hdr, p1, p2);
}
