// SPDX-License-Identifier: MIT
// _inp over the installed port reader.
#include "port/inp.h"

namespace port {
namespace {
PortReader* g_reader = nullptr;
}

void installReader(PortReader* reader) { g_reader = reader; }
PortReader* installedReader() { return g_reader; }

}  // namespace port

int _inp(std::uint16_t portNumber) {
    port::PortReader* reader = port::installedReader();
    if (reader == nullptr) return port::kReadFailed;
    const std::optional<std::uint8_t> value = reader->read(portNumber);
    return value ? int{*value} : port::kReadFailed;
}
