// SPDX-License-Identifier: MIT
// What a file Windows refused to load as a DLL is, told from its first bytes.
#include "port/dll_image.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace port {
namespace {

using ::testing::HasSubstr;

// The first bytes of a Windows image: the MS-DOS header pointing at `at`, where "PE\0\0", the
// machine type and the characteristics follow.
std::string image(std::uint16_t machine, bool dll, std::uint32_t at = 0x80) {
    std::string head(at + 24, '\0');
    head[0] = 'M';
    head[1] = 'Z';
    for (int i = 0; i < 4; ++i) head[0x3C + i] = static_cast<char>((at >> (8 * i)) & 0xFF);
    head.replace(at, 4, std::string_view{"PE\0\0", 4});
    head[at + 4] = static_cast<char>(machine & 0xFF);
    head[at + 5] = static_cast<char>(machine >> 8);
    const std::uint16_t traits = dll ? 0x2102 : 0x0102;
    head[at + 22] = static_cast<char>(traits & 0xFF);
    head[at + 23] = static_cast<char>(traits >> 8);
    return head;
}

TEST(RefusedImage, SaysWhatTheFileIs) {
    struct Case {
        const char* name;
        std::string head;
        std::uint16_t machine;  // the program's
        const char* says;
    };
    const std::vector<Case> cases = {
        {"a text file", "InpOut32 driver, version 1.5\r\n", kMachineI386, "is not a DLL"},
        {"an empty file", "", kMachineI386, "is not a DLL"},
        {"MZ and nothing more", "MZ", kMachineI386, "is not a DLL"},
        {"an MS-DOS program", image(kMachineI386, true).replace(0x80, 2, "NE"), kMachineI386,
         "is not a DLL"},
        {"a 64-bit DLL", image(kMachineAmd64, true), kMachineI386,
         "is a DLL for x64 (64-bit), not for this 32-bit x86 program"},
        {"a 32-bit DLL in a 64-bit program", image(kMachineI386, true), kMachineAmd64,
         "is a DLL for 32-bit x86, not for this x64 (64-bit) program"},
        {"an ARM64 DLL", image(kMachineArm64, true), kMachineAmd64, "is a DLL for ARM64"},
        {"a 64-bit program", image(kMachineAmd64, false), kMachineI386,
         "is a program for x64 (64-bit)"},
        {"a program of this machine", image(kMachineI386, false), kMachineI386,
         "is a program, not a DLL"},
        {"a header past what was read", image(kMachineAmd64, true, 0x2000).substr(0, 0x100),
         kMachineI386, "Windows refused its format (not a DLL, or one for another"},
        {"a header cut short", image(kMachineAmd64, true).substr(0, 0x86), kMachineI386,
         "is not a DLL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT(describeRefusedImage(c.head, c.machine), HasSubstr(c.says));
    }
}

}  // namespace
}  // namespace port
