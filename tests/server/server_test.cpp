// The component server: class objects and creation, the unload check, siting a created Button,
// and the registration record in the registry file.
#include "server/larkspur_server.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "larkspur/button.h"
#include "larkspur/dispatch.h"
#include "larkspur/typelib.h"
#include "tests/support/fake_host.h"
#include "tests/support/fifo.h"

// fsync fails with this errno while it is non-zero, so that a failing disk can be shown.
static int g_failSync = 0;

// Replaces the C library's fsync for the test process, so a sync made by the server lands here
// too. With g_failSync at 0 it passes the call on; otherwise it fails as a real fsync does, with
// -1 and the reason in errno.
extern "C" int fsync(int fd) {
  if (g_failSync) {
    errno = g_failSync;
    return -1;
  }
  using Fsync = int (*)(int);
  // RTLD_NEXT looks past this definition to the next one; calling fsync by name would come
  // straight back here. The static keeps the pointer, so the lookup happens once.
  static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
  return real ? real(fd) : 0;
}

namespace larkspur {
namespace {

namespace fs = std::filesystem;

// Hands the caller one factory reference, which must be released or DllCanUnloadNow keeps
// answering LARKSPUR_S_FALSE in later tests. The check is an EXPECT because gtest's ASSERT macros
// only work in functions returning void; on failure the result is null.
LarkspurClassFactory* Factory(const char* classId = LARKSPUR_CLSID_BUTTON) {
  void* out = nullptr;
  EXPECT_EQ(DllGetClassObject(classId, nullptr, &out), LARKSPUR_S_OK);
  return static_cast<LarkspurClassFactory*>(out);
}

// The new object comes with one reference owned by the caller. Its life does not depend on the
// factory's, so the factory may be released first.
LarkspurObject* Create(LarkspurClassFactory* factory) {
  void* out = nullptr;
  EXPECT_EQ(LarkspurClassFactory_CreateInstance(factory, nullptr, nullptr, &out), LARKSPUR_S_OK);
  return static_cast<LarkspurObject*>(out);
}

// Walks through the accepted and refused ids, and checks that each refusal leaves a null pointer
// and no count behind.
TEST(Server, GivesTheClassObjectByClsidOrName) {
  // The header's identifiers are the type library's.
  EXPECT_EQ(LARKSPUR_CLSID_BUTTON, typelib::kButtonClass.clsid);
  EXPECT_EQ(LARKSPUR_PROGID_BUTTON, typelib::kButtonClass.progId);
  EXPECT_EQ(LARKSPUR_IID_BUTTON, typelib::kButtonClass.defaultInterface);
  EXPECT_EQ(LARKSPUR_IID_BUTTON_EVENTS, typelib::kButtonClass.eventInterface);

  // The literals give the CLSID in capitals and the name in small letters, since matching ignores
  // letter case.
  const char* good[] = {LARKSPUR_CLSID_BUTTON, "{DBC8E2F5-1980-4FB4-AF76-CAE7E4A08099}",
                        LARKSPUR_PROGID_BUTTON, "larkspur.button"};
  for (const char* id : good) {
    void* out = nullptr;
    EXPECT_EQ(DllGetClassObject(id, LARKSPUR_IID_CLASS_FACTORY, &out), LARKSPUR_S_OK) << id;
    ASSERT_NE(out, nullptr) << id;
    // A result of 0 shows that the call gave exactly one reference, so each pass starts with none
    // held.
    EXPECT_EQ(LarkspurClassFactory_Release(static_cast<LarkspurClassFactory*>(out)), 0u);
  }
  struct Bad {
    const char* classId;
    const char* interfaceId;
    LarkspurResult expected;
  };
  // Near misses count as unknown classes: an interface's id, a name with one letter more, the
  // CLSID without its braces, and the empty string. Null is a bad argument instead, and a known
  // class asked for a wrong interface gives a third code.
  const Bad bad[] = {
      {"{00000000-0000-0000-0000-000000000000}", nullptr, LARKSPUR_CLASS_E_CLASSNOTAVAILABLE},
      {LARKSPUR_IID_BUTTON, nullptr, LARKSPUR_CLASS_E_CLASSNOTAVAILABLE},
      {"Larkspur.Buttons", nullptr, LARKSPUR_CLASS_E_CLASSNOTAVAILABLE},
      {"dbc8e2f5-1980-4fb4-af76-cae7e4a08099", nullptr, LARKSPUR_CLASS_E_CLASSNOTAVAILABLE},
      {"", nullptr, LARKSPUR_CLASS_E_CLASSNOTAVAILABLE},
      {nullptr, nullptr, LARKSPUR_E_INVALIDARG},
      {LARKSPUR_CLSID_BUTTON, LARKSPUR_IID_BUTTON, LARKSPUR_E_NOINTERFACE},
  };
  for (const Bad& b : bad) {
    // Starts from a non-null value, so the null check below proves that the call clears its output
    // when it fails.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(DllGetClassObject(b.classId, b.interfaceId, &out), b.expected)
        << (b.classId ? b.classId : "(null)");
    EXPECT_EQ(out, nullptr);
  }
  // With nowhere to put the result, the missing pointer is the error, even though the class is
  // known.
  EXPECT_EQ(DllGetClassObject(LARKSPUR_CLSID_BUTTON, nullptr, nullptr), LARKSPUR_E_POINTER);
  EXPECT_EQ(DllCanUnloadNow(), LARKSPUR_S_OK);
}

TEST(Server, CountsWhatKeepsItLoaded) {
  // The counts belong to the whole process, so a reference leaked by an earlier test would spoil
  // every check below; the test stops here in that case.
  ASSERT_EQ(DllCanUnloadNow(), LARKSPUR_S_OK);
  LarkspurClassFactory* factory = Factory(LARKSPUR_PROGID_BUTTON);
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(DllCanUnloadNow(), LARKSPUR_S_FALSE);  // the factory reference

  LarkspurObject* a = Create(factory);
  void* out = nullptr;
  ASSERT_EQ(LarkspurClassFactory_CreateInstance(factory, nullptr, LARKSPUR_IID_BUTTON, &out),
            LARKSPUR_S_OK);
  auto* b = static_cast<LarkspurObject*>(out);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Each creation makes a separate object; the factory does not hand out a shared one.
  EXPECT_NE(a, b);
  EXPECT_EQ(LarkspurServer_LiveObjects(), 2u);

  // Refused creations make nothing.
  int outer = 0;
  out = reinterpret_cast<void*>(0x1);
  // The outer object is never looked at: being non-null is enough to be refused, so the address of
  // a plain int will do.
  EXPECT_EQ(LarkspurClassFactory_CreateInstance(factory, &outer, nullptr, &out),
            LARKSPUR_CLASS_E_NOAGGREGATION);
  EXPECT_EQ(out, nullptr);
  // The event interface is one the button calls on its listeners, not one it offers, so asking for
  // it fails.
  EXPECT_EQ(LarkspurClassFactory_CreateInstance(factory, nullptr, LARKSPUR_IID_BUTTON_EVENTS, &out),
            LARKSPUR_E_NOINTERFACE);
  EXPECT_EQ(LarkspurClassFactory_CreateInstance(factory, nullptr, nullptr, nullptr),
            LARKSPUR_E_POINTER);
  EXPECT_EQ(LarkspurServer_LiveObjects(), 2u);

  // The lock is counted apart from references. It is taken before the last release so that it
  // alone keeps the server loaded once the factory and both objects are gone.
  EXPECT_EQ(LarkspurClassFactory_LockServer(factory, 1), LARKSPUR_S_OK);
  EXPECT_EQ(LarkspurClassFactory_Release(factory), 0u);
  // The object's count runs 1 on creation, 2 after AddRef, then 1 and 0; the live object count
  // drops only at the 0.
  EXPECT_EQ(LarkspurObject_AddRef(a), 2u);
  EXPECT_EQ(LarkspurObject_Release(a), 1u);
  EXPECT_EQ(LarkspurObject_Release(a), 0u);
  EXPECT_EQ(LarkspurObject_Release(b), 0u);
  EXPECT_EQ(LarkspurServer_LiveObjects(), 0u);
  EXPECT_EQ(DllCanUnloadNow(), LARKSPUR_S_FALSE);  // still locked
  // The factory pointer is still used here after its count reached 0, so the class object must
  // outlive its last reference.
  EXPECT_EQ(LarkspurClassFactory_LockServer(factory, 0), LARKSPUR_S_OK);
  EXPECT_EQ(DllCanUnloadNow(), LARKSPUR_S_OK);
  // Unbalanced calls are refused instead of wrapping the counts.
  EXPECT_EQ(LarkspurClassFactory_LockServer(factory, 0), LARKSPUR_E_UNEXPECTED);
  // The count is already 0 and stays there; an unsigned count taken below 0 would become huge and
  // block unloading for good.
  EXPECT_EQ(LarkspurClassFactory_Release(factory), 0u);
  EXPECT_EQ(DllCanUnloadNow(), LARKSPUR_S_OK);
  EXPECT_EQ(LarkspurObject_Release(nullptr), 0u);
}

// Follows one button through its three states: created without a site, sited on a host, and taken
// off again.
TEST(Server, ACreatedButtonIsSitedLater) {
  LarkspurClassFactory* factory = Factory();
  LarkspurObject* object = Create(factory);
  LarkspurClassFactory_Release(factory);
  Button* button = server::ButtonOf(object);
  ASSERT_NE(button, nullptr);

  // Without a site, host-held properties fail as refused host calls do; its own storage answers.
  Variant v;
  dispatch::ExcepInfo info;
  // Enabled lives in the host, so the call is reported as an exception with the cause in info;
  // Caption below is the button's own field and can be read without a host.
  EXPECT_EQ(dispatch::GetProperty(*button, "Enabled", &v, &info), DISP_E_EXCEPTION);
  EXPECT_EQ(info.scode, E_UNEXPECTED);
  EXPECT_EQ(dispatch::GetProperty(*button, "Caption", &v), S_OK);

  testing::FakeHost host(80, 24);
  host.displayName = u"Button7";
  ASSERT_EQ(server::SetClientSite(object, &host), LARKSPUR_S_OK);
  // Must follow the siting: the initial caption comes from the host's ambient display name, set to
  // Button7 above.
  button->InitProperties();
  EXPECT_EQ(dispatch::GetProperty(*button, "Caption", &v), S_OK);
  EXPECT_EQ(v, Variant(String(u"Button7")));
  // The ampersand marks the next letter as the access key, so "&Save" makes the button pass "S" on
  // to the host.
  EXPECT_EQ(dispatch::PutProperty(*button, "Caption", String(u"&Save")), S_OK);
  EXPECT_EQ(host.accessKeys, u"S");
  // Changes the host's field behind the button's back; the next read sees it because the button
  // keeps no copy.
  host.enabled = kFalse;
  EXPECT_EQ(dispatch::GetProperty(*button, "Enabled", &v), S_OK);
  EXPECT_EQ(v, Variant(VBool{kFalse}));

  // Taken off its site, it fails again instead of reaching a host that may be gone.
  ASSERT_EQ(server::SetClientSite(object, nullptr), LARKSPUR_S_OK);
  EXPECT_EQ(dispatch::GetProperty(*button, "Enabled", &v), DISP_E_EXCEPTION);
  // A null object is refused even with a valid host, and ButtonOf answers null with null.
  EXPECT_EQ(server::SetClientSite(nullptr, &host), LARKSPUR_E_POINTER);
  EXPECT_EQ(server::ButtonOf(nullptr), nullptr);
  EXPECT_EQ(LarkspurObject_Release(object), 0u);
  EXPECT_EQ(DllCanUnloadNow(), LARKSPUR_S_OK);
}

TEST(Server, ExportsTheEntryPointsByName) {
  Dl_info info{};
  // dladdr tells which file holds the entry point, so the test finds the library without knowing
  // its build path.
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&DllCanUnloadNow), &info), 0);
  void* lib = dlopen(info.dli_fname, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  for (const char* name :
       {"DllRegisterServer", "DllUnregisterServer", "DllGetClassObject", "DllCanUnloadNow"})
    EXPECT_NE(dlsym(lib, name), nullptr) << name;
  // The control inside is the library's own and is not exported.
  // (A build with the control as a shared library of its own finds it there instead.)
  if (void* redraw = dlsym(lib, "_ZN8larkspur6Button6RedrawEv")) {
    // dlsym on a handle also searches the libraries it depends on, so finding the symbol is not
    // yet an error. It becomes one only if the file that holds it is the server itself.
    Dl_info where{};
    ASSERT_NE(dladdr(redraw, &where), 0);
    EXPECT_STRNE(where.dli_fname, info.dli_fname);
  }
  // Gives back only the reference that dlopen added; the library stays loaded because the test
  // program uses it directly.
  dlclose(lib);
}

