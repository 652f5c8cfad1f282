// The registries of the image library: converters (ImgBlt.h) and the four processing
// kinds (ImgProcess.h). They are built once, from one explicit list of families in
// ImgRegistry.cpp, on first use or when the program's start calls ImgStartup; nothing
// depends on the order in which files are linked or statics constructed. A family is a
// file of constant tables with a register function that hands them to the registrar.
// Two registrations of one key are fatal. Read-only once built: no locks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgProcess.h"

// Builds every registry now, so no frame pays for it later. Any thread, any number of times.
void ImgStartup();

class ImgRegistrar {
public:
    virtual void Add(const ImgBltConverter* entries, size_t count) = 0;
    virtual void Add(const ImgAdjEntry* entries, size_t count) = 0;
    virtual void Add(const ImgFlipEntry* entries, size_t count) = 0;
    virtual void Add(const ImgShrinkEntry* entries, size_t count) = 0;
    virtual void Add(const ImgUnpackEntry* entries, size_t count) = 0;

    template <typename T, size_t N>
    void Add(const T (&entries)[N]) {
        Add(entries, N);
    }

protected:
    ~ImgRegistrar() = default;
};

// The families, each in its own file; the list in ImgRegistry.cpp calls them in turn.
void ImgDxtEncodeConvRegister(ImgRegistrar* registrar);  // ARGB 8888 into every DXT format
void ImgDxtCopyRegister(ImgRegistrar* registrar);        // DXT block copies and transcoders
void ImgMipRegister(ImgRegistrar* registrar);            // packed mip filters
void ImgMipDxtRegister(ImgRegistrar* registrar);         // DXT mip filters
void ImgConvUncompressedRegister(ImgRegistrar* registrar);  // uncompressed formats through ARGB 8888
void ImgConvPackedRegister(ImgRegistrar* registrar);        // packers, direct conversions, copies, blends
void ImgDxtDecodeRegister(ImgRegistrar* registrar);         // DXT blocks into uncompressed pixels
void ImgDxtBlendRegister(ImgRegistrar* registrar);          // DXT blends and alpha combiners
void ImgFlipRegister(ImgRegistrar* registrar);              // flips of pixel rows and DXT blocks
void ImgColorAdjustRegister(ImgRegistrar* registrar);       // colour adjusters
void ImgAlphaUnpackRegister(ImgRegistrar* registrar);       // alpha unpackers
