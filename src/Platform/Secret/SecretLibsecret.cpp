#include <libsecret/secret.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "Platform/Secret/SecretSys.h"

// Back end "libsecret": the login is one item of the default collection of the user's
// Secret Service, found by the attribute "target", with the user name in "user" and the
// secret stored as binary data. Every call runs on a worker thread and is given up after
// the bound (cancelled, then left to finish on its own), because GLib's synchronous
// D-Bus calls wait 25 s by default and a bus that never answers would block the caller.
// Locked collections are not unlocked: a prompt cannot be answered within the bound.

namespace {

enum LsOp { LS_READ, LS_WRITE, LS_DELETE };

struct LsCall {
    LsOp op;
    char target[SECRET_USER_BYTES];
    SecretLogin login{};  // the user and secret to write, or those read
    uint32_t result = SECRET_UNAVAILABLE;
    GCancellable* cancel = g_cancellable_new();
    std::mutex lock;
    std::condition_variable doneSignal;
    bool done = false;

    ~LsCall() {
        explicit_bzero(&login, sizeof(login));  // a memset the compiler may not drop as a dead store
        g_object_unref(cancel);
    }
};

const SecretSchema* LsSchema() {
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "Torvane.Login";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"target", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {"user", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

// The only place GLib errors are read; frees the error.
uint32_t LsResultFrom(GError* error) {
    if (!error) return SECRET_OK;
    uint32_t result = SECRET_FAILED;
    if (error->domain == G_IO_ERROR || error->domain == G_DBUS_ERROR)
        result = SECRET_UNAVAILABLE;  // no bus, no service, or cancelled at the bound
    else if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_NO_SUCH_OBJECT) result = SECRET_NOT_FOUND;
    else if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED) result = SECRET_UNAVAILABLE;
    g_error_free(error);
    return result;
}

uint32_t LsReadItem(LsCall* call, SecretRetrievable* item) {
    GHashTable* attributes = secret_retrievable_get_attributes(item);
    const char* user = attributes ? (const char*)g_hash_table_lookup(attributes, "user") : nullptr;
    uint32_t result = SECRET_FAILED;
    if (user && strlen(user) < SECRET_USER_BYTES) {
        strcpy(call->login.user, user);
        GError* error = nullptr;
        SecretValue* value = secret_retrievable_retrieve_secret_sync(item, call->cancel, &error);
        result = LsResultFrom(error);
        if (result == SECRET_OK && !value) result = SECRET_UNAVAILABLE;  // locked
        if (value) {
            gsize bytes = 0;
            const gchar* data = secret_value_get(value, &bytes);
            if (bytes <= SECRET_MAX_BYTES) {
                if (bytes) memcpy(call->login.secret, data, bytes);
                call->login.secretBytes = (uint32_t)bytes;
            } else {
                result = SECRET_FAILED;
            }
            secret_value_unref(value);  // its memory is wiped by the library
        }
    }
    if (attributes) g_hash_table_unref(attributes);
    return result;
}

void LsExecute(LsCall* call) {
    GError* error = nullptr;
    switch (call->op) {
        case LS_READ: {
            GList* items = secret_password_search_sync(LsSchema(), SECRET_SEARCH_LOAD_SECRETS, call->cancel, &error,
                                                       "target", call->target, nullptr);
            call->result = LsResultFrom(error);
            if (call->result == SECRET_OK)
                call->result = items ? LsReadItem(call, (SecretRetrievable*)items->data) : SECRET_NOT_FOUND;
            g_list_free_full(items, g_object_unref);
            break;
        }
        case LS_WRITE: {
            // Clear first: an item with another user name would otherwise stay beside the new one.
            secret_password_clear_sync(LsSchema(), call->cancel, &error, "target", call->target, nullptr);
            call->result = LsResultFrom(error);
            if (call->result != SECRET_OK) break;
            SecretValue* value =
                secret_value_new((const gchar*)call->login.secret, call->login.secretBytes, "application/octet-stream");
            secret_password_store_binary_sync(LsSchema(), SECRET_COLLECTION_DEFAULT, call->target, value, call->cancel,
                                              &error, "target", call->target, "user", call->login.user, nullptr);
            secret_value_unref(value);
            call->result = LsResultFrom(error);
            break;
        }
        case LS_DELETE: {
            gboolean removed =
                secret_password_clear_sync(LsSchema(), call->cancel, &error, "target", call->target, nullptr);
            call->result = LsResultFrom(error);
            if (call->result == SECRET_OK && !removed) call->result = SECRET_NOT_FOUND;
            break;
        }
    }
}

uint32_t LsRun(const std::shared_ptr<LsCall>& call) {
    std::thread worker([call] {
        LsExecute(call.get());
        std::lock_guard<std::mutex> lock(call->lock);
        call->done = true;
        call->doneSignal.notify_all();
    });
    std::unique_lock<std::mutex> lock(call->lock);
    auto isDone = [&] { return call->done; };
    bool done = call->doneSignal.wait_for(lock, std::chrono::milliseconds(ISecret::TimeoutMs()), isDone);
    if (!done) {
        g_cancellable_cancel(call->cancel);
        done = call->doneSignal.wait_for(lock, std::chrono::milliseconds(500), isDone);
    }
    lock.unlock();
    if (!done) {
        worker.detach();  // it owns its share of the call and drops it when GLib returns
        return SECRET_UNAVAILABLE;
    }
    worker.join();
    return call->result;
}

std::shared_ptr<LsCall> LsNewCall(LsOp op, const char* target) {
    auto call = std::make_shared<LsCall>();
    call->op = op;
    strcpy(call->target, target);
    return call;
}

uint32_t LsRead(const char* target, SecretLogin* out) {
    std::shared_ptr<LsCall> call = LsNewCall(LS_READ, target);
    uint32_t result = LsRun(call);
    if (result == SECRET_OK) *out = call->login;
    return result;
}

uint32_t LsWrite(const char* target, const char* user, const void* secret, uint32_t bytes) {
    std::shared_ptr<LsCall> call = LsNewCall(LS_WRITE, target);
    strcpy(call->login.user, user);
    if (bytes) memcpy(call->login.secret, secret, bytes);
    call->login.secretBytes = bytes;
    return LsRun(call);
}

uint32_t LsDelete(const char* target) { return LsRun(LsNewCall(LS_DELETE, target)); }

}  // namespace

const SecretBackend SECRET_BACKEND_LIBSECRET = {"libsecret", false, LsRead, LsWrite, LsDelete};
