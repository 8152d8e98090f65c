// Object model of the software drawing platform: slot tables, device contexts and the
// creation, selection and deletion of drawing objects.
//
// [SECTION] Bitmap storage
// [SECTION] Stock objects and accounting
// [SECTION] Held-back contents
// [SECTION] Making objects from pixels
// [SECTION] Accounting and test hooks
// [SECTION] Device contexts
// [SECTION] Bitmaps
// [SECTION] Pens, brushes, fonts
// [SECTION] Selection and deletion
// [SECTION] Device capabilities, MulDiv, attributes
// [SECTION] Palettes
//
// Everything runs on the one user-interface thread, like the control, so the tables take no
// locks.
#include "platform/objects.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/pixel_pool.h"
#include "platform/raster.h"

namespace larkspur::platform {

namespace detail {
constinit ObjectTables objectTables;
}  // namespace detail

// =============================================================================================
// [SECTION] Bitmap storage
// =============================================================================================
// The only code besides Bitmap's own accessors that changes a bitmap's buffers, links or pending
// rows (the rules are in platform/bitmap.h).
namespace detail {

struct BitmapStorage {
  static Bitmap& Other(uint32_t handle) { return *Resolve(gdi::HBITMAP(handle)); }

  static void Unlink(Bitmap& copy, Bitmap& lender) {
    copy.lender_ = 0;
    lender.borrower_ = 0;
  }

  // The borrower of `lender` takes the buffer, pixels and all.
  static void HandOver(Bitmap& lender) {
    Bitmap& copy = Other(lender.borrower_);
    copy.pixels_ = std::move(lender.pixels_);
    Unlink(copy, lender);
  }

  // The borrower gets a buffer of its own, holding the pixels it reads now.
  static void CopyOut(Bitmap& copy) {
    Bitmap& lender = Other(copy.lender_);
    copy.pixels_ = AcquirePixels(lender.pixels_.data(), lender.pixels_.size());
    Unlink(copy, lender);
  }

  static void Share(Bitmap& to, Bitmap& from) {
    LARKSPUR_CHECK(!to.Mono() && !from.Mono() && to.Count() == from.Count(),
                   "a shared buffer needs two 32-bit bitmaps of one size");
    LARKSPUR_CHECK(from.lender_ == 0 && from.borrower_ == 0, "sharing a linked bitmap's buffer");
    from.WriteOutRows(0, from.height, false);
    to.DropPendingRows();
    if (to.lender_ != 0) Unlink(to, Other(to.lender_));
    if (to.borrower_ != 0) HandOver(to);
    ReleasePixels(std::move(to.pixels_));
    to.pixels_ = {};
    to.lender_ = from.handle_;
    from.borrower_ = to.handle_;
    to.CheckInvariants();
  }

  // A new bitmap's buffers, and whether its every row is pending.
  static void Fill(Bitmap& bitmap, uint32_t handle, std::vector<uint32_t>&& pixels,
                   std::vector<uint8_t>&& bits, bool pending) {
    bitmap.handle_ = handle;
    bitmap.pixels_ = std::move(pixels);
    bitmap.bits_ = std::move(bits);
    if (pending) bitmap.pendingCount_ = bitmap.height;
  }
  static std::vector<uint8_t>& Bits(Bitmap& bitmap) { return bitmap.bits_; }

  // Before deletion: a borrower takes the buffer over, a lender forgets its borrower.
  static void Retire(Bitmap& bitmap) {
    bitmap.CheckInvariants();
    if (bitmap.borrower_ != 0) HandOver(bitmap);
    if (bitmap.lender_ != 0) Unlink(bitmap, Other(bitmap.lender_));
    // A bitmap has one buffer or, borrowing, none.
    if (bitmap.pixels_.capacity() != 0) ReleasePixels(std::move(bitmap.pixels_));
    if (bitmap.bits_.capacity() != 0) ReleaseBits(std::move(bitmap.bits_));
  }
};

}  // namespace detail

using detail::BitmapStorage;

using gdi::ObjType;

namespace {

using detail::kMaxSlots;
using detail::ObjectTables;
using detail::SlotTable;
using detail::TypeOf;

// =============================================================================================
// [SECTION] Stock objects and accounting
// =============================================================================================
struct Platform {
  // The tables themselves are constant-initialised (objects.h); these name them.
  SlotTable<DeviceContext, ObjType::DC>& dcs = detail::objectTables.dcs;
  SlotTable<Bitmap, ObjType::Bitmap>& bitmaps = detail::objectTables.bitmaps;
  SlotTable<Pen, ObjType::Pen>& pens = detail::objectTables.pens;
  SlotTable<Brush, ObjType::Brush>& brushes = detail::objectTables.brushes;
  SlotTable<FontObject, ObjType::Font>& fonts = detail::objectTables.fonts;
  SlotTable<Palette, ObjType::Palette>& palettes = detail::objectTables.palettes;
  SlotTable<Icon, ObjType::Icon>& icons = detail::objectTables.icons;

