// SPDX-License-Identifier: MIT
// A privileged start: the environment the toolkit gets, and the port kept out of this process.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "base/parallel_port.h"
#include "child_process.h"
#include "fake_syscalls.h"
#include "port/secure_environment.h"
#include "port/status_port.h"
#include "port_file.h"

// Declared at global scope so that it names the C library's variable; inside namespace port it
// would declare a different one.
extern char** environ;

namespace port {
namespace {

using testing::FakePrivilegeCalls;
using testing::runInChild;

TEST(SecureEnvironment, KeepsTheDisplayHomeLocaleAndTimeZoneOnly) {
    for (const char* kept :
         {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "XDG_RUNTIME_DIR", "HOME", "LANG", "LANGUAGE",
          "LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LC_TIME", "TZ"}) {
        EXPECT_TRUE(keptInSecureEnvironment(kept)) << kept;
    }
    // The last four are near misses: "DISPLAY_" and "LC_" show that a shared prefix is not enough,
    // "display" that case counts, and the empty name that it matches nothing.
    for (const char* dropped :
         {"QT_PLUGIN_PATH", "QT_QPA_PLATFORM", "QT_QPA_GENERIC_PLUGINS", "QT_STYLE_OVERRIDE",
          "QT_IM_MODULE", "QT_QPA_PLATFORMTHEME", "LD_LIBRARY_PATH", "LD_PRELOAD", "GTK_MODULES",
          "GIO_EXTRA_MODULES", "FONTCONFIG_FILE", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "PATH",
          "DISPLAY_", "LC_", "display", ""}) {
        EXPECT_FALSE(keptInSecureEnvironment(dropped)) << dropped;
    }
}

TEST(SecureEnvironment, CleaningLeavesOnlyTheKeptVariablesWithTheirValues) {
    // Runs in a child because clearenv would otherwise empty the environment of the test program
    // and of the tests after this one.
    EXPECT_CHILD_PASSES(runInChild([]() -> std::string {
        ::clearenv();
        ::setenv("DISPLAY", ":7", 1);
        ::setenv("LANG", "de_DE.UTF-8", 1);
        ::setenv("QT_PLUGIN_PATH", "/tmp/plugins", 1);
        ::setenv("QT_QPA_GENERIC_PLUGINS", "evil", 1);
        ::setenv("LD_LIBRARY_PATH", "/tmp/lib", 1);
        ::putenv(const_cast<char*>("NO_EQUALS_SIGN"));
        cleanEnvironmentForToolkit();
        std::string left;
        // Walks the array itself instead of asking for known names, so a variable nobody expected
        // shows up too.
        for (char** entry = environ; *entry != nullptr; ++entry) left += std::string{*entry} + " ";
        // The order of the entries is not part of the promise, so both orders pass.
        if (left != "DISPLAY=:7 LANG=de_DE.UTF-8 " && left != "LANG=de_DE.UTF-8 DISPLAY=:7 ") {
            return "left: " + left;
        }
        return {};
    }));
}

// The real system calls, with /dev/port standing for a file of the test's.
class RedirectedPort final : public Syscalls {
  public:
    explicit RedirectedPort(std::string file) : file_(std::move(file)) {}
    base::SystemResult<int> open(const std::string& path, int flags) override {
        return real().open(path == "/dev/port" ? file_ : path, flags);
    }
    base::SystemResult<NodeStatus> stat(const std::string& path) override {
        return real().stat(path);
    }
    base::SystemResult<NodeStatus> fstat(int fd) override { return real().fstat(fd); }
    base::SystemResult<std::size_t> pread(int fd, void* buffer, std::size_t size,
                                          std::int64_t offset) override {
        return real().pread(fd, buffer, size, offset);
    }
    base::SystemResult<int> ioctl(int fd, unsigned long request, void* argument) override {
        return real().ioctl(fd, request, argument);
    }
    base::SystemResult<void> close(int fd) override { return real().close(fd); }
    base::SystemResult<void> ioperm(unsigned long, unsigned long, bool) override {
        return base::systemError(ENOSYS);
    }
    std::uint8_t inb(std::uint16_t) override { return 0xff; }
    base::SystemResult<void> startDeadline(std::chrono::milliseconds bound) override {
        return real().startDeadline(bound);
    }
    bool deadlinePassed() override { return real().deadlinePassed(); }
    void endDeadline() override { real().endDeadline(); }
    base::SystemResult<std::string> readFile(const std::string& path) override {
        return real().readFile(path);
    }
    base::SystemResult<std::vector<std::string>> listDirectory(const std::string& path) override {
        return real().listDirectory(path);
    }
    std::string executablePath() override { return "/usr/bin/quorin"; }

