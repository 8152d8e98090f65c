// Internal object model of the software drawing platform.
//
// Every drawing object lives in a per-type slot table; a handle names a slot and the generation
// the slot had when the object was created, so a stale handle resolves to nothing. The drawing
// code resolves each handle once per call, then works on plain pixel rows, which it takes from
// a bitmap through the accessor for what it does with them (platform/bitmap.h).
//
// Not part of the control's view of the platform (that is larkspur/gdi.h): this header is for the
// platform's own files, its tests and its hosts.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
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

constexpr uint32_t MakeHandle(ObjType type, uint32_t generation, uint32_t index) {
  return (uint32_t(type) << 28) | (generation << kIndexBits) | index;
}
constexpr ObjType TypeOf(uint32_t handle) {
  return ObjType(handle >> 28);
}

template <typename T, ObjType Type>
class SlotTable {
 public:
  // A new object in a free slot; 0 when every slot is taken.
  uint32_t Add(T object) {
    uint32_t handle = 0;
    if (T* made = New(handle)) *made = std::move(object);
    return handle;
  }

  // A new default object in a free slot, for the caller to fill in place: a large object built
  // elsewhere and moved in is written twice and read back in between. Null (and `handle` 0)
  // when every slot is taken.
  T* New(uint32_t& handle) {
    uint32_t index = freeHead_;
    if (index == kNoSlot) {
      index = Grow();
      if (index == kNoSlot) {
        handle = 0;
        return nullptr;
      }
    } else {
      Slot& reused = At(index);
      freeHead_ = reused.nextFree;
      // A slot in use again gets a new generation, so its old handles stay dead.
      reused.generation = reused.generation == kGenerationMask ? 1 : reused.generation + 1;
    }
    Slot& slot = At(index);  // a free slot holds a default object (see Remove)
    slot.handle = MakeHandle(Type, slot.generation, index);
    Remember(slot);  // a new object is usually selected and deleted next
    handle = slot.handle;
    return &slot.object;
  }

  // The object last made or looked up comes first: a repaint resolves the same context or pen
  // several times in a row. The rest is out of line, so that callers stay small.
  T* Get(uint32_t handle) {
    if (handle == recentHandle_) return recentObject_;  // 0 only with no object: null
    return Find(handle);
  }

  // Frees the slot of a handle that Get resolved; the next object there gets a new generation.
  void Remove(uint32_t handle) {
    const uint32_t index = handle & (kMaxSlots - 1);
    Slot& slot = At(index);
    if (recentHandle_ == handle) {
      recentHandle_ = 0;
      recentObject_ = nullptr;
    }
    slot.object = T{};
    slot.handle = 0;
    // The slot freed last is taken first.
    slot.nextFree = freeHead_;
    freeHead_ = index;
  }

 private:
  static constexpr uint32_t kChunkSlots = 64;
  static constexpr uint32_t kNoSlot = kMaxSlots;
  // `handle` and `nextFree` are apart, so that freeing a slot stores each on its own: a store
  // merged with its neighbour's makes the next object's reads of them wait.
  struct Slot {
    T object{};
    uint32_t handle = 0;  // while live; 0 while free
    uint32_t generation = 1;
    uint32_t nextFree = kNoSlot;  // while free: the slot freed before it
  };
  Slot& At(uint32_t index) { return chunks_[index / kChunkSlots][index % kChunkSlots]; }
  void Remember(Slot& slot) {
    recentHandle_ = slot.handle;
    recentObject_ = &slot.object;
  }

  // A slot never used before; kNoSlot when every slot is taken.
  [[gnu::noinline]] uint32_t Grow() {
    if (size_ >= kMaxSlots) return kNoSlot;
    const uint32_t index = size_++;
    // Slots live in fixed chunks that never move, so resolved pointers stay valid.
    if (index % kChunkSlots == 0)
      chunks_[index / kChunkSlots] = std::make_unique<Slot[]>(kChunkSlots);
    return index;
  }

  // One comparison checks type, generation and liveness together: a live slot holds its
  // object's handle, a free one 0, which no handle of an object equals.
  [[gnu::noinline]] T* Find(uint32_t handle) {
    const uint32_t index = handle & (kMaxSlots - 1);
    if (index >= size_) return nullptr;
    Slot& slot = At(index);
    if (slot.handle != handle || handle == 0) return nullptr;
    Remember(slot);
    return &slot.object;
  }

  // A fixed array of chunk pointers keeps a lookup to two dependent loads.
  std::array<std::unique_ptr<Slot[]>, kMaxSlots / kChunkSlots> chunks_;
  uint32_t size_ = 0;
  uint32_t freeHead_ = kNoSlot;  // the free slots below size_, as a list through the slots
  // A live object and its handle, or 0 and null.
  uint32_t recentHandle_ = 0;
  T* recentObject_ = nullptr;
};

// Every table of live objects. Constant-initialised, so it exists before any code runs and a
// lookup needs no guard.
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

// The bitmap selected in a context (the screen context has a 32-bit bitmap of its own), as it is.
inline Bitmap* SurfaceOf(gdi::HDC dc) {
  DeviceContext* context = Resolve(dc);
  return context ? context->bitmapObject : nullptr;
}

// Makes 32-bit `to` a copy of `from` (same size, `from` linked to nothing) without copying: `to`
// borrows the pixels, and takes the buffer over when `from` is deleted.
void ShareBitmap(Bitmap& to, Bitmap& from);
// A new bitmap holding the pixels `source` has now, without copying them: the copy is made only
// when one of the two is next written (or `source` deleted, which hands its buffer over).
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
// Live objects of each type, stock objects not included.
ObjectCounts LiveObjects();
// The counts in words, for messages: "2 contexts, 0 screen contexts, 1 bitmaps, ...".
std::string Describe(const ObjectCounts& counts);

// Makes the next `count` creations of the given type fail (after `skip` successful ones), as if
// the platform were out of resources. ObjType::Null clears every pending failure.
void FailCreations(gdi::ObjType type, int count = 1, int skip = 0);

// The desktop colour scheme behind system colours 0..30; nullopt leaves a number unassigned.
// The default is the classic grey scheme.
void SetSystemColor(int index, std::optional<COLORREF> color);
void ResetSystemColors();
std::optional<COLORREF> SystemColor(int index);

}  // namespace larkspur::platform