  ObjectCounts live;  // stock objects not included

  // Stock objects: shared by every context, never deleted, never counted. They are the first
  // objects of their tables, made before any other, so their handles are constants and
  // selecting an object needs no look at the platform's state.
  static constexpr gdi::HBITMAP monoBitmap{detail::MakeHandle(ObjType::Bitmap, 1, 0)};  // 1x1 mono
  static constexpr gdi::HBITMAP screenBitmap{detail::MakeHandle(ObjType::Bitmap, 1, 1)};  // 1x1 32-bit
  static constexpr gdi::HPEN blackPen{detail::MakeHandle(ObjType::Pen, 1, 0)};
  static constexpr gdi::HBRUSH whiteBrush{detail::MakeHandle(ObjType::Brush, 1, 0)};
  static constexpr gdi::HFONT systemFont{detail::MakeHandle(ObjType::Font, 1, 0)};
  static constexpr gdi::HPALETTE defaultPalette{detail::MakeHandle(ObjType::Palette, 1, 0)};
  // The same objects resolved once, for the contexts that start out holding them.
  Bitmap* monoBitmapObject = nullptr;
  Bitmap* screenBitmapObject = nullptr;
  Pen* blackPenObject = nullptr;
  Brush* whiteBrushObject = nullptr;

  struct Injection {
    int skip = 0;
    int count = 0;
  };
  std::array<Injection, 8> failures{};

  Platform() {
    AddStockBitmap(1, monoBitmap);
    AddStockBitmap(32, screenBitmap);

    Expect(pens.Add(Pen{gdi::PS_SOLID, 1, RGB(0, 0, 0), 0, true}), blackPen.value);
    Expect(brushes.Add(Brush{RGB(255, 255, 255), 0, true}), whiteBrush.value);

    FontObject system;
    system.logFont.lfHeight = 16;
    system.logFont.lfWeight = gdi::FW_BOLD;
    std::memcpy(system.logFont.lfFaceName, "System", 7);
    system.stock = true;
    Expect(fonts.Add(std::move(system)), systemFont.value);

    Expect(palettes.Add(Palette{0, true}), defaultPalette.value);

    monoBitmapObject = bitmaps.Get(monoBitmap.value);
    screenBitmapObject = bitmaps.Get(screenBitmap.value);
    blackPenObject = pens.Get(blackPen.value);
    whiteBrushObject = brushes.Get(whiteBrush.value);
  }

  // A black 1x1 bitmap.
  void AddStockBitmap(int bitsPerPixel, gdi::HBITMAP expected) {
    uint32_t handle = 0;
    Bitmap* bitmap = bitmaps.New(handle);
    Expect(handle, expected.value);
    bitmap->width = bitmap->height = 1;
    bitmap->bitsPerPixel = bitsPerPixel;
    bitmap->stock = true;
    if (bitsPerPixel == 1) {
      BitmapStorage::Fill(*bitmap, handle, {}, std::vector<uint8_t>(1, 0), false);
    } else {
      BitmapStorage::Fill(*bitmap, handle, std::vector<uint32_t>(1, 0), {}, false);
    }
  }

  // Every object creation goes through P() first, so nothing can take a stock object's slot.
  static void Expect(uint32_t made, uint32_t stock) {
    if (made != stock) std::abort();
  }

