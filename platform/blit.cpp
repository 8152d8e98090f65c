// Block transfers and icons of the software drawing platform.
//
// [SECTION] Raster operations
// [SECTION] BitBlt
// [SECTION] Icon objects
// [SECTION] DrawIconEx
//
// A transfer resolves its handles once, clips the rectangle to both surfaces and then works row
// by row: each source row is brought into the destination's format (colour or monochrome) and
// combined with the destination row by one of sixteen tight row loops.
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "larkspur/gdi.h"
#include "platform/objects.h"
#include "platform/raster.h"

namespace larkspur::platform {
namespace {

// =============================================================================================
// [SECTION] Raster operations
// =============================================================================================
// A ternary raster operation's code is the truth table of its result for pattern P, source S
// and destination D: bit (4P + 2S + D) of the third byte. Without the pattern the two halves of
// that byte are equal, and one half is the truth table of a function of S and D:
//
//   nibble | result      | name            nibble | result      | name
//   -------+-------------+-------------    -------+-------------+-------------
//    0x0   | 0           | BLACKNESS        0x8   | S & D       | SRCAND
//    0x1   | ~(S | D)    | NOTSRCERASE      0x9   | ~(S ^ D)    |
//    0x2   | D & ~S      | (0x00220326)     0xA   | D           | (nothing)
//    0x3   | ~S          | NOTSRCCOPY       0xB   | D | ~S      | MERGEPAINT
//    0x4   | S & ~D      | SRCERASE         0xC   | S           | SRCCOPY
//    0x5   | ~D          | DSTINVERT        0xD   | S | ~D      |
//    0x6   | S ^ D       | SRCINVERT        0xE   | S | D       | SRCPAINT
//    0x7   | ~(S & D)    |                  0xF   | ~0          | WHITENESS
//
// The operations act on every bit of a 32-bit pixel, as on the platform's 32-bit surfaces; on
// a monochrome surface only the low bit of each byte counts.
template <unsigned N, typename T>
constexpr T Binary(T s, T d) {
  if constexpr (N == 0x0) return T(0);
  if constexpr (N == 0x1) return T(~(s | d));
  if constexpr (N == 0x2) return T(d & ~s);
  if constexpr (N == 0x3) return T(~s);
  if constexpr (N == 0x4) return T(s & ~d);
  if constexpr (N == 0x5) return T(~d);
  if constexpr (N == 0x6) return T(s ^ d);
  if constexpr (N == 0x7) return T(~(s & d));
  if constexpr (N == 0x8) return T(s & d);
  if constexpr (N == 0x9) return T(~(s ^ d));
  if constexpr (N == 0xA) return d;
  if constexpr (N == 0xB) return T(d | ~s);
  if constexpr (N == 0xC) return s;
  if constexpr (N == 0xD) return T(s | ~d);
  if constexpr (N == 0xE) return T(s | d);
  if constexpr (N == 0xF) return T(~T(0));
}

// The same table with the nibble known only at run time (pattern operations, which the control
// never uses, take this slower road).
template <typename T>
T BinaryAt(unsigned nibble, T s, T d) {
  switch (nibble & 0xF) {
    case 0x0:
      return Binary<0x0>(s, d);
    case 0x1:
      return Binary<0x1>(s, d);
    case 0x2:
      return Binary<0x2>(s, d);
    case 0x3:
      return Binary<0x3>(s, d);
    case 0x4:
      return Binary<0x4>(s, d);
    case 0x5:
      return Binary<0x5>(s, d);
    case 0x6:
      return Binary<0x6>(s, d);
    case 0x7:
      return Binary<0x7>(s, d);
    case 0x8:
      return Binary<0x8>(s, d);
    case 0x9:
      return Binary<0x9>(s, d);
    case 0xA:
      return Binary<0xA>(s, d);
    case 0xB:
      return Binary<0xB>(s, d);
    case 0xC:
      return Binary<0xC>(s, d);
    case 0xD:
      return Binary<0xD>(s, d);
    case 0xE:
      return Binary<0xE>(s, d);
    default:
      return Binary<0xF>(s, d);
  }
}

constexpr unsigned RopByte(gdi::DWORD rop) {
  return (rop >> 16) & 0xFF;
}
constexpr bool UsesPattern(unsigned code) {
  return (code >> 4) != (code & 0xF);
}
constexpr bool UsesSource(unsigned code) {
  return ((code >> 2) & 0x33) != (code & 0x33);
}

// One destination row combined with one source row (already in the destination's format), and
// one colour row combined with a monochrome source row expanded on the way: 0 -> `zero`, 1 ->
// `zero ^ flip` (no pass through a buffer).
using Row32 = void (*)(const uint32_t* src, uint32_t* dst, int count);
using Row1 = void (*)(const uint8_t* src, uint8_t* dst, int count);
using MonoRow32 = void (*)(const uint8_t* src, uint32_t* dst, int count, uint32_t zero,
                           uint32_t flip);

// The loops, written once; each kernel below is one of them compiled for a processor.
template <unsigned N>
[[gnu::always_inline]] inline void RowOp32Loop(const uint32_t* src, uint32_t* dst, int count) {
  for (int i = 0; i < count; ++i) dst[i] = Binary<N>(src[i], dst[i]);
}
template <unsigned N>
[[gnu::always_inline]] inline void MonoRowOp32Loop(const uint8_t* src, uint32_t* dst, int count,
                                                   uint32_t zero, uint32_t flip) {
  // A select by arithmetic rather than a table, so the loop vectorises.
  for (int i = 0; i < count; ++i)
    dst[i] = Binary<N>(zero ^ (flip & (0u - uint32_t(src[i] & 1))), dst[i]);
}
// Colour to monochrome: 1 where the pixel's colour equals `key`, 0 everywhere else (the top
// byte of a pixel takes no part).
[[gnu::always_inline]] inline void ColourToMonoLoop(const uint32_t* src, uint8_t* out, int count,
                                                    uint32_t key) {
  for (int i = 0; i < count; ++i) out[i] = (src[i] & 0xFFFFFF) == key ? 1 : 0;
}

template <unsigned N>
void RowOp32(const uint32_t* src, uint32_t* dst, int count) {
  RowOp32Loop<N>(src, dst, count);
}
template <unsigned N>
void MonoRowOp32(const uint8_t* src, uint32_t* dst, int count, uint32_t zero, uint32_t flip) {
  MonoRowOp32Loop<N>(src, dst, count, zero, flip);
}
void ColourToMonoRow(const uint32_t* src, uint8_t* out, int count, uint32_t key) {
  ColourToMonoLoop(src, out, count, key);
}
template <unsigned N>
void RowOp1(const uint8_t* src, uint8_t* dst, int count) {
  for (int i = 0; i < count; ++i) dst[i] = uint8_t(Binary<N>(src[i], dst[i]) & 1);
}

// The same loops with 32-byte vectors, which the baseline processor lacks: a transfer's rows
// are short, so the width of each step is most of their cost.
#if defined(__x86_64__) && defined(__GNUC__)
#define LARKSPUR_BLIT_AVX2 1
template <unsigned N>
[[gnu::target("avx2")]] void RowOp32Avx2(const uint32_t* src, uint32_t* dst, int count) {
  RowOp32Loop<N>(src, dst, count);
}
template <unsigned N>
[[gnu::target("avx2")]] void MonoRowOp32Avx2(const uint8_t* src, uint32_t* dst, int count,
                                             uint32_t zero, uint32_t flip) {
  MonoRowOp32Loop<N>(src, dst, count, zero, flip);
}
[[gnu::target("avx2")]] void ColourToMonoAvx2(const uint32_t* src, uint8_t* out, int count,
                                              uint32_t key) {
  ColourToMonoLoop(src, out, count, key);
}
#endif

// The kernels of one processor, indexed by the operation's nibble.
struct Kernels {
  std::array<Row32, 16> rows32;
  std::array<MonoRow32, 16> monoRows32;
  void (*colourToMono)(const uint32_t* src, uint8_t* out, int count, uint32_t key);
};

template <size_t... N>
constexpr Kernels MakeKernels(std::index_sequence<N...>) {
  return {{RowOp32<N>...}, {MonoRowOp32<N>...}, ColourToMonoRow};
}
#ifdef LARKSPUR_BLIT_AVX2
template <size_t... N>
constexpr Kernels MakeKernelsAvx2(std::index_sequence<N...>) {
  return {{RowOp32Avx2<N>...}, {MonoRowOp32Avx2<N>...}, ColourToMonoAvx2};
}
#endif
template <size_t... N>
constexpr std::array<Row1, 16> MakeRows1(std::index_sequence<N...>) {
  return {RowOp1<N>...};
}
constexpr std::array<Row1, 16> kRows1 = MakeRows1(std::make_index_sequence<16>());

// The kernels of the processor the program runs on.
const Kernels& K() {
  static constexpr Kernels baseline = MakeKernels(std::make_index_sequence<16>());
#ifdef LARKSPUR_BLIT_AVX2
  static constexpr Kernels avx2 = MakeKernelsAvx2(std::make_index_sequence<16>());
  if (HasAvx2()) return avx2;
#endif
  return baseline;
}

// The full operation with a solid pattern: P selects, bit by bit, between the two halves.
void PatternRow32(unsigned code, uint32_t pattern, const uint32_t* src, uint32_t* dst, int count) {
  const unsigned hi = code >> 4, lo = code & 0xF;
  for (int i = 0; i < count; ++i) {
    const uint32_t s = src ? src[i] : 0, d = dst[i];
    dst[i] = (pattern & BinaryAt(hi, s, d)) | (~pattern & BinaryAt(lo, s, d));
  }
}
void PatternRow1(unsigned code, uint8_t pattern, const uint8_t* src, uint8_t* dst, int count) {
  const unsigned hi = code >> 4, lo = code & 0xF;
  for (int i = 0; i < count; ++i) {
    const uint8_t s = src ? src[i] : 0, d = dst[i];
    dst[i] = uint8_t(BinaryAt(pattern ? hi : lo, s, d) & 1);
  }
}

// Pixels a run of contiguous rows may hold: small enough to stay in the first-level cache.
constexpr int kRunPixels = 4096;

// Buffers reused from call to call (the control makes seven transfers per repaint): one for a
// copy of the source, one for a source row converted to the other format.
enum class Use { kSourceCopy, kConverted };
template <typename T, Use>
T* Scratch(size_t count) {
  static thread_local std::vector<T> buffer;
  if (buffer.size() < count) buffer.resize(count);
  return buffer.data();
}

// ---------------------------------------------------------------------------------------------
// Format conversions of one source row
// ---------------------------------------------------------------------------------------------
// Colour to monochrome compares with the source context's background colour. (Monochrome to
// colour happens inside the combining loops: see MonoRowOp32.)
void ColourToMono(const uint32_t* src, uint8_t* out, int count, COLORREF background) {
  K().colourToMono(src, out, count, background & 0xFFFFFF);
}

// The part of a transfer that lies inside both surfaces: destination columns [x0, x1), rows
// [y0, y1), and the offset from a destination position to its source position.
struct Span {
  int x0, y0, x1, y1;
  int64_t dx, dy;
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
  int Columns() const { return x1 - x0; }
  int Rows() const { return y1 - y0; }
};

Span ClipTransfer(const Bitmap& dest, int x, int y, int width, int height, const Bitmap* source,
                  int srcX, int srcY) {
  int64_t x0 = x, y0 = y, x1 = int64_t(x) + width, y1 = int64_t(y) + height;
  x0 = std::max<int64_t>(x0, 0), y0 = std::max<int64_t>(y0, 0);
  x1 = std::min<int64_t>(x1, dest.width), y1 = std::min<int64_t>(y1, dest.height);
  const int64_t dx = int64_t(srcX) - x, dy = int64_t(srcY) - y;
  if (source) {
    x0 = std::max(x0, -dx), y0 = std::max(y0, -dy);
    x1 = std::min(x1, source->width - dx), y1 = std::min(y1, source->height - dy);
  }
  if (x0 >= x1 || y0 >= y1) return Span{0, 0, 0, 0, 0, 0};
  return Span{int(x0), int(y0), int(x1), int(y1), dx, dy};
}

// ---------------------------------------------------------------------------------------------
// The steps of a transfer
// ---------------------------------------------------------------------------------------------
// A transfer with its handles resolved and its operation decoded.
struct Transfer {
  DeviceContext* destContext = nullptr;
  Bitmap* target = nullptr;
  DeviceContext* srcContext = nullptr;  // null for an operation without a source
  Bitmap* source = nullptr;
  unsigned code = 0;    // the ternary operation's truth table
  unsigned nibble = 0;  // its function of S and D
  bool withSource = false;
  bool pattern = false;
  Span span{};

