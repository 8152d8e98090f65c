// DrawTextA: layout (wrapping, breaks, prefixes, alignment), measuring, clipping, background
// mode, colour, font styles and failure cases. Assertions are structural (ink extents, bands,
// comparisons between two drawings) so that they hold for any rendering of the same faces.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tests/text/text_support.h"

namespace larkspur::texttest {
namespace {

namespace text = platform::text;

// The height of one line in pixels. The tests count lines as multiples of it, so they need no
// fixed pixel numbers.
int LineHeight(const LOGFONTA& font = Sans11()) {
  return InstanceOf(font)->Height();
}
int WidthOf(std::u16string_view s, const LOGFONTA& font = Sans11()) {
  // DT_NOPREFIX makes every '&' count as a visible character. The right edge serves as the width.
  return Measure(font, s, DT_NOPREFIX).right;
}

// Which line bands (rows [k*h, (k+1)*h) from `top`) carry ink.
std::vector<bool> InkedBands(const Canvas& c, int top, int lineHeight, int bands) {
  // The bands are half open, so a pixel row belongs to one band only. They span the whole canvas
  // width, so ink that leaves the text rectangle sideways is counted too.
  std::vector<bool> out;
  for (int k = 0; k < bands; ++k)
    out.push_back(c.InkCount(RECT{0, top + k * lineHeight, c.width(), top + (k + 1) * lineHeight}) >
                  0);
  return out;
}

// ---------------------------------------------------------------------------------------------
// Measuring
// ---------------------------------------------------------------------------------------------
struct MeasureRow {
  const char16_t* text;
  uint32_t format;
  int width;  // of the measuring rectangle
  // Expected number of lines. The test multiplies it by the line height, so 2 stands for a result
  // of 2 * h.
  int lines;
};

TEST(DrawTextCalcRect, HeightIsLinesTimesLineHeight) {
  // A rectangle of wHello + 2 has room for "Hello" but not for "Hello World", so a word break has
  // to fall at the space.
  const int wHello = WidthOf(u"Hello");
  const MeasureRow rows[] = {
      {u"Open", DT_WORDBREAK, 200, 1},
      {u"&Open", DT_WORDBREAK | DT_CENTER, 200, 1},
      {u"Hello World", DT_WORDBREAK, wHello + 2, 2},
      {u"Hello World", DT_LEFT, wHello + 2, 1},  // no word break: one line, overflowing
      {u"Hello World", DT_WORDBREAK | DT_SINGLELINE, wHello + 2, 1},
      {u"a\nb\r\nc\rd", DT_LEFT, 200, 4},
      {u"a\n\nb", DT_WORDBREAK, 200, 3},
      {u"a\n", DT_WORDBREAK, 200, 1},  // a trailing break starts no empty line
      {u"\n", DT_WORDBREAK, 200, 1},
      {u"a\nb", DT_SINGLELINE, 200, 1},
      {u"Supercalifragilistic", DT_WORDBREAK, 10, 1},  // one word is never split
      {u"one two three four", DT_WORDBREAK, 1, 4},
      {u"one two three four", DT_WORDBREAK, -5, 4},  // an inverted rectangle: a word per line
      {u"&", DT_WORDBREAK, 200, 1},
  };
  const int h = LineHeight();
  for (const MeasureRow& row : rows) {
    SCOPED_TRACE(ToUtf8(row.text));
    // The origin is not zero and the height is zero, so the test shows that left and top are kept
    // and that bottom comes from the text: two lines end at 11 + 2 * h. For the row with width -5,
    // right is 2, left of the left edge at 7.
    RECT r{7, 11, 7 + row.width, 11};
    Canvas canvas(40, 40);
    const int result = canvas.Draw(row.text, r, row.format | DT_CALCRECT);
    RECT m = r;
    // The direct call is needed because DT_CALCRECT writes its answer into the rectangle it is
    // given, while the return value carries only the height.
    DrawTextA(canvas.dc(), row.text, -1, &m, row.format | DT_CALCRECT);
    EXPECT_EQ(result, row.lines * h);
    EXPECT_EQ(m.left, 7);
    EXPECT_EQ(m.top, 11);
    EXPECT_EQ(m.bottom, 11 + row.lines * h);
    EXPECT_EQ(canvas.InkCount(), 0) << "measuring draws nothing";
  }
}

TEST(DrawTextCalcRect, RightIsTheWidestLine) {
  const LOGFONTA font = Sans11();
  const int wShort = WidthOf(u"ab");
  const int wLong = WidthOf(u"abcdefgh");
  // Without a real difference between the two widths, the check for the widest line would prove
  // nothing.
  EXPECT_LT(wShort, wLong);
  EXPECT_EQ(Measure(font, u"ab\nabcdefgh\nab").right, wLong);
  // The spaces at a break are not part of either line.
  const int wWord = WidthOf(u"abcdefgh");
  // The width holds one word but not two, so the six spaces fall at the break. If they were
  // counted with the first line, right would be larger than wWord.
  const RECT wrapped = Measure(font, u"abcdefgh      abcdefgh", DT_WORDBREAK, wWord + 3);
  EXPECT_EQ(wrapped.right, wWord);
  EXPECT_EQ(wrapped.bottom, 2 * LineHeight());
  // Alignment does not move the measured rectangle.
  for (uint32_t align : {DT_LEFT, DT_CENTER, DT_RIGHT}) {
    RECT r{5, 3, 500, 3};
    // One pixel is enough, since measuring does not depend on the size of the surface.
    Canvas canvas(1, 1);
    canvas.Draw(u"ab", r, align | DT_CALCRECT);
    DrawTextA(canvas.dc(), u"ab", -1, &r, align | DT_CALCRECT);
    // The right edge is 5 + wShort for all three alignments, not 500 and not a shifted value. The
    // outer parentheses stop the macro from splitting its arguments at the commas of the braces.
    EXPECT_EQ(r, (RECT{5, 3, 5 + wShort, 3 + LineHeight()})) << align;
  }
}

TEST(DrawTextCalcRect, PrefixesTakeNoWidth) {
  EXPECT_EQ(WidthOf(u"Open"), Measure(Sans11(), u"&Open").right);
  // WidthOf takes '&' literally while this Measure call reads prefixes, so "A&&B" has to be
  // exactly as wide as the three visible characters "A&B".
  EXPECT_EQ(WidthOf(u"A&B"), Measure(Sans11(), u"A&&B").right);
  EXPECT_GT(WidthOf(u"&Open"), WidthOf(u"Open")) << "with DT_NOPREFIX the '&' is a character";
}

TEST(DrawTextCalcRect, EmptyTextMeasuresNothing) {
  Canvas canvas(10, 10);
  RECT r{2, 3, 50, 60};
  EXPECT_EQ(DrawTextA(canvas.dc(), u"", -1, &r, DT_WORDBREAK | DT_CALCRECT), 0);
  // The rectangle collapses onto its top left corner. This differs from a text of just "\n", which
  // the table above expects to measure one line.
  EXPECT_EQ(r, (RECT{2, 3, 2, 3}));
}

// ---------------------------------------------------------------------------------------------
// Layout on the surface
// ---------------------------------------------------------------------------------------------
TEST(DrawTextLayout, WordBreakPutsTwoWordsOnTwoLines) {
  const int h = LineHeight();
  const int wHello = WidthOf(u"Hello");
  // Four lines of room for two lines of text, so a wrongly added third line would show as ink
  // instead of being cut off.
  Canvas canvas(120, 4 * h);
  EXPECT_EQ(canvas.Draw(u"Hello World", RECT{0, 0, wHello + 2, 4 * h}, DT_WORDBREAK), 2 * h);
  EXPECT_EQ(InkedBands(canvas, 0, h, 3), (std::vector<bool>{true, true, false}));
  // Without DT_WORDBREAK the same text stays on one (clipped) line.
  Canvas single(120, 4 * h);
  // The returned height is one line even though the text is wider than the rectangle.
  EXPECT_EQ(single.Draw(u"Hello World", RECT{0, 0, wHello + 2, 4 * h}, DT_LEFT), h);
  EXPECT_EQ(InkedBands(single, 0, h, 3), (std::vector<bool>{true, false, false}));
}

TEST(DrawTextLayout, ExplicitBreaksStartLines) {
  const int h = LineHeight();
  Canvas canvas(60, 6 * h);
  // "\r\n" counts as one break and a lone "\r" as another, while "\n\n" leaves an empty line. That
  // makes five lines: a, b, nothing, c and d, so band 2 has no ink.
  EXPECT_EQ(canvas.Draw(u"a\r\nb\n\nc\rd", RECT{0, 0, 60, 6 * h}, DT_LEFT), 5 * h);
  EXPECT_EQ(InkedBands(canvas, 0, h, 6), (std::vector<bool>{true, true, false, true, true, false}));
}

TEST(DrawTextLayout, LongWordOverflowsAndIsClippedUnlessNoClip) {
  const int h = LineHeight();
  const int w = WidthOf(u"Supercalifragilistic");
  // The canvas is wider than the word and the rectangle only half as wide, so ink that escaped the
  // clipping would land on the surface and be seen.
  Canvas clipped(w + 20, 3 * h);
  clipped.Draw(u"Supercalifragilistic", RECT{0, 0, w / 2, 3 * h}, DT_WORDBREAK);
  EXPECT_EQ(InkedBands(clipped, 0, h, 2), (std::vector<bool>{true, false}));
  EXPECT_LE(clipped.Ink().right, w / 2);

  Canvas unclipped(w + 20, 3 * h);
  unclipped.Draw(u"Supercalifragilistic", RECT{0, 0, w / 2, 3 * h}, DT_WORDBREAK | DT_NOCLIP);
  EXPECT_EQ(InkedBands(unclipped, 0, h, 2), (std::vector<bool>{true, false}));
  // Three quarters lies well past the rectangle's edge at w / 2, yet leaves room for the gap that
  // a last letter may have before the end of its advance.
  EXPECT_GT(unclipped.Ink().right, w * 3 / 4) << "the word is whole, not split";
}

TEST(DrawTextLayout, NothingIsPaintedOutsideTheRectangle) {
  // The box has free surface on all four sides, so paint that leaves it in any direction can be
  // detected.
  const RECT box{10, 6, 40, 18};
  for (uint32_t format : {DT_LEFT, DT_CENTER, DT_RIGHT, DT_WORDBREAK, DT_WORDBREAK | DT_CENTER}) {
    SCOPED_TRACE(format);
    Canvas canvas(60, 40);
    // With an opaque background the filled cells behind the text must respect the rectangle as
    // well as the glyphs.
    SetBkMode(canvas.dc(), OPAQUE);
    canvas.Draw(u"Wide wide WWWWWW text\nmore lines here", box, format);
    const RECT ink = canvas.Ink();
    // The four edge checks mean something only if anything was painted.
    EXPECT_FALSE(Empty(ink));
    EXPECT_GE(ink.left, box.left);
    EXPECT_GE(ink.top, box.top);
    EXPECT_LE(ink.right, box.right);
    EXPECT_LE(ink.bottom, box.bottom);
  }
  // With DT_NOCLIP the same text paints past the rectangle, but never past the surface.
  Canvas canvas(60, 40);
  // The rectangle is just 10 pixels wide, from 30 to 40, so this text must run past its right edge
  // once clipping is off.
  canvas.Draw(u"Wide wide WWWWWW text", RECT{30, 6, 40, 18}, DT_NOCLIP);
  EXPECT_GT(canvas.Ink().right, 40);
  // Text far outside the surface is harmless.
  EXPECT_GT(canvas.Draw(u"far", RECT{-100000, -100000, -99000, -99000}, DT_NOCLIP), 0);
  // Adding a text width or a line height to coordinates this close to INT32_MAX would overflow
  // 32-bit arithmetic. The call must still report a height.
  EXPECT_GT(canvas.Draw(u"far", RECT{INT32_MAX - 5, INT32_MAX - 5, INT32_MAX, INT32_MAX},
                        DT_NOCLIP | DT_RIGHT),
            0);
}

TEST(DrawTextLayout, AlignmentShiftsTheSameLine) {
  // A right-aligned line is the left-aligned line moved by the spare width; a centred one by
  // half of it (truncated).
  const int h = LineHeight();
  const int w = WidthOf(u"Open");
  // An odd width helps to exercise the truncation. If the text were 24 pixels wide, spare would be
  // 77, the centred shift 38 and the right-aligned shift 77.
  const int width = 101;
  Canvas left(width, h), center(width, h), right(width, h);
  left.Draw(u"Open", RECT{0, 0, width, h}, DT_LEFT);
  center.Draw(u"Open", RECT{0, 0, width, h}, DT_CENTER);
  right.Draw(u"Open", RECT{0, 0, width, h}, DT_RIGHT);
  const int spare = width - w;
  // The list holds pointers so that the canvases themselves are not copied.
  for (const auto& [canvas, shift] :
       {std::pair<const Canvas*, int>{&center, spare / 2}, {&right, spare}}) {
    SCOPED_TRACE(shift);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < width; ++x) {
        // Columns left of the shift have no counterpart in the left-aligned drawing and must still
        // show the fill colour.
        const uint32_t expected = x - shift >= 0 ? left.At(x - shift, y) : kFill;
        // ASSERT stops at the first wrong pixel. EXPECT could report thousands for a single
        // misplaced line.
        ASSERT_EQ(canvas->At(x, y), expected) << x << "," << y;
      }
  }
  // Two pixels of tolerance, since a letter's ink need not touch the edge of its own cell.
  EXPECT_LE(left.Ink().left, 2);
  EXPECT_GE(right.Ink().right, width - 2);
}

TEST(DrawTextLayout, EachWrappedLineIsAlignedOnItsOwn) {
  const int h = LineHeight();
  const int wLong = WidthOf(u"abcdefgh");
  const int wShort = WidthOf(u"ab");
  Canvas canvas(wLong + 40, 2 * h);
  // The first line nearly fills the width, so "ab" wraps. Aligned by itself it ends at wLong + 2
  // and begins wShort pixels before that; if the lines were moved as one block it would begin near
  // the left edge.
  canvas.Draw(u"abcdefgh ab", RECT{0, 0, wLong + 2, 2 * h}, DT_WORDBREAK | DT_RIGHT);
  const RECT second = canvas.Ink(RECT{0, h, canvas.width(), 2 * h});
  // The extra pixel allows a glyph to reach slightly left of its starting position.
  EXPECT_GE(second.left, wLong + 2 - wShort - 1);
  EXPECT_LE(second.right, wLong + 2);
}

TEST(DrawTextLayout, SingleLineCanBeCentredVertically) {
  const int h = LineHeight();
  // With three lines of height and one line of text, the spare height is 2 * h: centring moves the
  // text down by h and bottom alignment by 2 * h.
  Canvas middle(40, 3 * h), bottom(40, 3 * h), top(40, 3 * h);
  top.Draw(u"x", RECT{0, 0, 40, 3 * h}, DT_SINGLELINE);
  middle.Draw(u"x", RECT{0, 0, 40, 3 * h}, DT_SINGLELINE | DT_VCENTER);
  bottom.Draw(u"x", RECT{0, 0, 40, 3 * h}, DT_SINGLELINE | DT_BOTTOM);
  EXPECT_EQ(middle.Ink().top, top.Ink().top + h);
  EXPECT_EQ(bottom.Ink().top, top.Ink().top + 2 * h);
}

// ---------------------------------------------------------------------------------------------
// Prefixes
// ---------------------------------------------------------------------------------------------
TEST(DrawTextPrefix, AmpersandUnderlinesTheNextCharacterOnly) {
  const LOGFONTA font = Sans11();
  auto inst = InstanceOf(font);
  const int h = inst->Height();
  Canvas plain(60, h), marked(60, h);
  plain.Draw(u"Open", DT_LEFT);
  marked.Draw(u"&Open", DT_LEFT);
  // The offset counts downwards from the baseline, which lies Ascent() rows below the top. With an
  // ascent of 10, an offset of 1 and a thickness of 1, only row 11 may differ between the two
  // drawings.
  const int ulTop = inst->Ascent() + inst->UnderlineOffset();
  const int ulBottom = ulTop + inst->UnderlineThickness();
  const int wO = WidthOf(u"O");
  int differing = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < 60; ++x) {
      // Equal pixels are skipped, so the checks below apply only to what the prefix has changed.
      if (plain.At(x, y) == marked.At(x, y)) continue;
      ++differing;
      EXPECT_GE(y, ulTop);
      EXPECT_LT(y, ulBottom);
      EXPECT_LT(x, wO) << "only the O is underlined";
    }
  // A minimum, so that a missing or tiny underline fails. It is not an exact count, because the
  // line may cross pixels that already look the same in both drawings.
  EXPECT_GT(differing, wO / 2);
}

