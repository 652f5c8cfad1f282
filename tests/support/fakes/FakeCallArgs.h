// How the recording fakes of the agent presentation (agent views, composite models, the
// cinematic client) write a call: "Name(arg,arg,...)" in the call log, numbers in decimal,
// floats with nine significant digits (or three decimals, Fixed3), texts as UTF-8, id lists as [a b c], raw bytes as
// [0a0b], float groups as {a,b,c}, a missing pointer as null.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "support/CallLog.h"

namespace IFakeCall {

inline std::string Arg(uint32_t value) { return std::to_string(value); }
inline std::string Arg(int32_t value) { return std::to_string(value); }
inline std::string Arg(float value) {
    char text[32];
    snprintf(text, sizeof(text), "%.9g", value);
    return text;
}
// Three decimals, for directions and distances that differ in the last bits by the way they
// were computed; what prints as 0 reads without a sign.
inline std::string Fixed3(float value) {
    if (value > -0.0005f && value < 0.0005f) value = 0.0f;
    char text[32];
    snprintf(text, sizeof(text), "%.3f", (double)value);
    return text;
}
inline std::string Arg(const char16_t* text) { return text ? CallLogUtf8(text) : "null"; }
inline std::string Arg(const void* pointer) { return pointer ? "ptr" : "null"; }

inline std::string Floats(const float* values, uint32_t count) {
    if (!values) return "null";
    std::string out = "{";
    for (uint32_t i = 0; i < count; ++i) out += (i ? "," : "") + Arg(values[i]);
    return out + "}";
}

inline std::string Bytes(const uint8_t* values, uint32_t count) {
    if (!values) return "null";
    std::string out = "[";
    char hex[3];
    for (uint32_t i = 0; i < count; ++i) {
        snprintf(hex, sizeof(hex), "%02x", values[i]);
        out += hex;
    }
    return out + "]";
}

inline std::string Words(const uint32_t* values, uint32_t count) {
    if (!values) return "null";
    std::string out = "[";
    for (uint32_t i = 0; i < count; ++i) out += (i ? " " : "") + Arg(values[i]);
    return out + "]";
}

template <typename... Args>
void Call(const char* name, Args... args) {
    std::string line = name;
    line += "(";
    bool first = true;
    ((line += (first ? "" : ","), line += args, first = false), ...);
    CallLogAdd(line + ")");
}

}  // namespace IFakeCall
