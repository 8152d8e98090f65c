// Object model of the software drawing platform: slot tables, device contexts and the
// creation, selection and deletion of drawing objects.
//
// [SECTION] Bitmap storage
// [SECTION] Each thread's share of the tables
// [SECTION] Stock objects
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
// Any thread may make, use and delete objects; an object is used by one thread at a time. The
// tables take no lock on the common paths (objects.h says how), and what a bitmap shares with
// another is a block that neither writes (platform/pixel_pool.h).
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
#include "platform/text.h"

namespace larkspur::platform {

namespace detail {
constinit ObjectTables objectTables;
}  // namespace detail

// =============================================================================================
// [SECTION] Bitmap storage
// =============================================================================================
// The only code besides Bitmap's own accessors that changes a bitmap's block, pending rows or
// held-back state (the rules are in platform/bitmap.h).
// Below this size painting at once costs less: its rows are short, so working each out is not
// paid back, and a surface this small stays in the cache twice over.
constinit thread_local size_t holdFiguresFrom = kHoldFiguresFrom;
size_t HoldFiguresFromHere() {
  return holdFiguresFrom;
}

namespace detail {

struct BitmapStorage {
  // Makes `to` hold the block of `from`, whose pending rows are written out first.
  static void Share(Bitmap& to, Bitmap& from) {
    LARKSPUR_CHECK(!to.Mono() && !from.Mono() && to.Count() == from.Count(),
                   "a shared block needs two 32-bit bitmaps of one size");
    LARKSPUR_CHECK(!to.stock && !from.stock, "sharing a placeholder's block");
    if (to.block_ == from.block_ && to.block_ != nullptr) return;
    from.WriteOutRows(0, from.height, false);
    to.DropPendingRows();
    ReleaseBlock(to.block_);
    to.block_ = ShareBlock(from.block_);
    to.pixels_ = to.block_->Data();
    to.held_ |= Bitmap::kShared;
    from.held_ |= Bitmap::kShared;
    to.CheckInvariants();
  }

  // A new bitmap's buffers, and whether its every row is pending.
  static void Fill(Bitmap& bitmap, PixelBlock* block, std::vector<uint8_t>&& bits, bool pending) {
    bitmap.mayHoldFigures_ = !bitmap.Mono() && bitmap.Count() >= HoldFiguresFromHere();
    bitmap.block_ = block;
    bitmap.pixels_ = block ? block->Data() : nullptr;
    bitmap.bits_ = std::move(bits);
    if (pending) {
      bitmap.pendingCount_ = bitmap.height;
      bitmap.held_ |= Bitmap::kPending;
    }
  }
  static void MakePlaceholder(Bitmap& bitmap) { bitmap.held_ |= Bitmap::kPlaceholder; }
  static std::vector<uint8_t>& Bits(Bitmap& bitmap) { return bitmap.bits_; }

  // Before deletion: the block goes to whoever else holds it, or to the pool.
  static void Retire(Bitmap& bitmap) {
    bitmap.CheckInvariants();
    bitmap.DropPendingRows();
    ReleaseBlock(bitmap.block_);
    bitmap.block_ = nullptr;
    bitmap.pixels_ = nullptr;
    if (bitmap.bits_.capacity() != 0) ReleaseBits(std::move(bitmap.bits_));
  }
};

}  // namespace detail

using detail::BitmapStorage;

using gdi::ObjType;

namespace {

using detail::FreeSlots;
using detail::kMaxSlots;
using detail::ObjectTables;
using detail::SlotTable;
using detail::TypeOf;

// =============================================================================================
// [SECTION] Each thread's share of the tables
// =============================================================================================
// The free slots a thread keeps of each table, and its test hook's pending failures. Plain data
// with constant initialisation, so reaching it costs no guard.
struct Injection {
  int skip = 0;
  int count = 0;
};
struct ThreadObjects {
  std::array<FreeSlots, 8> slots;  // by ObjType
  std::array<Injection, 8> failures;
};
constinit thread_local ThreadObjects threadObjects{};

// Gives a thread's free slots back to the tables when it ends, so that threads coming and going
// leave none behind. Made on the thread's first object.
struct ThreadEnd {
  bool armed = false;
  ThreadEnd() = default;
  ThreadEnd(const ThreadEnd&) = delete;
  ThreadEnd& operator=(const ThreadEnd&) = delete;
  ~ThreadEnd();
};
thread_local ThreadEnd threadEnd;

template <typename Table>
FreeSlots& Mine(const Table&, ObjType type) {
  return threadObjects.slots[size_t(type)];
}

// =============================================================================================
// [SECTION] Stock objects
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