TEST(DrawTextPrefix, EquivalentDrawings) {
  // Two texts, each with its own format, that must give identical pixels.
  struct Row {
    const char16_t* a;
    uint32_t formatA;
    const char16_t* b;
    uint32_t formatB;
  };
  const Row same[] = {
      {u"Save && Exit", 0, u"Save & Exit", DT_NOPREFIX},  // "&&" is one '&'
      {u"Open&", 0, u"Open", 0},                          // a trailing '&' draws nothing
      {u"Op&\nen", 0, u"Op\nen", 0},                      // a marked break underlines nothing
      {u"Open", 0, u"Open", DT_NOPREFIX},
      {u"Op\0en", 0, u"Op", 0},  // the narrow string ends at NUL
  };
  for (const Row& row : same) {
    SCOPED_TRACE(ToUtf8(row.a));
    Canvas a(80, 30), b(80, 30);
    a.Draw(row.a, RECT{0, 0, 80, 30}, row.formatA);
    b.Draw(row.b, RECT{0, 0, 80, 30}, row.formatB);
    EXPECT_EQ(a.Pixels(), b.Pixels());
    // Keeps two blank drawings from passing as equal.
    EXPECT_GT(a.InkCount(), 0);
  }
  // The counterpart to the table: here DT_NOPREFIX has to change the picture, because a single '&'
  // is a mark in one drawing and a character in the other.
  Canvas marked(80, 30), literal(80, 30);
  marked.Draw(u"A&B", DT_LEFT);
  literal.Draw(u"A&B", DT_NOPREFIX);
  EXPECT_NE(marked.Pixels(), literal.Pixels());
}