  // A plain copy of source pixels, which every repaint's transfers are.
  bool PlainCopy() const { return nibble == 0xC && !pattern; }
};

// The contexts and bitmaps of a transfer; false for a context that is no context.
bool ResolveTransfer(gdi::HDC dest, gdi::HDC src, gdi::DWORD rop, Transfer& t) {
  t.destContext = Resolve(dest);
  if (!t.destContext) return false;
  t.target = t.destContext->bitmapObject;
  t.code = RopByte(rop);
  t.nibble = t.code & 0xF;
  t.withSource = UsesSource(t.code);
  t.pattern = UsesPattern(t.code);
  if (t.withSource) {
    t.srcContext = Resolve(src);
    if (!t.srcContext) return false;
    t.source = t.srcContext->bitmapObject;
  }
  return true;
}

// A plain copy of a whole bitmap onto another of its size shares the block instead, as an
// off-screen surface is right after it is copied to the screen: the destination keeps the
// pixels when the source is deleted. True when done so.
bool ShareWholeCopy(const Transfer& t) {
  Bitmap* source = t.source;
  Bitmap* target = t.target;
  const Span& span = t.span;
  if (!t.PlainCopy() || source == target || source->Mono() || target->Mono() || source->stock ||
      target->stock || !target->Covers(Clip{span.x0, span.y0, span.x1, span.y1}) || span.dx != 0 ||
      span.dy != 0 || source->width != target->width || source->height != target->height)
    return false;
  // A surface still holding rows back works them out straight into the copy, which then keeps a
  // block of its own: the off-screen surface of a repaint is written once, into the host's
  // surface, and the two never need two full buffers between them. Any other is shared, which
  // copies nothing.
  if (source->HoldsBack()) {
    source->CopyWholeTo(*target);
  } else {
    ShareBitmap(*target, *source);
  }
  return true;
}

// Where a transfer reads: the source pixels of destination row y start at Row(y), and rows
// lie `stride` pixels apart.
struct SourceRows {
  const uint32_t* pixels = nullptr;  // a colour source: the pixel of (x0, y0)
  const uint8_t* bits = nullptr;     // a monochrome source: the same
  bool mono = false;
  size_t stride = 0;
  int y0 = 0;
  const uint32_t* Row(int y) const { return pixels + size_t(y - y0) * stride; }
  const uint8_t* MonoRow(int y) const { return bits + size_t(y - y0) * stride; }
};

// A transfer within one surface reads from a copy, so overlapping rectangles come out as if the
// source had been read whole before anything was written.
SourceRows CopyOfSource(const Bitmap& surface, const Span& span) {
  const int count = span.Columns(), rows = span.Rows();
  const int sx = int(span.x0 + span.dx), sy = int(span.y0 + span.dy);
  SourceRows from{nullptr, nullptr, surface.Mono(), size_t(count), span.y0};
  if (surface.Mono()) {
    uint8_t* copy = Scratch<uint8_t, Use::kSourceCopy>(size_t(count) * size_t(rows));
    for (int r = 0; r < rows; ++r)
      std::memcpy(copy + size_t(r) * size_t(count), surface.MonoRow(sy + r) + sx, size_t(count));
    from.bits = copy;
  } else {
    uint32_t* copy = Scratch<uint32_t, Use::kSourceCopy>(size_t(count) * size_t(rows));
    for (int r = 0; r < rows; ++r)
      std::memcpy(copy + size_t(r) * size_t(count), surface.Row(sy + r) + sx,
                  size_t(count) * sizeof(uint32_t));
    from.pixels = copy;
  }
  return from;
}

// Settles what the transfer reads and writes: the source is only read, and a plain copy writes
// every pixel of its span without reading it. The target becomes the bitmap to write (a
// placeholder's stand-in). A target sharing its block with the source writes into a block of
// its own, so the source still reads the shared one as it was. Returns where the source rows
// are (nothing for an operation without a source).
SourceRows SettleForTransfer(Transfer& t) {
  Bitmap* source = t.source;
  const Span& span = t.span;
  const Clip area{span.x0, span.y0, span.x1, span.y1};
  const bool self = source == t.target;
  const int sx = int(span.x0 + span.dx), sy = int(span.y0 + span.dy);
  if (self) {
    // Within one surface the rows read and the rows written are settled together.
    const Clip both{0, std::min(span.y0, sy), t.target->width,
                    std::max(span.y1, sy + span.Rows())};
    t.target = &t.target->ForEditing(both);
    return CopyOfSource(*t.target, span);
  }
  t.target = t.PlainCopy() ? &t.target->ForPainting(area) : &t.target->ForEditing(area);
  if (!source) return {};
  const Bitmap& read = source->ForReading(Clip{sx, sy, sx + span.Columns(), sy + span.Rows()});
  SourceRows from{nullptr, nullptr, read.Mono(), size_t(read.width), span.y0};
  if (read.Mono()) {
    from.bits = read.MonoRows(sy, sy + span.Rows()) + sx;
  } else {
    from.pixels = read.Rows(sy, sy + span.Rows()) + sx;
  }
  return from;
}

// A plain copy between surfaces of one format: whole rows of the same width as one block, or
// part of a colour surface onto another (as a colour-key copy takes its background and puts back
// its result), one copy per row. False when the formats differ.
bool CopySameFormat(const Transfer& t, const SourceRows& from) {
  Bitmap* target = t.target;
  const Span& span = t.span;
  const int count = span.Columns();
  if (from.mono != target->Mono()) return false;
  if (count == target->width && from.stride == size_t(count)) {
    const size_t length = size_t(span.Rows()) * size_t(count);
    if (target->Mono()) {
      std::memcpy(target->MonoRows(span.y0, span.y1), from.bits, length);
    } else {
      std::memcpy(target->Rows(span.y0, span.y1), from.pixels, length * sizeof(uint32_t));
    }
    return true;
  }
  if (target->Mono()) return false;
  const size_t bytes = size_t(count) * sizeof(uint32_t);
  for (int row = span.y0; row < span.y1; ++row)
    std::memcpy(target->Row(row) + span.x0, from.Row(row), bytes);
  return true;
}

// How the rows of a transfer are walked. Rows that follow one another in memory on both sides
// are taken several at a time, so a small surface costs a few loop calls rather than one per
// row. A source of the other format goes through a buffer first only for a pattern operation or
// an operation other than a copy onto a monochrome surface; such runs stay in the cache.
struct Runs {
  bool buffered;
  int rowsPerRun;
  size_t maxPixels;  // in one run
};
Runs RunsOf(const Transfer& t, const SourceRows& from) {
  const Span& span = t.span;
  const int count = span.Columns(), rows = span.Rows();
  const bool contiguous =
      span.x0 == 0 && count == t.target->width && (!t.withSource || from.stride == size_t(count));
  const bool buffered = t.withSource && from.mono != t.target->Mono() &&
                        (t.pattern || (t.target->Mono() && t.nibble != 0xC));
  const int rowsPerRun = !contiguous ? 1 : !buffered ? rows : std::max(1, kRunPixels / count);
  return {buffered, rowsPerRun, size_t(count) * size_t(std::min(rowsPerRun, rows))};
}

// Any operation onto a colour surface. Monochrome sources become the text colour (0) and the
// background colour (1) of the destination context.
void CombineIntoColour(const Transfer& t, const SourceRows& from) {
  const Span& span = t.span;
  const int count = span.Columns();
  const Runs runs = RunsOf(t, from);
  const Kernels& kernels = K();
  const Row32 op = kernels.rows32[t.nibble];
  const bool convert = t.withSource && from.mono;
  const uint32_t zero = t.destContext->textColor & 0xFFFFFF;
  const uint32_t flip = zero ^ (t.destContext->bkColor & 0xFFFFFF);
  const uint32_t brush = t.pattern ? t.destContext->brushObject->color & 0xFFFFFF : 0;
  // For a pattern operation only, which the control never uses.
  uint32_t* expanded = runs.buffered ? Scratch<uint32_t, Use::kConverted>(runs.maxPixels) : nullptr;
  for (int row = span.y0; row < span.y1; row += runs.rowsPerRun) {
    const int end = std::min(row + runs.rowsPerRun, span.y1);
    const int n = count * (end - row);
    uint32_t* out = t.target->Rows(row, end) + span.x0;
    const uint32_t* in = out;  // operations without a source ignore it
    if (t.withSource) {
      if (convert && !t.pattern) {
        kernels.monoRows32[t.nibble](from.MonoRow(row), out, n, zero, flip);
        continue;
      }
      if (convert) {
        kernels.monoRows32[0xC](from.MonoRow(row), expanded, n, zero, flip);
        in = expanded;
      } else {
        in = from.Row(row);
      }
    }
    if (t.pattern) {
      PatternRow32(t.code, brush, in, out, n);
    } else if (t.nibble == 0xC) {
      std::memcpy(out, in, size_t(n) * sizeof(uint32_t));
    } else {
      op(in, out, n);
    }
  }
}

// Any operation onto a monochrome surface. Colour sources become 1 where they equal the source
// context's background colour.
void CombineIntoMono(const Transfer& t, const SourceRows& from) {
  const Span& span = t.span;
  const int count = span.Columns();
  const Runs runs = RunsOf(t, from);
  const Row1 op = kRows1[t.nibble];
  const bool convert = t.withSource && !from.mono;
  const uint8_t brush = t.pattern ? MonoBit(t.destContext->brushObject->color) : 0;
  uint8_t* scratch = runs.buffered ? Scratch<uint8_t, Use::kConverted>(runs.maxPixels) : nullptr;
  for (int row = span.y0; row < span.y1; row += runs.rowsPerRun) {
    const int end = std::min(row + runs.rowsPerRun, span.y1);
    const int n = count * (end - row);
    uint8_t* out = t.target->MonoRows(row, end) + span.x0;
    const uint8_t* in = out;
    if (t.withSource) {
      if (convert) {
        const bool direct = t.PlainCopy();
        ColourToMono(from.Row(row), direct ? out : scratch, n, t.srcContext->bkColor);
        if (direct) continue;
        in = scratch;
      } else {
        in = from.MonoRow(row);
      }
    }
    if (t.pattern) {
      PatternRow1(t.code, brush, in, out, n);
    } else if (t.nibble == 0xC) {
      std::memcpy(out, in, size_t(n));
    } else {
      op(in, out, n);
    }
  }
}

}  // namespace
}  // namespace larkspur::platform