  // Stock objects: shared by every context on every thread, never deleted, never counted, never
  // written (a placeholder bitmap's drawing goes to a stand-in). They are the first objects of
  // their tables, made before any other, so their handles are constants and selecting an object
  // needs no look at the platform's state.
  static constexpr gdi::HBITMAP monoBitmap{detail::MakeHandle(ObjType::Bitmap, 1, 0)};  // 1x1 mono
  static constexpr gdi::HBITMAP screenBitmap{detail::MakeHandle(ObjType::Bitmap, 1, 1)};  // 1x1 32-bit
  static constexpr gdi::HPEN blackPen{detail::MakeHandle(ObjType::Pen, 1, 0)};
  static constexpr gdi::HBRUSH whiteBrush{detail::MakeHandle(ObjType::Brush, 1, 0)};
  static constexpr gdi::HFONT systemFont{detail::MakeHandle(ObjType::Font, 1, 0)};
  static constexpr gdi::HPALETTE defaultPalette{detail::MakeHandle(ObjType::Palette, 1, 0)};
  // How many slots at the start of each table the stock objects take.
  static constexpr uint32_t kStockBitmaps = 2;
  static constexpr uint32_t kStockOthers = 1;
  // The same objects resolved once, for the contexts that start out holding them.
  Bitmap* monoBitmapObject = nullptr;
  Bitmap* screenBitmapObject = nullptr;
  Pen* blackPenObject = nullptr;
  Brush* whiteBrushObject = nullptr;

  // Made in place, before any code runs; the stock objects come with the first object any
  // thread makes (EnsureStock).
  constexpr Platform() = default;

  void MakeStock() {
    AddStockBitmap(1, monoBitmap);
    AddStockBitmap(32, screenBitmap);

    Expect(AddStock(pens, Pen{gdi::PS_SOLID, 1, RGB(0, 0, 0), 0, true}), blackPen.value);
    Expect(AddStock(brushes, Brush{RGB(255, 255, 255), 0, true}), whiteBrush.value);

    FontObject system;
    system.logFont.lfHeight = 16;
    system.logFont.lfWeight = gdi::FW_BOLD;
    std::memcpy(system.logFont.lfFaceName, "System", 7);
    system.stock = true;
    Expect(AddStock(fonts, std::move(system)), systemFont.value);

    Expect(AddStock(palettes, Palette{0, true}), defaultPalette.value);

    monoBitmapObject = bitmaps.Get(monoBitmap.value);
    screenBitmapObject = bitmaps.Get(screenBitmap.value);
    blackPenObject = pens.Get(blackPen.value);
    whiteBrushObject = brushes.Get(whiteBrush.value);
  }

  // A new object in a free slot of the calling thread's; 0 when every slot is taken.
  template <typename T, ObjType Type>
  static uint32_t Add(SlotTable<T, Type>& table, T object) {
    uint32_t handle = 0;
    if (T* made = New(table, handle)) *made = std::move(object);
    return handle;
  }
  template <typename T, ObjType Type>
  static T* New(SlotTable<T, Type>& table, uint32_t& handle, uint8_t tag = 0) {
    FreeSlots& mine = Mine(table, Type);
    // A thread without free slots of this table is about to take some: the stock objects come
    // first, and the thread gives its slots back when it ends.
    if (mine.head == detail::kNoSlot) Prepare();
    return table.New(mine, handle, tag);
  }
  template <typename T, ObjType Type>
  static void Remove(SlotTable<T, Type>& table, uint32_t handle) {
    FreeSlots& mine = Mine(table, Type);
    if (mine.count == 0) Prepare();  // a thread that only deletes keeps freed slots too
    table.Remove(mine, handle);
  }
  [[gnu::noinline]] static void Prepare();

  template <typename T, ObjType Type>
  static uint32_t AddStock(SlotTable<T, Type>& table, T object) {
    uint32_t handle = 0;
    if (T* made = table.New(Mine(table, Type), handle)) *made = std::move(object);
    return handle;
  }