  // True when an injected failure claims this creation.
  bool InjectedFailure(ObjType type) {
    Injection& f = failures[size_t(type)];
    if (f.count <= 0) return false;
    if (f.skip > 0) {
      --f.skip;
      return false;
    }
    --f.count;
    return true;
  }
};

Platform& P() {
  static Platform platform;
  return platform;
}

// Sizes a bitmap may have: positive, at most kMaxSide a side and kMaxPixels in all.
constexpr int kMaxSide = 16384;
constexpr int64_t kMaxPixels = int64_t(1) << 26;
bool ValidSize(int width, int height) {
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
         int64_t(width) * height <= kMaxPixels;
}

// A new bitmap: black, or holding a copy of `pixels` (32 bits per pixel only).
// With `borrowed`, a 32-bit bitmap without a buffer, for a copy whose pixels are still its
// lender's.
gdi::HBITMAP NewBitmap(int width, int height, int bitsPerPixel, const uint32_t* pixels = nullptr,
                       bool borrowed = false) {
  Platform& p = P();
  if (!ValidSize(width, height) || p.InjectedFailure(ObjType::Bitmap)) return {};
  const size_t count = size_t(width) * size_t(height);
  // The buffer first, so that running out of memory leaves no slot taken.
  std::vector<uint32_t> buffer;
  std::vector<uint8_t> bits;
  // Black only in name until a pixel is read or part of it drawn: a repaint's first fill
  // covers the whole bitmap, so zeroing it would be a pass over memory for nothing.
  const bool pending = bitsPerPixel == 32 && !pixels && !borrowed;
  if (bitsPerPixel == 1) {
    bits = AcquireBits(count);
  } else if (pixels) {
    buffer = AcquirePixels(pixels, count);
  } else if (pending) {
    buffer = AcquirePixelsToOverwrite(count);
  }
  uint32_t handle = 0;
  Bitmap* bitmap = p.bitmaps.New(handle);
  if (!bitmap) {
    ReleasePixels(std::move(buffer));
    ReleaseBits(std::move(bits));
    return {};
  }
  bitmap->width = width;
  bitmap->height = height;
  bitmap->bitsPerPixel = bitsPerPixel;
  BitmapStorage::Fill(*bitmap, handle, std::move(buffer), std::move(bits), pending);
  ++p.live.bitmaps;
  return gdi::HBITMAP(handle);
}

}  // namespace

// =============================================================================================
// [SECTION] Held-back contents
// =============================================================================================

#ifdef LARKSPUR_CHECKS
void Bitmap::CheckInvariants() const {
  LARKSPUR_CHECK(!Mono() || !Deferred(), "a monochrome bitmap holds something back");
  LARKSPUR_CHECK(!(Linked() && pendingCount_ != 0), "a linked bitmap has pending rows");
  LARKSPUR_CHECK(lender_ == 0 || borrower_ == 0, "a bitmap both lends and borrows");
  LARKSPUR_CHECK(lender_ == 0 || pixels_.empty(), "a borrower has a buffer of its own");
  LARKSPUR_CHECK(lender_ != 0 || Mono() || pixels_.size() == Count(),
                 "a colour bitmap's buffer is not its size");
  if (lender_ != 0) {
    const Bitmap& lender = BitmapStorage::Other(lender_);
    LARKSPUR_CHECK(lender.borrower_ == handle_, "a borrower's lender lends to another");
    LARKSPUR_CHECK(lender.pendingCount_ == 0, "a lender has pending rows");
    LARKSPUR_CHECK(lender.lender_ == 0, "a lender borrows");
  }
  if (borrower_ != 0) {
    const Bitmap& copy = BitmapStorage::Other(borrower_);
    LARKSPUR_CHECK(copy.lender_ == handle_, "a lender's borrower borrows from another");
    LARKSPUR_CHECK(copy.borrower_ == 0, "a borrower lends");
  }
  LARKSPUR_CHECK(pendingCount_ >= 0 && pendingCount_ <= height, "a pending count out of range");
  if (!pendingRows_.empty()) {
    LARKSPUR_CHECK(pendingRows_.size() == size_t(height), "pending flags not one per row");
    LARKSPUR_CHECK(std::count(pendingRows_.begin(), pendingRows_.end(), 1) == pendingCount_,
                   "the pending count is not the number of pending rows");
  }
}
#endif

void CheckFailed(const char* rule, const char* file, int line) {
  std::fprintf(stderr, "larkspur: drawing-layer rule broken: %s (%s:%d)\n", rule, file, line);
  std::abort();
}

void Bitmap::WriteOutRows(int y0, int y1, bool wholeRows) {
  if (pendingCount_ == 0 || y0 >= y1) return;
  LARKSPUR_CHECK(!Linked(), "writing out rows of a linked bitmap");
  if (pendingRows_.empty()) {
    // Every row pending. A small bitmap is written out at once: keeping track of its rows
    // costs more than filling it.
    constexpr size_t kTrackRowsFrom = 4096;  // pixels
    const bool all = y0 == 0 && y1 == height;
    if (all || pixels_.size() < kTrackRowsFrom) {
      if (!(all && wholeRows)) FillPixels(pixels_.data(), pixels_.size(), pendingColor_);
      DropPendingRows();
      return;
    }
    pendingRows_.assign(size_t(height), 1);
  }
  for (int y = y0; y < y1; ++y) {
    uint8_t& pending = pendingRows_[size_t(y)];
    if (!pending) continue;
    if (!wholeRows)
      FillPixels(pixels_.data() + size_t(y) * size_t(width), size_t(width), pendingColor_);
    pending = 0;
    if (--pendingCount_ == 0) {
      DropPendingRows();
      return;
    }
  }
}

const Bitmap& Bitmap::ReadingSlow() {
  CheckInvariants();
  WriteOutRows(0, height, false);
  return lender_ != 0 ? BitmapStorage::Other(lender_) : *this;
}

Bitmap& Bitmap::OverwriteSlow() {
  CheckInvariants();
  DropPendingRows();
  if (lender_ != 0) {
    BitmapStorage::Unlink(*this, BitmapStorage::Other(lender_));
    pixels_ = AcquirePixelsToOverwrite(Count());
  }
  if (borrower_ != 0) {
    // The copy keeps the present pixels by taking the buffer they are in.
    BitmapStorage::HandOver(*this);
    pixels_ = AcquirePixelsToOverwrite(Count());
  }
  return *this;
}

Bitmap& Bitmap::PaintingSlow(const Clip& area) {
  if (Covers(area)) return OverwriteSlow();
  if (Linked()) return EditingSlow();
  CheckInvariants();
  WriteOutRows(area.top, area.bottom, area.left == 0 && area.right == width);
  return *this;
}

Bitmap& Bitmap::EditingSlow() {
  CheckInvariants();
  WriteOutRows(0, height, false);
  if (lender_ != 0) BitmapStorage::CopyOut(*this);
  if (borrower_ != 0) BitmapStorage::CopyOut(BitmapStorage::Other(borrower_));
  return *this;
}

void ShareBitmap(Bitmap& to, Bitmap& from) {
  BitmapStorage::Share(to, from);
}

gdi::HBITMAP CopyBitmapDeferred(gdi::HBITMAP source) {
  Bitmap* from = Resolve(source);
  if (!from) return {};
  if (from->Mono()) {
    const Bitmap& read = from->ForReading();
    const gdi::HBITMAP copy = NewBitmap(read.width, read.height, 1);
    if (copy) BitmapStorage::Bits(*Resolve(copy)) = read.Bits();
    return copy;
  }
  // A bitmap already lent or borrowing is settled first: links never form chains.
  from->ForEditing();
  const gdi::HBITMAP copy = NewBitmap(from->width, from->height, 32, nullptr, true);
  if (!copy) return {};
  ShareBitmap(*Resolve(copy), *from);  // slots never move, so `from` is still valid
  return copy;
}

Resolution ResolutionOf(gdi::HDC dc) {
  const DeviceContext* context = Resolve(dc);
  if (!context) return {};
  return ResolutionOf(*context, context->bitmapObject);
}

// =============================================================================================
// [SECTION] Making objects from pixels
// =============================================================================================
gdi::HBITMAP CreateBitmap32(int width, int height, const uint32_t* pixels) {
  return NewBitmap(width, height, 32, pixels);
}

gdi::HICON CreateIcon32(int width, int height, const uint32_t* pixels, const uint8_t* andMask,
                        bool hasAlpha) {
  Platform& p = P();
  if (!ValidSize(width, height) || p.InjectedFailure(ObjType::Icon)) return {};
  const size_t count = size_t(width) * size_t(height);
  Icon icon;
  icon.width = width;
  icon.height = height;
  icon.hasAlpha = hasAlpha;
  icon.color.assign(count, 0);
  icon.mask.assign(count, 0);
  if (pixels) std::copy_n(pixels, count, icon.color.data());
  if (andMask) {
    for (size_t i = 0; i < count; ++i) icon.mask[i] = andMask[i] ? 1 : 0;
  }
  const uint32_t handle = p.icons.Add(std::move(icon));
  if (handle == 0) return {};
  ++p.live.icons;
  return gdi::HICON(handle);
}

bool DestroyIcon32(gdi::HICON icon) {
  Platform& p = P();
  if (!p.icons.Get(icon.value)) return false;
  p.icons.Remove(icon.value);
  --p.live.icons;
  return true;
}

// =============================================================================================
// [SECTION] Accounting and test hooks
// =============================================================================================
ObjectCounts LiveObjects() {
  return P().live;
}

std::string Describe(const ObjectCounts& c) {
  char text[200];
  std::snprintf(text, sizeof text,
                "%d contexts, %d screen contexts, %d bitmaps, %d pens, %d brushes, %d fonts, "
                "%d palettes, %d icons",
                c.dcs, c.screenDcs, c.bitmaps, c.pens, c.brushes, c.fonts, c.palettes, c.icons);
  return text;
}

void FailCreations(gdi::ObjType type, int count, int skip) {
  Platform& p = P();
  if (type == ObjType::Null) {
    p.failures.fill({});
    return;
  }
  p.failures[size_t(type)] = {std::max(skip, 0), std::max(count, 0)};
}

}  // namespace larkspur::platform