TEST(DrawTextPrefix, EmbeddedNulEndsTheStringEvenWithACount) {
  // The explicit length keeps the NUL and "en" in the string. Built from the bare literal it would
  // end after "Op".
  const std::u16string withNul(u"Op\0en", 5);
  Canvas a(60, 20), b(60, 20);
  // The count of 5 covers the letters behind the NUL, yet only "Op" may appear.
  a.Draw(withNul, RECT{0, 0, 60, 20}, 0, 5);
  b.Draw(u"Op", DT_LEFT);
  EXPECT_EQ(a.Pixels(), b.Pixels());
}

TEST(DrawTextPrefix, CountTakesTheFirstCharacters) {
  Canvas a(60, 20), b(60, 20), c(60, 20);
  a.Draw(u"Open", RECT{0, 0, 60, 20}, 0, 2);
  b.Draw(u"Op", DT_LEFT);
  // A count beyond the end of the text is no error: more than "Op" has to be drawn.
  c.Draw(u"Open", RECT{0, 0, 60, 20}, 0, 99);
  EXPECT_EQ(a.Pixels(), b.Pixels());
  EXPECT_GT(c.InkCount(), a.InkCount());
  Canvas none(60, 20);
  // A count of zero acts like empty text, so the height is 0 and nothing is drawn, although the
  // string itself has letters.
  EXPECT_EQ(none.Draw(u"Open", RECT{0, 0, 60, 20}, 0, 0), 0);
  EXPECT_EQ(none.InkCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// Background mode and colour
// ---------------------------------------------------------------------------------------------
TEST(DrawTextPaint, OpaqueFillsEachLineCellTransparentDoesNot) {
  const int h = LineHeight();
  const int wOpen = WidthOf(u"Open");
  const int wFile = WidthOf(u"File");
  const COLORREF bk = RGB(255, 255, 0);
  Canvas opaque(80, 3 * h);
  SetBkMode(opaque.dc(), OPAQUE);
  SetBkColor(opaque.dc(), bk);
  // Starting at x = 5 leaves a margin that must stay untouched. The third line of the canvas has
  // no text and must keep its fill too.
  opaque.Draw(u"Open\nFile", RECT{5, 0, 80, 3 * h}, DT_LEFT);
  for (int y = 0; y < 3 * h; ++y)
    for (int x = 0; x < 80; ++x) {
      const int line = y / h;
      // The background of a line is as wide as its own text, not as wide as the rectangle or the
      // widest line, so the two filled bands may end at different columns.
      const int lineWidth = line == 0 ? wOpen : line == 1 ? wFile : 0;
      const bool inBox = x >= 5 && x < 5 + lineWidth;
      // Inside a cell a pixel may be background, glyph or a blend of both, so the check is only
      // that the fill is gone.
      if (inBox)
        ASSERT_NE(opaque.At(x, y), kFill) << x << "," << y;
      else
        ASSERT_EQ(opaque.At(x, y), kFill) << x << "," << y;
    }
  // SetBkMode is not called here, so this half relies on a Canvas starting out in transparent
  // mode.
  Canvas transparent(80, 3 * h);
  // The colour is set all the same, to show that transparent mode ignores it.
  SetBkColor(transparent.dc(), bk);
  transparent.Draw(u"Open\nFile", RECT{5, 0, 80, 3 * h}, DT_LEFT);
  bool keptFill = false;
  for (uint32_t p : transparent.Pixels()) {
    ASSERT_NE(p, bk);
    keptFill |= p == kFill;
  }
  EXPECT_TRUE(keptFill);
}

TEST(DrawTextPaint, GlyphsBlendTheTextColourOverTheSurface) {
  // The three channels have different values, so exchanging two of them would be noticed.
  const COLORREF ink = RGB(250, 20, 130);
  // A large size gives stems that are several pixels thick, which have fully covered pixels
  // inside.
  Canvas canvas(120, 40, MakeFont("Arial", -32));
  SetTextColor(canvas.dc(), ink);
  canvas.Draw(u"HOW", DT_LEFT);
  int full = 0, partial = 0;
  for (uint32_t p : canvas.Pixels()) {
    if (p == kFill) continue;
    if (p == ink) {
      ++full;
      continue;
    }
    ++partial;
    // A blended pixel lies between the surface and the text colour in each channel separately. Red
    // has the lowest byte in a COLORREF, so shift 0 compares with 250, shift 8 with 20 and shift
    // 16 with 130.
    for (int shift : {0, 8, 16}) {
      const int c = int(p >> shift) & 0xFF;
      // A channel can rise or fall from the fill to the ink, so the lower and upper bounds are
      // sorted first.
      const int lo = std::min(int(kFill >> shift) & 0xFF, int(ink >> shift) & 0xFF);
      const int hi = std::max(int(kFill >> shift) & 0xFF, int(ink >> shift) & 0xFF);
      ASSERT_GE(c, lo);
      ASSERT_LE(c, hi);
    }
    // The top byte of a COLORREF is unused here and blending must leave it at zero.
    ASSERT_EQ(p >> 24, 0u);
  }
  EXPECT_GT(full, 50) << "stems are fully covered";
  EXPECT_GT(partial, 10) << "edges are antialiased";
}

TEST(DrawTextPaint, MonochromeSurfacesThresholdCoverage) {
  Canvas canvas(60, 20, MakeFont("Arial", -16), 0, /*mono=*/true);
  SetTextColor(canvas.dc(), RGB(255, 255, 255));
  EXPECT_GT(canvas.Draw(u"Open", DT_LEFT), 0);
  int set = 0;
  for (uint32_t p : canvas.Pixels()) {
    // A pixel is either 0 or 1, so partial coverage has to become one of the two instead of a
    // shade.
    ASSERT_LE(p, 1u);
    set += int(p);
  }
  EXPECT_GT(set, 20);
  // Black text on the black surface changes nothing.
  Canvas dark(60, 20, MakeFont("Arial", -16), 0, /*mono=*/true);
  dark.Draw(u"Open", DT_LEFT);
  EXPECT_EQ(dark.InkCount(), 0);
}

TEST(DrawTextPaint, SameCallTwiceGivesTheSamePixels) {
  Canvas a(120, 40), b(120, 40);
  a.Draw(u"&Open the file", RECT{0, 0, 60, 40}, DT_WORDBREAK | DT_CENTER);
  // The glyphs may come from the cache by now, and they must give the same picture as when they
  // were first rendered.
  b.Draw(u"&Open the file", RECT{0, 0, 60, 40}, DT_WORDBREAK | DT_CENTER);
  EXPECT_EQ(a.Pixels(), b.Pixels());
}

TEST(DrawTextPaint, EmptyTextDrawsNothing) {
  Canvas canvas(30, 20);
  // With an opaque background, even an empty line that was given a cell would leave visible paint.
  SetBkMode(canvas.dc(), OPAQUE);
  EXPECT_EQ(canvas.Draw(u"", DT_WORDBREAK), 0);
  EXPECT_EQ(canvas.InkCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// Fonts
// ---------------------------------------------------------------------------------------------
TEST(DrawTextFont, StylesChangeTheInk) {
  // All rows differ from this font in one style only, so a changed picture can be put down to that
  // style.
  const LOGFONTA regular = MakeFont("Arial", -16);
  Canvas base(100, 24, regular);
  base.Draw(u"Hamburg", DT_LEFT);
  const int baseInk = base.InkCount();
  struct Row {
    const char* name;
    LOGFONTA font;
  };
  const Row rows[] = {
      {"bold", MakeFont("Arial", -16, FW_BOLD)},
      {"italic", MakeFont("Arial", -16, FW_NORMAL, 255)},
      {"underline", MakeFont("Arial", -16, FW_NORMAL, 0, 255)},
      {"strikeout", MakeFont("Arial", -16, FW_NORMAL, 0, 0, 255)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Canvas styled(100, 24, row.font);
    styled.Draw(u"Hamburg", DT_LEFT);
    EXPECT_NE(styled.Pixels(), base.Pixels());
    if (std::string(row.name) == "bold") {
      // Bold has to add more than a tenth: with 200 inked pixels in the base drawing, more than
      // 220 are needed. The other styles only have to look different.
      EXPECT_GT(styled.InkCount(), baseInk * 11 / 10);
    }
  }
}

TEST(DrawTextFont, UnderlineAndStrikeoutAreSolidRowsAcrossTheLine) {
  for (bool strike : {false, true}) {
    SCOPED_TRACE(strike ? "strikeout" : "underline");
    const LOGFONTA lf = MakeFont("Arial", -16, FW_NORMAL, 0, strike ? 0 : 255, strike ? 255 : 0);
    auto inst = InstanceOf(lf);
    // The spaces in the text matter, because the line has to run through the gaps between the
    // letters too.
    const int w = WidthOf(u"a b c", lf);
    // Ten columns more than the text needs, to show that the line stops exactly at the text's
    // width.
    Canvas canvas(w + 10, inst->Height(), lf);
    SetTextColor(canvas.dc(), RGB(0, 0, 0));
    canvas.Draw(u"a b c", RECT{0, 0, w + 10, inst->Height()}, DT_LEFT);
    // StrikeOutOffset is negative, above the baseline, and UnderlineOffset is not. With an ascent
    // of 15, offsets of -5 and 2 give rows 10 and 17. Only the first row of a thicker line is
    // looked at.
    const int row = inst->Ascent() + (strike ? inst->StrikeOutOffset() : inst->UnderlineOffset());
    for (int x = 0; x < w + 10; ++x)
      EXPECT_EQ(canvas.At(x, row), x < w ? RGB(0, 0, 0) : kFill) << x;
  }
}

TEST(DrawTextFont, LargerHeightDrawsLargerText) {
  Canvas small(80, 40, MakeFont("Tahoma", -11)), large(80, 40, MakeFont("Tahoma", -16));
  small.Draw(u"H", DT_LEFT);
  large.Draw(u"H", DT_LEFT);
  // The ink extents are compared in both directions, since a larger font must grow in width as
  // well as in height.
  const RECT a = small.Ink(), b = large.Ink();
  EXPECT_GT(b.bottom - b.top, a.bottom - a.top);
  EXPECT_GT(b.right - b.left, a.right - a.left);
  EXPECT_GT(LineHeight(MakeFont("Tahoma", -16)), LineHeight(MakeFont("Tahoma", -11)));
}

TEST(DrawTextFont, UnknownFaceDrawsLikeTheSansFallback) {
  Canvas unknown(80, 20, MakeFont("Nonexistent Face", -11));
  // The expected fallback is named directly, so this test needs Liberation Sans to be installed.
  Canvas sans(80, 20, MakeFont("Liberation Sans", -11));
  unknown.Draw(u"Open", DT_LEFT);
  sans.Draw(u"Open", DT_LEFT);
  EXPECT_EQ(unknown.Pixels(), sans.Pixels());
  EXPECT_GT(unknown.InkCount(), 0);
}

TEST(DrawTextFont, ExtremeSizesAreClampedNotAllocated) {
  // INT32_MIN is a case of its own, because its positive counterpart does not fit in 32 bits. Zero
  // asks for the default height.
  for (int32_t height : {-100000, INT32_MIN, INT32_MAX, 0, -1, 1}) {
    SCOPED_TRACE(height);
    Canvas canvas(50, 50, MakeFont("Arial", height));
    const int result = canvas.Draw(u"Wg", RECT{0, 0, 50, 50}, DT_WORDBREAK);
    EXPECT_GT(result, 0);
    // "Wg" is a single word and stays on one line, so the result is one line height. That can be
    // larger than the em size, hence twice the limit.
    EXPECT_LE(result, 2 * text::kMaxPixelSize);
  }
}

TEST(DrawTextFont, CharactersOutsideTheFaceDoNotFail) {
  Canvas canvas(80, 20);
  const char16_t loneSurrogate[] = {u'a', char16_t(0xD800), u'b', 0};
  // The first character lies beyond U+FFFF, so it takes two char16_t units that have to be read as
  // one character.
  EXPECT_GT(canvas.Draw(u"\U0001F600 \u4E2D", DT_LEFT), 0);
  EXPECT_GT(canvas.Draw(loneSurrogate, DT_LEFT), 0);
  EXPECT_GT(canvas.Draw(u"\t\x01\x7F", DT_LEFT), 0);
}

TEST(DrawTextFont, StockFontDrawsWithoutSelection) {
  // A fresh context carries the default font.
  HDC dc = CreateCompatibleDC(HDC{});
  std::vector<uint32_t> pixels(40 * 20, kFill);
  HBITMAP bmp = platform::CreateBitmap32(40, 20, pixels.data());
  // The previous bitmap is kept so that it can be selected again before bmp is deleted. GDI
  // expects an object not to be deleted while it is selected.
  HBITMAP old = SelectObject(dc, bmp);
  RECT r{0, 0, 40, 20};
  EXPECT_GT(DrawTextA(dc, u"Ab", -1, &r, DT_LEFT), 0);
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
}

// ---------------------------------------------------------------------------------------------
// Failures and caching
// ---------------------------------------------------------------------------------------------
TEST(DrawTextFailure, BadHandlesAndArgumentsFailCleanly) {
  RECT r{0, 0, 10, 10};
  EXPECT_EQ(DrawTextA(HDC{}, u"Open", -1, &r, 0), 0);
  // This handle is not null but did not come from any create call, so a check for null alone is
  // not enough.
  EXPECT_EQ(DrawTextA(HDC{0x12345678}, u"Open", -1, &r, 0), 0);
  HDC dc = CreateCompatibleDC(HDC{});
  EXPECT_EQ(DrawTextA(dc, u"Open", -1, nullptr, 0), 0);
  DeleteDC(dc);
  // DeleteDC leaves the variable's value as it was, so the call has to find out that the handle no
  // longer stands for a context.
  EXPECT_EQ(DrawTextA(dc, u"Open", -1, &r, 0), 0) << "a deleted context";
  EXPECT_EQ(DrawTextA(dc, u"Open", -1, &r, DT_CALCRECT), 0);
  // A failed measuring call must not touch the caller's rectangle.
  EXPECT_EQ(r, (RECT{0, 0, 10, 10}));
}

TEST(DrawTextCache, PerRepaintFontPatternHitsTheCaches) {
  const LOGFONTA lf = MakeFont("MS Sans Serif", -11, FW_BOLD, 0, 0, 0);
  // Each repaint makes and deletes its own font, so the handle cannot serve as a cache key: only
  // equal LOGFONTA contents can lead to a hit.
  auto repaint = [&lf](HDC dc) {
    HFONT font = CreateFontIndirectA(&lf);
    HFONT old = SelectObject(dc, font);
    RECT r{0, 0, 120, 32};
    const int h = DrawTextA(dc, u"&Open", -1, &r, DT_CENTER | DT_WORDBREAK);
    // The old font goes back first, so the new one is no longer selected when it is deleted.
    SelectObject(dc, old);
    DeleteObject(font);
    return h;
  };
  Canvas canvas(120, 32);
  // Fills the caches. The counters are read after it, so the five repaints below must add nothing
  // at any level, from the font lookup down to the single glyph.
  const int first = repaint(canvas.dc());
  EXPECT_GT(first, 0);
  const platform::ObjectCounts objects = platform::LiveObjects();
  const text::CacheStats before = text::Stats();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(repaint(canvas.dc()), first);
  const text::CacheStats after = text::Stats();
  EXPECT_EQ(after.fontconfigQueries, before.fontconfigQueries);
  EXPECT_EQ(after.facesOpened, before.facesOpened);
  EXPECT_EQ(after.sizedFaces, before.sizedFaces);
  EXPECT_EQ(after.instances, before.instances);
  EXPECT_EQ(after.glyphsRendered, before.glyphsRendered);
  // An equal count of live objects shows that each repaint releases the font it created.
  EXPECT_EQ(platform::LiveObjects(), objects);
}

}  // namespace
}  // namespace larkspur::texttest
