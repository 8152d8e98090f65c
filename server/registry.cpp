// Registration: the record of Larkspur.Button in our registry file.
//
// The file is a list of sections, "[{class identifier}]" followed by name=value lines. Writing a
// record replaces the section of our class identifier and keeps every other line as it was, so
// records of other components survive byte for byte (their line ends too); removing it drops only
// that section. The new contents go to a fresh file beside the old one, which is then renamed
// over it: a failure half-way leaves the previous file whole.
#include <dlfcn.h>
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

#include "fileio/fileio.h"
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

// One line of the file with its own line end ("\n", "\r\n", or none for a last line without one),
// so that lines we do not change are written back byte for byte.
struct Line {
  std::string text;
  std::string end;
};

// The file as lines; a missing file is an empty one. Anything but a regular file is refused
// without waiting on it (a FIFO) or reading without end (a device).
HRESULT ReadLines(const std::string& file, std::vector<Line>* lines, bool* exists) {
  lines->clear();
  *exists = false;
  std::string text;
  fileio::Error error;
  if (!fileio::ReadRegularFile(file, kMaxRegistryBytes, text, error)) {
    if (error.number == ENOENT) return S_OK;
    return error.number ? FromErrno(error.number) : SELFREG_E_CLASS;
  }
  *exists = true;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    Line line;
    if (end == std::string::npos) {
      line.text = text.substr(start);
      end = text.size();
    } else {
      line.text = text.substr(start, end - start);
      line.end = "\n";
      if (!line.text.empty() && line.text.back() == '\r') {
        line.text.pop_back();
        line.end = "\r\n";
      }
    }
    lines->push_back(std::move(line));
    start = end + 1;
  }
  return S_OK;
}

bool IsHeader(const Line& line) {
  return !line.text.empty() && line.text.front() == '[';
}

bool IsOurHeader(const Line& line) {
  const std::string_view clsid = typelib::kButtonClass.clsid;
  const std::string& t = line.text;
  return t.size() == clsid.size() + 2 && t.front() == '[' && t.back() == ']' &&
         SameId(std::string_view(t).substr(1, clsid.size()), clsid);
}

// Drops our section; says whether there was one.
bool RemoveOurSection(std::vector<Line>* lines) {
  std::vector<Line> kept;
  bool inOurs = false, found = false;
  for (Line& line : *lines) {
    if (IsHeader(line)) {
      inOurs = IsOurHeader(line);
      found = found || inOurs;
    }
    if (!inOurs) kept.push_back(std::move(line));
  }
  // When ours was the last section, the blank line that separated it from the one before it
  // goes with it; the line before that keeps its own line end.
  if (found && inOurs) {
    while (!kept.empty() && kept.back().text.empty()) kept.pop_back();
  }
  *lines = std::move(kept);
  return found;
}

HRESULT WriteLines(const std::string& file, const std::vector<Line>& lines) {
  std::string text;
  for (const Line& line : lines) text += line.text + line.end;
  // A new registry file is the user's own: owner-only.
  fileio::Error error;
  if (!fileio::WriteFileAtomically(file, text, error, 0600))
    return error.number ? FromErrno(error.number) : SELFREG_E_CLASS;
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
  std::vector<Line> lines;
  bool exists = false;
  if (HRESULT hr = ReadLines(where.file, &lines, &exists); hr != S_OK) return hr;
  RemoveOurSection(&lines);

  // Our lines end the way the file's lines do.
  const std::string end = !lines.empty() && lines.front().end == "\r\n" ? "\r\n" : "\n";
  if (!lines.empty() && lines.back().end.empty()) lines.back().end = end;
  if (!lines.empty() && !lines.back().text.empty()) lines.push_back({"", end});
  const auto& cls = typelib::kButtonClass;
  const auto& lib = typelib::kLibrary;
  for (std::string text : {"[" + std::string(cls.clsid) + "]",
                           "progid=" + std::string(cls.progId),
                           "class=" + std::string(cls.name),
                           std::string("control=true"),
                           "server=" + server,
                           "typelib=" + std::string(lib.guid),
                           "typelib-name=" + std::string(lib.name),
                           "typelib-version=" + std::to_string(lib.majorVersion) + "." +
                               std::to_string(lib.minorVersion),
                           "interface=" + std::string(cls.defaultInterface),
                           "events=" + std::string(cls.eventInterface)}) {
    lines.push_back({std::move(text), end});
  }
  return WriteLines(where.file, lines);
}

HRESULT Unregister(const char* explicitFile) {
  Location where;
  if (HRESULT hr = Locate(explicitFile, &where); hr != S_OK) return hr;
  std::vector<Line> lines;
  bool exists = false;
  if (HRESULT hr = ReadLines(where.file, &lines, &exists); hr != S_OK) return hr;
  // Nothing registered: nothing to do, and the file is not touched.
  if (!exists || !RemoveOurSection(&lines)) return S_OK;
  return WriteLines(where.file, lines);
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
