// Dear ImGui as the peer of the benchmarks of screens: one context for one benchmark's run on
// a 1024 x 768 display, no settings file, and the font atlas built before the first frame so
// no timed frame pays for it. A frame is one undecorated window placed where asked; its end
// gives the draw data's vertex count, which the benchmark keeps so nothing is optimised away.
#pragma once

#include <imgui.h>

#include <cstddef>

class CBenchImGui {
public:
    CBenchImGui();
    ~CBenchImGui();
    CBenchImGui(const CBenchImGui&) = delete;
    CBenchImGui& operator=(const CBenchImGui&) = delete;

    // Starts a frame of 16 ms with the window `name` at `at` of `size`.
    void Begin(const char* name, ImVec2 at, ImVec2 size);
    // Ends the window and the frame, builds the draw data and returns its vertex count.
    size_t End();
};
