// A program that loads libraries built on Larkspur, uses them and unloads them: dlclose really
// takes a library out of the process (its static state torn down), and it loads and draws again
// afterwards. Nothing of Larkspur is linked into this program itself.
//
// The tree's build gives the plugin and the component server; scripts/shared.sh builds the
// plugin against the installed shared library and names it, and that library, through
// LARKSPUR_UNLOAD_PLUGIN and LARKSPUR_UNLOAD_LIBRARY.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "server/larkspur_server.h"

namespace {

using RenderFormChecksum = int64_t (*)(const char* file, char* error, size_t size);

std::string Setting(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}

const std::string kPlugin = Setting("LARKSPUR_UNLOAD_PLUGIN", LARKSPUR_UNLOAD_PLUGIN);
const std::string kLibrary = Setting("LARKSPUR_UNLOAD_LIBRARY", "");
const std::string kForm = std::string(LARKSPUR_SOURCE_DIR) + "/examples/toolbar.json";

bool Loaded(const std::string& library) {
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

template <typename T>
T Symbol(void* handle, const char* name) {
  void* symbol = dlsym(handle, name);
  EXPECT_NE(symbol, nullptr) << name << ": " << dlerror();
  return reinterpret_cast<T>(symbol);
}

// Loads the plugin, renders the form through it on a thread of its own (which takes its
// per-thread state with it when it ends) and unloads it; the form's checksum, or -1.
int64_t LoadRenderUnload() {
  void* handle = dlopen(kPlugin.c_str(), RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(handle, nullptr) << dlerror();
  if (handle == nullptr) return -1;
  auto render = Symbol<RenderFormChecksum>(handle, "RenderFormChecksum");
  int64_t checksum = -1;
  char error[512] = "";
  if (render != nullptr)
    std::thread([&] { checksum = render(kForm.c_str(), error, sizeof error); }).join();
  EXPECT_GE(checksum, 0) << error;
  EXPECT_EQ(dlclose(handle), 0) << dlerror();
  return checksum;
}

// fontconfig keeps state of its own until the process ends (only FcFini frees it, which would
// pull it from under every other user in the process); the program holds it loaded, as any
// desktop program does, so that a leak the leak checker finds at unload is one of ours.
[[maybe_unused]] void* const kFontconfig = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_GLOBAL);

TEST(Unload, APluginOnLarkspurLeavesTheProcessWhenClosedAndDrawsTheSameWhenLoadedAgain) {
  ASSERT_FALSE(Loaded(kPlugin));
  const int64_t first = LoadRenderUnload();
  EXPECT_FALSE(Loaded(kPlugin)) << "dlclose left the plugin loaded";
  if (!kLibrary.empty()) {
    EXPECT_FALSE(Loaded(kLibrary)) << "dlclose of its last user left " << kLibrary << " loaded";
  }
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(LoadRenderUnload(), first) << "round " << round;
    EXPECT_FALSE(Loaded(kPlugin)) << "round " << round;
  }
}

#ifdef LARKSPUR_UNLOAD_SERVER
// The component server, once DllCanUnloadNow says it may go, goes.
TEST(Unload, TheComponentServerLeavesTheProcessOnceItMayBeUnloaded) {
  void* handle = dlopen(LARKSPUR_UNLOAD_SERVER, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  auto getClassObject = Symbol<decltype(&DllGetClassObject)>(handle, "DllGetClassObject");
  auto createInstance = Symbol<decltype(&LarkspurClassFactory_CreateInstance)>(
      handle, "LarkspurClassFactory_CreateInstance");
  auto releaseFactory =
      Symbol<decltype(&LarkspurClassFactory_Release)>(handle, "LarkspurClassFactory_Release");
  auto releaseObject = Symbol<decltype(&LarkspurObject_Release)>(handle, "LarkspurObject_Release");
  auto canUnloadNow = Symbol<decltype(&DllCanUnloadNow)>(handle, "DllCanUnloadNow");
  ASSERT_TRUE(getClassObject && createInstance && releaseFactory && releaseObject && canUnloadNow);

  void* factory = nullptr;
  ASSERT_EQ(getClassObject(LARKSPUR_PROGID_BUTTON, nullptr, &factory), LARKSPUR_S_OK);
  void* object = nullptr;
  ASSERT_EQ(createInstance(static_cast<LarkspurClassFactory*>(factory), nullptr, nullptr, &object),
            LARKSPUR_S_OK);
  EXPECT_EQ(canUnloadNow(), LARKSPUR_S_FALSE);
  releaseObject(static_cast<LarkspurObject*>(object));
  releaseFactory(static_cast<LarkspurClassFactory*>(factory));
  EXPECT_EQ(canUnloadNow(), LARKSPUR_S_OK);
  EXPECT_EQ(dlclose(handle), 0) << dlerror();
  EXPECT_FALSE(Loaded(LARKSPUR_UNLOAD_SERVER)) << "dlclose left the component server loaded";
}
#endif

}  // namespace
