/*
 * Checks how forms, loaded from text or defined in code, size and place the child frames of a
 * dialog. The fixture creates the dialog, a test loads a form and creates children named after its
 * controls, and FrameApplyForm ties the two together. Sizes and positions are then asked for with
 * parent sizes the test makes up, so the dialog itself is never resized. Loaded forms belong to no
 * dialog, which is why the fixture resets them around a test. Two tests outside the fixture cover
 * the log lines for form files that cannot be loaded.
 */
#include "Engine/Frame/FrameForm.h"

#include <gtest/gtest.h>

#include <string>

#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Str.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInternal.h"
#include "support/FrameHarness.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

// Whole units, as forms place controls.
struct FrameFormInts {
    int32_t x, y;
};

MathVec2 Vec(FrameFormInts v) { return {(float)v.x, (float)v.y}; }
// The casts cut toward zero, so 449.9 would read as 449 and -89.5 as -89; the layouts below are
// chosen to come out whole.
FrameFormInts Ints(MathVec2 v) { return {(int32_t)v.x, (int32_t)v.y}; }

FrameFormInts Size(const Frame* frame, FrameFormInts reference) {
    MathVec2 out;
    FrFormControlSize(&out, frame, Vec(reference));
    return Ints(out);
}

// The control's size is handed in, not looked up, so for a stretched or scaled control the caller
// passes what Size gives for the same reference.
FrameFormInts Pos(const Frame* frame, FrameFormInts parentPos, FrameFormInts reference, FrameFormInts frameSize) {
    MathVec2 out;
    FrFormControlPos(&out, frame, Vec(parentPos), Vec(reference), Vec(frameSize));
    return Ints(out);
}

FrameFormInts Design(const Frame* frame) {
    MathVec2 out;
    FrameFormGetDesignSize(&out, frame);
    return Ints(out);
}

FrameFormInts DefSize(const Frame* frame) {
    MathVec2 out;
    FrameFormGetDefaultSize(&out, frame);
    return Ints(out);
}

// Loads form-file text (the byte-order mark is added here) through a profile.
void LoadForms(const char16_t* text) {
    std::u16string body = u"\uFEFF";
    body += text;
    HProfile profile = ProfileCreate();
    // The length counts 16-bit units, the mark included, not bytes.
    ProfileParseText(profile, body.c_str(), (uint32_t)body.size());
    IFrame::FrameFormLoadProfile(profile);
    // Tests apply their forms after this handle is closed, so a loaded form must not depend on the
    // profile.
    HandleClose(HandleOf(profile));
}

// The harness member is constructed before SetUp and destroyed after TearDown, so it exists
// whenever the dialog is created or the forms are reset.
class FrameFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameFormResetAll();
        dialog = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, u"Dialog");
    }
    void TearDown() override { FrameFormResetAll(); }

    // A child of the dialog named after the control that should place it.
    Frame* Child(const char16_t* name) {
        return IFrame::FrameFromId(FrameCreate(dialog, 0, 0, CFrameHarness::Proc(0), nullptr, name));
    }

    CFrameHarness h;
    uint32_t dialog = 0;
};

void ExpectInts(FrameFormInts got, int32_t x, int32_t y) {
    EXPECT_EQ(got.x, x);
    EXPECT_EQ(got.y, y);
}

}  // namespace

