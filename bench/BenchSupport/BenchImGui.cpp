/*
 * Runs Dear ImGui without a window or renderer, stopping at the draw data. Each Begin must be
 * paired with an End before the next Begin.
 */
#include "BenchSupport/BenchImGui.h"

CBenchImGui::CBenchImGui() {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1024, 768);
    io.IniFilename = nullptr;
    unsigned char* pixels;
    int w, h;
    // Called to build the atlas; the returned pixels go unused.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
}

CBenchImGui::~CBenchImGui() { ImGui::DestroyContext(); }

void CBenchImGui::Begin(const char* name, ImVec2 at, ImVec2 size) {
    ImGui::GetIO().DeltaTime = 0.016f;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(at);
    ImGui::SetNextWindowSize(size);
    ImGui::Begin(name, nullptr, ImGuiWindowFlags_NoDecoration);
}

size_t CBenchImGui::End() {
    ImGui::End();
    ImGui::Render();
    return (size_t)ImGui::GetDrawData()->TotalVtxCount;
}
