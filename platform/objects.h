// Internal object model of the software drawing platform.
//
// Every drawing object lives in a per-type slot table; a handle names a slot and the generation
// the slot had when the object was created, so a stale handle resolves to nothing. The drawing
// code resolves each handle once per call, then works on plain pixel rows, which it takes from
// a bitmap through the accessor for what it does with them (platform/bitmap.h).
//
// Threads. The tables are shared by every thread, and so are the handles: an object made on one
// thread may be used on another once the first is done with it (the caller hands it over, say
// through a queue or by joining the thread, which orders the two uses). An object is used by one
// thread at a time; distinct objects may be used on distinct threads at once. Looking a handle up
// takes no lock and writes nothing shared: slots never move, and a slot's handle is atomic, so a
// stale handle fails on any thread. Making and deleting an object take no lock either: each
// thread keeps a few free slots of each table of its own (platform/objects.cpp), and only a
// thread whose own slots run out or pile up takes the table's lock, to trade a batch with it.
//
// Not part of the control's view of the platform (that is larkspur/gdi.h): this header is for the
// platform's own files, its tests and its hosts.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "larkspur/gdi.h"
#include "larkspur/resolution.h"
#include "larkspur/types.h"
#include "platform/bitmap.h"

namespace larkspur::platform {

namespace text {
class FontInstance;  // a resolved face at a pixel size and style (platform/text.h)
}

// ---------------------------------------------------------------------------------------------
// Objects
// ---------------------------------------------------------------------------------------------
struct Pen {
  int style = gdi::PS_SOLID;
  int width = 1;
  COLORREF color = 0;
  int selectedInto = 0;
  bool stock = false;
};

struct Brush {
  COLORREF color = 0;
  int selectedInto = 0;
  bool stock = false;
};

struct FontObject {
  gdi::LOGFONTA logFont;
  std::shared_ptr<const text::FontInstance> instance;  // resolved on first use, per dpi
  int instanceDpi = 0;
  int selectedInto = 0;
  bool stock = false;
};

struct Palette {
  int selectedInto = 0;
  bool stock = false;
};

// An icon: colour pixels with an AND mask (1 = keep the destination), or, when hasAlpha is set,
// 32-bit pixels whose top byte is the alpha value.
struct Icon {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> color;  // width * height
  std::vector<uint8_t> mask;    // width * height, each 0 or 1
  bool hasAlpha = false;
};

struct DeviceContext {
  bool screen = false;  // obtained with GetDC, released with ReleaseDC
  gdi::HBITMAP bitmap;
  gdi::HPEN pen;
  gdi::HBRUSH brush;
  // The selected bitmap, pen and brush themselves, so drawing calls skip resolving them: a
  // selected object cannot be deleted and slots never move, so these stay valid while selected.
  // The bitmap is as it is: its pixels come through its accessors.
  Bitmap* bitmapObject = nullptr;
  Pen* penObject = nullptr;
  Brush* brushObject = nullptr;
  gdi::HFONT font;
  gdi::HPALETTE palette;
  COLORREF textColor = 0x000000;
  COLORREF bkColor = 0xFFFFFF;
  int bkMode = gdi::OPAQUE;
  POINT position;
  int dpiX = gdi::kDefaultDpi;  // the device's own; see ResolutionOf
  int dpiY = gdi::kDefaultDpi;
};

namespace detail {

using gdi::ObjType;

// =============================================================================================
// Slot tables (internal; the inline Resolve functions below need them)
// =============================================================================================
// handle = type (4 bits) | generation (12 bits, 1..4095) | slot index (16 bits). The type bits
// are never 0 for a real object, so no valid handle is 0.
inline constexpr uint32_t kIndexBits = 16;
inline constexpr uint32_t kMaxSlots = 1u << kIndexBits;
inline constexpr uint32_t kGenerationMask = 0xFFF;
inline constexpr uint32_t kChunkSlots = 64;
inline constexpr uint32_t kNoSlot = kMaxSlots;

constexpr uint32_t MakeHandle(ObjType type, uint32_t generation, uint32_t index) {
  return (uint32_t(type) << 28) | (generation << kIndexBits) | index;
}
constexpr ObjType TypeOf(uint32_t handle) {
  return ObjType(handle >> 28);
}

// The free slots of one table that one thread keeps for itself, as a list through the slots.
struct FreeSlots {
  uint32_t head = kNoSlot;
  uint32_t count = 0;
  bool ended = false;  // the thread is ending: slots freed now go back to the table
};

template <typename T, ObjType Type>
class SlotTable {
 public:
  // A new default object in one of `mine` (the calling thread's free slots of this table), for
  // the caller to fill in place: a large object built elsewhere and moved in is written twice
  // and read back in between. `tag` is kept with the slot for the counts (see CountLive). Null
  // (and `handle` 0) when every slot is taken.
  T* New(FreeSlots& mine, uint32_t& handle, uint8_t tag = 0) {
    if (mine.head == kNoSlot && !Refill(mine)) {
      handle = 0;
      return nullptr;
    }
    const uint32_t index = mine.head;
    Slot& slot = At(index);
    mine.head = slot.nextFree;
    --mine.count;
    // A slot in use again gets a new generation, so its old handles stay dead.
    slot.generation = slot.generation == kGenerationMask ? 1 : slot.generation + 1;
    handle = MakeHandle(Type, slot.generation, index);
    slot.tag.store(tag, std::memory_order_relaxed);
    slot.handle.store(handle, std::memory_order_release);
    return &slot.object;
  }

