// SPDX-License-Identifier: MIT
// The regular file that stands in for /dev/port: the status byte lives at offset 0x379, and the
// file begins with quorin-simport's marker, by which it knows the files it created.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace simport {

inline constexpr std::int64_t kStatusOffset = 0x379;
inline constexpr std::int64_t kFileSize = 0x37A;
// The first bytes of every port file quorin-simport creates. quorin reads offset 0x379 only, so
// the marker is never seen as a register; it is short enough to outlast the file being cut back
// to a few hundred bytes (a port going away), after which quorin-simport grows it back.
inline constexpr std::string_view kMarker =
    "quorin-simport port file: the byte at offset 0x379 is the simulated LPT1 status register\n";
static_assert(kMarker.size() < 128, "the marker stays in the file's first 128 bytes");

// Why a file is not written: refused (exit status 2), or a system call failed (status 1).
struct Problem {
    bool refused = false;
    std::string text;
};

class SimPortFile {
  public:
    // Creates `path` (O_EXCL: never over an existing file) with the marker, kFileSize bytes in
    // all; or opens it when it is a port file quorin-simport created, growing it back to
    // kFileSize when it was cut short. Any other existing file, device or link is refused, so no
    // file but its own is ever written.
    static base::Result<std::unique_ptr<SimPortFile>, Problem> open(const std::string& path);
    // What open would refuse, without creating, opening for writing or changing anything.
    static base::Result<void, Problem> check(const std::string& path);
    ~SimPortFile();
    SimPortFile(const SimPortFile&) = delete;
    SimPortFile& operator=(const SimPortFile&) = delete;

    base::Result<void> write(std::uint8_t status);
    std::optional<std::uint8_t> read();

  private:
    SimPortFile(std::string path, int fd) : m_path(std::move(path)), m_fd(fd) {}
    std::string m_path;
    int m_fd;
};

}  // namespace simport
