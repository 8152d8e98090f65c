// Long runs of one 32-bit value.
//
// A plain loop compiles to 16-byte stores for the baseline processor, which in cache is half the
// speed of the C library's memset. Where the processor has 32-byte stores, a loop built for them
// is chosen once, at first use.
#include "platform/raster.h"

#include <algorithm>
#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define LARKSPUR_FILL_AVX2 1
#endif

namespace larkspur::platform {
namespace {

void FillPlain(uint32_t* pixels, size_t count, uint32_t value) {
  std::fill_n(pixels, count, value);
}

#ifdef LARKSPUR_FILL_AVX2
__attribute__((target("avx2"), always_inline)) inline void Store8(uint32_t* at, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), v);
}

__attribute__((target("avx2"))) void FillAvx2(uint32_t* pixels, size_t count, uint32_t value) {
  const __m256i v = _mm256_set1_epi32(int(value));
  // One unaligned store covers the head; from there on every store is aligned, so none
  // straddles two cache lines. Overlapping stores write the same value twice, which is harmless.
  Store8(pixels + 0, v);
  size_t i = (32 - (reinterpret_cast<uintptr_t>(pixels) & 31)) / sizeof(uint32_t);
  for (; i + 32 <= count; i += 32) {
    Store8(pixels + i, v);
    Store8(pixels + i + 8, v);
    Store8(pixels + i + 16, v);
    Store8(pixels + i + 24, v);
  }
  for (; i + 8 <= count; i += 8) Store8(pixels + i, v);
  // The tail: one store ending at the run's end (count >= 16, so it stays inside the run).
  if (i < count) Store8(pixels + count - 8, v);
}
#endif

using FillFn = void (*)(uint32_t*, size_t, uint32_t);

FillFn PickFill() {
#ifdef LARKSPUR_FILL_AVX2
  if (__builtin_cpu_supports("avx2")) return FillAvx2;
#endif
  return FillPlain;
}

}  // namespace

void FillPixelsLong(uint32_t* pixels, size_t count, uint32_t value) {
  static const FillFn fill = PickFill();
  fill(pixels, count, value);
}

}  // namespace larkspur::platform
