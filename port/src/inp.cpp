// SPDX-License-Identifier: MIT
// _inp over the installed port reader.
#include "port/inp.h"

namespace port {
namespace {
PortReader* g_reader = nullptr;
PortIdentity g_identity;
}  // namespace

void installReader(PortReader* reader, PortIdentity identity) {
    g_reader = reader;
    g_identity = reader != nullptr ? std::move(identity) : PortIdentity{};
}
PortReader* installedReader() { return g_reader; }
const PortIdentity& installedPort() { return g_identity; }

}  // namespace port

int _inp(std::uint16_t portNumber) {
    port::PortReader* reader = port::installedReader();
    if (reader == nullptr) return port::kReadFailed;
    const std::optional<std::uint8_t> value = reader->read(portNumber);
    return value ? int{*value} : port::kReadFailed;
}
