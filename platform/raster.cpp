// Long runs of one 32-bit value, antialiased coverage blended into a row, a window's shape
// against a key colour, the red and blue swap of window systems and a browser canvas's pixels.
//
// A plain loop compiles to 16-byte stores for the baseline processor, which in cache is half the
// speed of the C library's memset. Where the processor has 32-byte stores, a loop built for them
// is chosen once, at first use.
#include "platform/raster.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define LARKSPUR_FILL_AVX2 1
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#define LARKSPUR_BLEND_SSE2 1
#endif
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#define LARKSPUR_WASM_SIMD 1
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

}  // namespace

void FillPixelsLong(uint32_t* pixels, size_t count, uint32_t value) {
#ifdef LARKSPUR_FILL_AVX2
  if (HasAvx2()) {
    FillAvx2(pixels, count, value);
    return;
  }
#endif
  FillPlain(pixels, count, value);
}

#ifdef LARKSPUR_FILL_AVX2
namespace {
// Sixteen 16-bit channels: (d (255 - a) + s a + 127) / 255, as BlendPixel computes each.
__attribute__((target("avx2"), always_inline)) inline __m256i Blend16(__m256i d, __m256i s,
                                                                    __m256i a) {
  const __m256i v = _mm256_add_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(d, _mm256_sub_epi16(_mm256_set1_epi16(255), a)),
                       _mm256_mullo_epi16(s, a)),
      _mm256_set1_epi16(0x7F));
  return _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_add_epi16(v, _mm256_srli_epi16(v, 8)), _mm256_set1_epi16(1)), 8);
}

// Eight pixels at a time, the arithmetic of the four-pixel loop below.
struct Blender8 {
  __m256i zero, src16, colour, spreadLo, spreadHi, spread32;

  __attribute__((target("avx2"), always_inline)) explicit Blender8(uint32_t src) {
    zero = _mm256_setzero_si256();
    src16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(int(src)), zero);  // each channel, 16-bit
    colour = _mm256_set1_epi32(0x00FFFFFF);
    // Within each 128-bit half the low unpack holds pixels 0, 1 (4, 5), the high one 2, 3
    // (6, 7); these spread each pixel's coverage byte over its four channels, and over its
    // 32 bits.
    constexpr char Z = char(0x80);
    spreadLo = _mm256_setr_epi8(0, Z, 0, Z, 0, Z, 0, Z, 1, Z, 1, Z, 1, Z, 1, Z,  //
                                4, Z, 4, Z, 4, Z, 4, Z, 5, Z, 5, Z, 5, Z, 5, Z);
    spreadHi = _mm256_setr_epi8(2, Z, 2, Z, 2, Z, 2, Z, 3, Z, 3, Z, 3, Z, 3, Z,  //
                                6, Z, 6, Z, 6, Z, 6, Z, 7, Z, 7, Z, 7, Z, 7, Z);
    spread32 = _mm256_setr_epi8(0, Z, Z, Z, 1, Z, Z, Z, 2, Z, Z, Z, 3, Z, Z, Z,  //
                                4, Z, Z, Z, 5, Z, Z, Z, 6, Z, Z, Z, 7, Z, Z, Z);
  }

  // Pixels row[0..7] by the coverage bytes of `eight`; a pixel of coverage 0 is written back
  // as it was.
  __attribute__((target("avx2"), always_inline)) void Blend(uint32_t* row, uint64_t eight) const {
    if (eight == 0) return;
    const __m256i a = _mm256_set1_epi64x(int64_t(eight));
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row));
    const __m256i lo = Blend16(_mm256_unpacklo_epi8(d, zero), src16, _mm256_shuffle_epi8(a, spreadLo));
    const __m256i hi = Blend16(_mm256_unpackhi_epi8(d, zero), src16, _mm256_shuffle_epi8(a, spreadHi));
    const __m256i blended = _mm256_and_si256(_mm256_packus_epi16(lo, hi), colour);
    const __m256i keep = _mm256_cmpeq_epi32(_mm256_shuffle_epi8(a, spread32), zero);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row), _mm256_blendv_epi8(blended, d, keep));
  }
};

