#include "platform/win32/os_facts_win32.h"

#include <windows.h>

#include "platform/win32/system_function_win32.h"

namespace platform::win32 {
namespace {

constexpr int kArchitectureX86 = 0;
constexpr int kArchitectureX64 = 1;
constexpr int kArchitectureArm64 = 2;
// Not named by every SDK.
constexpr uint16_t kMachineArm64 = 0xAA64;
constexpr uint16_t kProcessorArchitectureArm64 = 12;

using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOEXW*);
using IsWow64Process2Function = BOOL(WINAPI*)(HANDLE, USHORT*, USHORT*);
using IsWow64ProcessFunction = BOOL(WINAPI*)(HANDLE, BOOL*);

void addVersion(OsFacts* facts) {
  const auto getVersion = systemFunction<RtlGetVersionFunction>(L"ntdll.dll", "RtlGetVersion");
  OSVERSIONINFOEXW info = {};
  info.dwOSVersionInfoSize = sizeof(info);
  if (getVersion == nullptr || getVersion(&info) != 0) return;
  facts->majorVersion = info.dwMajorVersion;
  facts->minorVersion = info.dwMinorVersion;
  facts->servicePack = info.wServicePackMajor;
  facts->buildNumber = info.dwBuildNumber;
}

// IsWow64Process2 (Windows 10) names the native machine, also under the emulation of
// x86 on ARM64, where GetNativeSystemInfo tells x86.
bool addNativeMachine(OsFacts* facts) {
  const auto isWow64Process2 =
      systemFunction<IsWow64Process2Function>(L"kernel32.dll", "IsWow64Process2");
  USHORT processMachine = IMAGE_FILE_MACHINE_UNKNOWN;
  USHORT nativeMachine = IMAGE_FILE_MACHINE_UNKNOWN;
  if (isWow64Process2 == nullptr ||
      !isWow64Process2(::GetCurrentProcess(), &processMachine, &nativeMachine) ||
      nativeMachine == IMAGE_FILE_MACHINE_UNKNOWN) {
    return false;
  }
  facts->bitness = bitnessOfMachine(nativeMachine);
  facts->architecture = architectureOfMachine(nativeMachine);
  return true;
}

// Before Windows 10: a 32-bit process on a 64-bit system runs under WOW64.
void addNativeSystem(OsFacts* facts) {
  BOOL wow64 = FALSE;
  const auto isWow64Process =
      systemFunction<IsWow64ProcessFunction>(L"kernel32.dll", "IsWow64Process");
  if (isWow64Process != nullptr && !isWow64Process(::GetCurrentProcess(), &wow64)) wow64 = FALSE;
  facts->bitness = sizeof(void*) == 8 || wow64 ? 64 : 32;
  SYSTEM_INFO info = {};
  ::GetNativeSystemInfo(&info);
  facts->architecture = architectureOfProcessor(info.wProcessorArchitecture);
}

}  // namespace

OsFacts osFacts() {
  OsFacts facts;
  addVersion(&facts);
  if (!addNativeMachine(&facts)) addNativeSystem(&facts);
  return facts;
}

int architectureOfMachine(uint16_t machine) {
  switch (machine) {
    case IMAGE_FILE_MACHINE_AMD64:
      return kArchitectureX64;
    case kMachineArm64:
      return kArchitectureArm64;
    default:
      return kArchitectureX86;
  }
}

int bitnessOfMachine(uint16_t machine) {
  switch (machine) {
    case IMAGE_FILE_MACHINE_AMD64:
    case kMachineArm64:
    case IMAGE_FILE_MACHINE_IA64:
      return 64;
    default:
      return 32;
  }
}

int architectureOfProcessor(uint16_t processorArchitecture) {
  switch (processorArchitecture) {
    case PROCESSOR_ARCHITECTURE_AMD64:
      return kArchitectureX64;
    case kProcessorArchitectureArm64:
      return kArchitectureArm64;
    default:
      return kArchitectureX86;
  }
}

}  // namespace platform::win32
