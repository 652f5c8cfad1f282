/*
 * Places frames by named forms: a form has a design size and controls, each with a rectangle and
 * letters for the edges it keeps to. Forms come from profile sections or from tables in code.
 * Applying one to a frame finds the child for each control, stores the control's index in the
 * child and queues its layout; size and position are later worked out from that index, the
 * control's form and a reference size. A form must therefore be loaded or defined before it is
 * applied, and the tables must outlast the bindings made from them.
 */
#include "Engine/Frame/FrameForm.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Base/Os/Win32/Path.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Base/Services/Profile.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameTree.h"

// Forms are kept sorted by the case-insensitive hash of their names; their controls lie
// one after another in file order, each form owning a run of them. A frame's binding holds
// the index of the control that places it and the hash of the form applied to it.

namespace {

struct FrameFormInts {
    int32_t x, y;
};

FrameFormInts Ints(MathVec2 v) { return {(int32_t)std::lround(v.x), (int32_t)std::lround(v.y)}; }

struct FrameFormSpec {
    uint32_t nameHash;
    uint16_t defSizeX, defSizeY;
    uint16_t firstCtl, ctlCount;
    uint32_t scaleMode;
};

struct FrameCtlSpec {
    uint32_t key;  // the key's name hash, or the child code of a form defined in code
    // The form is found again by hash and not by index, because inserting a form shifts those
    // after it.
    uint32_t formHash;
    uint32_t flags;
    int16_t x, y;
    uint16_t w, h;
    uint16_t defW, defH;
};

// Control indexes are 16 bits in the form records: the tables stop there.
constexpr uint32_t FORM_CTL_MAX = 0xFFFF;
constexpr uint32_t FORM_HORIZONTAL = FRAME_FORM_LEFT | FRAME_FORM_RIGHT | FRAME_FORM_HCENTER;
constexpr uint32_t FORM_VERTICAL = FRAME_FORM_TOP | FRAME_FORM_BOTTOM | FRAME_FORM_VCENTER;

Array<FrameFormSpec> s_forms;
// Grows at its end and is cleared only as a whole, so the indexes held by forms and frames stay
// good when more forms are added.
Array<FrameCtlSpec> s_ctlSpecs;

// The index where a form of that hash is or would go.
uint32_t FormLowerBound(uint32_t hash) {
    const FrameFormSpec* at = std::lower_bound(s_forms.Ptr(), s_forms.Term(), hash,
                                               [](const FrameFormSpec& f, uint32_t h) { return f.nameHash < h; });
    return (uint32_t)(at - s_forms.Ptr());
}

const FrameFormSpec* FormFind(uint32_t hash) {
    uint32_t i = FormLowerBound(hash);
    return i < s_forms.Count() && s_forms[i].nameHash == hash ? &s_forms[i] : nullptr;
}

// Appends the form, then rotates it into its sorted place: adding 20 to 10, 30, 40 gives 10, 30,
// 40, 20 and then 10, 20, 30, 40. The binary search in FormLowerBound depends on this order. A
// pointer to a form taken earlier must not be used after an insertion.
FrameFormSpec* FormInsert(const FrameFormSpec& form) {
    uint32_t at = FormLowerBound(form.nameHash);
    s_forms.Add(form);
    FrameFormSpec* data = s_forms.Ptr();
    std::rotate(data + at, data + s_forms.Count() - 1, data + s_forms.Count());
    return &s_forms[at];
}

uint32_t FormLetters(const char16_t* text) {
    uint32_t flags = 0;
    for (; text && *text; ++text) {
        // Setting bit 0x20 turns B (0x42) into b (0x62), so either case works.
        switch (*text | 0x20) {  // ASCII letters to lower case
        case u'b': flags |= FRAME_FORM_BOTTOM; break;
        case u'l': flags |= FRAME_FORM_LEFT; break;
        case u'r': flags |= FRAME_FORM_RIGHT; break;
        case u't': flags |= FRAME_FORM_TOP; break;
        case u's': flags |= FRAME_FORM_SCREEN; break;
        case u'h': flags |= FRAME_FORM_HCENTER; break;
        case u'v': flags |= FRAME_FORM_VCENTER; break;
        default: break;  // other characters mean nothing
        }
    }
    return flags;
}

// Reads one section as a form; controls are appended to s_ctlSpecs.
void FormLoadSection(HProfile profile, const char16_t* section) {
    uint32_t hash = StrHashI(section);
    // The first form with a hash stays; a later section is dropped whole, controls included.
    if (FormFind(hash)) {
        LogMsg(LOG_ERROR, u"Frame: Form '%s' hashes to same value as an existing form.", section);
        return;
    }
    // The run starts at the current end of the control table. Its length is known once the keys
    // have been read, so the form is inserted last.
    FrameFormSpec form = {hash, 0, 0, (uint16_t)s_ctlSpecs.Count(), 0, FRAME_FORM_SCALE_NONE};
    form.defSizeX = (uint16_t)ProfileGetUnsigned(profile, section, u"DefSize", 0, 0);
    form.defSizeY = (uint16_t)ProfileGetUnsigned(profile, section, u"DefSize", 0, 1);
    if (!StrCmpI(ProfileGetString(profile, section, u"ScaleMode", u"", 0), u"contain")) {
        // Scaling divides by the design size: without one the form keeps its letters.
        if (form.defSizeX && form.defSizeY) {
            form.scaleMode = FRAME_FORM_SCALE_CONTAIN;
        } else {
            LogMsg(LOG_ERROR, u"Frame: Form '%s' scales with 'contain' but has no 'DefSize'; it is not scaled.",
                   section);
        }
    }

    HProfKeyEnum keys = ProfileKeyEnumCreate(profile, section);
    while (const char16_t* key = ProfileKeyEnumNext(keys)) {
        if (!StrCmpI(key, u"DefSize") || !StrCmpI(key, u"ScaleMode")) continue;
        uint32_t keyHash = StrHashI(key);
        bool taken = false;
        // Looks through this form's controls alone: different forms may use the same key.
        for (uint32_t i = form.firstCtl; i < s_ctlSpecs.Count() && !taken; ++i) taken = s_ctlSpecs[i].key == keyHash;
        if (taken) {
            LogMsg(LOG_ERROR,
                   u"Frame: Control key '%s' in form '%s' hashes to the same value as another key in the same "
                   u"section.",
                   key, section);
            continue;
        }
        if (s_ctlSpecs.Count() >= FORM_CTL_MAX) {
            LogMsg(LOG_ERROR, u"Frame: Control '%s' in form '%s' is one control too many; it is ignored.", key,
                   section);
            continue;
        }
        FrameCtlSpec ctl;
        ctl.key = keyHash;
        ctl.formHash = hash;
        // The values of a key, from 0 on, are x, y, width, height, letters, default width and
        // default height.
        ctl.flags = FormLetters(ProfileGetString(profile, section, key, u"", 4));
        ctl.x = (int16_t)ProfileGetInt(profile, section, key, 0, 0);
        ctl.y = (int16_t)ProfileGetInt(profile, section, key, 0, 1);
        ctl.w = (uint16_t)ProfileGetUnsigned(profile, section, key, 0, 2);
        ctl.h = (uint16_t)ProfileGetUnsigned(profile, section, key, 0, 3);
        ctl.defW = (uint16_t)ProfileGetUnsigned(profile, section, key, 0, 5);
        ctl.defH = (uint16_t)ProfileGetUnsigned(profile, section, key, 0, 6);
        s_ctlSpecs.Add(ctl);
        // L alone and T alone do without a design size, being measured from the reference's top
        // left corner. For other letters its absence is logged, and the control is kept all the
        // same.
        if (!(ctl.flags & FRAME_FORM_SCREEN)) {
            if ((ctl.flags & FORM_HORIZONTAL) != FRAME_FORM_LEFT && !form.defSizeX)
                LogMsg(LOG_ERROR, u"Control '%s' in form '%s' requires a non-zero 'DefSize' width value", key, section);
            if ((ctl.flags & FORM_VERTICAL) != FRAME_FORM_TOP && !form.defSizeY)
                LogMsg(LOG_ERROR, u"Control '%s' in form '%s' requires a non-zero 'DefSize' height value", key,
                       section);
        }
    }
    HandleClose(HandleOf(keys));
    form.ctlCount = (uint16_t)(s_ctlSpecs.Count() - form.firstCtl);
    FormInsert(form);
}

const FrameCtlSpec* CtlOf(const Frame* frame) {
    int32_t index = frame->form.m_ctlSpec;
    // A negative index means that no control places the frame; the callers then answer with zeros
    // or false.
    if (index < 0) return nullptr;
    ASSERT_TEXT((uint32_t)index < s_ctlSpecs.Count(), "m_ctlSpec < s_ctlSpecs.Count()");
    return &s_ctlSpecs[(uint32_t)index];
}

const FrameFormSpec& FormOf(const FrameCtlSpec* ctl) {
    const FrameFormSpec* form = FormFind(ctl->formHash);
    ASSERT_TEXT(form, "dlgSpec");
    return *form;
}

// The reference size: the screen's for an S control, else the parent's client size.
FrameFormInts FormReference(const FrameCtlSpec* ctl, FrameFormInts parentSize) {
    if (!(ctl->flags & FRAME_FORM_SCREEN)) return parentSize;
    MathVec2 screen;
    FrameGetScreenSize(&screen);
    return {(int32_t)std::lround(screen.x), (int32_t)std::lround(screen.y)};
}

// The contain scale of the form for reference size r; false when nothing scales.
bool FormScale(const FrameFormSpec& form, FrameFormInts r, float* s) {
    if (form.scaleMode == FRAME_FORM_SCALE_NONE) return false;
    ASSERT_TEXT(form.defSizeX > 0 && form.defSizeY > 0, "dlgSpec.defSizeX > 0 && dlgSpec.defSizeY > 0");
    // A reference of 0 x 0 gives no scale. Otherwise the smaller ratio counts, so that the whole
    // form fits: a design of 800 x 600 in 1600 x 900 gives min(2, 1.5) = 1.5.
    if (!r.x && !r.y) return false;
    *s = std::min((float)r.x / (float)form.defSizeX, (float)r.y / (float)form.defSizeY);
    // At exactly 1 the answer is false too, and the callers go by the letters.
    return *s != 1.0f;
}

Frame* FormTarget(uint32_t frameId) { return frameId ? IFrame::FrameFromId(frameId) : IFrame::FrameGetRoot(); }

// A form file's name for the log: an archive file's path is two characters of its id's bits,
// which read as nothing, so it is named by the id.
void FormFileLogName(const char16_t* filename, char16_t* out, uint32_t chars) {
    uint32_t stream = 0;
    char id[16];
    if (uint32_t fileId = ExtractArchiveFileId(filename, &stream)) {
        // Padded to eight characters including the 0x, so 0x1234 reads 0x001234. The widest id
        // takes ten, which fits the buffer.
        snprintf(id, sizeof(id), "%#08x", fileId);
        uint32_t i = 0;
        for (; id[i] && i + 1 < chars; ++i) out[i] = (char16_t)id[i];
        out[i] = 0;
        return;
    }
    StrCopy(out, filename, chars);
}

}  // namespace