TEST_F(FrameFormTest, RightBottomControlKeepsItsDistancesToThoseEdges) {
    // A control reads x, y, width, height, edge letters, default size. The right gap is 400 - (300
    // + 90) = 10 and the bottom gap 300 - (260 + 24) = 16.
    LoadForms(u"[Dlg]\nDefSize=400,300\nOk=300,260,90,24,RB,80,20\n");
    Frame* ok = Child(u"Ok");
    // The section is [Dlg]: form names match without regard to case.
    ASSERT_TRUE(FrameApplyForm(dialog, u"dlg"));
    ExpectInts(Design(IFrame::FrameFromId(dialog)), 400, 300);
    ExpectInts(DefSize(ok), 80, 20);
    // The larger parent puts the control at 1000 - 10 - 90 = 900, 700 - 16 - 24 = 660; the design
    // size gives back 300, 260.
    for (FrameFormInts parent : {FrameFormInts{1000, 700}, FrameFormInts{400, 300}}) {
        SCOPED_TRACE(parent.x);
        ExpectInts(Size(ok, parent), 90, 24);
        FrameFormInts pos = Pos(ok, {0, 0}, parent, {90, 24});
        EXPECT_EQ(parent.x - (pos.x + 90), 10) << "right edge 10 inside";
        EXPECT_EQ(parent.y - (pos.y + 24), 16) << "bottom edge 16 inside";
    }
}

TEST_F(FrameFormTest, LeftRightControlsStretchButNeverBelowOne) {
    // L and R together fix both side gaps, 0 and 300 here, so the width is the parent's less 300:
    // 600 gives 300, while 100 would give -200 and is held at 1.
    LoadForms(u"[Dlg]\nDefSize=400,300\nBar=0,0,100,20,LRT\n");
    Frame* bar = Child(u"Bar");
    FrameApplyForm(dialog, u"Dlg");
    ExpectInts(Size(bar, {600, 300}), 300, 20);
    ExpectInts(Size(bar, {100, 300}), 1, 20);
}

TEST_F(FrameFormTest, ContainScalesTheWholeDesignAndCentresIt) {
    // The scale is the smaller of 1600 / 800 and 900 / 600, so 1.5: the picture becomes 1200 x 900
    // and the spare 400 in width is split into 200 a side.
    LoadForms(u"[Big]\nDefSize=800,600\nScaleMode=Contain\nPic=0,0,800,600,LT\nOk=10,20,100,50,RB\n");
    Frame* pic = Child(u"Pic");
    Frame* ok = Child(u"Ok");
    FrameApplyForm(dialog, u"Big");
    ExpectInts(Size(pic, {1600, 900}), 1200, 900);
    ExpectInts(Pos(pic, {0, 0}, {1600, 900}, {1200, 900}), 200, 0);
    // At exactly the design size nothing scales: the letters place the controls.
    ExpectInts(Pos(ok, {0, 0}, {800, 600}, {100, 50}), 10, 20);
}

// A contain form without a design size would divide by zero: it is logged when it loads
// and placed by its letters.
TEST_F(FrameFormTest, ContainWithoutADesignSizeIsLoggedAndNotScaled) {
    // The capture has to exist before LoadForms, because the message is written during loading,
    // not when the form is applied.
    CLogCapture log;
    LoadForms(u"[Zero]\nScaleMode=contain\nA=5,6,10,10,LT\n");
    EXPECT_TRUE(log.Contains("Form 'Zero' scales with 'contain' but has no 'DefSize'"));
    Frame* a = Child(u"A");
    FrameApplyForm(dialog, u"Zero");
    ExpectInts(Pos(a, {0, 0}, {1600, 900}, {10, 10}), 5, 6);
    ExpectInts(Size(a, {1600, 900}), 10, 10);
}

TEST_F(FrameFormTest, ControlsWithoutLettersKeepTheirOffsetFromTheCentre) {
    // Mid's centre is the design's centre, so in 1000 x 700 it lands at 500 - 50, 350 - 50. With H
    // and V the x and y are added to that centred place: 450 + 170, 300 + 100.
    LoadForms(u"[Dlg]\nDefSize=400,300\nMid=150,100,100,100\nOff=170,100,100,100,HV\n");
    Frame* mid = Child(u"Mid");
    Frame* off = Child(u"Off");
    FrameApplyForm(dialog, u"Dlg");
    ExpectInts(Pos(mid, {0, 0}, {1000, 700}, {100, 100}), 450, 300);
    ExpectInts(Pos(off, {0, 0}, {1000, 700}, {100, 100}), 620, 400);  // x, y: offsets
}

