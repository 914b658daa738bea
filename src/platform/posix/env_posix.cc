// The POSIX backend of platform::Env: the files, folders, rights and locks of PosixFileEnv
// (file_env_posix.h), and here the locations, the registry stand-in, the machine facts,
// the user, the OS, the process, time and the COM balance. Everything here sits in an
// anonymous namespace except the factory and the error numbers that upper layers compare
// with.
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include "platform/backend_env.h"
#include "platform/env.h"
#include "platform/posix/access_rights_posix.h"
#include "platform/posix/directory_handle_posix.h"
#include "platform/posix/error_posix.h"
#include "platform/posix/file_env_posix.h"
#include "platform/posix/file_handles_posix.h"
#include "platform/posix/file_status_posix.h"
#include "platform/posix/file_version_posix.h"
#include "platform/posix/kernel_machine_posix.h"
#include "platform/posix/known_folders_posix.h"
#include "platform/posix/machine_facts_posix.h"
#include "platform/posix/os_release_posix.h"
#include "platform/posix/process_ids_posix.h"
#include "platform/posix/registry_layout_posix.h"
#include "platform/posix/ui_language_posix.h"
#include "platform/posix/user_name_posix.h"
#include "platform/temporary_files.h"

namespace platform {

int errorCodeAccessDenied() { return EACCES; }
int errorCodeNotFound() { return ENOENT; }
int errorCodeFileTooLarge() { return EFBIG; }
int errorCodeFor(ErrorKind kind) { return posix::errorNumberFor(kind); }

namespace {

using posix::ScopedFd;

constexpr const char* kCurrentUserRoot = "HKEY_CURRENT_USER";
constexpr const char* kMachineRegistryFolder = "/etc/Varnell/registry";
constexpr const char* kUserRegistryFolder = "/Varnell/registry";
constexpr const char* kOsReleasePaths[] = {"/etc/os-release", "/usr/lib/os-release"};
// The fields of os-release that name the system, the first non-empty one wins.
constexpr const char* kOsNameKeys[] = {"PRETTY_NAME", "NAME"};
constexpr const char* kSelfExecutable = "/proc/self/exe";
// A version file holds one short line; more is not read.
constexpr uint64_t kVersionFileMaxBytes = 256;

class PosixEnv final : public posix::PosixFileEnv {
 public:
  // ---- locations ----

  std::optional<std::string> getEnvironmentVariable(const std::string& name) override {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }

  std::string sysroot() override { return posix::sysrootFolder(); }

  Status knownFolder(KnownFolder kind, std::string* path) override {
    return posix::knownFolderPath(kind, path);
  }

  Status executablePath(std::string* path) override { return readLink(kSelfExecutable, path); }

  // ---- registry stand-in: both views read the same tree ----

  Status readRegistryValue(const std::string& root, const std::string& subkey,
                           const std::string& valueName, RegistryView /*view*/,
                           RegistryValueType type, RegistryValue* value,
                           uint64_t queryBufferBytes) override {
    std::string keyFolder;
    Status status = registryKeyFolder(root, subkey, &keyFolder);
    if (!status) return status;
    std::string valueFile;
    status = posix::registryValueFile(keyFolder, valueName, &valueFile);
    if (!status) return status;
    // No value there: the same answer the read would give, without trying it.
    const PathType found = pathInfo(valueFile).type;
    if (found == PathType::kDirectory || found == PathType::kMissing) {
      return posix::posixError(ENOENT);
    }
    const uint64_t maxBytes = posix::registryValueFileLimit(queryBufferBytes);
    std::string bytes;
    status = readFile(valueFile, &bytes, maxBytes + 1);
    if (!status) return status;
    if (bytes.size() > maxBytes) return posix::posixError(EFBIG);
    RegistryValue read;
    read.type = type;
    read.text = posix::registryValueText(std::move(bytes));
    if (type == RegistryValueType::kDword) {
      if (!posix::parseRegistryDword(read.text, &read.number)) return posix::posixError(EINVAL);
      read.text.clear();
    }
    *value = std::move(read);
    return Status::ok();
  }

  bool registryKeyExists(const std::string& root, const std::string& subkey,
                         RegistryView /*view*/) override {
    std::string keyFolder;
    if (!registryKeyFolder(root, subkey, &keyFolder)) return false;
    return pathInfo(keyFolder).type == PathType::kDirectory;
  }

  // ---- machine facts ----

  Status machineFactsAvailable() override { return posix::machineFactsAvailable(sysroot()); }
  Status readDmiField(const std::string& name, std::string* value) override {
    return posix::readDmiField(sysroot(), name, value);
  }
  Status processorBrandString(std::string* brand) override {
    return posix::processorBrandString(sysroot(), brand);
  }
  Status listPciNetDevices(std::vector<PciNetDevice>* devices) override {
    return posix::listPciNetDevices(sysroot(), devices);
  }
  Status listNetInterfaces(std::vector<NetInterface>* interfaces) override {
    return posix::listNetInterfaces(sysroot(), interfaces);
  }
  Status listNetworkAdapters(std::vector<NetworkAdapter>* adapters) override {
    return posix::listNetworkAdapters(sysroot(), adapters);
  }
  Status listBlockDevices(std::vector<BlockDevice>* devices) override {
    return posix::listBlockDevices(sysroot(), devices);
  }

  // ---- user, OS, process, time ----

  // Kept for the process while the user and the user database stay as they were.
  Status userName(std::string* name) override { return posix::effectiveUserName(name); }

  uint32_t userId() override { return ::geteuid(); }

