// Downloaded textures: their missing mip levels are completed before the store keeps them.
// The store's state word is 32 bits, too narrow for the job's address, so jobs in flight
// are kept here under small non-zero numbers.
#include <mutex>
#include <unordered_map>

#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrImage.h"

namespace {

std::mutex s_jobsLock;
std::unordered_map<uint32_t, uintptr_t> s_jobs;
uint32_t s_lastJobNumber = 0;

// Takes the job of a state word out of the table (0 for a new job).
uintptr_t TakeJob(uint32_t number) {
    if (!number) return 0;
    std::lock_guard<std::mutex> lock(s_jobsLock);
    auto it = s_jobs.find(number);
    if (it == s_jobs.end()) return 0;
    uintptr_t job = it->second;
    s_jobs.erase(it);
    return job;
}

// Puts a job back under its number, or under a new one when it has none.
uint32_t KeepJob(uint32_t number, uintptr_t job) {
    std::lock_guard<std::mutex> lock(s_jobsLock);
    while (!number) {
        number = ++s_lastJobNumber;
        if (s_jobs.count(number)) number = 0;
    }
    s_jobs[number] = job;
    return number;
}

}  // namespace

bool GrImageBloat(uint32_t bytes, const void* data, Array<uint8_t>* newData, uint32_t* state) {
    if (!state) return GrImageBloatAtex(bytes, data, newData, nullptr) != 0;
    uintptr_t job = TakeJob(*state);
    uint32_t result = GrImageBloatAtex(bytes, data, newData, &job);
    *state = job ? KeepJob(*state, job) : 0;
    return result != 0;
}