namespace larkspur::gdi {

using platform::Bitmap;
using platform::DeviceContext;
using platform::P;
using platform::Platform;
using platform::Resolve;

// =============================================================================================
// [SECTION] Device contexts
// =============================================================================================
namespace {

// Fills a default context (one a free slot holds) in as a fresh one of its kind.
void MakeFresh(DeviceContext& dc, bool screen, platform::Resolution resolution) {
  auto& p = P();
  dc.screen = screen;
  dc.bitmap = screen ? p.screenBitmap : p.monoBitmap;
  dc.pen = p.blackPen;
  dc.brush = p.whiteBrush;
  dc.bitmapObject = screen ? p.screenBitmapObject : p.monoBitmapObject;
  dc.penObject = p.blackPenObject;
  dc.brushObject = p.whiteBrushObject;
  dc.font = p.systemFont;
  dc.palette = p.defaultPalette;
  dc.dpiX = resolution.x;
  dc.dpiY = resolution.y;
}

// An object for selection bookkeeping (a bitmap's held-back contents stay held back).
template <typename H>
auto* Lookup(H handle) {
  return Resolve(handle);
}

// Stock objects are shared by every context and never deleted, so no selection of them is
// counted; comparing with the type's stock handle first spares the lookup when a context gives
// back its default.
template <typename H>
void Drop(H handle, H stock) {
  if (handle == stock) return;
  if (auto* object = Lookup(handle); object && !object->stock) --object->selectedInto;
}

// Drops the context's hold on each object it has selected.
void UnselectAll(DeviceContext& dc) {
  auto& p = P();
  Drop(dc.bitmap, p.monoBitmap);
  Drop(dc.pen, p.blackPen);
  Drop(dc.brush, p.whiteBrush);
  Drop(dc.font, p.systemFont);
  Drop(dc.palette, p.defaultPalette);
}

// A fresh context holds only stock objects, so there is nothing to count.
HDC NewContext(bool screen, platform::Resolution resolution = {}) {
  auto& p = P();
  uint32_t handle = 0;
  DeviceContext* context = p.dcs.New(handle);
  if (!context) return {};
  MakeFresh(*context, screen, resolution);
  ++(screen ? p.live.screenDcs : p.live.dcs);
  return HDC(handle);
}

void RemoveContext(HDC handle, DeviceContext& dc) {
  auto& p = P();
  UnselectAll(dc);
  --(dc.screen ? p.live.screenDcs : p.live.dcs);
  p.dcs.Remove(handle.value);
}

}  // namespace

HDC CreateCompatibleDC(HDC reference) {
  if (reference && !Resolve(reference)) return {};
  if (P().InjectedFailure(ObjType::DC)) return {};
  return NewContext(false, reference ? platform::ResolutionOf(reference) : platform::Resolution{});
}

HDC CreateCompatibleDCAt(int dpiX, int dpiY) {
  if (!ValidDpi(dpiX) || !ValidDpi(dpiY)) return {};
  if (P().InjectedFailure(ObjType::DC)) return {};
  return NewContext(false, {dpiX, dpiY});
}

bool SetDCResolution(HDC dc, int dpiX, int dpiY) {
  DeviceContext* context = Resolve(dc);
  if (!context || !ValidDpi(dpiX) || !ValidDpi(dpiY)) return false;
  context->dpiX = dpiX;
  context->dpiY = dpiY;
  // A bitmap made for no device already draws at the context's resolution.
  if (Bitmap* selected = context->bitmapObject; selected && selected->dpiX > 0) {
    selected->dpiX = dpiX;
    selected->dpiY = dpiY;
  }
  return true;
}

bool DeleteDC(HDC dc) {
  DeviceContext* context = Resolve(dc);
  if (!context || context->screen) return false;  // a screen context goes back with ReleaseDC
  RemoveContext(dc, *context);
  return true;
}

// The platform has no windows of its own; every window shares the one screen surface.
HDC GetDC(HWND) {
  return NewContext(true);
}

int ReleaseDC(HWND, HDC dc) {
  DeviceContext* context = Resolve(dc);
  if (!context || !context->screen) return 0;
  RemoveContext(dc, *context);
  return 1;
}

// =============================================================================================
// [SECTION] Bitmaps
// =============================================================================================
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  int bitsPerPixel = 32;  // a null context means the screen
  platform::Resolution resolution{0, 0};  // a screen bitmap draws at the resolution of its context
  if (dc) {
    const DeviceContext* context = Resolve(dc);
    Bitmap* selected = context ? context->bitmapObject : nullptr;
    if (!selected) return {};
    bitsPerPixel = selected->bitsPerPixel;
    resolution = platform::ResolutionOf(*context, selected);
  }
  const HBITMAP handle = platform::NewBitmap(width, height, bitsPerPixel);
  // A new bitmap's black stays unwritten.
  if (Bitmap* bitmap = Resolve(handle)) {
    bitmap->dpiX = resolution.x;
    bitmap->dpiY = resolution.y;
  }
  return handle;
}

