/*
 * Starts a private dbus-daemon, then forks a child that answers Secret Service calls on that bus
 * from memory. The constructor works in a fixed order: write the bus config, spawn the daemon,
 * read its address from a pipe, fork the service, wait for its ready byte, and only then publish
 * the address in the environment. In the child, GDBus hands incoming calls to the handler tables,
 * which read and change the one store, s_ss. That store is filled only in the child, so the test
 * process reaches items solely through D-Bus.
 */
#include "support/FakeSecretService.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

// --- The service, in its own process ----------------------------------------------------------

constexpr const char* SS_ROOT = "/org/freedesktop/secrets";
constexpr const char* SS_COLLECTION = "/org/freedesktop/secrets/collection/login";
constexpr const char* SS_ALIAS = "/org/freedesktop/secrets/aliases/default";
constexpr const char* SS_ITEM_PREFIX = "/org/freedesktop/secrets/collection/login/";
constexpr const char* SS_SESSION_PREFIX = "/org/freedesktop/secrets/session/s";

// GDBus checks incoming calls against these signatures before it runs a handler. That is why the
// handlers unpack their arguments without type checks and let a final else stand for the last
// declared method. A method added here needs its own branch in the matching handler, or it falls
// into that else.
const char SS_XML[] =
    "<node>"
    " <interface name='org.freedesktop.Secret.Service'>"
    "  <method name='OpenSession'><arg type='s' direction='in'/><arg type='v' direction='in'/>"
    "   <arg type='v' direction='out'/><arg type='o' direction='out'/></method>"
    "  <method name='SearchItems'><arg type='a{ss}' direction='in'/><arg type='ao' direction='out'/>"
    "   <arg type='ao' direction='out'/></method>"
    "  <method name='Unlock'><arg type='ao' direction='in'/><arg type='ao' direction='out'/>"
    "   <arg type='o' direction='out'/></method>"
    "  <method name='GetSecrets'><arg type='ao' direction='in'/><arg type='o' direction='in'/>"
    "   <arg type='a{o(oayays)}' direction='out'/></method>"
    "  <method name='ReadAlias'><arg type='s' direction='in'/><arg type='o' direction='out'/></method>"
    "  <property name='Collections' type='ao' access='read'/>"
    " </interface>"
    " <interface name='org.freedesktop.Secret.Collection'>"
    "  <method name='SearchItems'><arg type='a{ss}' direction='in'/><arg type='ao' direction='out'/></method>"
    "  <method name='CreateItem'><arg type='a{sv}' direction='in'/><arg type='(oayays)' direction='in'/>"
    "   <arg type='b' direction='in'/><arg type='o' direction='out'/><arg type='o' direction='out'/></method>"
    "  <property name='Items' type='ao' access='read'/>"
    "  <property name='Label' type='s' access='read'/>"
    "  <property name='Locked' type='b' access='read'/>"
    "  <property name='Created' type='t' access='read'/>"
    "  <property name='Modified' type='t' access='read'/>"
    " </interface>"
    " <interface name='org.freedesktop.Secret.Item'>"
    "  <method name='Delete'><arg type='o' direction='out'/></method>"
    "  <method name='GetSecret'><arg type='o' direction='in'/><arg type='(oayays)' direction='out'/></method>"
    "  <property name='Locked' type='b' access='read'/>"
    "  <property name='Attributes' type='a{ss}' access='read'/>"
    "  <property name='Label' type='s' access='read'/>"
    "  <property name='Created' type='t' access='read'/>"
    "  <property name='Modified' type='t' access='read'/>"
    " </interface>"
    " <interface name='org.freedesktop.Secret.Session'>"
    "  <method name='Close'/>"
    " </interface>"
    "</node>";

struct SsItem {
    std::map<std::string, std::string> attributes;
    std::string label;
    std::string secret;
    std::string contentType;
    // The id GDBus gave for this item's object; Delete needs it to take the object off the bus.
    guint registration = 0;
};

