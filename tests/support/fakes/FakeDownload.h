// A recording fake of the download module's requests and listeners: calls go to the call log
// as "DownloadRequestFiles([ids],flags)", "DownloadAddListener(atCompletion)" and
// "DownloadRemoveListener()"; the test completes the downloads when it chooses.
#pragma once

// Runs the download listeners registered so far, once each, as a completed download would.
void FakeDownloadComplete();
