// Figures of the software drawing platform that a large bitmap holds back instead of painting.
//
// A repaint of a large button is a fill of the whole surface and a few dozen figures over it:
// nested boxes, gradient rows, frames, lines. Painting each at once would write most pixels
// several times (five times over, for the 3d look's five nested boxes) and every pixel again when
// the surface is copied to the host. A bitmap whose rows are pending (platform/bitmap.h) records
// such figures instead: solid blocks and the rows of RoundRect's figure, in drawing order, over
// the pending colour. A row is worked out only when something needs its pixels: once, whatever
// the figures that cover it, by taking the figures from the last drawn to the first and each
// pixel from the first figure that covers it, straight into wherever the row goes (the bitmap's
// own buffer, or the bitmap a whole copy goes to). Rows that nothing distinguishes are worked out
// once: a band of equal rows shares its runs, and a row that differs from the one above only by
// the colour of one block (a gradient's next row) changes that colour alone.
//
// Rows that were written out before a figure was drawn get it painted at once, by the same row
// rules, so that what a bitmap shows never depends on what was held back.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace larkspur::platform {

// The first value in [lo, hi] for which a monotone predicate (false ... false true ... true)
// holds; hi + 1 when it never does.
template <typename Pred>
inline int64_t FirstTrue(int64_t lo, int64_t hi, Pred pred) {
  int64_t count = hi - lo + 1;
  while (count > 0) {
    const int64_t step = count / 2;
    if (!pred(lo + step)) {
      lo += step + 1;
      count -= step + 1;
    } else {
      count = step;
    }
  }
  return lo;
}

// The rows of a box whose four corners are rounded by quarter ellipses. Inset(j) is how many
// columns row j leaves out on each side; the shape is symmetric about both centre lines.
class RoundedBox {
 public:
  RoundedBox(int64_t width, int64_t height, int64_t ellipseWidth, int64_t ellipseHeight)
      : height_(height) {
    ellipseWidth = std::clamp<int64_t>(ellipseWidth, 0, width);
    ellipseHeight = std::clamp<int64_t>(ellipseHeight, 0, height);
    // An ellipse of two pixels or less rounds nothing away.
    rounded_ = ellipseWidth > 2 && ellipseHeight > 2;
    a_ = double(ellipseWidth - 1) / 2;
    b_ = double(ellipseHeight - 1) / 2;
    a2_ = a_ * a_;
    b2_ = b_ * b_;
    columns_ = int64_t(std::ceil(a_));  // the corner's columns are 0 .. columns_ - 1
    maxRow_ = int64_t(b_) + 1;
    maxColumn_ = int64_t(a_) + 1;
    // The corner rows of the small corners buttons have, worked out once per figure.
    cornerRows_ = rounded_ ? int64_t(std::ceil(b_)) : 0;
    cached_ = std::min<int64_t>(cornerRows_, kCached);
    for (int64_t j = 0; j < cached_; ++j) cache_[size_t(j)] = Compute(j);
  }

  // False when no row leaves anything out: the box is a plain rectangle.
  bool Rounded() const { return cornerRows_ > 0; }
  // Rows 0 .. CornerRows() - 1, and as many at the bottom, are the only ones that leave columns
  // out.
  int64_t CornerRows() const { return cornerRows_; }

  int64_t Inset(int64_t j) const {
    j = std::min(j, height_ - 1 - j);
    if (j >= cornerRows_) return 0;
    return j < cached_ ? cache_[size_t(j)] : Compute(j);
  }

 private:
  static constexpr int64_t kCached = 32;

  int64_t Compute(int64_t j) const {
    int64_t inset = std::min(columns_, RowStart(j));
    // Columns whose own start row is at or above j also reach row j.
    const int64_t first =
        FirstTrue(0, columns_ - 1, [&](int64_t i) { return ColumnStart(i) <= j; });
    return std::min(inset, first);
  }

  // The implicit ellipse equation at a pixel of the top-left corner.
  double F(int64_t i, int64_t j) const {
    const double dx = double(i) - a_, dy = double(j) - b_;
    return b2_ * dx * dx + a2_ * dy * dy - a2_ * b2_;
  }

  // The candidate nearest the ellipse among a few around the exact crossing `guess`, on the
  // range [0, max]; the smaller coordinate wins a tie.
  template <typename Eval>
  static int64_t Nearest(double guess, int64_t max, Eval eval) {
    const int64_t base = int64_t(std::floor(guess));
    const int64_t lo = std::clamp<int64_t>(base - 1, 0, max);
    const int64_t hi = std::clamp<int64_t>(base + 2, 0, max);
    int64_t best = lo;
    double bestValue = std::fabs(eval(lo));
    for (int64_t v = lo + 1; v <= hi; ++v) {
      const double value = std::fabs(eval(v));
      if (value < bestValue) {
        best = v;
        bestValue = value;
      }
    }
    return best;
  }

  int64_t ColumnStart(int64_t i) const {
    const double t = (double(i) - a_) / a_;
    const double crossing = b_ - b_ * std::sqrt(std::max(0.0, 1 - t * t));
    return Nearest(crossing, maxRow_, [&](int64_t y) { return F(i, y); });
  }