void FrameLoadFormFile(const char16_t* filename) {
    ASSERT_TEXT(filename, "filename");
    HProfile profile = ProfileCreate();
    if (!ProfileAddFile(profile, filename)) {
        char16_t name[PATH_MAX_CHARS];
        FormFileLogName(filename, name, PATH_MAX_CHARS);
        LogMsg(LOG_ERROR, u"Frame: Failed to load form file %s", name);
        HandleClose(HandleOf(profile));
        return;
    }
    // Loading keeps hashes and numbers but no pointers into the profile, so it can be closed right
    // after.
    IFrame::FrameFormLoadProfile(profile);
    HandleClose(HandleOf(profile));
}

void IFrame::FrameFormLoadProfile(HProfile profile) {
    HProfSectionEnum sections = ProfileSectionEnumCreate(profile);
    while (const char16_t* section = ProfileSectionEnumNext(sections)) FormLoadSection(profile, section);
    HandleClose(HandleOf(sections));
}

void FrameDefineForm(uint32_t frameId, const char16_t* formName, int32_t defSizeX, int32_t defSizeY,
                     uint32_t controlCount, const FrameFormControl* controls) {
    ASSERT_TEXT(formName, "formName");
    ASSERT_TEXT(controlCount, "formControlCount");
    ASSERT_TEXT(controls, "formControls");
    uint32_t hash = StrHashI(formName);
    // A form already known by this name, from a file or an earlier call, is kept and the controls
    // passed here are ignored. The call can thus be repeated for each frame that uses the form,
    // and a form file loaded first takes precedence over the table in code.
    if (!FormFind(hash)) {
        ASSERT(s_ctlSpecs.Count() + controlCount <= FORM_CTL_MAX);
        FrameFormSpec form = {hash,
                              (uint16_t)defSizeX,
                              (uint16_t)defSizeY,
                              (uint16_t)s_ctlSpecs.Count(),
                              (uint16_t)controlCount,
                              FRAME_FORM_SCALE_NONE};
        for (uint32_t i = 0; i < controlCount; ++i) {
            const FrameFormControl& c = controls[i];
            // The added flag makes FrameApplyForm read the key as a child code instead of a name
            // hash.
            s_ctlSpecs.Add({c.childCode, hash, c.flags | FRAME_FORM_BY_CODE, (int16_t)c.x, (int16_t)c.y,
                            (uint16_t)c.w, (uint16_t)c.h, (uint16_t)c.defW, (uint16_t)c.defH});
        }
        FormInsert(form);
    }
    FrameApplyForm(frameId, formName);
}