  // A black 1x1 bitmap.
  void AddStockBitmap(int bitsPerPixel, gdi::HBITMAP expected) {
    uint32_t handle = 0;
    Bitmap* bitmap = bitmaps.New(Mine(bitmaps, ObjType::Bitmap), handle);
    Expect(handle, expected.value);
    bitmap->width = bitmap->height = 1;
    bitmap->bitsPerPixel = bitsPerPixel;
    bitmap->stock = true;
    if (bitsPerPixel == 1) {
      BitmapStorage::Fill(*bitmap, nullptr, std::vector<uint8_t>(1, 0), false);
    } else {
      const uint32_t black = 0;
      BitmapStorage::Fill(*bitmap, AcquireBlock(&black, 1), {}, false);
    }
    BitmapStorage::MakePlaceholder(*bitmap);
  }

  // Every thread prepares before its first slot, so nothing can take a stock object's slot.
  static void Expect(uint32_t made, uint32_t stock) {
    if (made != stock) std::abort();
  }
};

// Constant-initialised: a drawing call reaches the stock objects without a guard. Their
// pointers are written once, by the first thread to make an object; every other thread reads
// them only after its own Prepare, which waits for that.
constinit Platform thePlatform;

Platform& P() {
  return thePlatform;
}

void Platform::Prepare() {
  static const bool made = [] {
    thePlatform.MakeStock();
    return true;
  }();
  (void)made;
  threadEnd.armed = true;
}

ThreadEnd::~ThreadEnd() {
  ThreadObjects& mine = threadObjects;
  auto& t = detail::objectTables;
  t.dcs.ReturnAll(mine.slots[size_t(ObjType::DC)]);
  t.bitmaps.ReturnAll(mine.slots[size_t(ObjType::Bitmap)]);
  t.pens.ReturnAll(mine.slots[size_t(ObjType::Pen)]);
  t.brushes.ReturnAll(mine.slots[size_t(ObjType::Brush)]);
  t.fonts.ReturnAll(mine.slots[size_t(ObjType::Font)]);
  t.palettes.ReturnAll(mine.slots[size_t(ObjType::Palette)]);
  t.icons.ReturnAll(mine.slots[size_t(ObjType::Icon)]);
  for (FreeSlots& slots : mine.slots) slots.ended = true;
}

// True when an injected failure claims this creation on the calling thread.
bool InjectedFailure(ObjType type) {
  Injection& f = threadObjects.failures[size_t(type)];
  if (f.count <= 0) return false;
  if (f.skip > 0) {
    --f.skip;
    return false;
  }
  --f.count;
  return true;
}

// Sizes a bitmap may have: positive, at most kMaxSide a side and kMaxPixels in all.
constexpr int kMaxSide = 16384;
constexpr int64_t kMaxPixels = int64_t(1) << 26;
bool ValidSize(int width, int height) {
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
         int64_t(width) * height <= kMaxPixels;
}

// A new bitmap: black, or holding a copy of `pixels` (32 bits per pixel only).
// With `borrowed`, a 32-bit bitmap without a block, for a copy that will share its source's.
gdi::HBITMAP NewBitmap(int width, int height, int bitsPerPixel, const uint32_t* pixels = nullptr,
                       bool borrowed = false) {
  Platform& p = P();
  if (!ValidSize(width, height) || InjectedFailure(ObjType::Bitmap)) return {};
  const size_t count = size_t(width) * size_t(height);
  // The buffer first, so that running out of memory leaves no slot taken.
  PixelBlock* block = nullptr;
  std::vector<uint8_t> bits;
  // Black only in name until a pixel is read or part of it drawn: a repaint's first fill
  // covers the whole bitmap, so zeroing it would be a pass over memory for nothing.
  const bool pending = bitsPerPixel == 32 && !pixels && !borrowed;
  if (bitsPerPixel == 1) {
    bits = AcquireBits(count);
  } else if (pixels) {
    block = AcquireBlock(pixels, count);
  } else if (pending) {
    block = AcquireBlockToOverwrite(count);
  }
  uint32_t handle = 0;
  Bitmap* bitmap = p.New(p.bitmaps, handle);
  if (!bitmap) {
    ReleaseBlock(block);
    ReleaseBits(std::move(bits));
    return {};
  }
  bitmap->width = width;
  bitmap->height = height;
  bitmap->bitsPerPixel = bitsPerPixel;
  BitmapStorage::Fill(*bitmap, block, std::move(bits), pending);
  return gdi::HBITMAP(handle);
}

}  // namespace