namespace larkspur::gdi {

using platform::Bitmap;
using platform::DeviceContext;
using platform::Resolve;

// =============================================================================================
// [SECTION] BitBlt — a rectangle of one surface combined into another by a raster operation
// =============================================================================================
// Clipped to both surfaces: destination pixels whose source lies outside the source surface are
// left alone. A zero or negative size transfers nothing and succeeds. Between formats:
//   colour -> monochrome  1 where the source pixel equals the source context's background colour
//   monochrome -> colour  0 -> the destination context's text colour, 1 -> its background colour
//   same format           pixels as they are
// A pattern is the destination context's brush colour.
bool BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
  platform::Transfer t;
  if (!platform::ResolveTransfer(dest, src, rop, t)) return false;
  if (width <= 0 || height <= 0) return true;
  t.span = platform::ClipTransfer(*t.target, x, y, width, height, t.source, srcX, srcY);
  if (t.span.Empty()) return true;
  if (platform::ShareWholeCopy(t)) return true;
  const platform::SourceRows from = platform::SettleForTransfer(t);
  if (t.PlainCopy() && platform::CopySameFormat(t, from)) return true;
  if (t.target->Mono()) {
    platform::CombineIntoMono(t, from);
  } else {
    platform::CombineIntoColour(t, from);
  }
  return true;
}