bool FrameApplyForm(uint32_t frameId, const char16_t* formName) {
    ASSERT_TEXT(formName, "formName");
    Frame* frame = FormTarget(frameId);
    const FrameFormSpec* form = FormFind(StrHashI(formName));
    if (!form) return false;
    frame->form.m_formHash = form->nameHash;
    // Taken from the frame, because frameId may be 0 for the root.
    uint32_t id = frame->msg.m_id;
    for (uint32_t i = form->firstCtl; i < (uint32_t)form->firstCtl + form->ctlCount; ++i) {
        const FrameCtlSpec& ctl = s_ctlSpecs[i];
        Frame* child = nullptr;
        if (ctl.flags & FRAME_FORM_BY_CODE) {
            uint32_t childId = FrameGetChild(id, ctl.key);
            child = childId ? IFrame::FrameFromId(childId) : nullptr;
        } else {
            child = IFrame::FrameFindByName(frame, ctl.key);
        }
        // A control without a child is passed over: this call binds the children that exist now,
        // not those created later. Children that the form does not mention keep the binding they
        // had.
        if (!child) continue;
        child->form.m_ctlSpec = (int32_t)i;
        IFrame::FrameLayoutQueue(child);
    }
    return true;
}

void FrameFormResetAll() {
    // Frames are not unbound here: while the table is empty, asking for the size of a frame still
    // bound to a control fails the check in CtlOf.
    s_forms.SetCount(0);
    s_ctlSpecs.SetCount(0);
}