struct SsState {
    GDBusConnection* bus = nullptr;
    GDBusNodeInfo* node = nullptr;
    // Iteration follows the text order of the paths, so an item ending in /10 is listed before one
    // ending in /2.
    std::map<std::string, SsItem> items;  // by object path
    // Only counts up, so the path of a deleted item is not given to a later one.
    unsigned nextItem = 1;
    unsigned nextSession = 1;
} s_ss;

// The result belongs to s_ss.node, so the node has to be parsed first and kept for as long as
// objects are registered.
GDBusInterfaceInfo* SsInterface(const char* name) { return g_dbus_node_info_lookup_interface(s_ss.node, name); }

// Giving the builder the full type "ao" lets an empty list become a valid empty array. The result
// is a floating reference, which the "@ao" of a caller's g_variant_new takes over.
GVariant* SsPaths(const std::vector<std::string>& paths) {
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("ao"));
    for (const std::string& p : paths) g_variant_builder_add(&b, "o", p.c_str());
    return g_variant_builder_end(&b);
}

// An item matches when it has every wanted pair; further attributes of its own do not matter. An
// item {a=1, b=2} matches {a=1} but not {a=1, c=3}, and an empty search matches every item.
std::vector<std::string> SsMatches(GVariant* wanted) {
    std::map<std::string, std::string> want;
    GVariantIter iter;
    const char *key, *value;
    g_variant_iter_init(&iter, wanted);
    while (g_variant_iter_next(&iter, "{&s&s}", &key, &value)) want[key] = value;
    std::vector<std::string> out;
    for (const auto& [path, item] : s_ss.items) {
        bool all = true;
        for (const auto& [k, v] : want) {
            auto found = item.attributes.find(k);
            all = all && found != item.attributes.end() && found->second == v;
        }
        if (all) out.push_back(path);
    }
    return out;
}

// Builds the (oayays) struct: session, parameters, value, content type. The parameters have zero
// elements because a plain session uses no cipher. The secret is passed by pointer and size and
// copied into the variant, so zero bytes in it survive and the reply does not depend on the item
// afterwards.
GVariant* SsSecret(const SsItem& item, const char* session) {
    GVariant* params = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0, 1);
    GVariant* value = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, item.secret.data(), item.secret.size(), 1);
    return g_variant_new("(o@ay@ays)", session, params, value, item.contentType.c_str());
}

// One handler serves every item object; the object path is the key that tells which item is meant.
void SsItemCall(GDBusConnection*, const char*, const char* path, const char*, const char* method, GVariant* params,
                GDBusMethodInvocation* call, gpointer) {
    auto found = s_ss.items.find(path);
    if (found == s_ss.items.end()) {
        g_dbus_method_invocation_return_dbus_error(call, "org.freedesktop.Secret.Error.NoSuchObject", "no such item");
        return;
    }
    if (!strcmp(method, "Delete")) {
        // Unregistering comes first because the id is read through the iterator, which the erase
        // makes invalid.
        g_dbus_connection_unregister_object(s_ss.bus, found->second.registration);
        s_ss.items.erase(found);
        // In a prompt's place the path "/" tells the client that no prompt is needed.
        g_dbus_method_invocation_return_value(call, g_variant_new("(o)", "/"));
    } else {
        const char* session = nullptr;
        // The "&o" format borrows the string from params, so nothing is freed here. The reply is
        // fully built before the invocation is handed back.
        g_variant_get(params, "(&o)", &session);
        g_dbus_method_invocation_return_value(call, g_variant_new("(@(oayays))", SsSecret(found->second, session)));
    }
}

