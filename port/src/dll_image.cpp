// SPDX-License-Identifier: MIT
// Reading a refused DLL's headers far enough to say what it is.
#include "port/dll_image.h"

#include <optional>

#include "base/numbers.h"

namespace port {
namespace {

std::optional<std::uint32_t> littleEndian(std::string_view bytes, std::size_t at, int size) {
    if (at + static_cast<std::size_t>(size) > bytes.size()) return std::nullopt;
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// "x64 (64-bit)", "32-bit x86", ...
std::string machineName(std::uint16_t machine) {
    switch (machine) {
        case kMachineI386:
            return "32-bit x86";
        case kMachineAmd64:
            return "x64 (64-bit)";
        case kMachineArm64:
            return "ARM64";
        default:
            return "machine type " + base::hexNumber(machine);
    }
}

}  // namespace

std::string describeRefusedImage(std::string_view head, std::uint16_t machine) {
    const std::string notADll =
        "is not a DLL: its first bytes are not a Windows program's (a text file or other data "
        "under that name)";
    // The MS-DOS header's "MZ", whose word at 0x3C is where the Windows header starts: "PE\0\0",
    // the machine type, and 18 bytes on the characteristics (IMAGE_FILE_DLL, 0x2000).
    const std::optional<std::uint32_t> start = littleEndian(head, 0x3C, 4);
    if (head.substr(0, 2) != "MZ" || !start) return notADll;
    const std::optional<std::uint32_t> found = littleEndian(head, *start + 4, 2);
    const std::optional<std::uint32_t> traits = littleEndian(head, *start + 22, 2);
    if (!found || !traits) {
        // Past what was read: a header so far on is not looked for.
        if (*start >= head.size())
            return "Windows refused its format (not a DLL, or one for another word size)";
        return notADll;
    }
    if (head.substr(*start, 4) != std::string_view{"PE\0\0", 4}) return notADll;
    const std::string kind = (*traits & 0x2000U) != 0 ? "a DLL" : "a program";
    if (*found != machine) {
        return "is " + kind + " for " + machineName(static_cast<std::uint16_t>(*found)) +
               ", not for this " + machineName(machine) + " program";
    }
    if ((*traits & 0x2000U) == 0) return "is a program, not a DLL";
    return "Windows refused its format although it is a DLL for this program's machine";
}

}  // namespace port