inline uint64_t Eight(const uint8_t* coverage) {
  uint64_t eight;
  std::memcpy(&eight, coverage, sizeof eight);
  return eight;
}

// The last 1 to 7 coverage bytes of a row in the low bytes of a word, the rest zero. Two
// overlapping loads that stay inside the row, assembled in registers: bytes copied into a
// buffer and read back as one word would wait for the copy to reach memory.
inline uint64_t Tail(const uint8_t* coverage, size_t count) {
  auto load = [](const uint8_t* at, auto word) {
    std::memcpy(&word, at, sizeof word);
    return uint64_t(word);
  };
  if (count >= 4)
    return load(coverage, uint32_t{}) | load(coverage + count - 4, uint32_t{}) << (8 * (count - 4));
  if (count >= 2)
    return load(coverage, uint16_t{}) | load(coverage + count - 2, uint16_t{}) << (8 * (count - 2));
  return coverage[0];
}

// Returns how many pixels it blended (a multiple of eight).
__attribute__((target("avx2"))) size_t BlendAvx2(uint32_t* row, const uint8_t* coverage,
                                                 size_t count, uint32_t src) {
  const Blender8 blender(src);
  size_t i = 0;
  for (; i + 8 <= count; i += 8) blender.Blend(row + i, Eight(coverage + i));
  return i;
}

// A glyph's rows are a few pixels wide: the tail of each row takes one more eight-pixel step,
// its coverage padded with zeroes, wherever the buffer goes on for eight pixels.
__attribute__((target("avx2"))) void BlendRowsAvx2(uint32_t* row, size_t stride,
                                                   const uint8_t* coverage, size_t coverageStride,
                                                   size_t count, size_t rows, uint32_t src,
                                                   const uint32_t* end) {
  const Blender8 blender(src);
  for (size_t r = 0; r < rows; ++r, row += stride, coverage += coverageStride) {
    size_t i = 0;
    for (; i + 8 <= count; i += 8) blender.Blend(row + i, Eight(coverage + i));
    if (i == count) continue;
    if (end - (row + i) >= 8) {
      blender.Blend(row + i, Tail(coverage + i, count - i));
    } else {
      BlendCoverage(row + i, coverage + i, count - i, src);
    }
  }
}
}  // namespace
#endif

// Four pixels per step in 16-bit lanes, the same arithmetic as BlendPixel lane for lane: every
// intermediate stays below 65536, so the lanes never carry into each other.
void BlendCoverage(uint32_t* row, const uint8_t* coverage, size_t count, uint32_t src) {
  size_t i = 0;
#ifdef LARKSPUR_FILL_AVX2
  if (count >= 8 && HasAvx2()) i = BlendAvx2(row, coverage, count, src);
#endif
#ifdef LARKSPUR_BLEND_SSE2
  const __m128i zero = _mm_setzero_si128();
  const __m128i s16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(src)), zero);
  const __m128i src16 = _mm_unpacklo_epi64(s16, s16);
  const __m128i full = _mm_set1_epi16(255);
  const __m128i round = _mm_set1_epi16(0x7F);
  const __m128i one = _mm_set1_epi16(1);
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  auto blend = [&](__m128i d16, __m128i a16) {
    const __m128i v = _mm_add_epi16(
        _mm_add_epi16(_mm_mullo_epi16(d16, _mm_sub_epi16(full, a16)), _mm_mullo_epi16(src16, a16)),
        round);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), one), 8);
  };
  for (; i + 4 <= count; i += 4) {
    uint32_t four;
    std::memcpy(&four, coverage + i, sizeof four);
    if (four == 0) continue;
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    const __m128i a8 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(four)), zero);  // a0..a3, 16-bit
    const __m128i a4 = _mm_unpacklo_epi16(a8, a8);                              // a0 a0 .. a3 a3
    const __m128i lo = blend(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(a4, a4));
    const __m128i hi = blend(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(a4, a4));
    const __m128i blended = _mm_and_si128(_mm_packus_epi16(lo, hi), colour);
    const __m128i keep = _mm_cmpeq_epi32(_mm_unpacklo_epi16(a8, zero), zero);
    const __m128i out = _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, blended));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), out);
  }
