#include "Base/Services/Url.h"

#include <atomic>

static std::atomic<uint32_t> s_language{0};

uint32_t UrlSetLanguage(uint32_t language) {
    if (language > 10) language = 0;
    s_language = language;
    return language;
}

uint32_t UrlGetLanguage() { return s_language; }
