/*
 * Requests are only logged, while listeners are also kept in a list until the test calls
 * FakeDownloadComplete. Completion empties that list, so a listener hears of one completion per
 * registration.
 */
#include "support/fakes/FakeDownload.h"

#include <vector>

#include "Game/Download/Download.h"
#include "support/fakes/FakeCallArgs.h"

using namespace IFakeCall;

namespace {

std::vector<DownloadListener> s_listeners;

}  // namespace

void DownloadRequestFiles(uint32_t count, const uint32_t* baseIds, uint32_t flags) {
    Call("DownloadRequestFiles", Words(baseIds, count), Arg(flags));
}

void DownloadAddListener(DownloadListener callback, bool atCompletion) {
    Call("DownloadAddListener", Arg((uint32_t)atCompletion));
    s_listeners.push_back(callback);
}

void DownloadRemoveListener(DownloadListener callback) {
    Call("DownloadRemoveListener");
    std::erase(s_listeners, callback);
}

void FakeDownloadComplete() {
    std::vector<DownloadListener> listeners;
    // The list is emptied before the calls, so a listener that registers again waits for the next
    // completion and does not disturb this loop.
    listeners.swap(s_listeners);
    for (DownloadListener listener : listeners) listener();
}

void DownloadClearRequests() { Call("DownloadClearRequests"); }

bool DownloadIsHoldingBack() { return false; }

void DownloadSuspend(bool suspend) { Call("DownloadSuspend", Arg((uint32_t)suspend)); }