#endif
  for (; i < count; ++i) {
    const uint32_t a = coverage[i];
    if (a != 0) row[i] = a == 255 ? src : BlendPixel(row[i], src, a);
  }
}

void BlendCoverageRows(uint32_t* row, size_t stride, const uint8_t* coverage,
                       size_t coverageStride, size_t count, size_t rows, uint32_t src,
                       const uint32_t* end) {
#ifdef LARKSPUR_FILL_AVX2
  if (HasAvx2()) {
    BlendRowsAvx2(row, stride, coverage, coverageStride, count, rows, src, end);
    return;
  }
#endif
  (void)end;
  for (size_t r = 0; r < rows; ++r, row += stride, coverage += coverageStride)
    BlendCoverage(row, coverage, count, src);
}

}  // namespace larkspur::platform

// ---------------------------------------------------------------------------------------------
// A window's shape against a key colour, and the red and blue swap window systems want
// ---------------------------------------------------------------------------------------------
namespace larkspur::platform {
namespace {

size_t NextKeyEdgePlain(const uint32_t* in, size_t from, size_t count, COLORREF key, bool findKey) {
  size_t x = from;
  while (x < count && ((in[x] & 0xFFFFFF) == key) != findKey) ++x;
  return x;
}

void SwapRedBluePlain(const uint32_t* __restrict__ in, uint32_t* __restrict__ out, size_t count) {
  for (size_t x = 0; x < count; ++x) {
    const uint32_t c = in[x];
    out[x] = 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
  }
}

void ToRgbaPlain(const uint32_t* __restrict__ in, uint32_t* __restrict__ out, size_t count) {
  for (size_t x = 0; x < count; ++x) out[x] = in[x] | 0xFF000000u;
}

#ifdef LARKSPUR_WASM_SIMD
// WebAssembly's vectors: eight pixels a step, the compares' bits saying at once whether the
// edge is among them.
size_t NextKeyEdgeWasm(const uint32_t* in, size_t from, size_t count, COLORREF key, bool findKey) {
  const v128_t colour = wasm_i32x4_splat(0x00FFFFFF), k = wasm_i32x4_splat(int32_t(key));
  const uint32_t flip = findKey ? 0u : 0xFFu;  // set bits: pixels that end the search
  const auto keyed = [&](size_t at) {
    return uint32_t(wasm_i32x4_bitmask(wasm_i32x4_eq(wasm_v128_and(wasm_v128_load(in + at), colour), k)));
  };
  size_t x = from;
  for (; x + 8 <= count; x += 8) {
    if (const uint32_t edge = (keyed(x) | keyed(x + 4) << 4) ^ flip)
      return x + size_t(__builtin_ctz(edge));
  }
  return NextKeyEdgePlain(in, x, count, key, findKey);
}

// Four pixels a step.
void ToRgbaWasm(const uint32_t* in, uint32_t* out, size_t count) {
  const v128_t opaque = wasm_i32x4_splat(int32_t(0xFF000000u));
  size_t x = 0;
  for (; x + 4 <= count; x += 4) wasm_v128_store(out + x, wasm_v128_or(wasm_v128_load(in + x), opaque));
  ToRgbaPlain(in + x, out + x, count - x);
}
#endif

#ifdef LARKSPUR_FILL_AVX2
// All ones in each of eight pixels whose colour is the key.
__attribute__((target("avx2"), always_inline)) inline __m256i IsKey8(const uint32_t* in,
                                                                     __m256i key) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
  return _mm256_cmpeq_epi32(_mm256_and_si256(v, _mm256_set1_epi32(0x00FFFFFF)), key);
}

// Eight pixels at a step: the compare's bits say at once whether the edge is among them.
__attribute__((target("avx2"))) size_t NextKeyEdgeAvx2(const uint32_t* in, size_t from,
                                                       size_t count, COLORREF key, bool findKey) {
  const __m256i k = _mm256_set1_epi32(int(key));
  const unsigned flip = findKey ? 0u : 0xFFu;  // set bits: pixels that end the search
  size_t x = from;
  for (; x + 8 <= count; x += 8) {
    const unsigned keyed = unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(IsKey8(in + x, k))));
    if (const unsigned edge = keyed ^ flip) return x + size_t(__builtin_ctz(edge));
  }
  return NextKeyEdgePlain(in, x, count, key, findKey);
}