  OsFacts osFacts() override {
    OsFacts facts;
    struct utsname names;
    if (::uname(&names) != 0) return facts;
    facts.bitness = posix::kernelBitness(names.machine);
    facts.architecture = posix::kernelArchitecture(names.machine);
    const std::vector<uint32_t> numbers = posix::kernelReleaseNumbers(names.release);
    if (numbers.size() > 0) facts.majorVersion = numbers[0];
    if (numbers.size() > 1) facts.minorVersion = numbers[1];
    if (numbers.size() > 2) facts.buildNumber = numbers[2];
    return facts;
  }

  // The first os-release that can be read decides; the Windows names cannot occur.
  Status osName(std::string* name) override {
    Status status = posix::posixError(ENOENT);
    for (const char* location : kOsReleasePaths) {
      std::string text;
      status = readFile(sysroot() + location, &text, std::nullopt);
      if (!status) continue;
      const std::map<std::string, std::string> fields = posix::parseOsRelease(text);
      for (const char* key : kOsNameKeys) {
        auto found = fields.find(key);
        if (found != fields.end() && !found->second.empty()) {
          *name = found->second;
          return Status::ok();
        }
      }
      return posix::posixError(ENOENT);
    }
    return status;
  }

  UiLanguage uiLanguage() override { return posix::uiLanguageOf(posix::messagesLocale()); }

  Status fileVersion(const std::string& modulePath, FileVersion* version) override {
    std::string text;
    const Status status = readFile(posix::versionFileOf(modulePath), &text, kVersionFileMaxBytes);
    if (!status) return status;
    FileVersion parsed;
    if (!posix::parseFileVersion(text, &parsed)) return posix::posixError(EINVAL);
    *version = parsed;
    return Status::ok();
  }

  uint32_t processId() override { return posix::currentProcessId(); }

  // Signal 0 only asks whether the process exists; EPERM means it does, for another user.
  bool processRunning(uint32_t pid) override {
    if (pid == 0 || pid > static_cast<uint32_t>(std::numeric_limits<pid_t>::max())) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
  }
  uint64_t threadId() override { return posix::currentThreadId(); }

  int64_t nowMicros() override {
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
  }

  int64_t monotonicMillis() override {
    struct timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  }

  LocalTime localTime(int64_t micros) override {
    int64_t seconds = micros / 1000000;
    int64_t remainder = micros % 1000000;
    if (remainder < 0) {
      remainder += 1000000;
      --seconds;
    }
    struct tm parts;
    LocalTime result;
    const time_t when = static_cast<time_t>(seconds);
    if (::localtime_r(&when, &parts) == nullptr) return result;
    result.year = parts.tm_year + 1900;
    result.month = parts.tm_mon + 1;
    result.day = parts.tm_mday;
    result.hour = parts.tm_hour;
    result.minute = parts.tm_min;
    result.second = parts.tm_sec;
    result.millisecond = static_cast<int>(remainder / 1000);
    return result;
  }

  std::string formatLocalTime(int64_t micros, const char* format) override {
    int64_t seconds = micros / 1000000;
    if (micros % 1000000 < 0) --seconds;
    const time_t when = static_cast<time_t>(seconds);
    struct tm parts;
    if (format == nullptr || *format == '\0' || ::localtime_r(&when, &parts) == nullptr) {
      return "";
    }
    for (size_t capacity = 256; capacity <= 64 * 1024; capacity *= 4) {
      std::string buffer(capacity, '\0');
      size_t length = std::strftime(&buffer[0], buffer.size(), format, &parts);
      if (length > 0) {
        buffer.resize(length);
        return buffer;
      }
    }
    return "";
  }

  void sleepMillis(int ms) override {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }

  void randomBytes(void* buffer, size_t size) override {
    auto* out = static_cast<unsigned char*>(buffer);
    while (size > 0) {
      ssize_t got = ::getrandom(out, size, 0);
      if (got < 0) {
        if (errno == EINTR) continue;
        break;
      }
      out += got;
      size -= static_cast<size_t>(got);
    }
    if (size > 0) fillFromDevice(out, size);
  }

  // ---- COM: nothing to initialise here, but the balance is kept per thread ----

  ComInitResult comInitialize() override {
    return ++comCount() == 1 ? ComInitResult::kOk : ComInitResult::kAlreadyInitialised;
  }

  void comUninitialize() override {
    if (comCount() > 0) --comCount();
  }

  int comReferences() override { return comCount(); }

 private:
  static int& comCount() {
    thread_local int count = 0;
    return count;
  }

  // HKEY_CURRENT_USER lives in the user's roaming folder, every other root under the
  // system root.
  Status registryKeyFolder(const std::string& root, const std::string& subkey,
                           std::string* folder) {
    if (!posix::isValidRegistryRootName(root)) return posix::posixError(EINVAL);
    const std::string base = root == kCurrentUserRoot
                                 ? roamingAppDataFolder() + kUserRegistryFolder + "/" + root
                                 : sysroot() + kMachineRegistryFolder + "/" + root;
    return posix::registryKeyFolder(base, subkey, folder);
  }

  static void fillFromDevice(unsigned char* out, size_t size) {
    ScopedFd fd(::open("/dev/urandom", O_RDONLY | O_CLOEXEC));
    while (fd.get() >= 0 && size > 0) {
      ssize_t got = ::read(fd.get(), out, size);
      if (got <= 0) {
        if (got < 0 && errno == EINTR) continue;
        break;
      }
      out += got;
      size -= static_cast<size_t>(got);
    }
    // Last resort, never expected on Linux: the library's nondeterministic source.
    std::random_device device;
    for (; size > 0; --size) *out++ = static_cast<unsigned char>(device());
  }
};

}  // namespace

namespace internal {

Env& backendEnv() {
  static Env* const instance = new PosixEnv();
  return *instance;
}

}  // namespace internal
}  // namespace platform