GVariant* SsItemProperty(GDBusConnection*, const char*, const char* path, const char*, const char* name, GError**,
                         gpointer) {
    auto found = s_ss.items.find(path);
    if (found == s_ss.items.end()) return nullptr;
    const SsItem& item = found->second;
    if (!strcmp(name, "Locked")) return g_variant_new_boolean(FALSE);
    if (!strcmp(name, "Label")) return g_variant_new_string(item.label.c_str());
    if (!strcmp(name, "Attributes")) {
        GVariantBuilder b;
        g_variant_builder_init(&b, G_VARIANT_TYPE("a{ss}"));
        for (const auto& [k, v] : item.attributes) g_variant_builder_add(&b, "{ss}", k.c_str(), v.c_str());
        return g_variant_builder_end(&b);
    }
    // The interface declares just these two further properties, so no name check is needed.
    return g_variant_new_uint64(0);  // Created, Modified
}

// The setter slot can be null because the interface declares its properties read-only.
const GDBusInterfaceVTable SS_ITEM_VTABLE = {SsItemCall, SsItemProperty, nullptr, {}};

// Stores a new item, or overwrites one when replace is set and an item with exactly the same
// attributes exists. Either way it returns the path under which the item can be reached.
// Everything is copied out of the variants, so the caller may release them afterwards.
std::string SsCreateItem(GVariant* properties, GVariant* secret, gboolean replace) {
    SsItem item;
    // Null when the property is missing or has another type. The item then has no attributes and
    // is always added as new. A non-null result is a reference of our own, released on both ways
    // out.
    GVariant* attributes = g_variant_lookup_value(properties, "org.freedesktop.Secret.Item.Attributes",
                                                  G_VARIANT_TYPE("a{ss}"));
    if (attributes) {
        GVariantIter iter;
        const char *k, *v;
        g_variant_iter_init(&iter, attributes);
        while (g_variant_iter_next(&iter, "{&s&s}", &k, &v)) item.attributes[k] = v;
    }
    const char* label = nullptr;
    if (g_variant_lookup(properties, "org.freedesktop.Secret.Item.Label", "&s", &label)) item.label = label;
    const char *session = nullptr, *contentType = nullptr;
    GVariant *params = nullptr, *value = nullptr;
    // The two "@ay" values come back as references to release, while the "&s" and "&o" strings are
    // borrowed from secret.
    g_variant_get(secret, "(&o@ay@ay&s)", &session, &params, &value, &contentType);
    gsize bytes = 0;
    const char* data = (const char*)g_variant_get_fixed_array(value, &bytes, 1);
    // The data pointer points into value, so the copy has to be made before value is released
    // below.
    item.secret.assign(data, bytes);
    item.contentType = contentType;
    g_variant_unref(params);
    g_variant_unref(value);
    if (replace && attributes) {
        for (const std::string& path : SsMatches(attributes)) {
            SsItem& old = s_ss.items[path];
            // SsMatches also returns items that have more attributes than asked for. With {a=1,
            // b=2} stored, a new {a=1} matches it but must not overwrite it, so only an equal set
            // counts.
            if (old.attributes != item.attributes) continue;
            // The object stays registered under its old path. Without carrying the id over, the
            // assignment below would lose it and a later Delete could not unregister the object.
            item.registration = old.registration;
            old = item;
            g_variant_unref(attributes);
            return path;
        }
    }
    if (attributes) g_variant_unref(attributes);
    // The first item gets the path ending in /login/1, the second /login/2.
    const std::string path = SS_ITEM_PREFIX + std::to_string(s_ss.nextItem++);
    item.registration = g_dbus_connection_register_object(s_ss.bus, path.c_str(), SsInterface("org.freedesktop.Secret.Item"),
                                                          &SS_ITEM_VTABLE, nullptr, nullptr, nullptr);
    s_ss.items[path] = item;
    return path;
}

