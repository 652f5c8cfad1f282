// The system names of this process's threads, for tests that check which threads run.
#pragma once

#include <dirent.h>

#include <cstdint>
#include <fstream>
#include <string>

// Threads of this process whose system name (at most 15 bytes) is `name`.
inline uint32_t ThreadsNamed(const char* name) {
    uint32_t count = 0;
    DIR* tasks = opendir("/proc/self/task");
    while (dirent* task = tasks ? readdir(tasks) : nullptr) {
        if (task->d_name[0] == '.') continue;
        std::ifstream comm(std::string("/proc/self/task/") + task->d_name + "/comm");
        std::string line;
        if (std::getline(comm, line) && line == name) ++count;
    }
    if (tasks) closedir(tasks);
    return count;
}