  // The object of a live handle of this table; null for any other value. Writes nothing.
  T* Get(uint32_t handle) {
    Slot* chunk = chunks_[(handle & (kMaxSlots - 1)) / kChunkSlots].load(std::memory_order_acquire);
    if (chunk == nullptr || handle == 0) return nullptr;
    // One comparison checks type, generation and liveness together: a live slot holds its
    // object's handle, a free one 0, which no handle of an object equals.
    Slot& slot = chunk[handle % kChunkSlots];
    if (slot.handle.load(std::memory_order_acquire) != handle) return nullptr;
    return &slot.object;
  }

  // Frees the slot of a handle that Get resolved into `mine`; the next object there gets a new
  // generation.
  void Remove(FreeSlots& mine, uint32_t handle) {
    const uint32_t index = handle & (kMaxSlots - 1);
    Slot& slot = At(index);
    slot.object = T{};
    slot.handle.store(0, std::memory_order_release);
    if (mine.ended) {
      GiveBack(index);
      return;
    }
    // The slot freed last is taken first.
    slot.nextFree = mine.head;
    mine.head = index;
    if (++mine.count > 2 * kBatch) Spill(mine, kBatch);
  }

  // Every slot `mine` keeps goes back to the table (a thread's last act).
  void ReturnAll(FreeSlots& mine) {
    if (mine.count > 0) Spill(mine, mine.count);
  }

  // Frees every chunk, objects and all, for the library's unloading: a later lookup finds no
  // object, and any thread that still keeps slots of the table must never use them.
  void FreeAll() {
    std::lock_guard lock(mutex_);
    for (auto& entry : chunks_) delete[] entry.exchange(nullptr, std::memory_order_acq_rel);
    freeHead_ = kNoSlot;
    freeCount_ = 0;
    chunkCount_ = 0;
  }

  // Live objects from slot `firstCounted` on, those whose tag is `tag`. Exact once every thread
  // that makes or deletes objects of this table has handed its work over to the caller.
  int CountLive(uint32_t firstCounted, uint8_t tag) const {
    int live = 0;
    for (uint32_t c = 0; c < kMaxSlots / kChunkSlots; ++c) {
      const Slot* chunk = chunks_[c].load(std::memory_order_acquire);
      if (chunk == nullptr) break;  // chunks are made in order
      for (uint32_t i = 0; i < kChunkSlots; ++i) {
        if (c * kChunkSlots + i < firstCounted) continue;
        const Slot& slot = chunk[i];
        live += slot.handle.load(std::memory_order_acquire) != 0 &&
                slot.tag.load(std::memory_order_relaxed) == tag;
      }
    }
    return live;
  }

 private:
  // How many free slots a thread trades with the table at a time.
  static constexpr uint32_t kBatch = 32;

  // A cache line each, so that threads working on neighbouring slots (a stock object and the
  // objects after it, or slots traded between threads) never write to one another's line.
  struct alignas(64) Slot {
    T object{};
    std::atomic<uint32_t> handle{0};  // while live; 0 while free
    uint32_t generation = 0;          // of the last object made here
    uint32_t nextFree = kNoSlot;      // while free: the next slot of the list it is in
    std::atomic<uint8_t> tag{0};
  };

