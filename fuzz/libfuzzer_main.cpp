// The libFuzzer entry point of one target, chosen by LARKSPUR_FUZZ_ENTRY at compile time. An
// InvariantBroken escaping from it ends the process, which libFuzzer reports as a crash.
#include "fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return LARKSPUR_FUZZ_ENTRY(data, size);
}
