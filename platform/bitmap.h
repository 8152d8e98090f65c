// Bitmaps of the software drawing platform, and the pixels they hold back.
//
// A bitmap's buffer does not always hold its pixels: work is held back until something needs it.
//  - Pending rows (32-bit bitmaps only). A pending row is the pending colour with the held-back
//    figures over it, whatever the buffer holds there: a new bitmap is black this way, a fill of
//    the whole surface leaves the rows that later figures paint over unwritten, and the figures
//    of a repaint are worked out once per pixel when the rows are needed.
//  - Shared blocks. A copy of a whole 32-bit bitmap (a full-size BitBlt, Host::Image) takes no
//    copy of the pixels: the two hold one block (platform/pixel_pool.h), which neither writes
//    while the other still holds it. Whichever writes first takes a copy of its own (or a fresh
//    block, when it writes every pixel); deleting one leaves the other as the block's only
//    holder. A shared block is only ever read, so its holders may be on different threads.
//  - Placeholders. The 1 x 1 stock bitmaps every fresh context and the screen context hold are
//    shared by all contexts on all threads: they always read black, and what is drawn on them is
//    drawn on a stand-in of the calling thread's and lost.
//
// So nothing touches a buffer without saying what it does with it. The pixels are reached only
// through the accessor for that use, which settles exactly what the use needs:
//
//   use                                     accessor           settles
//   --------------------------------------  -----------------  ------------------------------------
//   read pixels                             ForReading()       writes pending rows out; a shared
//                                                              block is read as it is
//   write every pixel, reading none         ForOverwrite()     drops pending rows; a shared block
//                                                              is left to its other holders for a
//                                                              fresh one
//   write every pixel of an area, reading   ForPainting(area)  for the whole bitmap, as
//   none of them                                               ForOverwrite; else copies a shared
//                                                              block and writes out the pending
//                                                              rows the area touches (drops those
//                                                              it covers whole)
//   read and write pixels of an area only   ForEditing(area)   as ForPainting, but writes out the
//   (blend, invert, combine)                                   rows of the area even when whole
//   anything else: read and write anywhere, ForEditing()       everything: rows written out, a
//   or write only some pixels of an area                       shared block copied
//   fill every pixel with one colour        HoldBackFill()     as ForOverwrite; the fill then waits
//   fill a block, or draw RoundRect's       HoldBackBlock(),   nothing: a large bitmap with rows
//   figure                                  HoldBackRoundRect  pending keeps the figure for them
//                                                              (platform/figures.h) and paints it
//                                                              at once on its other rows
//   copy a whole bitmap                     ShareBitmap(),     (objects.h)
//                                           CopyBitmapDeferred(),
//                                           CopyWholeTo()      a held-back bitmap's rows are worked
//                                                              out straight into the copy
//
// A writing accessor returns the bitmap to write: the bitmap itself, or for a placeholder its
// stand-in. Size, format, resolution and selection need no accessor. A lookup (Resolve,
// SurfaceOf) hands a bitmap out as it is, and settles nothing.
//
// The rows an accessor hands out (Row, Rows, Data, Pixels) are checked in debug and sanitizer
// builds: a row read through a const bitmap is not pending, a row written is also not in a
// block another bitmap holds, nor a placeholder's. The invariants, checked at every accessor in
// those builds:
//   - only 32-bit bitmaps hold anything back;
//   - a bitmap in a shared block has no pending rows, so the block's pixels are its pixels;
//   - a 32-bit bitmap's buffer holds at least its pixels;
//   - the pending count is the number of pending rows (every row while the flags are empty).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/check.h"
#include "platform/figures.h"
#include "platform/pixel_pool.h"