  int64_t RowStart(int64_t j) const {
    const double t = (double(j) - b_) / b_;
    const double crossing = a_ - a_ * std::sqrt(std::max(0.0, 1 - t * t));
    return Nearest(crossing, maxColumn_, [&](int64_t x) { return F(x, j); });
  }

  int64_t height_;
  bool rounded_ = false;
  double a_ = 0, b_ = 0, a2_ = 0, b2_ = 0;
  int64_t columns_ = 0, maxRow_ = 0, maxColumn_ = 0;
  int64_t cornerRows_ = 0, cached_ = 0;
  int64_t cache_[kCached];
};


// The rows of RoundRect's figure: a box `width` x `height` (already widened for a centred pen),
// outlined with a pen `penWidth` wide and rounded by an ellipse ew x eh. Row j has the pen on
// [outer, edge) from each side and the brush between.
class RoundRectRows {
 public:
  RoundRectRows(int64_t width, int64_t height, int64_t ew, int64_t eh, int64_t penWidth)
      : width_(width),
        height_(height),
        pen_(penWidth),
        innerWidth_(width - 2 * penWidth),
        shape_(width, height, penWidth <= 1 ? ew : std::max(ew, penWidth),
               penWidth <= 1 ? eh : std::max(eh, penWidth)),
        inner_(penWidth <= 1 ? 0 : std::max<int64_t>(innerWidth_, 0),
               penWidth <= 1 ? 0 : std::max<int64_t>(height - 2 * penWidth, 0),
               penWidth <= 1 ? 0 : std::max<int64_t>(ew - penWidth, 0),
               penWidth <= 1 ? 0 : std::max<int64_t>(eh - penWidth, 0)) {
    // The rows whose spans are those of the middle row: clear of the corners, of the first and
    // last row (a thin pen), or of the pen's rows and the inner corners (a wide one).
    if (pen_ <= 1) {
      constantFrom_ = shape_.CornerRows() + 1;
    } else if (innerWidth_ <= 0) {
      constantFrom_ = shape_.CornerRows();
    } else {
      constantFrom_ = std::max(shape_.CornerRows(), pen_ + inner_.CornerRows());
    }
  }

  // For a thin pen, the outline is every pixel of the figure next to a pixel outside it; a wide
  // pen draws the ring between the figure and the figure shrunk by the pen's width on every
  // side, the inner corners rounded like the pen's centre line (ellipse less one pen width), and
  // square corners rounded by the pen's own disc on the outside.
  void Row(int64_t j, int64_t& outer, int64_t& edge) const {
    outer = shape_.Inset(j);
    if (pen_ <= 1) {
      edge = j == 0 || j == height_ - 1
                 ? width_
                 : std::max({outer + 1, shape_.Inset(j - 1), shape_.Inset(j + 1)});
    } else {
      edge = innerWidth_ <= 0 || j < pen_ || j >= height_ - pen_ ? width_
                                                                  : pen_ + inner_.Inset(j - pen_);
    }
    if (2 * edge >= width_) edge = width_ - outer;
  }

  // Whether any row leaves columns out at its ends.
  bool Rounded() const { return shape_.Rounded(); }

  // Rows [ConstantFrom(), ConstantTo()) all have the spans of the middle row (none when empty).
  int64_t ConstantFrom() const { return constantFrom_; }
  int64_t ConstantTo() const { return height_ - constantFrom_; }

 private:
  int64_t width_, height_, pen_, innerWidth_;
  RoundedBox shape_;  // the figure (a thin pen) or its outer edge (a wide one)
  RoundedBox inner_;  // a wide pen's inner edge
  int64_t constantFrom_ = 0;
};

// A figure held back, in the bitmap's rows [top, bottom) (clipped to the bitmap).
struct Figure {
  int32_t top, bottom;
  int32_t left, right;  // a block: its columns, clipped to the bitmap
  uint32_t pen;         // a block's colour, or the outline's
  uint32_t brush;       // the inside of a RoundRect
  int32_t round;        // the RoundRect's geometry in HeldFigures::rounds, or -1 for a block
};

// The unclipped place of a RoundRect figure, and its rows.
struct RoundFigure {
  int64_t left, top, right;
  RoundRectRows rows;
};

// What a bitmap holds back over its pending colour.
struct HeldFigures {
  std::vector<Figure> figures;
  std::vector<RoundFigure> rounds;
};

// A run of one colour in a worked-out row.
struct Run {
  int32_t x0, x1;
  uint32_t pixel;
  int32_t source;  // the position in the active list of the figure it comes from, or -1
};

// Rows [y0, y1) of a bitmap `width` pixels wide holding back `base` and `held` (null: no
// figures): each row whose flag in `pending` is set (every row when `pending` is null) is
// worked out into `out` (row y0's first pixel; rows `stride` pixels apart); with `settled`
// (row y0 of the bitmap's own buffer, same stride), every other row is copied from there.
void RenderHeldRows(const HeldFigures* held, uint32_t base, int width, int y0, int y1,
                    const uint8_t* pending, uint32_t* out, size_t stride,
                    const uint32_t* settled);

// Paints one figure's spans on row y of a bitmap `width` wide, whose pixels start at `row`.
void PaintFigureOnRow(const HeldFigures& held, const Figure& figure, int width, int y,
                      uint32_t* row);

}  // namespace larkspur::platform
