// The one interface every credential back end fills in; Secret.cpp holds the table.
#pragma once

#include "Platform/Secret/Secret.h"

struct SecretBackend {
    const char* name;  // picked by name through SecretSelect
    bool onDemand;     // never the default
    // Each returns a SecretResult. Arguments are checked by Secret.cpp: strings are
    // terminated, bytes <= SECRET_MAX_BYTES. An entry left null answers SECRET_UNAVAILABLE.
    uint32_t (*Read)(const char* target, SecretLogin* out);
    uint32_t (*Write)(const char* target, const char* user, const void* secret, uint32_t bytes);
    uint32_t (*Delete)(const char* target);
};

namespace ISecret {
// The bound on one call to an outside store, in ms.
uint32_t TimeoutMs();
}  // namespace ISecret

extern const SecretBackend SECRET_BACKEND_LIBSECRET;
extern const SecretBackend SECRET_BACKEND_FAKE;
