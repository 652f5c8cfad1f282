// The recording machine behind the Direct3D 9 stand-in: one per process, installed by a
// test. Objects stay registered (by kind and number) after their last release so that
// tests can still ask about them; a call on a released object is a fault of the caller and
// aborts. The back end's calling thread only.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/D3d9/D3d9TestHooks.h"

namespace ID3d9 {

struct Resource;

struct Failure {
    D9_RESULT result;
    uint32_t times;  // 0: until cleared
};

struct Machine {
    D9TestMachine config;
    std::vector<std::string> calls;
    std::unordered_map<std::string, Failure> failures;
    std::unordered_map<std::string, std::vector<Resource*>> objects;  // by kind, number - 1
    D9Device* device;  // the device last created, null once released
    bool lost, resettable;
    uint32_t libraries;  // loaded library handles
    std::vector<D9TestUpDraw> upDraws;
};

Machine& MachineGet();  // fatal when no machine is installed

// Logs one call; `text` is "Kind.Call(args)" with the kind already numbered.
void MachineLog(const std::string& text);
// The injected result of `call` ("Kind.Call"), consuming one of its times; D9_OK for none.
// A failure is logged as "text -> NAME".
D9_RESULT MachineFail(const char* call, const std::string& text);
// Logs the call and answers its injected failure, if any.
D9_RESULT MachineEnter(const char* call, const std::string& text);
// Registers an object of a kind; answers its number (from 1).
int32_t MachineRegister(const char* kind, Resource* resource);
[[noreturn]] void MachineFault(const std::string& what);

std::string FormatName(uint32_t format);
std::string LockFlagNames(uint32_t flags);
// Bytes of a row of `width` pixels, and the rows of a level `height` pixels high (block
// formats count rows of 4 × 4 blocks).
uint32_t FormatRowBytes(uint32_t format, uint32_t width);
uint32_t FormatRows(uint32_t format, uint32_t height);

// What every resource keeps: its description and its storage (one byte vector per face and
// level, face-major). Resource objects are freed at uninstall, not at their last release.
struct Resource {
    virtual ~Resource() = default;

    std::string kind;
    int32_t number = 0;
    uint32_t refs = 1;
    bool alive = true;
    bool lost = false;
    bool implicit = false;  // the device's own back buffer or depth buffer
    bool lockable = true;
    uint32_t pool = 0, usage = 0, format = 0;
    uint32_t width = 0, height = 0, levels = 1, faces = 1;
    uint32_t multiSample = 0, quality = 0;
    uint32_t fvf = 0;
    uint32_t lod = 0, priority = 0;
    std::vector<bool> lockedLevels;
    uint32_t locks = 0, lastLockFlags = 0, generation = 0, dirtyRects = 0;
    std::vector<std::vector<uint8_t>> storage;
    // Byte ranges drawn since the last present (buffers).
    std::vector<std::pair<uint32_t, uint32_t>> drawn;

    std::string Name() const { return kind + std::to_string(number); }
    uint32_t LevelWidth(uint32_t level) const { return width >> level ? width >> level : 1; }
    uint32_t LevelHeight(uint32_t level) const { return height >> level ? height >> level : 1; }
    bool AnyLocked() const;
    void Allocate();  // storage for every face and level
    void CheckAlive(const char* call) const;
};

// Makes the objects the device hands out.
D9Surface* SurfaceCreate(const char* origin, uint32_t width, uint32_t height, uint32_t format, uint32_t pool,
                         uint32_t usage, bool lockable, uint32_t multiSample, uint32_t quality);
// A texture level's surface: holds a reference on the texture.
D9Surface* SurfaceOfTexture(D9Unknown* texture, Resource* parent, uint32_t face, uint32_t level);
D9VertexBuffer* VertexBufferCreate(uint32_t bytes, uint32_t usage, uint32_t fvf, uint32_t pool);
D9IndexBuffer* IndexBufferCreate(uint32_t bytes, uint32_t usage, uint32_t format, uint32_t pool);
D9Texture* TextureCreate(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                         uint32_t pool);
D9CubeTexture* CubeTextureCreate(uint32_t edge, uint32_t levels, uint32_t usage, uint32_t format, uint32_t pool);
D9VertexDeclaration* DeclarationCreate();
// Shaders keep their tokens (up to the end token) as their storage.
D9VertexShader* VertexShaderCreate(const uint32_t* tokens);
D9PixelShader* PixelShaderCreate(const uint32_t* tokens);
Resource* ResourceOf(D9Unknown* object);  // null for objects of other kinds
void DeviceNoteHazard();                 // a no-overwrite lock touched a drawn range
// The record of a surface's storage: the level's bytes it reads and writes.
std::vector<uint8_t>* SurfaceStorage(D9Surface* surface, Resource** owner);

D9Direct3D* Direct3DCreate();
D9Device* DeviceCreate(uint32_t adapter, uint32_t deviceType, uint32_t behaviour, const D9PresentParameters& params);

}  // namespace ID3d9
