// A stand-in for the desktop's address opener: a script that writes "<first argument>|<argument
// count>" as a line into a pipe the test reads, so a test sees exactly the argument vector the
// opener was started with. Installed for the object's lifetime.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "Base/Services/UrlTestHooks.h"
#include "support/TempDir.h"

class CFakeUrlOpener {
public:
    CFakeUrlOpener() {
        const std::string fifo = m_dir.Path("opened");
        EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        if (FILE* f = fopen(m_script.c_str(), "w")) {
            fprintf(f, "#!/bin/sh\nprintf '%%s|%%s\\n' \"$1\" \"$#\" > '%s'\n", fifo.c_str());
            fclose(f);
        }
        EXPECT_EQ(chmod(m_script.c_str(), 0700), 0);
        // Read and write: the pipe never reports its end between two openers.
        m_fd = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
        EXPECT_GE(m_fd, 0);
        UrlTestSetOpener(m_script.c_str());
    }
    ~CFakeUrlOpener() {
        UrlTestSetOpener(nullptr);
        if (m_fd >= 0) close(m_fd);
    }
    CFakeUrlOpener(const CFakeUrlOpener&) = delete;
    CFakeUrlOpener& operator=(const CFakeUrlOpener&) = delete;

    // The next line the opener wrote: "<argument>|<argument count>". Waits for it.
    std::string Opened() {
        std::string line;
        char c;
        while (true) {
            pollfd p = {m_fd, POLLIN, 0};
            if (poll(&p, 1, 30000) <= 0) {  // only a guard against a broken opener
                ADD_FAILURE() << "the opener never ran";
                return line;
            }
            if (read(m_fd, &c, 1) != 1) continue;
            if (c == '\n') return line;
            line.push_back(c);
        }
    }
    // True when no opener has written anything that was not read yet.
    bool NothingOpened() {
        char c;
        return read(m_fd, &c, 1) != 1;
    }

private:
    CTempDir m_dir;
    const std::string m_script = m_dir.Path("opener");  // the hook keeps the pointer
    int m_fd = -1;
};