HBITMAP CreateBitmap(int width, int height, unsigned planes, unsigned bitsPerPixel,
                     const void* bits) {
  if (planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 32)) return {};
  const HBITMAP handle = platform::NewBitmap(width, height, int(bitsPerPixel));
  if (!handle || !bits) return handle;
  Bitmap& bitmap = Resolve(handle)->ForOverwrite();  // every pixel is written below
  if (bitsPerPixel == 32) {
    std::memcpy(bitmap.Data(), bits, bitmap.Count() * sizeof(uint32_t));
    return handle;
  }
  // Monochrome rows are padded to 16 bits; the leftmost pixel is the high bit of its byte.
  const size_t stride = (size_t(width) + 15) / 16 * 2;
  const auto* src = static_cast<const uint8_t*>(bits);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = src + size_t(y) * stride;
    uint8_t* out = bitmap.MonoRow(y);
    for (int x = 0; x < width; ++x) out[x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
  }
  return handle;
}

// =============================================================================================
// [SECTION] Pens, brushes, fonts
// =============================================================================================
// Only the two solid styles exist here. Width 0 is the one-pixel pen; a negative width is taken
// by its magnitude, so -3 draws like 3.
HPEN CreatePen(int style, int width, COLORREF color) {
  if (style != PS_SOLID && style != PS_INSIDEFRAME) return {};
  auto& p = P();
  if (p.InjectedFailure(ObjType::Pen)) return {};
  const int magnitude = width == INT32_MIN ? INT32_MAX : std::abs(width);
  uint32_t handle = 0;
  platform::Pen* pen = p.pens.New(handle);
  if (!pen) return {};
  pen->style = style;
  pen->width = std::max(magnitude, 1);
  pen->color = color & 0xFFFFFF;
  ++p.live.pens;
  return HPEN(handle);
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto& p = P();
  if (p.InjectedFailure(ObjType::Brush)) return {};
  uint32_t handle = 0;
  platform::Brush* brush = p.brushes.New(handle);
  if (!brush) return {};
  brush->color = color & 0xFFFFFF;
  ++p.live.brushes;
  return HBRUSH(handle);
}