// Serves the collection path and the alias path alike: the path argument is ignored, so both work
// on the same items. What is not SearchItems is CreateItem, the only other declared method.
void SsCollectionCall(GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant* params,
                      GDBusMethodInvocation* call, gpointer) {
    if (!strcmp(method, "SearchItems")) {
        GVariant* wanted = g_variant_get_child_value(params, 0);
        g_dbus_method_invocation_return_value(call, g_variant_new("(@ao)", SsPaths(SsMatches(wanted))));
        g_variant_unref(wanted);
        return;
    }
    GVariant* properties = g_variant_get_child_value(params, 0);
    GVariant* secret = g_variant_get_child_value(params, 1);
    gboolean replace = FALSE;
    // The "b" format writes a gboolean, which is as wide as an int; a C++ bool would be too small
    // for it.
    g_variant_get_child(params, 2, "b", &replace);
    const std::string path = SsCreateItem(properties, secret, replace);
    g_variant_unref(properties);
    g_variant_unref(secret);
    g_dbus_method_invocation_return_value(call, g_variant_new("(oo)", path.c_str(), "/"));
}

GVariant* SsCollectionProperty(GDBusConnection*, const char*, const char*, const char*, const char* name, GError**,
                               gpointer) {
    if (!strcmp(name, "Items")) {
        std::vector<std::string> paths;
        for (const auto& entry : s_ss.items) paths.push_back(entry.first);
        return SsPaths(paths);
    }
    if (!strcmp(name, "Label")) return g_variant_new_string("Login");
    if (!strcmp(name, "Locked")) return g_variant_new_boolean(FALSE);
    // Created and Modified, the two names left, both read as zero.
    return g_variant_new_uint64(0);
}

const GDBusInterfaceVTable SS_COLLECTION_VTABLE = {SsCollectionCall, SsCollectionProperty, nullptr, {}};

void SsSessionCall(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant*,
                   GDBusMethodInvocation* call, gpointer) {
    // Sessions keep no state here, so Close has nothing to release. A null value stands for a
    // reply without arguments.
    g_dbus_method_invocation_return_value(call, nullptr);
}

const GDBusInterfaceVTable SS_SESSION_VTABLE = {SsSessionCall, nullptr, nullptr, {}};

// Handles the calls on the root object. Each branch unpacks its own arguments, and the lookups
// share SsMatches and SsSecret with the collection and item handlers.
void SsServiceCall(GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant* params,
                   GDBusMethodInvocation* call, gpointer) {
    if (!strcmp(method, "OpenSession")) {
        const char* algorithm = nullptr;
        g_variant_get_child(params, 0, "&s", &algorithm);
        if (strcmp(algorithm, "plain") != 0) {
            // What a service says of an algorithm it lacks; the client falls back to plain.
            g_dbus_method_invocation_return_dbus_error(call, "org.freedesktop.DBus.Error.NotSupported",
                                                       "only plain sessions");
            return;
        }
        // Sessions get paths ending in s1, s2 and so on, each with its own object so that the
        // client can call Close on it.
        const std::string path = SS_SESSION_PREFIX + std::to_string(s_ss.nextSession++);
        g_dbus_connection_register_object(s_ss.bus, path.c_str(), SsInterface("org.freedesktop.Secret.Session"),
                                          &SS_SESSION_VTABLE, nullptr, nullptr, nullptr);
        g_dbus_method_invocation_return_value(call, g_variant_new("(vo)", g_variant_new_string(""), path.c_str()));
    } else if (!strcmp(method, "SearchItems")) {
        GVariant* wanted = g_variant_get_child_value(params, 0);
        // The first list holds unlocked matches and the second locked ones; the second is empty
        // because no item here is ever locked.
        g_dbus_method_invocation_return_value(call,
                                              g_variant_new("(@ao@ao)", SsPaths(SsMatches(wanted)), SsPaths({})));
        g_variant_unref(wanted);
    } else if (!strcmp(method, "Unlock")) {
        GVariant* objects = g_variant_get_child_value(params, 0);
        g_dbus_method_invocation_return_value(call, g_variant_new("(@aoo)", objects, "/"));
    } else if (!strcmp(method, "GetSecrets")) {
        GVariant* paths = nullptr;
        const char* session = nullptr;
        // paths is a reference to release below; session is borrowed from params.
        g_variant_get(params, "(@ao&o)", &paths, &session);
        GVariantBuilder b;
        g_variant_builder_init(&b, G_VARIANT_TYPE("a{o(oayays)}"));
        GVariantIter iter;
        const char* path;
        g_variant_iter_init(&iter, paths);
        while (g_variant_iter_next(&iter, "&o", &path)) {
            auto found = s_ss.items.find(path);
            // Unknown paths are left out rather than failing the call, so the reply can hold fewer
            // entries than were asked for.
            if (found != s_ss.items.end()) g_variant_builder_add(&b, "{o@(oayays)}", path, SsSecret(found->second, session));
        }
        g_variant_unref(paths);
        g_dbus_method_invocation_return_value(call, g_variant_new("(@a{o(oayays)})", g_variant_builder_end(&b)));
    } else {  // ReadAlias
        const char* alias = nullptr;
        g_variant_get_child(params, 0, "&s", &alias);
        // strcmp gives 0 for "default", which selects the collection. For another name the answer
        // is "/", the path that means no such alias.
        g_dbus_method_invocation_return_value(call, g_variant_new("(o)", strcmp(alias, "default") ? "/" : SS_COLLECTION));
    }
}