// =============================================================================================
// [SECTION] Held-back contents
// =============================================================================================

#ifdef LARKSPUR_CHECKS
void Bitmap::CheckInvariants() const {
  LARKSPUR_CHECK(!Mono() || (held_ & ~kPlaceholder) == 0,
                 "a monochrome bitmap holds something back");
  LARKSPUR_CHECK(!((held_ & kShared) && pendingCount_ != 0), "a shared block has pending rows");
  LARKSPUR_CHECK(((held_ & kPending) != 0) == (pendingCount_ != 0),
                 "the pending flag disagrees with the pending count");
  LARKSPUR_CHECK(Mono() || (pixels_ != nullptr &&
                             (block_ == nullptr ||
                              (block_->Capacity() >= Count() && pixels_ == block_->Data()))),
                 "a colour bitmap's block does not hold its pixels");
  LARKSPUR_CHECK(pendingCount_ >= 0 && pendingCount_ <= height, "a pending count out of range");
  LARKSPUR_CHECK(figures_ == nullptr || (pendingCount_ != 0 && !figures_->figures.empty()),
                 "figures held back without pending rows");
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
  LARKSPUR_CHECK((held_ & kShared) == 0, "writing out rows of a shared block");
  // Rows painted whole are only crossed off. Any other need writes out every row of a bitmap
  // too small to hold figures back: one pass now costs less than keeping track further.
  if (!wholeRows && !mayHoldFigures_) {
    y0 = 0;
    y1 = height;
  }
  if (pendingRows_.empty()) {
    // Every row pending. A small bitmap is written out at once: keeping track of its rows
    // costs more than filling it.
    const bool all = y0 == 0 && y1 == height;
    if (all || Count() < kTrackRowsFrom) {
      if (!(all && wholeRows))
        RenderHeldRows(figures_, pendingColor_, width, 0, height, nullptr, pixels_, size_t(width),
                       nullptr);
      DropPendingRows();
      return;
    }
    pendingRows_.assign(size_t(height), 1);
  }
  if (!wholeRows)
    RenderHeldRows(figures_, pendingColor_, width, y0, y1, pendingRows_.data(),
                   pixels_ + size_t(y0) * size_t(width), size_t(width), nullptr);
  for (int y = y0; y < y1; ++y) {
    uint8_t& pending = pendingRows_[size_t(y)];
    if (!pending) continue;
    pending = 0;
    if (--pendingCount_ == 0) {
      DropPendingRows();
      return;
    }
  }
}

bool Bitmap::AnyPending(int y0, int y1) const {
  if (pendingCount_ == 0 || y0 >= y1) return false;
  if (pendingRows_.empty()) return true;
  return std::find(pendingRows_.begin() + y0, pendingRows_.begin() + y1, 1) !=
         pendingRows_.begin() + y1;
}

// =============================================================================================
// Held-back figures
// =============================================================================================
namespace {

// The figure lists of this thread's bitmaps that hold none now, for the next to hold some: a
// repaint's off-screen bitmap holds figures back every time. Reached only while it exists.
constinit thread_local bool spareFiguresEnded = false;
struct SpareFigures {
  std::vector<std::unique_ptr<HeldFigures>> lists;
  SpareFigures() = default;
  SpareFigures(const SpareFigures&) = delete;
  SpareFigures& operator=(const SpareFigures&) = delete;
  ~SpareFigures() { spareFiguresEnded = true; }
};
SpareFigures& Spares() {
  thread_local SpareFigures spares;
  return spares;
}

// How many figures a bitmap holds back at most: a gradient is one per row, and the rest of a
// look a few dozen; past that, drawing goes straight to the pixels.
size_t MaxFigures(int height) {
  return 256 + 4 * size_t(height);
}

}  // namespace

HeldFigures& Bitmap::Figures() {
  if (!figures_) {
    maxFigures_ = uint32_t(MaxFigures(height));
    if (!spareFiguresEnded && !Spares().lists.empty()) {
      figures_ = Spares().lists.back().release();
      Spares().lists.pop_back();
    } else {
      figures_ = new HeldFigures;
    }
  }
  return *figures_;
}

