// A Secret Service of the tests' own, so that libsecret stores, reads and deletes for real:
// a private D-Bus session bus (dbus-daemon) and, in a process of its own, a small service
// that owns "org.freedesktop.secrets" on it and keeps its items in memory. It speaks only
// the plain session (secrets travel unencrypted on the private bus; it offers no other
// algorithm, which libsecret then falls back from), has one collection, "login", that the
// "default" alias names, and never locks or prompts.
//
// The object sets DBUS_SESSION_BUS_ADDRESS for the process while it lives. A death-test
// child (EXPECT_IN_CHILD) runs the test body again from its start: there the object starts
// nothing and the child uses the runner's bus from its environment, so every child of one
// test talks to the same service, as a client started again would. Both processes are ended
// by their ids when the object goes.
#pragma once

#include <sys/types.h>

#include <string>

#include "support/TempDir.h"

class CFakeSecretService {
public:
    CFakeSecretService();
    ~CFakeSecretService();
    CFakeSecretService(const CFakeSecretService&) = delete;
    CFakeSecretService& operator=(const CFakeSecretService&) = delete;

    // The bus address clients use; empty when the bus or the service did not start (the
    // constructor has failed the test then).
    const std::string& Address() const { return m_address; }

private:
    CTempDir m_dir;
    std::string m_address;
    std::string m_oldAddress;
    bool m_hadAddress = false;
    pid_t m_bus = 0;
    pid_t m_service = 0;
};
