// Replies of the web gate come from the network: any bytes are read by the XML reader,
// the error element and the account list without a fault, and every text it hands out
// lies inside the reply.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Game/Net/Cli/GcPortalWeb.h"
#include "Game/Net/Cli/GcPortalWebXml.h"

namespace {

const char* s_start;
const char* s_end;

void FuzzCheckText(const char* text, uint32_t chars) {
    if (text < s_start || text + chars > s_end) abort();
    char decoded[64];
    PortalXmlDecode(text, chars, decoded, sizeof(decoded));
}

void FuzzAlias(void*, const char* text, uint32_t chars) { FuzzCheckText(text, chars); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> xml(data, data + size);  // exactly the reply's bytes, no terminator
    s_start = xml.data();
    s_end = xml.data() + xml.size();
    PortalXmlParam params[] = {{"Session", nullptr, 0},
                               {"UserId", nullptr, 0},
                               {"AuthType", nullptr, 0},
                               {"KeyData", nullptr, 0},
                               {"Token", nullptr, 0}};
    if (PortalXmlFindElements(xml.data(), (uint32_t)xml.size(), params, 5)) {
        for (const PortalXmlParam& p : params) {
            if (p.text) FuzzCheckText(p.text, p.chars);
        }
    }
    PortalWebError error{};
    PortalXmlReadError(xml.data(), (uint32_t)xml.size(), &error);
    PortalXmlForEachAlias(xml.data(), (uint32_t)xml.size(), FuzzAlias, nullptr);
    return 0;
}
