// A plugin as a program that loads and unloads plugins would have one: the control, the drawing
// platform, the headless host and form files linked into it and kept private to it, with one C
// entry point. The unload test loads it, renders through it and unloads it again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <vector>

#include <larkspur/formfile.h>
#include <larkspur/headless/form.h>

extern "C" __attribute__((visibility("default"))) int64_t RenderFormChecksum(const char* file,
                                                                              char* error,
                                                                              size_t size) {
  try {
    larkspur::formfile::FormDocument document = larkspur::formfile::LoadForm(file);
    std::vector<uint32_t> pixels = document.form->Compose();
    // FNV-1a over the composed pixels: equal renders give equal numbers.
    uint64_t hash = 1469598103934665603ull;
    for (uint32_t pixel : pixels) hash = (hash ^ pixel) * 1099511628211ull;
    return static_cast<int64_t>(hash & 0x7FFFFFFFFFFFFFFFull);
  } catch (const std::exception& e) {
    if (size > 0) {
      std::strncpy(error, e.what(), size - 1);
      error[size - 1] = '\0';
    }
    return -1;
  }
}