namespace {

FrameFormInts FormControlSize(const Frame* frame, FrameFormInts parentSize) {
    const FrameCtlSpec* ctl = CtlOf(frame);
    if (!ctl) return {0, 0};
    const FrameFormSpec& form = FormOf(ctl);
    FrameFormInts r = FormReference(ctl, parentSize);
    float s;
    if (FormScale(form, r, &s)) return {(int32_t)((float)ctl->w * s), (int32_t)((float)ctl->h * s)};
    FrameFormInts out = {ctl->w, ctl->h};
    // Keeping both edges keeps both designed gaps: width 200 in a form of 800, with a reference of
    // 1000, gives 200 + 1000 - 800 = 400. At a reference of 500 the sum is -100, raised to 1. A
    // width of 0 is not stretched.
    if (ctl->w && (ctl->flags & FRAME_FORM_LEFT) && (ctl->flags & FRAME_FORM_RIGHT))
        out.x = std::max(ctl->w + r.x - form.defSizeX, 1);
    if (ctl->h && (ctl->flags & FRAME_FORM_TOP) && (ctl->flags & FRAME_FORM_BOTTOM))
        out.y = std::max(ctl->h + r.y - form.defSizeY, 1);
    return out;
}

FrameFormInts FormControlPos(const Frame* frame, FrameFormInts parentScreenPos, FrameFormInts parentSize,
                               FrameFormInts frameSize) {
    const FrameCtlSpec* ctl = CtlOf(frame);
    if (!ctl) return {0, 0};
    const FrameFormSpec& form = FormOf(ctl);
    FrameFormInts r = FormReference(ctl, parentSize);
    FrameFormInts out;
    float s;
    if (FormScale(form, r, &s)) {
        // Centres the scaled form in the reference, then adds the control's scaled offset: 800 x
        // 600 at scale 1.5 in 1600 x 900 leaves (1600 - 1200) / 2 = 200 at the left, so x 10 lands
        // at 200 + 15 = 215. The margin at the top is 0 here.
        out.x = (int32_t)((float)r.x - s * (float)form.defSizeX) / 2 + (int32_t)(s * (float)ctl->x);
        out.y = (int32_t)(s * (float)ctl->y) + (int32_t)((float)r.y - s * (float)form.defSizeY) / 2;
    } else {
        // L goes before R and R before H, and likewise T, B and V: when both edges are kept,
        // FormControlSize has done the stretching and the near edge fixes the place.
        uint32_t f = ctl->flags;
        // R keeps the designed gap: x 700 and width 80 in 800 leave 20, so at a reference of 1000
        // a frame 80 wide goes to 1000 - 20 - 80 = 900. H makes x an offset from the centred
        // place. Without a letter the distance between the centres is kept: x 300 and width 100
        // lie 50 left of the middle, so at 1000 a frame 100 wide goes to 400, its centre at 450.
        if (f & FRAME_FORM_LEFT) out.x = ctl->x;
        else if (f & FRAME_FORM_RIGHT) out.x = r.x + (ctl->x + ctl->w - form.defSizeX) - frameSize.x;
        else if (f & FRAME_FORM_HCENTER) out.x = r.x / 2 - frameSize.x / 2 + ctl->x;
        else out.x = ctl->w / 2 + r.x / 2 - form.defSizeX / 2 - frameSize.x / 2 + ctl->x;
        if (f & FRAME_FORM_TOP) out.y = ctl->y;
        else if (f & FRAME_FORM_BOTTOM) out.y = r.y + (ctl->y + ctl->h - form.defSizeY) - frameSize.y;
        else if (f & FRAME_FORM_VCENTER) out.y = r.y / 2 - frameSize.y / 2 + ctl->y;
        else out.y = ctl->h / 2 + r.y / 2 - form.defSizeY / 2 - frameSize.y / 2 + ctl->y;
    }
    // The place is a screen position so far; taking off the parent's own makes it relative to the
    // parent, as for other controls.
    if (ctl->flags & FRAME_FORM_SCREEN) {
        out.x -= parentScreenPos.x;
        out.y -= parentScreenPos.y;
    }
    return out;
}

}  // namespace