// Collections is the sole property of this interface, so the name is not looked at. It lists the
// collection's real path, not the alias.
GVariant* SsServiceProperty(GDBusConnection*, const char*, const char*, const char*, const char*, GError**, gpointer) {
    return SsPaths({SS_COLLECTION});
}

const GDBusInterfaceVTable SS_SERVICE_VTABLE = {SsServiceCall, SsServiceProperty, nullptr, {}};

// Serves until the process is ended; writes one byte to readyFd once the name is owned.
[[noreturn]] void SsServe(const std::string& address, int readyFd) {
    GError* error = nullptr;
    s_ss.node = g_dbus_node_info_new_for_xml(SS_XML, &error);
    // Both flags are needed for a bus address: the first authenticates as a client, the second
    // makes GDBus say Hello to the daemon, without which the connection gets no name of its own.
    s_ss.bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    // _exit rather than exit, here and below: this is a forked copy of the test process, and exit
    // would run its exit handlers and flush its copied output buffers a second time.
    if (!s_ss.node || !s_ss.bus) _exit(2);
    g_dbus_connection_register_object(s_ss.bus, SS_ROOT, SsInterface("org.freedesktop.Secret.Service"),
                                      &SS_SERVICE_VTABLE, nullptr, nullptr, nullptr);
    // With the same table on both paths, a client that skips ReadAlias and uses the alias path
    // finds the same collection.
    for (const char* path : {SS_COLLECTION, SS_ALIAS})
        g_dbus_connection_register_object(s_ss.bus, path, SsInterface("org.freedesktop.Secret.Collection"),
                                          &SS_COLLECTION_VTABLE, nullptr, nullptr, nullptr);
    // The name is requested after the objects are registered, so a client that sees the name owned
    // also finds the objects behind it.
    GVariant* reply = g_dbus_connection_call_sync(s_ss.bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "RequestName",
                                                  g_variant_new("(su)", "org.freedesktop.secrets", 4u),
                                                  G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    if (!reply) _exit(3);
    g_variant_unref(reply);
    const char ready = 1;
    // The constructor is blocked reading this byte. When the child exits earlier, the pipe closes
    // without it and the constructor reports the failure.
    if (write(readyFd, &ready, 1) != 1) _exit(4);
    close(readyFd);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    // The handlers run from this loop, in this one thread, so s_ss needs no lock. Calls that
    // arrived before the loop started wait in its queue.
    g_main_loop_run(loop);
    _exit(0);
}

// --- Starting and ending ----------------------------------------------------------------------

// A line read from fd up to its newline (the bus prints its address so), "" at the end.
std::string ReadLine(int fd) {
    std::string line;
    // Reading single bytes takes nothing beyond the newline from the pipe.
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

void End(pid_t pid) {
    // Zero means never started and -1 is a failed fork. Neither may reach kill, where 0 addresses
    // the caller's whole process group and -1 every process it may signal.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    // Blocks until the process is gone and collects it, so no zombie stays behind.
    waitpid(pid, &status, 0);
}

}  // namespace

// On a failure it records a test failure and returns with m_address still empty. Process ids are
// stored as soon as they are known, so the destructor also ends a bus whose service did not come
// up.
CFakeSecretService::CFakeSecretService() {
    if (TempInDeathChild()) {
        // The runner's bus and service, named in the environment this child inherited.
        const char* address = getenv("DBUS_SESSION_BUS_ADDRESS");
        m_address = address ? address : "";
        return;
    }
    const char* old = getenv("DBUS_SESSION_BUS_ADDRESS");
    // Kept apart from the value, so the destructor can tell a variable that was unset from one
    // that was set but empty.
    m_hadAddress = old != nullptr;
    if (old) m_oldAddress = old;

    const std::string config = m_dir.Path("bus.conf");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the daemon reads it.
    std::ofstream(config) << "<busconfig><type>session</type><listen>unix:dir=" << m_dir.Path()
                          << "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                             "<allow own=\"*\"/></policy></busconfig>\n";
    int out[2];
    if (pipe(out) != 0) {
        ADD_FAILURE() << "no pipe for the bus's address";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The read end goes first: it may be the number the write end is moved to.
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // The number has to agree with --print-address in the arguments below.
    posix_spawn_file_actions_adddup2(&actions, out[1], 9);
    const std::string configArg = "--config-file=" + config;
    // With --nofork the daemon stays the process that was spawned, so m_bus is the id to signal
    // and wait for.
    char* argv[] = {(char*)"dbus-daemon", (char*)configArg.c_str(), (char*)"--nofork", (char*)"--print-address=9",
                    nullptr};
    const int spawned = posix_spawnp(&m_bus, "dbus-daemon", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end has to go, or ReadLine would never see the end of the
    // pipe if the daemon exits without printing.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        // A failed spawn leaves the id unspecified; zero makes End skip it.
        m_bus = 0;
        ADD_FAILURE() << "dbus-daemon did not start (package dbus-daemon)";
        return;
    }
    const std::string address = ReadLine(out[0]);
    close(out[0]);
    if (address.empty()) {
        ADD_FAILURE() << "dbus-daemon printed no address";
        return;
    }

    int ready[2];
    if (pipe(ready) != 0) {
        ADD_FAILURE() << "no pipe for the service's start";
        return;
    }
    // The child goes straight into SsServe, which does not return, so it never continues with the
    // test body. A failed fork leaves -1 here, which the check below and End both treat as no
    // process.
    m_service = fork();
    if (m_service == 0) {
        close(ready[0]);
        SsServe(address, ready[1]);
    }
    // As with the first pipe: with this end closed, a child that dies early makes the read return
    // 0 instead of blocking.
    close(ready[1]);
    char byte = 0;
    const bool up = m_service > 0 && read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    if (!up) {
        ADD_FAILURE() << "the Secret Service did not come up";
        return;
    }
    // Set only once the service owns its name, so a non-empty Address() means that clients can
    // connect and find it.
    m_address = address;
    setenv("DBUS_SESSION_BUS_ADDRESS", m_address.c_str(), 1);
}

CFakeSecretService::~CFakeSecretService() {
    // A death-test child started no processes and changed no variable, so it has nothing to end or
    // restore.
    if (TempInDeathChild()) return;
    // The service goes before the bus it is connected to.
    End(m_service);
    End(m_bus);
    if (m_hadAddress) setenv("DBUS_SESSION_BUS_ADDRESS", m_oldAddress.c_str(), 1);
    else unsetenv("DBUS_SESSION_BUS_ADDRESS");
}