void Bitmap::DropFigures() {
  std::unique_ptr<HeldFigures> list(figures_);
  figures_ = nullptr;
  list->figures.clear();
  list->rounds.clear();
  if (!spareFiguresEnded && Spares().lists.size() < 4) Spares().lists.push_back(std::move(list));
}

void HoldFiguresFrom(size_t pixels) {
  holdFiguresFrom = std::max(pixels, Bitmap::kTrackRowsFrom);
}

bool Bitmap::MayHoldBack() {
  if ((held_ & kPending) == 0 || !mayHoldFigures_) return false;
  if (figures_ && figures_->figures.size() >= MaxFigures(height)) {
    WriteOutRows(0, height, false);
    return false;
  }
  return true;
}

void Bitmap::HoldBack(const Figure& figure) {
  bool pending = false;
  for (int y = figure.top; y < figure.bottom; ++y) {
    if (RowPending(y)) {
      pending = true;
    } else {
      PaintFigureOnRow(*figures_, figure, width, y, pixels_ + size_t(y) * size_t(width));
    }
  }
  if (pending) figures_->figures.push_back(figure);
}

bool Bitmap::HoldBackBlockSlow(const Clip& c, uint32_t pixel) {
  if (!MayHoldBack()) return false;
  if (Covers(c)) {
    HoldBackFill(pixel);
    return true;
  }
  Figures();
  HoldBack(Figure{c.top, c.bottom, c.left, c.right, pixel, 0, -1});
  if (figures_->figures.empty()) DropFigures();
  return true;
}

bool Bitmap::HoldBackRoundRectSlow(const RoundFigure& figure, int y0, int y1, uint32_t pen,
                                   uint32_t brush) {
  if (!MayHoldBack()) return false;
  HeldFigures& held = Figures();
  held.rounds.push_back(figure);
  const size_t before = held.figures.size();
  HoldBack(Figure{y0, y1, 0, 0, pen, brush, int32_t(held.rounds.size() - 1)});
  if (held.figures.size() == before) held.rounds.pop_back();  // every row was written already
  if (held.figures.empty()) DropFigures();
  return true;
}

void Bitmap::CopyWholeTo(Bitmap& target) {
  LARKSPUR_CHECK(!Mono() && !target.Mono() && target.Count() == Count() && &target != this &&
                     !target.stock,
                 "a whole copy needs another 32-bit bitmap of this size");
  CheckInvariants();
  Bitmap& to = target.ForOverwrite();
  if (pendingCount_ == 0) {
    std::memcpy(to.pixels_, pixels_, Count() * sizeof(uint32_t));
    return;
  }
  RenderHeldRows(figures_, pendingColor_, width, 0, height,
                 pendingRows_.empty() ? nullptr : pendingRows_.data(), to.pixels_, size_t(width),
                 pixels_);
}

void Bitmap::Unshare(bool keep) {
  if ((held_ & kShared) == 0) return;
  held_ &= uint8_t(~kShared);
  if (!block_->Shared()) return;  // the others let go: the block is this bitmap's alone now
  PixelBlock* own = keep ? AcquireBlock(block_->Data(), Count()) : AcquireBlockToOverwrite(Count());
  ReleaseBlock(block_);
  block_ = own;
  pixels_ = own->Data();
}

Bitmap& Bitmap::StandIn() const {
  struct StandIns {
    uint32_t pixel = 0;
    Bitmap colour, mono;
    StandIns() {
      colour.width = colour.height = mono.width = mono.height = 1;
      mono.bitsPerPixel = 1;
      mono.bits_.assign(1, 0);
    }
  };
  thread_local StandIns standIns;
  Bitmap& standIn = Mono() ? standIns.mono : standIns.colour;
  // Whatever the last drawing left there is lost: a placeholder reads black.
  standIns.pixel = 0;
  standIns.colour.pixels_ = &standIns.pixel;
  standIns.mono.bits_[0] = 0;
  return standIn;
}

const Bitmap& Bitmap::ReadingSlow() {
  CheckInvariants();
  WriteOutRows(0, height, false);
  return *this;
}

const Bitmap& Bitmap::ReadingSlow(const Clip& area) {
  CheckInvariants();
  WriteOutRows(std::max(area.top, 0), std::min(area.bottom, height), false);
  return *this;
}