void IFrame::FrameFormConstruct(Frame*) {}

void FrameFormGetDefaultSize(MathVec2* out, const Frame* frame) {
    // The default size is given as written in the control, without the form's scale.
    const FrameCtlSpec* ctl = CtlOf(frame);
    *out = ctl ? MathVec2{(float)ctl->defW, (float)ctl->defH} : MathVec2{0, 0};
}

void FrameFormGetDesignSize(MathVec2* out, const Frame* frame) {
    *out = {0, 0};
    // This value stands for a frame with no form applied, which has a design size of 0 x 0.
    if (frame->form.m_formHash == 0xFFFFFFFFu) return;
    const FrameFormSpec* form = FormFind(frame->form.m_formHash);
    ASSERT_TEXT(form, "dlgSpec");
    *out = {(float)form->defSizeX, (float)form->defSizeY};
}

bool FrameFormIsScreenRelative(const Frame* frame) {
    const FrameCtlSpec* ctl = CtlOf(frame);
    return ctl && (ctl->flags & FRAME_FORM_SCREEN);
}

void FrFormControlSize(MathVec2* out, const Frame* frame, MathVec2 reference) {
    FrameFormInts size = FormControlSize(frame, Ints(reference));
    *out = {(float)size.x, (float)size.y};
}

void FrFormControlPos(MathVec2* out, const Frame* frame, MathVec2 parentPos, MathVec2 reference,
                      MathVec2 frameSize) {
    FrameFormInts pos = FormControlPos(frame, Ints(parentPos), Ints(reference), Ints(frameSize));
    *out = {(float)pos.x, (float)pos.y};
}