// ---- The registry file --------------------------------------------------------------------
std::string ReadAll(const fs::path& p) {
  // Reads in binary, since the tests compare line ends byte for byte. A missing file and an empty
  // one both give an empty string.
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
void WriteAll(const fs::path& p, const std::string& text) {
  // The temporary stream closes at the end of the statement, so the text is in the file before the
  // next call reads it. Earlier content is replaced.
  std::ofstream(p, std::ios::binary) << text;
}
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  // Moves on by one character after each hit, so overlapping hits count: "aa" is found twice in
  // "aaa", at 0 and at 1.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Sets environment variables for one test and puts them back afterwards.
class ScopedEnv {
 public:
  // A null value removes the variable.
  void Set(const char* name, const char* value) {
    // Only the first Set of a name saves the old value. XDG_CONFIG_HOME is set three times in one
    // test, and a later save would record the test's own value as the original.
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      // nullopt means the variable did not exist, which differs from existing with an empty value.
      // The text is copied because setenv may invalidate the pointer from getenv.
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // Runs on every way out of the test, also when a failed ASSERT returns early.
  ~ScopedEnv() {
    for (auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// gtest builds a new fixture for each test, so every test gets an empty folder of its own, removed
// with its content at the end.
class RegistryTest : public ::testing::Test {
 protected:
  RegistryTest() {
    // mkdtemp overwrites the six X's in place, so it needs this writable string and not a literal.
    std::string tmpl = (fs::path(::testing::TempDir()) / "larkspur-registry-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
  }
  ~RegistryTest() override { fs::remove_all(dir); }
  // Files in `dir` other than the ones named: leftovers of an unfinished write.
  std::vector<std::string> Strays(std::initializer_list<std::string> expected) {
    std::vector<std::string> strays;
    // Looks at the top level only: a folder such as "folder" is one entry, and its content is not
    // listed.
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      if (std::find(expected.begin(), expected.end(), name) == expected.end())
        strays.push_back(name);
    }
    return strays;
  }
  fs::path dir;
};

TEST_F(RegistryTest, RecordRoundTripsAndSparesOtherRecords) {
  const fs::path file = dir / "registry.ini";
  const std::string others =
      "; registered components\n"
      "[{11111111-2222-3333-4444-555555555555}]\n"
      "progid=Other.Thing\n"
      "server=/opt/other/libother.so\n";
  WriteAll(file, others);

  ASSERT_EQ(LarkspurRegisterServerAt(file.c_str()), LARKSPUR_S_OK);
  std::string text = ReadAll(file);
  // rfind with position 0 can only match at the very start, so this is a "starts with" check.
  EXPECT_EQ(text.rfind(others, 0), 0u) << text;  // kept, in front
  EXPECT_NE(text.find(std::string("[") + LARKSPUR_CLSID_BUTTON + "]\n"), std::string::npos);
  EXPECT_NE(text.find("progid=Larkspur.Button\n"), std::string::npos);
  EXPECT_NE(text.find("typelib-version=19.1\n"), std::string::npos);
  EXPECT_NE(text.find(std::string("interface=") + LARKSPUR_IID_BUTTON + "\n"), std::string::npos);
  // The search starts at our CLSID because the other record, which comes first, has a server line
  // too.
  const size_t at = text.find("server=/", text.find(LARKSPUR_CLSID_BUTTON));
  ASSERT_NE(at, std::string::npos);
  // Adding 7 skips "server=" but keeps the slash. For "server=/a/b\n" found at 0, the line end is
  // at 11, so 11 - 0 - 7 = 4 characters are taken: "/a/b".
  const std::string server = text.substr(at + 7, text.find('\n', at) - at - 7);
  EXPECT_TRUE(fs::exists(server)) << server;
  EXPECT_NE(server.find("larkspur_server"), std::string::npos);

  // Registering again replaces the record; a record in other letter case is ours too.
  ASSERT_EQ(LarkspurRegisterServerAt(file.c_str()), LARKSPUR_S_OK);
  // The second registration must give the same bytes, so repeated registering neither adds blank
  // lines nor moves the record.
  EXPECT_EQ(ReadAll(file), text);
  EXPECT_EQ(Count(ReadAll(file), "progid=Larkspur.Button"), 1u);
  EXPECT_TRUE(Strays({"registry.ini"}).empty());

  ASSERT_EQ(LarkspurUnregisterServerAt(file.c_str()), LARKSPUR_S_OK);
  // Removal also takes the separator that registering put in, which brings back the original
  // bytes.
  EXPECT_EQ(ReadAll(file), others);
  // Nothing left to remove: success, file untouched.
  ASSERT_EQ(LarkspurUnregisterServerAt(file.c_str()), LARKSPUR_S_OK);
  EXPECT_EQ(ReadAll(file), others);

  // A record between two others goes without disturbing either.
  WriteAll(file,
           "[{AAAAAAAA-0000-0000-0000-000000000000}]\na=1\n\n[{DBC8E2F5-1980-4FB4-AF76-"
           "CAE7E4A08099}]\nprogid=stale\n\n[{BBBBBBBB-0000-0000-0000-000000000000}]\nb=2\n");
  // The stored CLSID is in capitals and still matches. The blank line after the record goes with
  // it, so one blank line remains between the neighbours.
  ASSERT_EQ(LarkspurUnregisterServerAt(file.c_str()), LARKSPUR_S_OK);
  EXPECT_EQ(ReadAll(file),
            "[{AAAAAAAA-0000-0000-0000-000000000000}]\na=1\n\n"
            "[{BBBBBBBB-0000-0000-0000-000000000000}]\nb=2\n");
}

TEST_F(RegistryTest, MissingFilesAndBadPaths) {
  const fs::path file = dir / "new.ini";
  // A missing file means nothing is registered, which is success, and it must not be created just
  // to say so.
  EXPECT_EQ(LarkspurUnregisterServerAt(file.c_str()), LARKSPUR_S_OK);
  EXPECT_FALSE(fs::exists(file));
  ASSERT_EQ(LarkspurRegisterServerAt(file.c_str()), LARKSPUR_S_OK);
  EXPECT_EQ((fs::status(file).permissions() & fs::perms::others_read), fs::perms::none);

  // A folder that is not there is not created for an explicit location.
  const fs::path nested = dir / "no" / "such" / "registry.ini";
  // Checks only for a negative result, which is how failures are reported; the exact code is left
  // open.
  EXPECT_LT(LarkspurRegisterServerAt(nested.c_str()), 0);
  EXPECT_FALSE(fs::exists(dir / "no"));
  // A folder in place of the file is not replaced.
  fs::create_directory(dir / "folder");
  EXPECT_LT(LarkspurRegisterServerAt((dir / "folder").c_str()), 0);
  EXPECT_TRUE(fs::is_directory(dir / "folder"));
  // An empty path and one ending in a slash name no file and are bad arguments, while null has its
  // own code.
  EXPECT_EQ(LarkspurRegisterServerAt(""), LARKSPUR_E_INVALIDARG);
  EXPECT_EQ(LarkspurRegisterServerAt((dir.string() + "/").c_str()), LARKSPUR_E_INVALIDARG);
  EXPECT_EQ(LarkspurRegisterServerAt(nullptr), LARKSPUR_E_POINTER);
  EXPECT_EQ(LarkspurUnregisterServerAt(nullptr), LARKSPUR_E_POINTER);
  // The refused calls above must not leave a temporary file in the folder either.
  EXPECT_TRUE(Strays({"new.ini", "folder"}).empty());
}

TEST_F(RegistryTest, OtherLinesStayByteForByte) {
  const fs::path file = dir / "registry.ini";
  const std::string a = "[{AAAAAAAA-0000-0000-0000-000000000000}]\r\na=1\r\n\r\n";
  const std::string b = "[{BBBBBBBB-0000-0000-0000-000000000000}]\r\nb=2";  // no final line end
  WriteAll(file, a + std::string("[") + LARKSPUR_CLSID_BUTTON + "]\r\nprogid=stale\r\n\r\n" + b);
  ASSERT_EQ(LarkspurUnregisterServerAt(file.c_str()), LARKSPUR_S_OK);
  // The old record and its blank line are gone, and b still lacks a final line end: removal does
  // not tidy the lines it keeps.
  EXPECT_EQ(ReadAll(file), a + b);

  // Our record takes the file's line ends; the last line gets one only to separate it.
  ASSERT_EQ(LarkspurRegisterServerAt(file.c_str()), LARKSPUR_S_OK);
  const std::string text = ReadAll(file);
  // The first \r\n ends the line "b=2", the second makes the blank line before our header.
  EXPECT_EQ(text.rfind(a + b + "\r\n\r\n[", 0), 0u) << text;
  // Equal counts mean that each \n has its \r, so no line was written with a bare \n.
  EXPECT_EQ(Count(text, "\n"), Count(text, "\r\n"));
  ASSERT_EQ(LarkspurUnregisterServerAt(file.c_str()), LARKSPUR_S_OK);
  // The blank line leaves with our record, but the line end given to "b=2" stays.
  EXPECT_EQ(ReadAll(file), a + b + "\r\n");
}

TEST_F(RegistryTest, AFailedSyncLeavesTheFileAndNoDescriptor) {
  const fs::path file = dir / "registry.ini";
  WriteAll(file, "[{AAAAAAAA-0000-0000-0000-000000000000}]\na=1\n");
  auto descriptors = [] {
    // Listing the folder opens a descriptor of its own, but both counts include it, so it cancels
    // out in the comparison.
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
  };
  const auto before = descriptors();
  g_failSync = EIO;
  const LarkspurResult result = LarkspurRegisterServerAt(file.c_str());
  // Reset at once, because the switch affects each fsync in the process and not just the server's.
  g_failSync = 0;
  EXPECT_LT(result, 0);
  EXPECT_EQ(descriptors(), before);
  // The old content must survive whole, so the new text may not reach the file before its sync has
  // succeeded.
  EXPECT_EQ(ReadAll(file), "[{AAAAAAAA-0000-0000-0000-000000000000}]\na=1\n");
  EXPECT_TRUE(Strays({"registry.ini"}).empty());
}

// A registry that is not a regular file is refused at once: a FIFO without a writer would hang
// a plain open, a device would be read without end.
TEST_F(RegistryTest, ANonRegularRegistryIsRefusedWithoutWaiting) {
  const fs::path fifo = dir / "fifo.ini";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << "cannot make a FIFO: " << std::strerror(errno);
  for (const std::string& file : {fifo.string(), std::string("/dev/zero")}) {
    SCOPED_TRACE(file);
    // Both start at 0, which fails the checks below, so a call that never stored its result cannot
    // pass for a refusal.
    LarkspurResult registered = 0, unregistered = 0;
    EXPECT_TRUE(support::ReturnsWithoutAWriter(fifo, [&] {
      registered = LarkspurRegisterServerAt(file.c_str());
      unregistered = LarkspurUnregisterServerAt(file.c_str());
    })) << "waited for a writer";
    EXPECT_LT(registered, 0);
    EXPECT_LT(unregistered, 0);
  }
  // symlink_status looks at the entry itself, so this shows that the FIFO was neither removed nor
  // replaced by a regular file.
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
}

TEST_F(RegistryTest, EntryPointsFindTheFileFromTheEnvironment) {
  ScopedEnv env;
  char buffer[4096];
  size_t needed = 0;

  // LARKSPUR_REGISTRY first.
  const fs::path named = dir / "named.ini";
  env.Set("LARKSPUR_REGISTRY", named.c_str());
  ASSERT_EQ(LarkspurRegistryFile(buffer, sizeof buffer, &needed), LARKSPUR_S_OK);
  EXPECT_EQ(std::string(buffer), named.string());
  // The reported length leaves out the terminating null.
  EXPECT_EQ(needed, named.string().size());
  // Passing that length as the buffer size is therefore one byte short: a path of 10 characters
  // needs 11.
  EXPECT_EQ(LarkspurRegistryFile(buffer, needed, &needed), LARKSPUR_E_INVALIDARG);
  ASSERT_EQ(DllRegisterServer(), LARKSPUR_S_OK);
  EXPECT_NE(ReadAll(named).find("progid=Larkspur.Button"), std::string::npos);
  ASSERT_EQ(DllUnregisterServer(), LARKSPUR_S_OK);
  // The file held only our record, so no text remains.
  EXPECT_EQ(ReadAll(named), "");

  // Then the user's configuration folder, created owner-only when missing.
  env.Set("LARKSPUR_REGISTRY", nullptr);
  env.Set("XDG_CONFIG_HOME", (dir / "config").c_str());
  const fs::path expected = dir / "config" / "larkspur" / "registry.ini";
  ASSERT_EQ(LarkspurRegistryFile(buffer, sizeof buffer, &needed), LARKSPUR_S_OK);
  EXPECT_EQ(std::string(buffer), expected.string());
  ASSERT_EQ(DllRegisterServer(), LARKSPUR_S_OK);
  EXPECT_TRUE(fs::exists(expected));
  // Masking with all permission bits and comparing with owner_all demands exactly 0700: any group
  // or other bit fails.
  EXPECT_EQ(fs::status(dir / "config" / "larkspur").permissions() & fs::perms::all,
            fs::perms::owner_all);

  // A relative XDG_CONFIG_HOME does not count; HOME/.config does.
  env.Set("XDG_CONFIG_HOME", "relative/config");
  env.Set("HOME", (dir / "home").c_str());
  // The test makes the home folder itself; .config and what lies below it are left to the
  // registration.
  fs::create_directory(dir / "home");
  ASSERT_EQ(LarkspurRegistryFile(buffer, sizeof buffer, &needed), LARKSPUR_S_OK);
  EXPECT_EQ(std::string(buffer), (dir / "home" / ".config" / "larkspur" / "registry.ini").string());
  ASSERT_EQ(DllRegisterServer(), LARKSPUR_S_OK);
  EXPECT_TRUE(fs::exists(dir / "home" / ".config" / "larkspur" / "registry.ini"));
  // The ignored relative value must not have made a folder under the working directory.
  EXPECT_FALSE(fs::exists("relative"));

  env.Set("HOME", nullptr);
  env.Set("XDG_CONFIG_HOME", nullptr);
  // LARKSPUR_REGISTRY was removed earlier, so now no source is left, and the lookup fails instead
  // of guessing a place.
  EXPECT_EQ(LarkspurRegistryFile(buffer, sizeof buffer, &needed), LARKSPUR_E_FAIL);
  EXPECT_EQ(DllRegisterServer(), LARKSPUR_E_FAIL);
}

}  // namespace
}  // namespace larkspur