namespace larkspur::platform {

// A rectangle clipped to a surface; empty when left >= right or top >= bottom.
struct Clip {
  int left, top, right, bottom;
  bool Empty() const { return left >= right || top >= bottom; }
};
inline Clip ClipToSurface(int width, int height, int64_t left, int64_t top, int64_t right,
                          int64_t bottom) {
  return Clip{int(std::max<int64_t>(left, 0)), int(std::max<int64_t>(top, 0)),
              int(std::min<int64_t>(right, width)), int(std::min<int64_t>(bottom, height))};
}

namespace detail {
struct BitmapStorage;  // objects.cpp: making, sharing and deleting bitmaps
}

// 32-bit pixels (COLORREF layout, top byte kept) or monochrome, one byte per pixel holding 0
// (black) or 1 (white). Rows are top-down and tightly packed.
struct Bitmap {
 public:
  // A 32-bit bitmap of this many pixels or more keeps track of which rows are pending, and holds
  // figures back; a smaller one is written out whole at its first partial write, which costs
  // less than keeping track.
  static constexpr size_t kTrackRowsFrom = 4096;

  int width = 0;
  int height = 0;
  int bitsPerPixel = 32;  // 32 or 1
  int selectedInto = 0;   // how many contexts hold it (0 or 1)
  bool stock = false;     // the 1x1 placeholders of fresh contexts and the screen
  // The resolution of the context it was made compatible with; 0 for a bitmap made for the
  // screen or for no device (pictures, CreateBitmap), which draws at its context's resolution.
  int dpiX = 0;
  int dpiY = 0;

  bool Mono() const { return bitsPerPixel == 1; }
  size_t Count() const { return size_t(width) * size_t(height); }
  bool Covers(const Clip& c) const {
    return c.left == 0 && c.top == 0 && c.right == width && c.bottom == height;
  }
  // Whether writing needs more than the pixels in place: rows pending, a block that may be
  // shared, or a placeholder.
  bool Deferred() const { return held_ != 0; }
  // Whether rows are pending (and figures perhaps held back over them).
  bool HoldsBack() const { return (held_ & kPending) != 0; }
  // Whether figures are held back over pending rows, most rows still pending.
  bool HoldsFigures() const { return figures_ != nullptr && 2 * pendingCount_ >= height; }
  // Whether another bitmap holds this one's block now.
  bool SharesBlock() const { return (held_ & kShared) != 0 && block_->Shared(); }
  bool SharesBlockWith(const Bitmap& other) const {
    return block_ != nullptr && block_ == other.block_;
  }

  // ------------------------------------------------------------------------------------------
  // The accessors (see the table above)
  // ------------------------------------------------------------------------------------------
  [[nodiscard]] const Bitmap& ForReading() {
    if ((held_ & kPending) == 0) return Checked();
    return ReadingSlow();
  }
  // The same for the rows of `area` alone (clipped): only they may be read.
  [[nodiscard]] const Bitmap& ForReading(const Clip& area) {
    if ((held_ & kPending) == 0) return Checked();
    return ReadingSlow(area);
  }
  [[nodiscard]] Bitmap& ForOverwrite() {
    if (held_ == 0) return Checked();
    return OverwriteSlow();
  }
  [[nodiscard]] Bitmap& ForPainting(const Clip& area) {
    if (held_ == 0) return Checked();
    return PaintingSlow(area);
  }
  [[nodiscard]] Bitmap& ForEditing() {
    if (held_ == 0) return Checked();
    return EditingSlow();
  }
  [[nodiscard]] Bitmap& ForEditing(const Clip& area) {
    if (held_ == 0) return Checked();
    return EditingSlow(area);
  }
  // A block of one colour (32-bit, `c` clipped and not empty), or RoundRect's figure with its
  // pen and brush pixels: true when held back (nothing more to do), false when the caller
  // paints it (through ForPainting or ForEditing, as with any other bitmap).
  bool HoldBackBlock(const Clip& c, uint32_t pixel) {
    if ((held_ & kPending) == 0 || !mayHoldFigures_) return false;
    // The common case of a repaint: more figures over a surface whose every row still waits.
    if (figures_ != nullptr && pendingRows_.empty() && !Covers(c)) {
      std::vector<Figure>& held = figures_->figures;
      // A block right below the last one, of its columns and colour (a gradient's next row of
      // the same shade), grows that one: nothing was drawn between them, so no pixel changes.
      if (!held.empty()) {
        Figure& last = held.back();
        if (last.round < 0 && last.bottom == c.top && last.left == c.left &&
            last.right == c.right && last.pen == pixel) {
          last.bottom = c.bottom;
          return true;
        }
      }
      if (held.size() < maxFigures_) {
        held.push_back(Figure{c.top, c.bottom, c.left, c.right, pixel, 0, -1});
        return true;
      }
    }
    return HoldBackBlockSlow(c, pixel);
  }
  // `figure` covers rows [y0, y1) of the bitmap (clipped, not empty).
  bool HoldBackRoundRect(const RoundFigure& figure, int y0, int y1, uint32_t pen, uint32_t brush) {
    if ((held_ & kPending) == 0 || !mayHoldFigures_) return false;
    return HoldBackRoundRectSlow(figure, y0, y1, pen, brush);
  }
  // Makes `target` (32-bit, of this size, not this bitmap) a copy of this bitmap's pixels. A
  // held-back bitmap works its pending rows out straight into the target and stays as it is.
  void CopyWholeTo(Bitmap& target);
  // Every pixel becomes `pixel` (32-bit only), without writing it yet.
  void HoldBackFill(uint32_t pixel) {
    LARKSPUR_CHECK(!Mono(), "a monochrome bitmap holds nothing back");
    Bitmap& target = ForOverwrite();
    target.pendingRows_.clear();  // empty with rows pending: all of them
    target.pendingCount_ = target.height;
    target.pendingColor_ = pixel;
    target.held_ |= kPending;
  }

