// SPDX-License-Identifier: MIT
// What a file that Windows refused to load as a DLL is, read from its first bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace port {

// The machine types of a Windows image's file header that a port DLL may have.
inline constexpr std::uint16_t kMachineI386 = 0x014C;
inline constexpr std::uint16_t kMachineAmd64 = 0x8664;
inline constexpr std::uint16_t kMachineArm64 = 0xAA64;

// The machine this build's DLLs are for.
#if defined(_WIN64)
inline constexpr std::uint16_t kThisMachine = kMachineAmd64;
#else
inline constexpr std::uint16_t kThisMachine = kMachineI386;
#endif

// How many of a file's first bytes `describeRefusedImage` looks at: its MS-DOS header and,
// where the file is a Windows image, the header it points to.
inline constexpr std::size_t kImageHeadBytes = 4096;

// Why Windows would not load a file as a DLL for a program of `machine` (its error 193, which the
// refusal gives beside this), from the file's first bytes, `head`: "is not a DLL (...)", "is a
// DLL for x64 (64-bit), not for this 32-bit x86 program", or, where the header says neither, that
// Windows refused its format.
std::string describeRefusedImage(std::string_view head, std::uint16_t machine = kThisMachine);

}  // namespace port