Bitmap& Bitmap::OverwriteSlow() {
  CheckInvariants();
  if (held_ & kPlaceholder) return StandIn();
  DropPendingRows();
  Unshare(false);
  return *this;
}

Bitmap& Bitmap::PaintingSlow(const Clip& area) {
  if (held_ & kPlaceholder) return StandIn();
  if (Covers(area)) return OverwriteSlow();
  if (held_ & kShared) return EditingSlow();
  CheckInvariants();
  WriteOutRows(area.top, area.bottom, area.left == 0 && area.right == width);
  return *this;
}

Bitmap& Bitmap::EditingSlow() {
  CheckInvariants();
  if (held_ & kPlaceholder) return StandIn();
  WriteOutRows(0, height, false);
  Unshare(true);
  return *this;
}

Bitmap& Bitmap::EditingSlow(const Clip& area) {
  if ((held_ & (kPlaceholder | kShared)) != 0) return EditingSlow();
  CheckInvariants();
  WriteOutRows(std::max(area.top, 0), std::min(area.bottom, height), false);
  return *this;
}

void ShareBitmap(Bitmap& to, Bitmap& from) {
  BitmapStorage::Share(to, from);
}

gdi::HBITMAP CopyBitmapDeferred(gdi::HBITMAP source) {
  Bitmap* from = Resolve(source);
  if (!from) return {};
  if (from->Mono() || from->stock) {
    const Bitmap& read = from->ForReading();
    if (read.Mono()) {
      const gdi::HBITMAP copy = NewBitmap(read.width, read.height, 1);
      if (copy) BitmapStorage::Bits(*Resolve(copy)) = read.Bits();
      return copy;
    }
    return NewBitmap(read.width, read.height, 32, read.Data());
  }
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
  if (!ValidSize(width, height) || InjectedFailure(ObjType::Icon)) return {};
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
  const uint32_t handle = p.Add(p.icons, std::move(icon));
  if (handle == 0) return {};
  return gdi::HICON(handle);
}

bool DestroyIcon32(gdi::HICON icon) {
  Platform& p = P();
  if (!p.icons.Get(icon.value)) return false;
  p.Remove(p.icons, icon.value);
  return true;
}

// =============================================================================================
// [SECTION] Accounting and test hooks
// =============================================================================================
// Counted from the tables themselves, so that making and deleting an object updates no count
// another thread also writes. Contexts are told apart by the tag they were made with.
constexpr uint8_t kMemoryContext = 0;
constexpr uint8_t kScreenContext = 1;

ObjectCounts LiveObjects() {
  Platform& p = P();
  ObjectCounts c;
  c.dcs = p.dcs.CountLive(0, kMemoryContext);
  c.screenDcs = p.dcs.CountLive(0, kScreenContext);
  c.bitmaps = p.bitmaps.CountLive(Platform::kStockBitmaps, 0);
  c.pens = p.pens.CountLive(Platform::kStockOthers, 0);
  c.brushes = p.brushes.CountLive(Platform::kStockOthers, 0);
  c.fonts = p.fonts.CountLive(Platform::kStockOthers, 0);
  c.palettes = p.palettes.CountLive(Platform::kStockOthers, 0);
  c.icons = p.icons.CountLive(0, 0);
  return c;
}

// dlclose of a library built on us (a plugin, the component server) runs this, as exit does.
// With no object alive but the stock ones, the tables and the font engine go with the library,
// so that a plugin loaded and unloaded again and again keeps nothing of each load. While
// anything is alive (a form never destroyed, a thread still drawing at exit) all of it stays:
// whoever holds it may still reach it.
struct Teardown {
  Teardown() = default;
  Teardown(const Teardown&) = delete;
  Teardown& operator=(const Teardown&) = delete;
  ~Teardown() {
    if (LiveObjects() != ObjectCounts{}) return;
    Platform& p = P();
    for (Bitmap* stock : {p.monoBitmapObject, p.screenBitmapObject})
      if (stock != nullptr) BitmapStorage::Retire(*stock);
    auto& t = detail::objectTables;
    t.dcs.FreeAll();
    t.bitmaps.FreeAll();
    t.pens.FreeAll();
    t.brushes.FreeAll();
    t.fonts.FreeAll();
    t.palettes.FreeAll();
    t.icons.FreeAll();
    text::ReleaseEngine();
  }
};
Teardown teardown;