  // ------------------------------------------------------------------------------------------
  // Pixels handed out by the accessors
  // ------------------------------------------------------------------------------------------
  // Rows y0 .. y1 - 1 start at the pointer for y0 and follow each other without a gap.
  uint32_t* Rows(int y0, int y1) {
    CheckWritable(y0, y1);
    return pixels_ + size_t(y0) * size_t(width);
  }
  const uint32_t* Rows(int y0, int y1) const {
    CheckReadable(y0, y1);
    return pixels_ + size_t(y0) * size_t(width);
  }
  uint32_t* Row(int y) { return Rows(y, y + 1); }
  const uint32_t* Row(int y) const { return Rows(y, y + 1); }
  uint32_t* Data() { return Rows(0, height); }
  const uint32_t* Data() const { return Rows(0, height); }
  // A copy of every pixel.
  std::vector<uint32_t> Pixels() const {
    const uint32_t* data = Data();
    return std::vector<uint32_t>(data, data + Count());
  }
  // One past the last pixel of the buffer, for loops that may step over a row's end.
  const uint32_t* End() const { return pixels_ + (block_ ? block_->Capacity() : Count()); }

  uint8_t* MonoRows(int y0, int y1) {
    LARKSPUR_CHECK(Mono() && y0 >= 0 && y1 <= height, "monochrome rows out of range");
    LARKSPUR_CHECK(!stock, "a placeholder written without its accessor");
    return bits_.data() + size_t(y0) * size_t(width);
  }
  const uint8_t* MonoRows(int y0, int y1) const {
    LARKSPUR_CHECK(Mono() && y0 >= 0 && y1 <= height, "monochrome rows out of range");
    return bits_.data() + size_t(y0) * size_t(width);
  }
  uint8_t* MonoRow(int y) { return MonoRows(y, y + 1); }
  const uint8_t* MonoRow(int y) const { return MonoRows(y, y + 1); }
  uint8_t* MonoData() { return MonoRows(0, height); }
  const std::vector<uint8_t>& Bits() const {
    LARKSPUR_CHECK(Mono(), "the bits of a colour bitmap");
    return bits_;
  }

  // Checks every invariant of the held-back contents; nothing in release builds.
#ifdef LARKSPUR_CHECKS
  void CheckInvariants() const;
#else
  void CheckInvariants() const {}
#endif