  Slot& At(uint32_t index) {
    return chunks_[index / kChunkSlots].load(std::memory_order_acquire)[index % kChunkSlots];
  }

  // Gives `mine` a batch of free slots: freed ones from the table's list, else a new chunk.
  // False when every slot is taken.
  [[gnu::noinline]] bool Refill(FreeSlots& mine) {
    std::lock_guard lock(mutex_);
    if (freeCount_ == 0) {
      if (chunkCount_ == kMaxSlots / kChunkSlots) return false;
      // Slots live in fixed chunks that never move, so resolved pointers stay valid; a chunk is
      // never freed, so a late lookup of a stale handle never reads freed memory.
      Slot* chunk = new Slot[kChunkSlots];
      const uint32_t first = chunkCount_ * kChunkSlots;
      // Taken lowest first, as a table that hands out slots in order would.
      for (uint32_t i = kChunkSlots; i-- > 0;) {
        chunk[i].nextFree = mine.head;
        mine.head = first + i;
      }
      mine.count += kChunkSlots;
      chunks_[chunkCount_++].store(chunk, std::memory_order_release);
      return true;
    }
    const uint32_t take = std::min(kBatch, freeCount_);
    for (uint32_t n = 0; n < take; ++n) {
      const uint32_t index = freeHead_;
      Slot& slot = At(index);
      freeHead_ = slot.nextFree;
      slot.nextFree = mine.head;
      mine.head = index;
    }
    freeCount_ -= take;
    mine.count += take;
    return true;
  }

  // Moves `count` slots from the head of `mine` to the table's list.
  [[gnu::noinline]] void Spill(FreeSlots& mine, uint32_t count) {
    std::lock_guard lock(mutex_);
    for (uint32_t n = 0; n < count; ++n) {
      const uint32_t index = mine.head;
      Slot& slot = At(index);
      mine.head = slot.nextFree;
      slot.nextFree = freeHead_;
      freeHead_ = index;
    }
    mine.count -= count;
    freeCount_ += count;
  }

  [[gnu::noinline]] void GiveBack(uint32_t index) {
    std::lock_guard lock(mutex_);
    At(index).nextFree = freeHead_;
    freeHead_ = index;
    ++freeCount_;
  }