// Stores the description only; the text engine finds a face on first use.
HFONT CreateFontIndirectA(const LOGFONTA* logFont) {
  if (!logFont) return {};
  auto& p = P();
  if (p.InjectedFailure(ObjType::Font)) return {};
  uint32_t handle = 0;
  platform::FontObject* font = p.fonts.New(handle);
  if (!font) return {};
  font->logFont = *logFont;
  font->logFont.lfFaceName[LF_FACESIZE - 1] = '\0';  // an unterminated name is cut, not overrun
  ++p.live.fonts;
  return HFONT(handle);
}

// =============================================================================================
// [SECTION] Selection and deletion
// =============================================================================================
namespace {

// Makes `object` current in `slot` and returns what it replaces. Pens, brushes, fonts and
// palettes may be selected into any number of contexts at once.
template <typename H, typename T = std::remove_pointer_t<decltype(Lookup(H{}))>>
H Reselect(H& slot, H object, H stock, T** selected = nullptr, T* incoming = nullptr) {
  if (!incoming) incoming = Lookup(object);
  if (!incoming) return H{};
  const H previous = slot;
  if (previous == object) return previous;
  if (selected) {
    // The outgoing object is at hand too.
    if (previous != stock && !(*selected)->stock) --(*selected)->selectedInto;
  } else {
    Drop(previous, stock);
  }
  if (!incoming->stock) ++incoming->selectedInto;
  slot = object;
  if (selected) *selected = incoming;
  return previous;
}

}  // namespace