 private:
  friend struct detail::BitmapStorage;

  // What `held_` says is held back.
  static constexpr uint8_t kPending = 1;      // rows pending (pendingCount_ of them)
  static constexpr uint8_t kShared = 2;       // the block was shared; others may still hold it
  static constexpr uint8_t kPlaceholder = 4;  // a stock bitmap: writes go to a stand-in

  Bitmap& Checked() {
    CheckInvariants();
    return *this;
  }
  const Bitmap& ReadingSlow();
  const Bitmap& ReadingSlow(const Clip& area);
  bool HoldBackBlockSlow(const Clip& c, uint32_t pixel);
  bool HoldBackRoundRectSlow(const RoundFigure& figure, int y0, int y1, uint32_t pen,
                             uint32_t brush);
  // Keeps `figure` for the pending rows it covers and paints it on the others.
  void HoldBack(const Figure& figure);
  Bitmap& OverwriteSlow();
  Bitmap& PaintingSlow(const Clip& area);
  Bitmap& EditingSlow();
  // The calling thread's stand-in for a placeholder: its size and format, black.
  Bitmap& StandIn() const;
  // Makes the block this bitmap's own: a copy of the pixels when `keep`, else a fresh block.
  void Unshare(bool keep);
  // Before rows y0 .. y1 - 1 of a bitmap whose block is its own are written: their pending rows
  // are written out, or only cleared when the writer covers them whole (`wholeRows`).
  void WriteOutRows(int y0, int y1, bool wholeRows);
  void DropPendingRows() {
    pendingRows_.clear();
    pendingCount_ = 0;
    held_ &= uint8_t(~kPending);
    if (figures_) DropFigures();
  }
  void DropFigures();
  Bitmap& EditingSlow(const Clip& area);
  // Whether figures may be held back here, and room for one more (false: the caller paints).
  bool MayHoldBack();
  HeldFigures& Figures();
  // Rows pending in [y0, y1): none, all, or some.
  bool AnyPending(int y0, int y1) const;
  bool RowPending(int y) const {
    return pendingCount_ != 0 && (pendingRows_.empty() || pendingRows_[size_t(y)] != 0);
  }

  void CheckReadable([[maybe_unused]] int y0, [[maybe_unused]] int y1) const {
#ifdef LARKSPUR_CHECKS
    LARKSPUR_CHECK(!Mono() && y0 >= 0 && y1 <= height, "colour rows out of range");
    for (int y = y0; y < y1 && pendingCount_ != 0; ++y)
      LARKSPUR_CHECK(!RowPending(y), "a pending row read without ForReading or ForEditing");
#endif
  }
  void CheckWritable([[maybe_unused]] int y0, [[maybe_unused]] int y1) const {
#ifdef LARKSPUR_CHECKS
    CheckReadable(y0, y1);
    LARKSPUR_CHECK((held_ & kShared) == 0,
                   "a shared block written without ForPainting or ForEditing");
    LARKSPUR_CHECK((held_ & kPlaceholder) == 0, "a placeholder written without its accessor");
#endif
  }

  PixelBlock* block_ = nullptr;       // 32-bit: the block holding the pixels, perhaps shared
  uint32_t* pixels_ = nullptr;        // its data (a stand-in's own pixel)
  std::vector<uint8_t> bits_;         // monochrome: width * height, each 0 or 1
  std::vector<uint8_t> pendingRows_;  // one flag per row; empty while all rows or none are
  int pendingCount_ = 0;
  uint32_t pendingColor_ = 0;
  uint8_t held_ = 0;  // kPending | kShared | kPlaceholder
  HeldFigures* figures_ = nullptr;  // the figures over the pending colour; only with rows pending
  uint32_t maxFigures_ = 0;         // how many it may hold (MayHoldBack)
  bool mayHoldFigures_ = false;     // large enough to hold figures back, decided when made
};

}  // namespace larkspur::platform
