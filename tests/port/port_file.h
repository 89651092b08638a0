// SPDX-License-Identifier: MIT
// A temporary file standing for /dev/port: 0x37A bytes, the status byte at offset 0x379.
#pragma once

#include <sys/types.h>

#include <string>

namespace port::testing {

class PortFile {
  public:
    // Throws std::runtime_error when the file cannot be made.
    explicit PortFile(unsigned char status);
    ~PortFile();  // removes the file
    PortFile(const PortFile&) = delete;
    PortFile& operator=(const PortFile&) = delete;

    const std::string& path() const { return path_; }
    void setStatus(unsigned char status) const;
    // Cuts the file short of the register (or grows it back to its full size).
    void resize(off_t size) const;

  private:
    std::string path_;
};

}  // namespace port::testing
