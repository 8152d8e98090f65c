// Held-back figures worked out into rows (platform/figures.h).
//
// A sweep down the rows keeps the figures that cover the current row, in drawing order, and the
// runs of the row they make. The runs are worked out again only where the row's figures change:
// a figure starting or ending, or a rounded corner's next row. Where the only change is a block
// ending and the next block of the same columns starting in its place (a gradient's rows), the
// runs stay and take the new block's colour.
#include "platform/figures.h"

#include <algorithm>
#include <cstring>

#include "platform/raster.h"

namespace larkspur::platform {
namespace {

// A figure's spans on one row, in the order they are painted: at most three (pen, brush, pen).
struct Span {
  int32_t x0, x1;
  uint32_t pixel;
};

int SpansOf(const HeldFigures& held, const Figure& f, int width, int y, Span (&spans)[3]) {
  if (f.round < 0) {
    spans[0] = {f.left, f.right, f.pen};
    return 1;
  }
  const RoundFigure& r = held.rounds[size_t(f.round)];
  int64_t outer = 0, edge = 0;
  r.rows.Row(y - r.top, outer, edge);
  auto clip = [width](int64_t v) { return int32_t(std::clamp<int64_t>(v, 0, width)); };
  const int32_t a = clip(r.left + outer), b = clip(r.left + edge), c = clip(r.right - edge),
                d = clip(r.right - outer);
  int n = 0;
  if (a < b) spans[n++] = {a, b, f.pen};
  if (b < c) spans[n++] = {b, c, f.brush};
  if (c < d) spans[n++] = {c, d, f.pen};
  return n;
}

// The first row after y whose spans of figure `f` may differ from row y's.
int32_t NextChange(const HeldFigures& held, const Figure& f, int32_t y) {
  if (f.round < 0) return f.bottom;
  const RoundFigure& r = held.rounds[size_t(f.round)];
  const int64_t j = y - r.top;
  const RoundRectRows& rows = r.rows;
  if (j >= rows.ConstantFrom() && j < rows.ConstantTo())
    return int32_t(std::min<int64_t>(r.top + rows.ConstantTo(), f.bottom));
  return y + 1;
}

// Working space of the sweep, kept from call to call on each thread.
struct Sweep {
  std::vector<int32_t> bucketStart;  // per row: where its starting figures begin in `order`
  std::vector<int32_t> fill;         // the figures that cover any of the rows
  std::vector<int32_t> order;        // figure indices by first row, in drawing order
  std::vector<int32_t> nextStart;    // per row: the next row at or below where a figure starts
  std::vector<int32_t> active;       // figures covering the current row, in drawing order
  std::vector<int32_t> bottoms;      // the row each of them ends before
  std::vector<int32_t> merged;
  std::vector<Run> runs;             // the current row's runs, left to right
  std::vector<Run> unsorted;
  std::vector<std::pair<int32_t, int32_t>> uncovered, remainder;
};
Sweep& TheSweep() {
  thread_local Sweep sweep;
  return sweep;
}

// The runs of row y: each pixel from the last drawn figure that covers it, else the base.
void Resolve(const HeldFigures& held, Sweep& s, uint32_t base, int width, int32_t y) {
  s.uncovered.assign(1, {0, width});
  s.unsorted.clear();
  for (size_t k = s.active.size(); k-- > 0 && !s.uncovered.empty();) {
    const Figure& f = held.figures[size_t(s.active[k])];
    Span spans[3];
    const int n = SpansOf(held, f, width, y, spans);
    // Within one figure, too, the span painted last wins.
    for (int i = n; i-- > 0;) {
      const Span& span = spans[i];
      s.remainder.clear();
      for (const auto& [u0, u1] : s.uncovered) {
        const int32_t a = std::max(u0, span.x0), b = std::min(u1, span.x1);
        if (a >= b) {
          s.remainder.emplace_back(u0, u1);
          continue;
        }
        s.unsorted.push_back({a, b, span.pixel, int32_t(k)});
        if (u0 < a) s.remainder.emplace_back(u0, a);
        if (b < u1) s.remainder.emplace_back(b, u1);
      }
      s.uncovered.swap(s.remainder);
    }
  }
  for (const auto& [u0, u1] : s.uncovered) s.unsorted.push_back({u0, u1, base, -1});
  s.runs = s.unsorted;
  std::sort(s.runs.begin(), s.runs.end(), [](const Run& a, const Run& b) { return a.x0 < b.x0; });
}

void WriteRuns(const std::vector<Run>& runs, uint32_t* row) {
  for (const Run& run : runs) {
    const size_t count = size_t(run.x1 - run.x0);
    if (count == 1) {
      row[run.x0] = run.pixel;  // a frame's side or a bevel line's pixel
    } else {
      FillPixels(row + run.x0, count, run.pixel);
    }
  }
}

}  // namespace

void PaintFigureOnRow(const HeldFigures& held, const Figure& figure, int width, int y,
                      uint32_t* row) {
  Span spans[3];
  const int n = SpansOf(held, figure, width, y, spans);
  for (int i = 0; i < n; ++i)
    FillPixels(row + spans[i].x0, size_t(spans[i].x1 - spans[i].x0), spans[i].pixel);
}

void RenderHeldRows(const HeldFigures* held, uint32_t base, int width, int y0, int y1,
                    const uint8_t* pending, uint32_t* out, size_t stride,
                    const uint32_t* settled) {
  auto isPending = [&](int32_t y) { return pending == nullptr || pending[y] != 0; };
  auto rowOut = [&](int32_t y) { return out + size_t(y - y0) * stride; };
  auto copySettled = [&](int32_t y) {
    if (settled) std::memcpy(rowOut(y), settled + size_t(y - y0) * stride, size_t(width) * 4);
  };
  if (held == nullptr || held->figures.empty()) {
    // The pending colour alone: one fill over rows that follow each other.
    for (int32_t y = y0; y < y1;) {
      if (!isPending(y)) {
        copySettled(y++);
        continue;
      }
      int32_t end = y + 1;
      while (end < y1 && isPending(end)) ++end;
      if (stride == size_t(width)) {
        FillPixels(rowOut(y), size_t(end - y) * stride, base);
      } else {
        for (int32_t r = y; r < end; ++r) FillPixels(rowOut(r), size_t(width), base);
      }
      y = end;
    }
    return;
  }

  Sweep& s = TheSweep();
  const std::vector<Figure>& figures = held->figures;
  // The figures that cover any of rows [y0, y1), in drawing order, one pass over them all;
  // then those by the first of the rows they cover, in drawing order within a row; and for
  // each row, the next row at or below it where a figure starts.
  s.fill.clear();
  for (size_t i = 0; i < figures.size(); ++i)
    if (figures[i].top < y1 && figures[i].bottom > y0) s.fill.push_back(int32_t(i));
  const size_t rows = size_t(y1 - y0);
  s.bucketStart.assign(rows + 1, 0);
  for (int32_t i : s.fill) ++s.bucketStart[size_t(std::max(figures[size_t(i)].top, y0) - y0) + 1];
  for (size_t r = 0; r < rows; ++r) s.bucketStart[r + 1] += s.bucketStart[r];
  s.order.resize(s.fill.size());
  s.merged.assign(s.bucketStart.begin(), s.bucketStart.end() - 1);  // each bucket's next place
  for (int32_t i : s.fill)
    s.order[size_t(s.merged[size_t(std::max(figures[size_t(i)].top, y0) - y0)]++)] = i;
  s.nextStart.resize(rows + 1);
  s.nextStart[rows] = y1;
  for (size_t r = rows; r-- > 0;)
    s.nextStart[r] = s.bucketStart[r + 1] != s.bucketStart[r] ? y0 + int32_t(r) : s.nextStart[r + 1];

  s.active.clear();
  s.bottoms.clear();
  s.runs.clear();
  bool valid = false;      // whether s.runs hold the runs of the row above
  int32_t minBottom = y1;  // the first row where an active figure ends
  int32_t roundChange = y1;  // the first row where an active rounded figure changes shape
  auto recount = [&](int32_t y) {
    minBottom = y1;
    roundChange = y1;
    for (int32_t i : s.active) {
      const Figure& f = figures[size_t(i)];
      minBottom = std::min(minBottom, f.bottom);
      if (f.round >= 0) roundChange = std::min(roundChange, NextChange(*held, f, y));
    }
  };
  for (int32_t y = y0; y < y1;) {
    // The figures that end here leave, those that start here join, in drawing order.
    const size_t bucket = size_t(y - y0);
    const int32_t* joining = s.order.data() + s.bucketStart[bucket];
    const int32_t joined = s.bucketStart[bucket + 1] - s.bucketStart[bucket];
    int32_t left = -1, leftAt = -1;  // a figure that left, and its place
    int32_t joinedAt = -1;
    int removed = 0;
    int32_t minKept = y1;  // the first row where a figure that stays ends
    if (y >= minBottom) {
      for (size_t k = 0; k < s.active.size(); ++k) {
        const int32_t bottom = s.bottoms[k];
        if (bottom > y) {
          minKept = std::min(minKept, bottom);
        } else if (removed++ == 0) {
          left = s.active[k];
          leftAt = int32_t(k);
        }
      }
    }
    const size_t n = s.active.size();
    if (removed == 1 && joined == 1 &&
        (leftAt == 0 || s.active[size_t(leftAt) - 1] < joining[0]) &&
        (size_t(leftAt) + 1 == n || s.active[size_t(leftAt) + 1] > joining[0])) {
      // One figure leaves and the next takes its place in drawing order (a gradient's rows).
      s.active[size_t(leftAt)] = joining[0];
      s.bottoms[size_t(leftAt)] = figures[size_t(joining[0])].bottom;
      joinedAt = leftAt;
      minBottom = std::min(minKept, s.bottoms[size_t(leftAt)]);
    } else if (removed > 0 || joined > 0) {
      if (removed > 0) {
        size_t kept = 0;
        for (size_t k = 0; k < n; ++k)
          if (s.bottoms[k] > y) s.active[kept++] = s.active[k];
        s.active.resize(kept);
      }
      if (joined > 0) {
        s.merged.resize(s.active.size() + size_t(joined));
        std::merge(s.active.begin(), s.active.end(), joining, joining + joined, s.merged.begin());
        s.active.swap(s.merged);
      }
      s.bottoms.resize(s.active.size());
      for (size_t k = 0; k < s.active.size(); ++k)
        s.bottoms[k] = figures[size_t(s.active[k])].bottom;
    }
    // One block taking another's place with the same columns (the next row of a gradient)
    // changes only the colour of its runs, unless a rounded figure also moved to another row
    // shape here.
    bool recolour = valid && removed == 1 && joined == 1 && leftAt == joinedAt && roundChange > y;
    if (recolour) {
      const Figure& was = figures[size_t(left)];
      const Figure& now = figures[size_t(joining[0])];
      recolour = was.round < 0 && now.round < 0 && was.left == now.left && was.right == now.right;
    }
    if (recolour) {
      const uint32_t pixel = figures[size_t(joining[0])].pen;
      for (Run& run : s.runs)
        if (run.source == joinedAt) run.pixel = pixel;
    } else {
      Resolve(*held, s, base, width, y);
      valid = true;
      recount(y);
    }
    // The band of equal rows ends where a figure starts, or an active one ends or changes shape.
    int32_t bandEnd = std::min({s.nextStart[bucket + 1], minBottom, roundChange});
    for (int32_t r = y; r < bandEnd; ++r) {
      if (isPending(r)) {
        WriteRuns(s.runs, rowOut(r));
      } else {
        copySettled(r);
      }
    }
    // A gradient: each next row one block of the same columns, one row high, taking the last
    // one's place while nothing else starts, ends or changes shape. Its rows go straight on.
    if (joinedAt >= 0 && bandEnd < y1) {
      const Figure& first = figures[size_t(s.active[size_t(joinedAt)])];
      const int32_t others = minKept;  // the first row where a figure that stays ends
      const size_t at = size_t(joinedAt);
      const int32_t before = at == 0 ? -1 : s.active[at - 1];
      const int32_t after = at + 1 == s.active.size() ? INT32_MAX : s.active[at + 1];
      if (first.bottom == bandEnd && first.round < 0) {
        int32_t r = bandEnd;
        while (r < y1 && r < others && r < roundChange) {
          const size_t b = size_t(r - y0);
          if (s.bucketStart[b + 1] - s.bucketStart[b] != 1) break;
          const int32_t next = s.order[size_t(s.bucketStart[b])];
          const Figure& f = figures[size_t(next)];
          if (f.round >= 0 || f.left != first.left || f.right != first.right || f.bottom != r + 1 ||
              next <= before || next >= after)
            break;
          s.active[at] = next;
          s.bottoms[at] = f.bottom;
          for (Run& run : s.runs)
            if (run.source == joinedAt) run.pixel = f.pen;
          if (isPending(r)) {
            WriteRuns(s.runs, rowOut(r));
          } else {
            copySettled(r);
          }
          ++r;
        }
        minBottom = std::min(others, s.bottoms[at]);
        bandEnd = r;
      }
    }
    y = bandEnd;
  }
}

}  // namespace larkspur::platform
