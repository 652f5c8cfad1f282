/*
 * Loads the real OpenAL library and puts two hooks into its entry table, so that a test can claim
 * extra extensions and watch EAX property calls while the rest runs in the library. OpenALLoad
 * saves the library's own two queries before replacing them, and the hooks pass on to these what
 * they don't answer themselves. The EAX recorders work on g_fakeOpenAL: calls are appended to
 * m_calls, and an accepted set becomes the answer of later gets.
 */
#include "support/fakes/FakeMixOpenALLoad.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Mixer/MixOpenAL.h"

FakeOpenALKnobs g_fakeOpenAL;

namespace {

using IMixer::MixGuid;

char (*s_isExtensionPresent)(const char*) = nullptr;
void* (*s_getProcAddress)(const char*) = nullptr;

std::string Key(const MixGuid& id) { return std::string((const char*)id.bytes, 16); }

bool Refused(bool set, uint32_t property) {
    return std::find(g_fakeOpenAL.m_refuse.begin(), g_fakeOpenAL.m_refuse.end(), std::make_pair(set, property)) !=
           g_fakeOpenAL.m_refuse.end();
}

constexpr int32_t FAKE_AL_INVALID_OPERATION = 0xA004;

int32_t FakeEaxSet(const MixGuid* set, uint32_t property, uint32_t source, void* value, uint32_t size) {
    const uint8_t* bytes = (const uint8_t*)value;
    // Recorded before the refusal check: a refused set still shows in m_calls, but m_values keeps
    // what it had.
    g_fakeOpenAL.m_calls.push_back({true, *set, property, source, std::vector<uint8_t>(bytes, bytes + size)});
    if (Refused(true, property)) return FAKE_AL_INVALID_OPERATION;
    g_fakeOpenAL.m_values[{Key(*set), property, source}] = std::vector<uint8_t>(bytes, bytes + size);
    return 0;
}

int32_t FakeEaxGet(const MixGuid* set, uint32_t property, uint32_t source, void* value, uint32_t size) {
    // The answer has the size asked for, whatever is stored: a 4-byte value read with size 8 gives
    // its 4 bytes and 4 zeros, and a 12-byte value is cut to 8. A refused get leaves the caller's
    // buffer as it was, though its record holds this answer.
    std::vector<uint8_t> answer(size, 0);
    auto found = g_fakeOpenAL.m_values.find({Key(*set), property, source});
    if (found != g_fakeOpenAL.m_values.end())
        memcpy(answer.data(), found->second.data(), std::min<size_t>(size, found->second.size()));
    g_fakeOpenAL.m_calls.push_back({false, *set, property, source, answer});
    if (Refused(false, property)) return FAKE_AL_INVALID_OPERATION;
    memcpy(value, answer.data(), size);
    return 0;
}

char FakeIsExtensionPresent(const char* name) {
    for (const std::string& e : g_fakeOpenAL.m_extensions)
        if (e == name) return 1;
    return s_isExtensionPresent(name);
}

void* FakeGetProcAddress(const char* name) {
    if (g_fakeOpenAL.m_eaxEntries && !strcmp(name, "EAXSet")) return (void*)&FakeEaxSet;
    if (g_fakeOpenAL.m_eaxEntries && !strcmp(name, "EAXGet")) return (void*)&FakeEaxGet;
    return s_getProcAddress(name);
}

}  // namespace

void FakeOpenALKnobs::SetValue(const MixGuid& set, uint32_t property, uint32_t source, std::vector<uint8_t> value) {
    m_values[{Key(set), property, source}] = std::move(value);
}

std::string FakeGuidText(const MixGuid& id) {
    const uint8_t* b = id.bytes;
    char text[40];
    // The first three groups are stored low byte first, so bytes 01 02 03 04 print as 04030201;
    // the last eight bytes print in storage order.
    snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[3], b[2], b[1],
             b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

namespace IMixer {

bool OpenALLoad(const char*, OpenALApi* api, void** module) {
    *module = dlopen("libopenal.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!*module) return false;
    // The table is filled as an array of pointers in the order of MIX_OPENAL_ENTRIES, so the
    // fields of OpenALApi must be pointers in that same order. A symbol the library lacks leaves a
    // null entry.
    void** slot = (void**)api;
    size_t i = 0;
#define FAKE_OPENAL_RESOLVE(ret, name, args) slot[i++] = dlsym(*module, #name);
    MIX_OPENAL_ENTRIES(FAKE_OPENAL_RESOLVE)
#undef FAKE_OPENAL_RESOLVE
    s_isExtensionPresent = api->alIsExtensionPresent;
    s_getProcAddress = api->alGetProcAddress;
    api->alIsExtensionPresent = FakeIsExtensionPresent;
    api->alGetProcAddress = FakeGetProcAddress;
    return true;
}

void OpenALUnload(void* module) {
    if (module) dlclose(module);
}

}  // namespace IMixer
