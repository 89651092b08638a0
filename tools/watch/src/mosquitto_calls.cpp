// SPDX-License-Identifier: MIT
// Loading libmosquitto when a publisher first needs it.
#include "mosquitto_calls.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace watch {
namespace {

// The library's run-time name (its soname), as Debian's libmosquitto1 installs it.
constexpr const char* kLibrary = "libmosquitto.so.1";

base::Result<MosquittoCalls> load() {
    void* const library = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return base::failure(std::string{"--publish: "} + ::dlerror() +
                             " (the broker's client library: install libmosquitto1)");
    }
    std::string missing;
    const auto find = [&](auto& call, const char* name) {
        call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(::dlsym(library, name));
        if (call == nullptr) missing += std::string{missing.empty() ? "" : ", "} + name;
    };
    MosquittoCalls calls{};
    find(calls.lib_init, "mosquitto_lib_init");
    find(calls.lib_cleanup, "mosquitto_lib_cleanup");
    find(calls.create, "mosquitto_new");
    find(calls.destroy, "mosquitto_destroy");
    find(calls.int_option, "mosquitto_int_option");
    find(calls.threaded_set, "mosquitto_threaded_set");
    find(calls.connect_callback_set, "mosquitto_connect_callback_set");
    find(calls.publish_callback_set, "mosquitto_publish_callback_set");
    find(calls.log_callback_set, "mosquitto_log_callback_set");
    find(calls.username_pw_set, "mosquitto_username_pw_set");
    find(calls.tls_set, "mosquitto_tls_set");
    find(calls.connect_async, "mosquitto_connect_async");
    find(calls.reconnect_async, "mosquitto_reconnect_async");
    find(calls.disconnect, "mosquitto_disconnect");
    find(calls.loop, "mosquitto_loop");
    find(calls.publish, "mosquitto_publish");
    find(calls.strerror, "mosquitto_strerror");
    find(calls.connack_string, "mosquitto_connack_string");
    if (!missing.empty()) {
        ::dlclose(library);
        return base::failure(std::string{"--publish: "} + kLibrary + " lacks " + missing +
                             " (libmosquitto 2.0 or later is needed)");
    }
    return calls;
}

}  // namespace

base::Result<const MosquittoCalls*> mosquittoCalls() {
    // Loaded once; never unloaded, as its threads and callbacks may outlive any one publisher.
    static const base::Result<MosquittoCalls> loaded = load();
    if (!loaded) return loaded.failure();
    return &loaded.value();
}

}  // namespace watch
