// Mesa keeps blocks only through its driver's statics; a test that ends with the driver
// unloaded would see them as leaks of an unknown module.
#pragma once

#include <dlfcn.h>
#include <link.h>

#include <cstring>

// Keeps the loaded GL driver loaded after the device ends so LeakSanitizer still sees its
// blocks. Call it once a device exists.
inline void MesaKeepTheDriverLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            if (name && (strstr(name, "/dri/") || strstr(name, "libgallium")))
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
