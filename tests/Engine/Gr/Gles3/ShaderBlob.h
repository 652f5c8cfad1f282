// Program blobs as a material chunk holds them (a header of self-relative offsets, the
// tokens, the register words, the name offsets and the names), and the program record the
// chunk reader would make of one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Engine/Gr/Ddi/DdiShaderChunk.h"

// Builds a program blob in memory and reads it back into the record that the drawing code takes.
// The constructor lays out header, tokens, register words, name offsets and zero-terminated names
// in that order, and Program follows the stored offsets. The record points into the blob's own
// bytes, so the blob must outlive it.
struct ShaderBlobConstant {
    std::string name;
    uint32_t reg;  // first register low 16 bits, count high 16
};

class CShaderBlob {
public:
    CShaderBlob(const uint32_t* tokens, uint32_t count, const std::vector<ShaderBlobConstant>& constants = {}) {
        const uint32_t n = static_cast<uint32_t>(constants.size());
        // Three tokens and one constant put the tokens at 28, the registers at 40, the name
        // offsets at 44 and the text at 48.
        const uint32_t tokensAt = 28, regsAt = tokensAt + 4 * count, namesAt = regsAt + 4 * n;
        uint32_t textAt = namesAt + 4 * n;
        m_bytes.assign(textAt, 0);
        for (const ShaderBlobConstant& c : constants)
            m_bytes.resize(m_bytes.size() + c.name.size() + 1, 0);
        ByteStoreLe32(&m_bytes[4], static_cast<uint32_t>(m_bytes.size() - 8));
        ByteStoreLe32(&m_bytes[8], count);
        // Offsets count from the field that holds them: the field at 12 stores 16 to reach byte
        // 28.
        ByteStoreLe32(&m_bytes[12], tokensAt - 12);
        ByteStoreLe32(&m_bytes[16], n);
        ByteStoreLe32(&m_bytes[20], regsAt - 20);
        ByteStoreLe32(&m_bytes[24], namesAt - 24);
        for (uint32_t i = 0; i < count; ++i)
            ByteStoreLe32(&m_bytes[tokensAt + 4 * i], tokens[i]);
        for (uint32_t i = 0; i < n; ++i) {
            ByteStoreLe32(&m_bytes[regsAt + 4 * i], constants[i].reg);
            ByteStoreLe32(&m_bytes[namesAt + 4 * i], textAt - (namesAt + 4 * i));
            std::copy(constants[i].name.begin(), constants[i].name.end(), m_bytes.begin() + textAt);
            textAt += static_cast<uint32_t>(constants[i].name.size()) + 1;
        }
    }

    DdiShaderProgram Program() const {
        const uint8_t* b = m_bytes.data();
        auto rel = [b](uint32_t at) { return b + at + static_cast<int32_t>(ByteLoadLe32(b + at)); };
        DdiShaderProgram p{};
        p.blob = b;
        p.blobBytes = static_cast<uint32_t>(m_bytes.size());
        p.tokenCount = ByteLoadLe32(b + 8);
        p.tokens = rel(12);
        p.constantCount = ByteLoadLe32(b + 16);
        // Without constants both pointers keep what the value initialisation gave them.
        if (p.constantCount) {
            p.registers = rel(20);
            p.nameOffsets = rel(24);
        }
        // The first token is the version, so the stream must hold at least one token.
        p.isPixel = ByteLoadLe32(p.tokens) >= DDI_SHADER_PIXEL_VERSION;
        return p;
    }

private:
    std::vector<uint8_t> m_bytes;
};