  // A fixed array of chunk pointers keeps a lookup to two dependent loads.
  std::atomic<Slot*> chunks_[kMaxSlots / kChunkSlots]{};
  // Guards what follows: the slots no thread keeps, and the making of chunks.
  std::mutex mutex_;
  uint32_t freeHead_ = kNoSlot;
  uint32_t freeCount_ = 0;
  uint32_t chunkCount_ = 0;
};

// Every table of live objects. Constant-initialised, so it exists before any code runs and a
// lookup needs no guard; never destroyed, so threads still running at exit find it.
struct ObjectTables {
  SlotTable<DeviceContext, gdi::ObjType::DC> dcs;
  SlotTable<Bitmap, gdi::ObjType::Bitmap> bitmaps;
  SlotTable<Pen, gdi::ObjType::Pen> pens;
  SlotTable<Brush, gdi::ObjType::Brush> brushes;
  SlotTable<FontObject, gdi::ObjType::Font> fonts;
  SlotTable<Palette, gdi::ObjType::Palette> palettes;
  SlotTable<Icon, gdi::ObjType::Icon> icons;
};
extern ObjectTables objectTables;

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Resolving handles
// ---------------------------------------------------------------------------------------------
// Each returns null for a null, stale, deleted or wrong-type handle. Inline, because drawing
// calls resolve several handles each and a repaint makes hundreds of calls.
inline DeviceContext* Resolve(gdi::HDC dc) {
  return detail::objectTables.dcs.Get(dc.value);
}
// A bitmap comes back as it is: held-back contents stay held back until an accessor of the
// bitmap settles what its caller needs.
inline Bitmap* Resolve(gdi::HBITMAP bitmap) {
  return detail::objectTables.bitmaps.Get(bitmap.value);
}
inline Pen* Resolve(gdi::HPEN pen) {
  return detail::objectTables.pens.Get(pen.value);
}
inline Brush* Resolve(gdi::HBRUSH brush) {
  return detail::objectTables.brushes.Get(brush.value);
}
inline FontObject* Resolve(gdi::HFONT font) {
  return detail::objectTables.fonts.Get(font.value);
}
inline Palette* Resolve(gdi::HPALETTE palette) {
  return detail::objectTables.palettes.Get(palette.value);
}
inline Icon* Resolve(gdi::HICON icon) {
  return detail::objectTables.icons.Get(icon.value);
}

// The bitmap selected in a context (a fresh context's placeholder, or the screen's), as it is.
inline Bitmap* SurfaceOf(gdi::HDC dc) {
  DeviceContext* context = Resolve(dc);
  return context ? context->bitmapObject : nullptr;
}

// Makes 32-bit `to` a copy of `from` (same size, neither a placeholder) without copying: the
// two hold one block until either is written.
void ShareBitmap(Bitmap& to, Bitmap& from);
// A new bitmap holding the pixels `source` has now, without copying them: the copy is made only
// when one of the two is next written. The two may then be used on different threads.
gdi::HBITMAP CopyBitmapDeferred(gdi::HBITMAP source);

// The resolution a context draws at: that of its bitmap when the bitmap was made for a device,
// else the context's own. The default resolution for a stale handle.
struct Resolution {
  int x = gdi::kDefaultDpi;
  int y = gdi::kDefaultDpi;
};
inline Resolution ResolutionOf(const DeviceContext& dc, const Bitmap* selected) {
  if (selected && selected->dpiX > 0) return {selected->dpiX, selected->dpiY};
  return {dc.dpiX, dc.dpiY};
}
Resolution ResolutionOf(gdi::HDC dc);

// ---------------------------------------------------------------------------------------------
// Making objects from pixels (picture codecs, hosts)
// ---------------------------------------------------------------------------------------------
// A 32-bit bitmap holding a copy of `pixels` (width * height COLORREF values, top byte kept).
gdi::HBITMAP CreateBitmap32(int width, int height, const uint32_t* pixels);
// An icon from colour pixels and an AND mask (each byte 0 or 1; null: no mask bits set), or
// with hasAlpha from 32-bit pixels whose top byte is alpha.
gdi::HICON CreateIcon32(int width, int height, const uint32_t* pixels, const uint8_t* andMask,
                        bool hasAlpha);
// Deletes an icon made by CreateIcon32 (DestroyIcon's work); false for a stale handle.
bool DestroyIcon32(gdi::HICON icon);

// ---------------------------------------------------------------------------------------------
// Accounting and test hooks
// ---------------------------------------------------------------------------------------------
struct ObjectCounts {
  int dcs = 0;        // memory contexts
  int screenDcs = 0;  // borrowed screen contexts not yet released
  int bitmaps = 0;
  int pens = 0;
  int brushes = 0;
  int fonts = 0;
  int palettes = 0;
  int icons = 0;
  friend bool operator==(const ObjectCounts&, const ObjectCounts&) = default;
};
// Live objects of each type, stock objects not included: on every thread together, exact once
// the threads that make and delete objects have handed their work over to the caller (joined).
ObjectCounts LiveObjects();
// The counts in words, for messages: "2 contexts, 0 screen contexts, 1 bitmaps, ...".
std::string Describe(const ObjectCounts& counts);

// Makes the calling thread's next `count` creations of the given type fail (after `skip`
// successful ones), as if the platform were out of resources. ObjType::Null clears every pending
// failure of the calling thread.
void FailCreations(gdi::ObjType type, int count = 1, int skip = 0);

// Bitmaps of the calling thread with at least this many pixels hold figures back
// (platform/figures.h); tests lower it to hold figures back on small bitmaps too, or raise it
// past every size to compare with figures painted at once.
inline constexpr size_t kHoldFiguresFrom = size_t(1) << 18;
void HoldFiguresFrom(size_t pixels);

// The desktop colour scheme behind system colours 0..30; nullopt leaves a number unassigned.
// The default is the classic grey scheme.
void SetSystemColor(int index, std::optional<COLORREF> color);
void ResetSystemColors();
std::optional<COLORREF> SystemColor(int index);

}  // namespace larkspur::platform