std::string Describe(const ObjectCounts& c) {
  char text[200];
  std::snprintf(text, sizeof text,
                "%d contexts, %d screen contexts, %d bitmaps, %d pens, %d brushes, %d fonts, "
                "%d palettes, %d icons",
                c.dcs, c.screenDcs, c.bitmaps, c.pens, c.brushes, c.fonts, c.palettes, c.icons);
  return text;
}

void FailCreations(gdi::ObjType type, int count, int skip) {
  auto& failures = threadObjects.failures;
  if (type == ObjType::Null) {
    failures.fill({});
    return;
  }
  failures[size_t(type)] = {std::max(skip, 0), std::max(count, 0)};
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
  DeviceContext* context =
      p.New(p.dcs, handle, screen ? platform::kScreenContext : platform::kMemoryContext);
  if (!context) return {};
  MakeFresh(*context, screen, resolution);
  return HDC(handle);
}

void RemoveContext(HDC handle, DeviceContext& dc) {
  auto& p = P();
  UnselectAll(dc);
  p.Remove(p.dcs, handle.value);
}

}  // namespace

HDC CreateCompatibleDC(HDC reference) {
  if (reference && !Resolve(reference)) return {};
  if (platform::InjectedFailure(ObjType::DC)) return {};
  return NewContext(false, reference ? platform::ResolutionOf(reference) : platform::Resolution{});
}

HDC CreateCompatibleDCAt(int dpiX, int dpiY) {
  if (!ValidDpi(dpiX) || !ValidDpi(dpiY)) return {};
  if (platform::InjectedFailure(ObjType::DC)) return {};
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
  if (platform::InjectedFailure(ObjType::Pen)) return {};
  const int magnitude = width == INT32_MIN ? INT32_MAX : std::abs(width);
  uint32_t handle = 0;
  platform::Pen* pen = p.New(p.pens, handle);
  if (!pen) return {};
  pen->style = style;
  pen->width = std::max(magnitude, 1);
  pen->color = color & 0xFFFFFF;
  return HPEN(handle);
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto& p = P();
  if (platform::InjectedFailure(ObjType::Brush)) return {};
  uint32_t handle = 0;
  platform::Brush* brush = p.New(p.brushes, handle);
  if (!brush) return {};
  brush->color = color & 0xFFFFFF;
  return HBRUSH(handle);
}

// Stores the description only; the text engine finds a face on first use.
HFONT CreateFontIndirectA(const LOGFONTA* logFont) {
  if (!logFont) return {};
  auto& p = P();
  if (platform::InjectedFailure(ObjType::Font)) return {};
  uint32_t handle = 0;
  platform::FontObject* font = p.New(p.fonts, handle);
  if (!font) return {};
  font->logFont = *logFont;
  font->logFont.lfFaceName[LF_FACESIZE - 1] = '\0';  // an unterminated name is cut, not overrun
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
bool DeleteFrom(Table& table, uint32_t handle) {
  auto* object = table.Get(handle);
  if (!object || object->stock || object->selectedInto > 0) return false;
  if constexpr (std::is_same_v<std::remove_pointer_t<decltype(object)>, Bitmap>) {
    // A copy still sharing this bitmap's block keeps it.
    platform::BitmapStorage::Retire(*object);
  }
  Platform::Remove(table, handle);
  return true;
}

// Out of line, so that deleting a pen or brush, which a repaint does dozens of times, does not
// pay for the registers a bitmap's buffers need.
[[gnu::noinline]] bool DeleteBitmap(uint32_t handle) {
  auto& p = P();
  return DeleteFrom(p.bitmaps, handle);
}

}  // namespace

bool DeleteObject(HGDIOBJ object) {
  auto& p = P();
  switch (platform::TypeOf(object.value)) {
    case ObjType::Bitmap:
      return DeleteBitmap(object.value);
    case ObjType::Pen:
      return DeleteFrom(p.pens, object.value);
    case ObjType::Brush:
      return DeleteFrom(p.brushes, object.value);
    case ObjType::Font:
      return DeleteFrom(p.fonts, object.value);
    case ObjType::Palette:
      return DeleteFrom(p.palettes, object.value);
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
  if (platform::InjectedFailure(ObjType::Palette)) return {};
  const uint32_t handle = p.Add(p.palettes, platform::Palette{0, false});
  if (handle == 0) return {};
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
