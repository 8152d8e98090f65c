// Registration: the record of Larkspur.Button in our registry file.
//
// The file is a list of sections, "[{class identifier}]" followed by name=value lines. Writing a
// record replaces the section of our class identifier and keeps every other line as it was, so
// records of other components survive; removing it drops only that section. The new contents go
// to a fresh file beside the old one, which is then renamed over it: a failure half-way leaves
// the previous file whole.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "larkspur/typelib.h"
#include "larkspur/ole.h"
#include "server/ids.h"
#include "server/larkspur_server.h"

namespace larkspur::server {
namespace {

constexpr size_t kMaxRegistryBytes = size_t(4) << 20;  // a registry larger than this is not ours

HRESULT FromErrno(int error) {
  return error == EACCES || error == EPERM || error == EROFS ? E_ACCESSDENIED : SELFREG_E_CLASS;
}

// The user's configuration folder. XDG_CONFIG_HOME counts only when absolute, as relative
// values are to be ignored.
bool ConfigFolder(std::string* out) {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') {
    *out = xdg;
    return true;
  }
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') return false;
  *out = std::string(home) + "/.config";
  return true;
}

struct Location {
  std::string file;
  bool isDefault = false;
};

HRESULT Locate(const char* explicitFile, Location* where) {
  if (explicitFile) {
    where->file = explicitFile;
  } else if (const char* env = std::getenv("LARKSPUR_REGISTRY"); env && env[0]) {
    where->file = env;
  } else {
    std::string folder;
    if (!ConfigFolder(&folder)) return E_FAIL;
    where->file = folder + "/larkspur/registry.ini";
    where->isDefault = true;
  }
  if (where->file.empty() || where->file.back() == '/') return E_INVALIDARG;
  return S_OK;
}

// Creates the default folder (and the configuration folder above it) owner-only. Other
// locations are the caller's choice and are never created.
HRESULT MakeDefaultFolder(const std::string& file) {
  const std::string folder = file.substr(0, file.rfind('/'));
  const std::string parent = folder.substr(0, folder.rfind('/'));
  for (const std::string& dir : {parent, folder}) {
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return FromErrno(errno);
  }
  return S_OK;
}

// The file as lines (without their line ends); a missing file is an empty one.
HRESULT ReadLines(const std::string& file, std::vector<std::string>* lines, bool* exists) {
  lines->clear();
  *exists = false;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? S_OK : FromErrno(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || size_t(st.st_size) > kMaxRegistryBytes) {
    ::close(fd);
    return SELFREG_E_CLASS;
  }
  std::string text;
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return FromErrno(error);
    }
    if (n == 0) break;
    text.append(buf, size_t(n));
    if (text.size() > kMaxRegistryBytes) {
      ::close(fd);
      return SELFREG_E_CLASS;
    }
  }
  ::close(fd);
  *exists = true;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines->push_back(std::move(line));
    start = end + 1;
  }
  return S_OK;
}

bool IsHeader(const std::string& line) {
  return !line.empty() && line.front() == '[';
}

bool IsOurHeader(const std::string& line) {
  const std::string_view clsid = typelib::kButtonClass.clsid;
  return line.size() == clsid.size() + 2 && line.front() == '[' && line.back() == ']' &&
         SameId(std::string_view(line).substr(1, clsid.size()), clsid);
}

// Drops our section; says whether there was one.
bool RemoveOurSection(std::vector<std::string>* lines) {
  std::vector<std::string> kept;
  bool inOurs = false, found = false;
  for (std::string& line : *lines) {
    if (IsHeader(line)) {
      inOurs = IsOurHeader(line);
      found = found || inOurs;
    }
    if (!inOurs) kept.push_back(std::move(line));
  }
  // The blank line that separated our section from the one before it goes with it.
  while (found && !kept.empty() && kept.back().empty()) kept.pop_back();
  *lines = std::move(kept);
  return found;
}