TEST_F(FrameFormTest, ScreenControlsMeasureFromTheScreen) {
    // S makes 10, 10 a screen position, so relative to a parent at 100, 40 it becomes 10 - 100, 10
    // - 40.
    LoadForms(u"[Dlg]\nDefSize=400,300\nTop=10,10,50,50,LTS\n");
    Frame* top = Child(u"Top");
    FrameApplyForm(dialog, u"Dlg");
    EXPECT_TRUE(FrameFormIsScreenRelative(top));
    ExpectInts(Pos(top, {100, 40}, {400, 300}, {50, 50}), -90, -30);
}

TEST_F(FrameFormTest, CollidingNamesAndMissingSizesAreLoggedAndSkipped) {
    CLogCapture log;
    LoadForms(u"[Main]\nDefSize=400,300\nA=1,1,1,1,LT\n");
    // R needs a design width and B a design height to work out the gap, hence one message for each
    // axis.
    LoadForms(u"[MAIN]\nDefSize=10,10\n[Loose]\nB=1,1,1,1,R\nC=1,1,1,1,B\n");
    EXPECT_TRUE(log.Contains("Form 'MAIN' hashes to same value as an existing form."));
    EXPECT_TRUE(log.Contains("Control 'B' in form 'Loose' requires a non-zero 'DefSize' width value"));
    EXPECT_TRUE(log.Contains("Control 'C' in form 'Loose' requires a non-zero 'DefSize' height value"));
    FrameApplyForm(dialog, u"main");
    ExpectInts(Design(IFrame::FrameFromId(dialog)), 400, 300);  // the first form stays
}

TEST_F(FrameFormTest, UnknownFormsChangeNothing) {
    LoadForms(u"[Dlg]\nDefSize=400,300\nOk=1,2,3,4,LT\n");
    Frame* ok = Child(u"Ok");
    EXPECT_FALSE(FrameApplyForm(dialog, u"Nope"));
    // -1 marks a frame that no form control places.
    EXPECT_EQ(ok->form.m_ctlSpec, -1);
    ExpectInts(Design(IFrame::FrameFromId(dialog)), 0, 0);
}

TEST_F(FrameFormTest, FormsInCodeMatchChildCodes) {
    // The child has code 7 and no name, so only the code can tie it to the control below.
    uint32_t child = FrameCreate(dialog, 0, 7, CFrameHarness::Proc(0), nullptr, nullptr);
    const FrameFormControl controls[] = {{7, 30, 40, 50, 60, FRAME_FORM_LEFT | FRAME_FORM_TOP, 0, 0}};
    // No FrameApplyForm follows: defining a form in code also applies it to the dialog.
    FrameDefineForm(dialog, u"Coded", 200, 100, 1, controls);
    Frame* c = IFrame::FrameFromId(child);
    ExpectInts(Pos(c, {0, 0}, {500, 500}, {50, 60}), 30, 40);
    ExpectInts(Size(c, {500, 500}), 50, 60);
}

TEST(FrameFormFile, AMissingFileIsLogged) {
    CLogCapture log;
    CTempDir dir;
    std::string path = dir.Path() + "/none.txt";
    std::u16string wide(path.begin(), path.end());
    FrameLoadFormFile(wide.c_str());
    EXPECT_TRUE(log.Contains("Frame: Failed to load form file " + path));
}

// A form file asked for by its archive id is named by that id, not by the id path's two
// characters.
TEST(FrameFormFile, AMissingArchiveFileIsLoggedByItsId) {
    CLogCapture log;
    char16_t path[3];
    // The id has five hex digits; the log pads it to six, in lower case.
    MakeArchiveFilePath(0x5D4AD, path);
    FrameLoadFormFile(path);
    EXPECT_TRUE(log.Contains("Frame: Failed to load form file 0x05d4ad"));
}