// =============================================================================================
// [SECTION] Icon objects
// =============================================================================================
// An icon is made from an AND mask (monochrome, 1 = keep the destination) and colour pixels. A
// colour bitmap of 32 bits whose top bytes are not all zero carries alpha and is blended. Without
// a colour bitmap the mask is twice as high: its top half is the AND mask and its bottom half the
// monochrome image that is XORed in.
HICON CreateIconIndirect(const ICONINFO* info) {
  if (!info) return {};
  Bitmap* maskBitmap = Resolve(info->hbmMask);
  if (!maskBitmap) return {};
  Bitmap* colourBitmap = info->hbmColor ? Resolve(info->hbmColor) : nullptr;
  if (info->hbmColor && !colourBitmap) return {};
  const Bitmap* mask = &maskBitmap->ForReading();
  const Bitmap* colour = colourBitmap ? &colourBitmap->ForReading() : nullptr;

  // The mask's bit at (x, y), whatever the mask bitmap's format.
  auto maskBit = [mask](int x, int y) -> uint8_t {
    if (mask->Mono()) return mask->MonoRow(y)[x];
    return platform::MonoBit(mask->Row(y)[x]);
  };

  int width = mask->width, height = mask->height;
  if (colour) {
    width = colour->width, height = colour->height;
    if (mask->width != width || mask->height < height) return {};
  } else {
    if (height % 2 != 0) return {};
    height /= 2;
  }
  const size_t count = size_t(width) * size_t(height);
  std::vector<uint32_t> pixels(count);
  std::vector<uint8_t> andMask(count);
  bool hasAlpha = false;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t i = size_t(y) * size_t(width) + size_t(x);
      andMask[i] = maskBit(x, y);
      if (!colour) {
        pixels[i] = maskBit(x, y + height) ? 0xFFFFFF : 0;
      } else if (colour->Mono()) {
        pixels[i] = colour->MonoRow(y)[x] ? 0xFFFFFF : 0;
      } else {
        pixels[i] = colour->Row(y)[x];
        hasAlpha = hasAlpha || (pixels[i] >> 24) != 0;
      }
    }
  }
  if (!hasAlpha) {
    for (uint32_t& p : pixels) p &= 0xFFFFFF;
  }
  return platform::CreateIcon32(width, height, pixels.data(), andMask.data(), hasAlpha);
}

