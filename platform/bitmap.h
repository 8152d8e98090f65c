// Bitmaps of the software drawing platform, and the pixels they hold back.
//
// A bitmap's buffer does not always hold its pixels: work is held back until something needs it.
//  - Pending rows (32-bit bitmaps only). Every pixel of a pending row is the pending colour,
//    whatever the buffer holds there: a new bitmap is black this way, and a fill of the whole
//    surface leaves the rows that later figures paint over unwritten.
//  - Shared buffers. A copy of a whole 32-bit bitmap (a full-size BitBlt, Host::Image) is taken
//    without copying: the copy borrows its lender's buffer and has none of its own, until one of
//    the two is written (the pixels are copied then) or the lender is deleted (the borrower takes
//    the buffer over).
//
// So nothing touches a buffer without saying what it does with it. The pixels are reached only
// through the accessor for that use, which settles exactly what the use needs:
//
//   use                                     accessor           settles
//   --------------------------------------  -----------------  ------------------------------------
//   read pixels                             ForReading()       writes pending rows out; a borrower
//                                                              answers with its lender, so nothing
//                                                              is copied
//   write every pixel, reading none         ForOverwrite()     drops pending rows and any link: a
//                                                              borrower gets a buffer of its own, a
//                                                              lender leaves its buffer, with the
//                                                              pixels, to its borrower
//   write every pixel of an area, reading   ForPainting(area)  for the whole bitmap, as
//   none of them                                               ForOverwrite; else separates a
//                                                              shared buffer and writes out the
//                                                              pending rows the area touches
//                                                              (drops those it covers whole)
//   anything else: read and write anywhere, ForEditing()       everything: rows written out, a
//   or write only some pixels of an area                       shared buffer copied
//   fill every pixel with one colour        HoldBackFill()     as ForOverwrite; the fill then waits
//   copy a whole bitmap                     ShareBitmap(),     (objects.h)
//                                           CopyBitmapDeferred()
//
// Size, format, resolution and selection need no accessor. A lookup (Resolve, SurfaceOf) hands a
// bitmap out as it is, and settles nothing.
//
// The rows an accessor hands out (Row, Rows, Data, Pixels) are checked in debug and sanitizer
// builds: a row read through a const bitmap is neither pending nor borrowed, a row written is
// also not lent. The invariants, checked at every accessor in those builds:
//   - only 32-bit bitmaps hold anything back;
//   - a linked bitmap (lender or borrower) has no pending rows: a borrower reads its lender's
//     buffer as it is;
//   - no bitmap both lends and borrows, so settling never walks a chain;
//   - links are mutual, and a borrower's own buffer is empty;
//   - the pending count is the number of pending rows (every row while the flags are empty).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/check.h"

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
  int width = 0;
  int height = 0;
  int bitsPerPixel = 32;  // 32 or 1
  int selectedInto = 0;   // how many contexts hold it (0 or 1)
  bool stock = false;     // the 1x1 bitmaps of fresh contexts
  // The resolution of the context it was made compatible with; 0 for a bitmap made for the
  // screen or for no device (pictures, CreateBitmap), which draws at its context's resolution.
  int dpiX = 0;
  int dpiY = 0;

  bool Mono() const { return bitsPerPixel == 1; }
  size_t Count() const { return size_t(width) * size_t(height); }
  bool Covers(const Clip& c) const {
    return c.left == 0 && c.top == 0 && c.right == width && c.bottom == height;
  }
  // Whether anything is held back.
  bool Deferred() const { return pendingCount_ != 0 || Linked(); }
  bool Linked() const { return lender_ != 0 || borrower_ != 0; }
  bool BorrowsFrom(const Bitmap& other) const { return lender_ != 0 && lender_ == other.handle_; }
  bool SharesBufferWith(const Bitmap& other) const {
    return BorrowsFrom(other) || other.BorrowsFrom(*this);
  }

  // ------------------------------------------------------------------------------------------
  // The accessors (see the table above)
  // ------------------------------------------------------------------------------------------
  [[nodiscard]] const Bitmap& ForReading() {
    if (pendingCount_ == 0 && lender_ == 0) return Checked();
    return ReadingSlow();
  }
  Bitmap& ForOverwrite() {
    if (!Deferred()) return Checked();
    return OverwriteSlow();
  }
  Bitmap& ForPainting(const Clip& area) {
    if (!Deferred()) return Checked();
    return PaintingSlow(area);
  }
  Bitmap& ForEditing() {
    if (!Deferred()) return Checked();
    return EditingSlow();
  }
  // Every pixel becomes `pixel` (32-bit only), without writing it yet.
  void HoldBackFill(uint32_t pixel) {
    LARKSPUR_CHECK(!Mono(), "a monochrome bitmap holds nothing back");
    ForOverwrite();
    pendingRows_.clear();  // empty with rows pending: all of them
    pendingCount_ = height;
    pendingColor_ = pixel;
  }

  // ------------------------------------------------------------------------------------------
  // Pixels handed out by the accessors
  // ------------------------------------------------------------------------------------------
  // Rows y0 .. y1 - 1 start at the pointer for y0 and follow each other without a gap.
  uint32_t* Rows(int y0, int y1) {
    CheckWritable(y0, y1);
    return pixels_.data() + size_t(y0) * size_t(width);
  }
  const uint32_t* Rows(int y0, int y1) const {
    CheckReadable(y0, y1);
    return pixels_.data() + size_t(y0) * size_t(width);
  }
  uint32_t* Row(int y) { return Rows(y, y + 1); }
  const uint32_t* Row(int y) const { return Rows(y, y + 1); }
  uint32_t* Data() { return Rows(0, height); }
  const uint32_t* Data() const { return Rows(0, height); }
  const std::vector<uint32_t>& Pixels() const {
    CheckReadable(0, height);
    return pixels_;
  }
  // One past the last pixel of the buffer, for loops that may step over a row's end.
  const uint32_t* End() const { return pixels_.data() + pixels_.size(); }

  uint8_t* MonoRows(int y0, int y1) {
    LARKSPUR_CHECK(Mono() && y0 >= 0 && y1 <= height, "monochrome rows out of range");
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

  // Checks every invariant of the held-back contents, the other end of a link included
  // (objects.cpp); nothing in release builds.
#ifdef LARKSPUR_CHECKS
  void CheckInvariants() const;
#else
  void CheckInvariants() const {}
#endif

 private:
  friend struct detail::BitmapStorage;

  Bitmap& Checked() {
    CheckInvariants();
    return *this;
  }
  const Bitmap& ReadingSlow();
  Bitmap& OverwriteSlow();
  Bitmap& PaintingSlow(const Clip& area);
  Bitmap& EditingSlow();
  // Before rows y0 .. y1 - 1 of an unlinked bitmap are written: their pending rows are written
  // out, or only cleared when the writer covers them whole (`wholeRows`).
  void WriteOutRows(int y0, int y1, bool wholeRows);
  void DropPendingRows() {
    pendingRows_.clear();
    pendingCount_ = 0;
  }
  bool RowPending(int y) const {
    return pendingCount_ != 0 && (pendingRows_.empty() || pendingRows_[size_t(y)] != 0);
  }

  void CheckReadable([[maybe_unused]] int y0, [[maybe_unused]] int y1) const {
#ifdef LARKSPUR_CHECKS
    LARKSPUR_CHECK(!Mono() && y0 >= 0 && y1 <= height, "colour rows out of range");
    LARKSPUR_CHECK(lender_ == 0, "a borrowed buffer read without ForReading (it is empty)");
    for (int y = y0; y < y1 && pendingCount_ != 0; ++y)
      LARKSPUR_CHECK(!RowPending(y), "a pending row read without ForReading or ForEditing");
#endif
  }
  void CheckWritable([[maybe_unused]] int y0, [[maybe_unused]] int y1) const {
#ifdef LARKSPUR_CHECKS
    CheckReadable(y0, y1);
    LARKSPUR_CHECK(borrower_ == 0, "a lent buffer written without ForPainting or ForEditing");
#endif
  }

  std::vector<uint32_t> pixels_;      // 32-bit: width * height, or empty while borrowing
  std::vector<uint8_t> bits_;         // monochrome: width * height, each 0 or 1
  std::vector<uint8_t> pendingRows_;  // one flag per row; empty while all rows or none are
  int pendingCount_ = 0;
  uint32_t pendingColor_ = 0;
  uint32_t handle_ = 0;    // its own
  uint32_t lender_ = 0;    // whose buffer it reads
  uint32_t borrower_ = 0;  // who reads its buffer
};

}  // namespace larkspur::platform