__attribute__((target("avx2"))) void SwapRedBlueAvx2(const uint32_t* in, uint32_t* out,
                                                     size_t count) {
  const __m256i order = _mm256_setr_epi8(2, 1, 0, -1, 6, 5, 4, -1, 10, 9, 8, -1, 14, 13, 12, -1,
                                         2, 1, 0, -1, 6, 5, 4, -1, 10, 9, 8, -1, 14, 13, 12, -1);
  const __m256i opaque = _mm256_set1_epi32(int(0xFF000000u));
  auto* from = reinterpret_cast<const __m256i*>(in);
  auto* to = reinterpret_cast<__m256i*>(out);
  size_t x = 0;
  // Four vectors a step keep the loads and stores streaming (a third faster than two).
  for (; x + 32 <= count; x += 32, from += 4, to += 4) {
    const __m256i a = _mm256_loadu_si256(from), b = _mm256_loadu_si256(from + 1);
    const __m256i c = _mm256_loadu_si256(from + 2), d = _mm256_loadu_si256(from + 3);
    _mm256_storeu_si256(to, _mm256_or_si256(_mm256_shuffle_epi8(a, order), opaque));
    _mm256_storeu_si256(to + 1, _mm256_or_si256(_mm256_shuffle_epi8(b, order), opaque));
    _mm256_storeu_si256(to + 2, _mm256_or_si256(_mm256_shuffle_epi8(c, order), opaque));
    _mm256_storeu_si256(to + 3, _mm256_or_si256(_mm256_shuffle_epi8(d, order), opaque));
  }
  for (; x + 8 <= count; x += 8, ++from, ++to)
    _mm256_storeu_si256(
        to, _mm256_or_si256(_mm256_shuffle_epi8(_mm256_loadu_si256(from), order), opaque));
  SwapRedBluePlain(in + x, out + x, count - x);
}
#endif

}  // namespace

size_t NextKeyEdge(const uint32_t* in, size_t from, size_t count, COLORREF key, bool findKey) {
#ifdef LARKSPUR_FILL_AVX2
  if (HasAvx2()) return NextKeyEdgeAvx2(in, from, count, key, findKey);
#endif
#ifdef LARKSPUR_WASM_SIMD
  return NextKeyEdgeWasm(in, from, count, key, findKey);
#else
  return NextKeyEdgePlain(in, from, count, key, findKey);
#endif
}

void ToRgba(const uint32_t* in, uint32_t* out, size_t count) {
#ifdef LARKSPUR_WASM_SIMD
  ToRgbaWasm(in, out, count);
#else
  ToRgbaPlain(in, out, count);
#endif
}

void SwapRedBlue(const uint32_t* in, uint32_t* out, size_t count) {
#ifdef LARKSPUR_FILL_AVX2
  if (HasAvx2()) {
    SwapRedBlueAvx2(in, out, count);
    return;
  }
#endif
  SwapRedBluePlain(in, out, count);
}

}  // namespace larkspur::platform