bool DestroyIcon(HICON icon) {
  return platform::DestroyIcon32(icon);
}

// Copies of the icon's mask (monochrome) and colour pixels (32-bit, alpha in the top byte when
// the icon has it); the caller deletes both.
bool GetIconInfo(HICON icon, ICONINFO* info) {
  const platform::Icon* source = Resolve(icon);
  if (!source || !info) return false;
  const HBITMAP mask = CreateBitmap(source->width, source->height, 1, 1, nullptr);
  if (!mask) return false;
  std::copy(source->mask.begin(), source->mask.end(), Resolve(mask)->ForOverwrite().MonoData());
  const HBITMAP colour =
      platform::CreateBitmap32(source->width, source->height, source->color.data());
  if (!colour) {
    DeleteObject(mask);
    return false;
  }
  info->fIcon = true;
  info->xHotspot = uint32_t(source->width / 2);
  info->yHotspot = uint32_t(source->height / 2);
  info->hbmMask = mask;
  info->hbmColor = colour;
  return true;
}

// =============================================================================================
// [SECTION] DrawIconEx — an icon through its mask, stretched to width x height
// =============================================================================================
namespace {

// Source column or row of each destination column or row when an icon is stretched. Enlarging
// repeats source pixels (destination d shows source d * source / dest); shrinking keeps one
// source pixel of those whose centres fall in a destination pixel: the last one of each column
// run and the first one of each row run, which is how the reference drawings fall.
int StretchColumn(int64_t d, int64_t source, int64_t dest) {
  if (dest >= source) return int(d * source / dest);
  const int64_t numerator = 2 * (d + 1) * source - dest;
  return int(std::clamp<int64_t>((numerator + 2 * dest - 1) / (2 * dest) - 1, 0, source - 1));
}
int StretchRow(int64_t d, int64_t source, int64_t dest) {
  if (dest >= source) return int(d * source / dest);
  const int64_t numerator = 2 * d * source - dest;
  if (numerator <= 0) return 0;
  return int(std::min<int64_t>((numerator + 2 * dest - 1) / (2 * dest), source - 1));
}

// Straight alpha over the destination, channel by channel:
//   out = round(c * a / 255) + round(d * (255 - a) / 255), each term to the nearest integer
// (the sum never passes 255). Red and blue are worked on together as two 16-bit lanes of one
// word. The destination's top byte is kept, so a surface stays plain RGB.
inline uint32_t Div255Lanes(uint32_t v) {  // floor(lane / 255) of each 16-bit lane, exact here
  return ((v + 0x00010001 + ((v >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
}
inline uint32_t Blend(uint32_t src, uint32_t dst) {
  const uint32_t a = src >> 24;
  if (a == 255) return (dst & 0xFF000000) | (src & 0xFFFFFF);
  if (a == 0) return dst;
  const uint32_t keep = 255 - a;
  const uint32_t redBlue = Div255Lanes((src & 0xFF00FF) * a + 0x007F007F) +
                           Div255Lanes((dst & 0xFF00FF) * keep + 0x007F007F);
  const uint32_t green =
      Div255Lanes(((src >> 8) & 0xFF) * a + 0x7F) + Div255Lanes(((dst >> 8) & 0xFF) * keep + 0x7F);
  return (dst & 0xFF000000) | redBlue | (green << 8);
}

// What one icon pixel does to the destination pixel under it.
enum class IconMode { kBlend, kMaskAndImage, kMask, kImage };

inline uint32_t IconPixel(IconMode mode, uint32_t colour, uint8_t keep, uint32_t d) {
  switch (mode) {
    case IconMode::kBlend:
      return Blend(colour, d);
    case IconMode::kMaskAndImage:
      return (keep ? d : d & 0xFF000000) ^ (colour & 0xFFFFFF);
    case IconMode::kMask:
      return keep ? d : d & 0xFF000000;
    case IconMode::kImage:
      break;
  }
  return colour & 0xFFFFFF;
}

// One destination row; `columns` maps each destination column to its icon column.
template <IconMode Mode>
void IconRow(const uint32_t* colour, const uint8_t* mask, const int* columns, uint32_t* out,
             int count) {
  for (int i = 0; i < count; ++i) {
    const int sx = columns[i];
    out[i] = IconPixel(Mode, colour[sx], mask[sx], out[i]);
  }
}

}  // namespace

// DI_NORMAL: the destination is ANDed with the mask and the colour pixels are XORed in, or, for
// an icon with alpha, the colour pixels are blended. DI_MASK or DI_IMAGE alone does one half
// (the image alone is copied). A width or height of 0 means the icon's own; a negative one
// fails. A flicker-free brush fills the rectangle first.
bool DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, unsigned,
                HBRUSH flickerFreeBrush, uint32_t flags) {
  Bitmap* surface = platform::SurfaceOf(dc);
  const platform::Icon* image = Resolve(icon);
  if (!surface || !image || width < 0 || height < 0) return false;
  if (width == 0) width = image->width;
  if (height == 0) height = image->height;
  const bool drawMask = (flags & DI_MASK) != 0, drawImage = (flags & DI_IMAGE) != 0;

  const platform::Clip clip =
      platform::ClipToSurface(*surface, x, y, int64_t(x) + width, int64_t(y) + height);
  if (clip.Empty()) return true;
  const platform::Brush* brush = Resolve(flickerFreeBrush);
  if (!brush && !drawMask && !drawImage) return true;
  const IconMode mode = image->hasAlpha && drawImage ? IconMode::kBlend
                        : drawMask && drawImage      ? IconMode::kMaskAndImage
                        : drawMask                   ? IconMode::kMask
                                                     : IconMode::kImage;
  // Every pixel of the rectangle is written; the icon reads what is there first, unless a brush
  // fills it before or the image is only copied.
  surface =
      brush || mode == IconMode::kImage ? &surface->ForPainting(clip) : &surface->ForEditing(clip);
  if (brush) {
    platform::FillBlock(*surface, clip.left, clip.top, clip.right, clip.bottom,
                        platform::InkOf(brush->color));
  }
  if (!drawMask && !drawImage) return true;

  std::vector<int> columns(size_t(clip.right - clip.left));
  for (int c = clip.left; c < clip.right; ++c)
    columns[size_t(c - clip.left)] = StretchColumn(c - int64_t(x), image->width, width);
  const int first = clip.left, count = clip.right - clip.left;
  for (int row = clip.top; row < clip.bottom; ++row) {
    const int sy = StretchRow(row - int64_t(y), image->height, height);
    const uint32_t* colour = image->color.data() + size_t(sy) * size_t(image->width);
    const uint8_t* mask = image->mask.data() + size_t(sy) * size_t(image->width);
    if (surface->Mono()) {
      uint8_t* out = surface->MonoRow(row) + first;
      for (int i = 0; i < count; ++i) {
        const int sx = columns[size_t(i)];
        out[i] = platform::MonoBit(IconPixel(mode, colour[sx], mask[sx], out[i] ? 0xFFFFFF : 0));
      }
      continue;
    }
    uint32_t* out = surface->Row(row) + first;
    switch (mode) {
      case IconMode::kBlend:
        IconRow<IconMode::kBlend>(colour, mask, columns.data(), out, count);
        break;
      case IconMode::kMaskAndImage:
        IconRow<IconMode::kMaskAndImage>(colour, mask, columns.data(), out, count);
        break;
      case IconMode::kMask:
        IconRow<IconMode::kMask>(colour, mask, columns.data(), out, count);
        break;
      case IconMode::kImage:
        IconRow<IconMode::kImage>(colour, mask, columns.data(), out, count);
        break;
    }
  }
  return true;
}

}  // namespace larkspur::gdi
