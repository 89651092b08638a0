// SPDX-License-Identifier: MIT
// The real calls behind Windows' list of ports (SetupAPI and the configuration manager) and the
// registry values of its driver policy.
#include <windows.h>
// After windows.h, which they need.
#include <cfgmgr32.h>
#include <setupapi.h>

#include <string>
#include <vector>

#include "port/windows_system_ports.h"

namespace port {
namespace {

// The Ports device class (COM and LPT), {4D36E978-E325-11CE-BFC1-08002BE10318}: its value is
// fixed by Windows, written here so that no GUID library is linked.
const GUID kPortsClass = {
    0x4D36E978, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};

std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size,
                        nullptr, nullptr);
    return result;
}

// A REG_SZ of an open key; empty when it has none.
std::wstring stringValue(HKEY key, const wchar_t* name) {
    wchar_t buffer[256] = {};
    DWORD size = sizeof buffer - sizeof(wchar_t);
    DWORD type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ) {
        return {};
    }
    return std::wstring(buffer);
}

// PortName under the device's hardware key: "LPT1", "COM1".
std::string portNameOf(HDEVINFO set, SP_DEVINFO_DATA& device) {
    HKEY key = SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (key == INVALID_HANDLE_VALUE) return {};
    const std::wstring name = stringValue(key, L"PortName");
    RegCloseKey(key);
    return utf8(name);
}

std::string friendlyNameOf(HDEVINFO set, SP_DEVINFO_DATA& device) {
    wchar_t buffer[256] = {};
    if (!SetupDiGetDeviceRegistryPropertyW(set, &device, SPDRP_FRIENDLYNAME, nullptr,
                                           reinterpret_cast<BYTE*>(buffer),
                                           sizeof buffer - sizeof(wchar_t), nullptr)) {
        return {};
    }
    return utf8(buffer);
}

// The I/O ranges of the configuration Windows allocated to the device, as Device Manager's
// Resources tab shows them.
std::vector<IoRange> ioRangesOf(DEVINST device) {
    std::vector<IoRange> ranges;
    LOG_CONF config = 0;
    if (CM_Get_First_Log_Conf(&config, device, ALLOC_LOG_CONF) != CR_SUCCESS) return ranges;
    RES_DES descriptor = 0;
    RES_DES previous = config;
    while (CM_Get_Next_Res_Des(&descriptor, previous, ResType_IO, nullptr, 0) == CR_SUCCESS) {
        if (previous != config) CM_Free_Res_Des_Handle(previous);
        previous = descriptor;
        ULONG size = 0;
        if (CM_Get_Res_Des_Data_Size(&size, descriptor, 0) != CR_SUCCESS || size < sizeof(IO_DES))
            continue;
        std::vector<BYTE> data(size);
        if (CM_Get_Res_Des_Data(descriptor, data.data(), size, 0) != CR_SUCCESS) continue;
        IO_DES header;
        CopyMemory(&header, data.data(), sizeof header);
        // I/O ports are 16 bits on a PC; a range beyond that is not a port's.
        if (header.IOD_Alloc_End > 0xFFFF || header.IOD_Alloc_Base > header.IOD_Alloc_End) continue;
        ranges.push_back({static_cast<std::uint16_t>(header.IOD_Alloc_Base),
                          static_cast<std::uint16_t>(header.IOD_Alloc_End)});
    }
    if (previous != config) CM_Free_Res_Des_Handle(previous);
    CM_Free_Log_Conf_Handle(config);
    return ranges;
}

class RealWindowsSystemCalls final : public WindowsSystemCalls {
  public:
    PortsClassListing portsClassDevices() override {
        HDEVINFO set = SetupDiGetClassDevsW(&kPortsClass, nullptr, nullptr, DIGCF_PRESENT);
        if (set == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            return base::failure("SetupDiGetClassDevs: error " + std::to_string(error),
                                 static_cast<int>(error));
        }
        std::vector<PortsClassDevice> devices;
        SP_DEVINFO_DATA device{};
        device.cbSize = sizeof device;
        for (DWORD index = 0; SetupDiEnumDeviceInfo(set, index, &device); ++index) {
            devices.push_back(
                {portNameOf(set, device), friendlyNameOf(set, device), ioRangesOf(device.DevInst)});
        }
        SetupDiDestroyDeviceInfoList(set);
        return devices;
    }

    std::optional<unsigned long> machineDword(const wchar_t* subkey,
                                              const wchar_t* value) override {
        DWORD data = 0;
        DWORD size = sizeof data;
        if (RegGetValueW(HKEY_LOCAL_MACHINE, subkey, value, RRF_RT_REG_DWORD, nullptr, &data,
                         &size) != ERROR_SUCCESS) {
            return std::nullopt;
        }
        return data;
    }
};

}  // namespace

WindowsSystemCalls& windowsSystemCalls() {
    static RealWindowsSystemCalls calls;
    return calls;
}

}  // namespace port