// A bitmap lives in at most one context (stock bitmaps excepted), and the screen context keeps
// its own surface.
HBITMAP SelectObject(HDC dc, HBITMAP bitmap) {
  DeviceContext* context = Resolve(dc);
  Bitmap* incoming = Resolve(bitmap);
  if (!context || !incoming || context->screen) return {};
  if (context->bitmap == bitmap) return bitmap;
  if (!incoming->stock && incoming->selectedInto > 0) return {};
  return Reselect(context->bitmap, bitmap, Platform::monoBitmap, &context->bitmapObject);
}

// Giving a context its stock pen or brush back is every figure's last step: that object is at
// hand without a lookup.
HPEN SelectObject(HDC dc, HPEN pen) {
  DeviceContext* context = Resolve(dc);
  if (!context) return {};
  platform::Pen* stock = pen == Platform::blackPen ? P().blackPenObject : nullptr;
  return Reselect(context->pen, pen, Platform::blackPen, &context->penObject, stock);
}

HBRUSH SelectObject(HDC dc, HBRUSH brush) {
  DeviceContext* context = Resolve(dc);
  if (!context) return {};
  platform::Brush* stock = brush == Platform::whiteBrush ? P().whiteBrushObject : nullptr;
  return Reselect(context->brush, brush, Platform::whiteBrush, &context->brushObject, stock);
}

HFONT SelectObject(HDC dc, HFONT font) {
  DeviceContext* context = Resolve(dc);
  return context ? Reselect(context->font, font, Platform::systemFont) : HFONT{};
}

namespace {

// Deletes an unselected, non-stock object of one table.
template <typename Table>
bool DeleteFrom(Table& table, uint32_t handle, int& counter) {
  auto* object = table.Get(handle);
  if (!object || object->stock || object->selectedInto > 0) return false;
  if constexpr (std::is_same_v<std::remove_pointer_t<decltype(object)>, Bitmap>) {
    // A copy still borrowing this bitmap's pixels takes the buffer over.
    platform::BitmapStorage::Retire(*object);
  }
  table.Remove(handle);
  --counter;
  return true;
}

// Out of line, so that deleting a pen or brush, which a repaint does dozens of times, does not
// pay for the registers a bitmap's buffers need.
[[gnu::noinline]] bool DeleteBitmap(uint32_t handle) {
  auto& p = P();
  return DeleteFrom(p.bitmaps, handle, p.live.bitmaps);
}

}  // namespace

