// The regular file that stands in for /dev/port: the status byte lives at offset 0x379.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace simport {

inline constexpr std::int64_t kStatusOffset = 0x379;
inline constexpr std::int64_t kMinimumSize = 0x37A;

class SimPortFile {
  public:
    // Creates `path` if needed and grows it to kMinimumSize. Refuses anything that is not a
    // regular file, so the real /dev/port (or any device) is never written.
    static std::unique_ptr<SimPortFile> open(const std::string& path, std::string& error);
    ~SimPortFile();
    SimPortFile(const SimPortFile&) = delete;
    SimPortFile& operator=(const SimPortFile&) = delete;

    bool write(std::uint8_t status, std::string& error);
    std::optional<std::uint8_t> read();

  private:
    SimPortFile(std::string path, int fd) : m_path(std::move(path)), m_fd(fd) {}
    std::string m_path;
    int m_fd;
};

}  // namespace simport
