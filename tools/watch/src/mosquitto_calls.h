// SPDX-License-Identifier: MIT
// libmosquitto's calls, loaded at run time by the first publisher: a watch that publishes nothing
// never maps the library, nor the TLS libraries it brings (1.8 MiB of resident memory).
#pragma once

#include <mosquitto.h>

#include "base/result.h"

namespace watch {

struct MosquittoCalls {
    decltype(&::mosquitto_lib_init) lib_init;
    decltype(&::mosquitto_lib_cleanup) lib_cleanup;
    decltype(&::mosquitto_new) create;
    decltype(&::mosquitto_destroy) destroy;
    decltype(&::mosquitto_int_option) int_option;
    decltype(&::mosquitto_threaded_set) threaded_set;
    decltype(&::mosquitto_connect_callback_set) connect_callback_set;
    decltype(&::mosquitto_publish_callback_set) publish_callback_set;
    decltype(&::mosquitto_log_callback_set) log_callback_set;
    decltype(&::mosquitto_username_pw_set) username_pw_set;
    decltype(&::mosquitto_tls_set) tls_set;
    decltype(&::mosquitto_connect_async) connect_async;
    decltype(&::mosquitto_reconnect_async) reconnect_async;
    decltype(&::mosquitto_disconnect) disconnect;
    decltype(&::mosquitto_loop) loop;
    decltype(&::mosquitto_publish) publish;
    decltype(&::mosquitto_strerror) strerror;
    decltype(&::mosquitto_connack_string) connack_string;
};

// The calls, the library loaded on the first call and kept for the process; the failure names
// the library, why it could not be loaded, and the package that holds it.
base::Result<const MosquittoCalls*> mosquittoCalls();

}  // namespace watch