  private:
    static Syscalls& real() { return linuxSyscalls(); }
    std::string file_;
};

// How many of this process's descriptors refer to `path`'s file.
int descriptorsOf(const std::string& path) {
    struct stat file {};
    // -1 tells a file that could not be looked up from one that no descriptor refers to.
    if (::stat(path.c_str(), &file) != 0) return -1;
    int count = 0;
    // The listing holds a descriptor of its own while it is open, but that one refers to the
    // directory and so is not counted.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir{::opendir("/proc/self/fd"), ::closedir};
    while (const dirent* entry = ::readdir(dir.get())) {
        struct stat held {};
        if (entry->d_name[0] == '.') continue;
        // stat follows the /proc link to the open file, and device and inode together identify it,
        // so a descriptor counts whatever name it was opened by.
        if (::stat(("/proc/self/fd/" + std::string{entry->d_name}).c_str(), &held) == 0 &&
            held.st_dev == file.st_dev && held.st_ino == file.st_ino) {
            ++count;
        }
    }
    return count;
}

class SecureStart : public ::testing::Test {
  protected:
    // Starts as `secure` says, with a plugin path in the environment, and tells what it saw.
    std::string startAndLook(bool secure) const {
        const testing::PortFile& file = file_;
        const std::string& path = file_.path();
        const testing::ChildVerdict verdict = runInChild([&file, &path, secure]() -> std::string {
            ::setenv("QT_PLUGIN_PATH", "/tmp/plugins", 1);
            ::setenv("DISPLAY", ":7", 1);
            RedirectedPort calls{path};
            FakePrivilegeCalls privileges;
            privileges.secure = secure;
            const StatusPortAccess access = openStatusPort({}, {calls, privileges}, [](auto&) {});
            if (!access.ok()) return "refused: " + access.message();
            const int first = _inp(base::kLpt1Status);
            file.setStatus(0x90);
            const int second = _inp(base::kLpt1Status);
            const char* plugins = std::getenv("QT_PLUGIN_PATH");
            const char* display = std::getenv("DISPLAY");
            return std::to_string(first) + " " + std::to_string(second) +
                   " descriptors=" + std::to_string(descriptorsOf(path)) +
                   " QT_PLUGIN_PATH=" + (plugins ? plugins : "-") +
                   " DISPLAY=" + (display ? display : "-") + " method=" + access.method();
        });
        return verdict.finished ? verdict.text : "the child did not finish: " + verdict.text;
    }

    testing::PortFile file_{0x48};
};

TEST_F(SecureStart, ThePortIsReadOnlyThroughTheReaderAndTheToolkitGetsACleanEnvironment) {
    // No descriptor for the port file is left in this process, yet both reads succeed, so they
    // must be answered from outside it.
    EXPECT_EQ(startAndLook(true),
              "72 144 descriptors=0 QT_PLUGIN_PATH=- DISPLAY=:7 method=/dev/port");
}

TEST_F(SecureStart, AnOrdinaryStartKeepsOneProcessAndItsEnvironment) {
    // Here the process holds the port file itself, in one descriptor, and the plugin path stays.
    EXPECT_EQ(startAndLook(false),
              "72 144 descriptors=1 QT_PLUGIN_PATH=/tmp/plugins DISPLAY=:7 method=/dev/port");
}

}  // namespace
}  // namespace port