bool DeleteObject(HGDIOBJ object) {
  auto& p = P();
  switch (platform::TypeOf(object.value)) {
    case ObjType::Bitmap:
      return DeleteBitmap(object.value);
    case ObjType::Pen:
      return DeleteFrom(p.pens, object.value, p.live.pens);
    case ObjType::Brush:
      return DeleteFrom(p.brushes, object.value, p.live.brushes);
    case ObjType::Font:
      return DeleteFrom(p.fonts, object.value, p.live.fonts);
    case ObjType::Palette:
      return DeleteFrom(p.palettes, object.value, p.live.palettes);
    default:
      return false;  // contexts go with DeleteDC, icons with DestroyIcon
  }
}

// =============================================================================================
// [SECTION] Device capabilities, MulDiv, attributes
// =============================================================================================
int GetDeviceCaps(HDC dc, int index) {
  const DeviceContext* context = Resolve(dc);
  Bitmap* surface = context ? context->bitmapObject : nullptr;
  if (!surface) return 0;
  switch (index) {
    case LOGPIXELSX:
      return platform::ResolutionOf(*context, surface).x;
    case LOGPIXELSY:
      return platform::ResolutionOf(*context, surface).y;
    case BITSPIXEL:
      return surface->bitsPerPixel;
    case PLANES:
      return 1;
    case HORZRES:
      return surface->width;
    case VERTRES:
      return surface->height;
    default:
      return 0;
  }
}

// number * numerator / denominator with a 64-bit product, rounded half away from zero; -1 when
// the denominator is 0 or the result does not fit.
int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  const int64_t product = int64_t(number) * numerator;
  const bool negative = (product < 0) != (denominator < 0);
  const uint64_t magnitude = product < 0 ? uint64_t(0) - uint64_t(product) : uint64_t(product);
  const uint64_t divisor =
      denominator < 0 ? uint64_t(0) - uint64_t(int64_t(denominator)) : uint64_t(denominator);
  uint64_t quotient = magnitude / divisor;
  if ((magnitude % divisor) * 2 >= divisor) ++quotient;
  if (negative) {
    if (quotient > uint64_t(INT32_MAX) + 1) return -1;
    return int(-int64_t(quotient));
  }
  if (quotient > uint64_t(INT32_MAX)) return -1;
  return int(quotient);
}

int SetBkMode(HDC dc, int mode) {
  DeviceContext* context = Resolve(dc);
  if (!context || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  return std::exchange(context->bkMode, mode);
}

int GetBkMode(HDC dc) {
  DeviceContext* context = Resolve(dc);
  return context ? context->bkMode : 0;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
  DeviceContext* context = Resolve(dc);
  return context ? std::exchange(context->textColor, color & 0xFFFFFF) : CLR_INVALID;
}

COLORREF GetTextColor(HDC dc) {
  DeviceContext* context = Resolve(dc);
  return context ? context->textColor : CLR_INVALID;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
  DeviceContext* context = Resolve(dc);
  return context ? std::exchange(context->bkColor, color & 0xFFFFFF) : CLR_INVALID;
}

COLORREF GetBkColor(HDC dc) {
  DeviceContext* context = Resolve(dc);
  return context ? context->bkColor : CLR_INVALID;
}

// =============================================================================================
// [SECTION] Palettes
// =============================================================================================
// Our surfaces are true colour, so a palette changes no pixel; it is still a counted object
// whose selection is tracked, so leaks and deletes of selected palettes show.
HPALETTE CreateHalftonePalette(HDC dc) {
  if (dc && !Resolve(dc)) return {};
  auto& p = P();
  if (p.InjectedFailure(ObjType::Palette)) return {};
  const uint32_t handle = p.palettes.Add(platform::Palette{0, false});
  if (handle == 0) return {};
  ++p.live.palettes;
  return HPALETTE(handle);
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, bool) {
  DeviceContext* context = Resolve(dc);
  return context ? Reselect(context->palette, palette, Platform::defaultPalette) : HPALETTE{};
}

// No entries ever need mapping on a true-colour surface; an unknown context gives the
// platform's error value.
unsigned RealizePalette(HDC dc) {
  return Resolve(dc) ? 0u : 0xFFFFFFFFu;
}

}  // namespace larkspur::gdi