HRESULT WriteAtomically(const std::string& file, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + '\n';

  std::string temp = file + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return FromErrno(errno);
  // Keep the permissions of the file being replaced; a new file is owner-only (mkstemp).
  struct stat old {};
  if (::stat(file.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      return FromErrno(error);
    }
    done += size_t(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return FromErrno(error);
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return FromErrno(error);
  }
  return S_OK;
}

// Where this library was loaded from, as an absolute path.
bool ServerPath(std::string* out) {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info) == 0 || !info.dli_fname)
    return false;
  char resolved[PATH_MAX];
  if (!::realpath(info.dli_fname, resolved)) return false;
  *out = resolved;
  return true;
}

// A value goes into a line of its own; one that would start another line or section is refused.
bool SafeValue(std::string_view v) {
  return v.find_first_of("\r\n") == std::string_view::npos;
}

HRESULT Register(const char* explicitFile) {
  Location where;
  if (HRESULT hr = Locate(explicitFile, &where); hr != S_OK) return hr;
  std::string server;
  if (!ServerPath(&server) || !SafeValue(server)) return SELFREG_E_CLASS;
  if (where.isDefault) {
    if (HRESULT hr = MakeDefaultFolder(where.file); hr != S_OK) return hr;
  }
  std::vector<std::string> lines;
  bool exists = false;
  if (HRESULT hr = ReadLines(where.file, &lines, &exists); hr != S_OK) return hr;
  RemoveOurSection(&lines);

  const auto& cls = typelib::kButtonClass;
  const auto& lib = typelib::kLibrary;
  if (!lines.empty() && !lines.back().empty()) lines.emplace_back();
  lines.push_back("[" + std::string(cls.clsid) + "]");
  lines.push_back("progid=" + std::string(cls.progId));
  lines.push_back("class=" + std::string(cls.name));
  lines.push_back("control=true");
  lines.push_back("server=" + server);
  lines.push_back("typelib=" + std::string(lib.guid));
  lines.push_back("typelib-name=" + std::string(lib.name));
  lines.push_back("typelib-version=" + std::to_string(lib.majorVersion) + "." +
                  std::to_string(lib.minorVersion));
  lines.push_back("interface=" + std::string(cls.defaultInterface));
  lines.push_back("events=" + std::string(cls.eventInterface));
  return WriteAtomically(where.file, lines);
}

HRESULT Unregister(const char* explicitFile) {
  Location where;
  if (HRESULT hr = Locate(explicitFile, &where); hr != S_OK) return hr;
  std::vector<std::string> lines;
  bool exists = false;
  if (HRESULT hr = ReadLines(where.file, &lines, &exists); hr != S_OK) return hr;
  // Nothing registered: nothing to do, and the file is not touched.
  if (!exists || !RemoveOurSection(&lines)) return S_OK;
  return WriteAtomically(where.file, lines);
}

}  // namespace
}  // namespace larkspur::server

extern "C" {

LarkspurResult DllRegisterServer(void) {
  return larkspur::server::Register(nullptr);
}
LarkspurResult DllUnregisterServer(void) {
  return larkspur::server::Unregister(nullptr);
}

LarkspurResult LarkspurRegisterServerAt(const char* registryFile) {
  if (!registryFile) return LARKSPUR_E_POINTER;
  return larkspur::server::Register(registryFile);
}

LarkspurResult LarkspurUnregisterServerAt(const char* registryFile) {
  if (!registryFile) return LARKSPUR_E_POINTER;
  return larkspur::server::Unregister(registryFile);
}

LarkspurResult LarkspurRegistryFile(char* buffer, size_t size, size_t* needed) {
  larkspur::server::Location where;
  if (LarkspurResult hr = larkspur::server::Locate(nullptr, &where); hr != LARKSPUR_S_OK) return hr;
  if (needed) *needed = where.file.size();
  if (!buffer || size < where.file.size() + 1) return LARKSPUR_E_INVALIDARG;
  std::memcpy(buffer, where.file.c_str(), where.file.size() + 1);
  return LARKSPUR_S_OK;
}

}  // extern "C"
