// The OpenAL output's entry-point loader, faked at link time: the table it hands out
// forwards to OpenAL Soft, but the extension query also answers for the names the test
// lists, and the proc-address query resolves "EAXGet" and "EAXSet" to recorders that keep
// every property record and answer gets from what was set (or from the test's values).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "Mixer/MixEax.h"

struct FakeEaxCall {
    bool m_set;  // false: a get
    IMixer::MixGuid m_propertySet;
    uint32_t m_property;
    uint32_t m_source;
    std::vector<uint8_t> m_value;  // what was set, or what the get answered
};

struct FakeOpenALKnobs {
    std::vector<std::string> m_extensions;  // present besides OpenAL Soft's own
    bool m_eaxEntries = true;               // "EAXGet" and "EAXSet" resolve
    // Property values by (set GUID bytes, property, source): gets answer them (zeros when
    // absent, for the size asked), sets replace them.
    std::map<std::tuple<std::string, uint32_t, uint32_t>, std::vector<uint8_t>> m_values;
    // Calls that fail: (set or get, property); the entry answers AL_INVALID_OPERATION.
    std::vector<std::pair<bool, uint32_t>> m_refuse;
    std::vector<FakeEaxCall> m_calls;

    void Reset() { *this = FakeOpenALKnobs{}; }
    void SetValue(const IMixer::MixGuid& set, uint32_t property, uint32_t source, std::vector<uint8_t> value);
};

extern FakeOpenALKnobs g_fakeOpenAL;

// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", as the GUID is written.
std::string FakeGuidText(const IMixer::MixGuid& id);
