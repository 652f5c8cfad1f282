// The alert box on SDL's offscreen video driver, each case in a child of its own: focus
// moves, keys and clicks on its controls, the link opened through the URL layer's opener
// (a script that writes its argument into a pipe), and a golden image of the question.
#include "Game/Alert/Box/AlertBox.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "Base/Rtl/Prop.h"
#include "Base/Services/Url.h"
#include "Base/Services/UrlTestHooks.h"
#include "support/GoldenImage.h"
#include "support/InChild.h"
#include "support/TempDir.h"

namespace {

class CTestAlertBox : public CAlertBox {
public:
    bool IsShiftDown() override { return m_shift; }
    void Paint(uint8_t* bits, const OsWindowSize& size) override {
        CAlertBox::Paint(bits, size);
        m_image.assign(bits, bits + (size_t)size.width * size.height * 3);
        m_size = size;
    }

    void Key(uint32_t key) {
        DnDlgOnEvent(this, {OS_INPUT_KIND_KEY_DOWN, 0, 0, key, 0, nullptr});
        DnDlgOnEvent(this, {OS_INPUT_KIND_KEY_UP, 0, 0, key, 0, nullptr});
    }
    void Mouse(OsInputKind kind, int32_t x, int32_t y) { DnDlgOnEvent(this, {kind, x, y, 0, 0, nullptr}); }
    // The id of the control with the flags; -1 when none has them.
    int32_t With(uint32_t flags) {
        for (uint32_t i = 0; i < Count(); ++i)
            if ((At(i)->m_flags & flags) == flags) return (int32_t)At(i)->m_id;
        return -1;
    }

    bool m_shift = false;
    std::vector<uint8_t> m_image;
    OsWindowSize m_size = {};
};

void Headless() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    PropContextSet(PropContextCreate(PROP_CONTEXT_INTERACTIVE));
    UrlSetLanguage(0);
}

constexpr uint32_t LINK = 1;  // an address of the URL table

TEST(AlertBox, TabAndShiftTabWrapAroundTheFocusTakingControls) {
    EXPECT_IN_CHILD({
        Headless();
        CTestAlertBox box;
        ASSERT_TRUE(box.Open(CAlertBox::ALERT_QUESTION, "Question?", "More.", LINK));
        EXPECT_EQ(box.With(DN_CTL_FOCUSED | DN_CTL_DRAW_DEFAULT), 2);  // Yes, highlighted
        std::vector<int32_t> forward;
        for (int i = 0; i < 3; ++i) {
            box.Key(OS_INPUT_KEY_TAB);
            forward.push_back(box.With(DN_CTL_FOCUSED));
        }
        EXPECT_EQ(forward, (std::vector<int32_t>{3, 1, 2}));
        // On the link (no push button of its own kind) the default button keeps the highlight.
        box.m_shift = true;
        box.Key(OS_INPUT_KEY_TAB);
        EXPECT_EQ(box.With(DN_CTL_FOCUSED), 1);
        EXPECT_EQ(box.With(DN_CTL_DRAW_DEFAULT), 1);
        box.Destroy();
    });
}

static int s_minimized = 0;

// The link minimises the game first while the interface root has handed in its window's
// minimiser (the graphics device exists); without one it only opens the address.
TEST(AlertBox, EnterOnTheLinkOpensItThenEnterAnswersOk) {
    for (bool device : {true, false}) {
        SCOPED_TRACE(device);
        EXPECT_IN_CHILD({
            Headless();
            s_minimized = 0;
            void (*minimize)() = [] { ++s_minimized; };
            AlertSetGameMinimizer(device ? minimize : nullptr);
            CTempDir dir;
            const std::string fifo = dir.Path() + "/opened", script = dir.Path() + "/opener";
            ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
            std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << fifo << "'\n";
            chmod(script.c_str(), 0700);
            UrlTestSetOpener(script.c_str());

            CTestAlertBox box;
            ASSERT_TRUE(box.Open(CAlertBox::ALERT_MESSAGE, "Message.", nullptr, LINK));
            box.m_shift = true;
            box.Key(OS_INPUT_KEY_TAB);  // from OK back to the link
            ASSERT_EQ(box.With(DN_CTL_FOCUSED), 1);
            box.Key(OS_INPUT_KEY_RETURN);
            EXPECT_FALSE(box.m_closed);
            std::string opened;
            std::ifstream(fifo) >> opened;  // waits for the opener
            char url[260];
            UrlGet(LINK, sizeof(url), url);
            EXPECT_EQ(opened, url);
            EXPECT_EQ(s_minimized, device ? 1 : 0);
            EXPECT_EQ(box.With(DN_CTL_FOCUSED | DN_CTL_DRAW_DEFAULT), 2);
            box.Key(OS_INPUT_KEY_RETURN);
            EXPECT_TRUE(box.m_closed);
            EXPECT_EQ(s_minimized, device ? 1 : 0);  // OK only closes
            box.Destroy();
            AlertSetGameMinimizer(nullptr);
        });
    }
}

TEST(AlertBox, APressReleasedElsewhereDoesNothingAndAClosedQuestionAnswersNo) {
    EXPECT_IN_CHILD({
        Headless();
        CTestAlertBox box;
        ASSERT_TRUE(box.Open(CAlertBox::ALERT_QUESTION, "Question?", "More.", LINK));
        box.Mouse(OS_INPUT_KIND_BUTTON_DOWN, 250, 170);  // on Yes
        EXPECT_EQ(box.With(DN_CTL_PRESSED), 2);
        box.Mouse(OS_INPUT_KIND_BUTTON_UP, 100, 50);
        EXPECT_FALSE(box.m_closed);
        EXPECT_EQ(box.With(DN_CTL_PRESSED), -1);
        box.Mouse(OS_INPUT_KIND_BUTTON_DOWN, 350, 170);  // No
        box.Mouse(OS_INPUT_KIND_BUTTON_UP, 350, 170);
        EXPECT_TRUE(box.m_closed);
        EXPECT_FALSE(box.m_result);
        box.Destroy();

        // Closed from its frame: the pump ends with the window and the answer is no.
        CTestAlertBox closed;
        ASSERT_TRUE(closed.Open(CAlertBox::ALERT_QUESTION, "Question?", "More.", LINK));
        closed.Close();
        closed.Run();
        EXPECT_FALSE(closed.m_result);
        closed.Destroy();
    });
}

TEST(AlertBox, TheQuestionLooksAsItsImage) {
    EXPECT_IN_CHILD({
        Headless();
        CTestAlertBox box;
        ASSERT_TRUE(box.Open(CAlertBox::ALERT_QUESTION, "The graphics device could not be created. Try again?",
                             "Your display driver may be out of date.", LINK));
        OsWindowRedraw(&box);
        ASSERT_EQ(box.m_size.width, 600);
        ASSERT_EQ(box.m_size.height, 200);
        std::vector<uint32_t> argb;
        for (size_t i = 0; i + 2 < box.m_image.size(); i += 3)
            argb.push_back(0xFF000000u | box.m_image[i + 2] << 16 | box.m_image[i + 1] << 8 | box.m_image[i]);
        Golden::ExpectMatches(argb, 600, 200, std::string(TV_GOLDEN_DIR) + "/AlertQuestion.png",
                              {0, 0, 0});
        box.Destroy();
    });
}

}  // namespace
