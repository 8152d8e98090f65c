// DrawTextA: text output and measuring in the selected font.
//
// Sections:
//   [Reading]  the string as the narrow function sees it, prefix processing, paragraphs
//   [Layout]   word wrapping into lines, line widths
//   [Painting] background boxes, antialiased glyphs, decoration lines
//   [DrawTextA]
//
// Rules, in the order they apply:
//  - count < 0 takes the whole string, count >= 0 its first count characters. A narrow string
//    ends at its first NUL, so does ours.
//  - Line breaks "\r\n", "\n" and "\r" start new lines; with DT_SINGLELINE they are dropped and
//    everything is one line. A trailing break does not start an extra, empty line.
//  - Prefix processing (unless DT_NOPREFIX): "&x" draws x underlined, "&&" draws one '&', a
//    trailing '&' draws nothing.
//  - DT_WORDBREAK breaks between words (at spaces) so that lines fit the rectangle's width; the
//    spaces at a break are dropped; a word wider than the line stays whole and overflows.
//  - Each line is aligned by DT_LEFT / DT_CENTER / DT_RIGHT inside [left, right); centring
//    divides the spare width by two, truncating towards zero. Lines stack from the top;
//    DT_VCENTER and DT_BOTTOM place a DT_SINGLELINE line.
//  - DT_CALCRECT draws nothing: right becomes left + the widest line, bottom top + the height.
//    left and top stay, whatever the alignment, so the caller's anchor does not move.
//  - Drawing is clipped to the rectangle unless DT_NOCLIP, and always to the surface.
//  - OPAQUE fills each line's cell box (its width by the line height) with the background
//    colour before the glyphs; TRANSPARENT leaves it.
//  - Glyph coverage blends the text colour over the destination per channel; on a monochrome
//    surface a pixel is set where coverage reaches one half.
//  - The result is the height of the text (lines times the line height); 0 on failure.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "larkspur/gdi.h"
#include "platform/objects.h"
#include "platform/raster.h"
#include "platform/text.h"

namespace larkspur::gdi {

namespace {

using platform::Bitmap;
using platform::text::FontInstance;
using platform::text::Glyph;

// A character as laid out: its glyph, whether a prefix underlines it, whether it is a space
// (a place where a line may break).
struct Cell {
  const Glyph* glyph;
  bool underline;
  bool space;
};

struct Line {
  size_t begin;  // cells [begin, end)
  size_t end;
  int64_t width;
};

struct Scratch {
  std::vector<Cell> cells;
  std::vector<std::pair<size_t, size_t>> paragraphs;
  std::vector<Line> lines;
};

// Reused between calls so that the per-repaint drawing allocates nothing once warm.
Scratch& TheScratch() {
  static thread_local Scratch scratch;
  return scratch;
}

// =============================================================================================
// [Reading]
// =============================================================================================
// Decodes one code point; a lone surrogate becomes U+FFFD, which the face draws or replaces
// with its .notdef glyph.
char32_t NextCodePoint(StringView text, size_t& i) {
  const char16_t c = text[i++];
  if (c >= 0xD800 && c <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
    const char16_t low = text[i++];
    return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
  }
  if (c >= 0xD800 && c <= 0xDFFF) return 0xFFFD;
  return c;
}

void ReadText(StringView text, uint32_t format, const FontInstance& font, Scratch& s) {
  s.cells.clear();
  s.paragraphs.clear();
  const bool singleLine = (format & DT_SINGLELINE) != 0;
  const bool prefixes = (format & DT_NOPREFIX) == 0;
  size_t paragraphStart = 0;
  bool underlineNext = false;
  bool endedWithBreak = false;
  size_t i = 0;
  while (i < text.size()) {
    const char16_t c = text[i];
    endedWithBreak = false;
    if (c == u'\r' || c == u'\n') {
      ++i;
      if (c == u'\r' && i < text.size() && text[i] == u'\n') ++i;
      underlineNext = false;  // "&" before a break marks nothing
      if (singleLine) continue;
      endedWithBreak = true;
      s.paragraphs.emplace_back(paragraphStart, s.cells.size());
      paragraphStart = s.cells.size();
      continue;
    }
    if (prefixes && c == u'&') {
      ++i;
      if (i >= text.size()) break;  // a trailing '&' draws nothing
      if (text[i] != u'&') {
        underlineNext = true;
        continue;
      }
      ++i;  // "&&": one literal '&'
      s.cells.push_back({&font.GlyphFor(U'&'), underlineNext, false});
      underlineNext = false;
      continue;
    }
    const char32_t cp = NextCodePoint(text, i);
    s.cells.push_back({&font.GlyphFor(cp), underlineNext, cp == U' '});
    underlineNext = false;
  }
  // The last paragraph, unless the text ended with a line break.
  if (!endedWithBreak) s.paragraphs.emplace_back(paragraphStart, s.cells.size());
}

// =============================================================================================
// [Layout]
// =============================================================================================
int64_t Advance(const Cell& c) {
  return c.glyph->advance;
}

void BreakLines(bool wordBreak, int64_t maxWidth, Scratch& s) {
  s.lines.clear();
  for (const auto& [begin, end] : s.paragraphs) {
    if (!wordBreak) {
      int64_t width = 0;
      for (size_t i = begin; i < end; ++i) width += Advance(s.cells[i]);
      s.lines.push_back({begin, end, width});
      continue;
    }
    // Greedy: take space run + word pairs while they fit; the first word of a line is taken
    // whatever its width.
    size_t start = begin;
    do {
      size_t i = start;
      size_t lineEnd = start;
      int64_t width = 0;
      size_t resume = end;
      bool any = false;
      while (i < end) {
        size_t j = i;
        int64_t spaces = 0;
        while (j < end && s.cells[j].space) spaces += Advance(s.cells[j++]);
        size_t k = j;
        int64_t word = 0;
        while (k < end && !s.cells[k].space) word += Advance(s.cells[k++]);
        if (any && width + spaces + word > maxWidth) {
          resume = j;  // the spaces at the break belong to neither line
          break;
        }
        width += spaces + word;
        lineEnd = k;
        i = k;
        any = true;
      }
      s.lines.push_back({start, lineEnd, width});
      start = resume;
    } while (start < end);
  }
}

// =============================================================================================
// [Painting]
// =============================================================================================
struct Clip {
  int32_t left, top, right, bottom;
  bool Empty() const { return left >= right || top >= bottom; }
};

// A monochrome pixel takes the nearer of black and white.
inline uint8_t MonoOf(COLORREF c) {
  return uint32_t(GetRValue(c)) + GetGValue(c) + GetBValue(c) > 382 ? 1 : 0;
}

void FillBox(Bitmap& bmp, const Clip& clip, int64_t l, int64_t t, int64_t r, int64_t b,
             COLORREF color) {
  const int32_t x0 = int32_t(std::max<int64_t>(l, clip.left));
  const int32_t x1 = int32_t(std::min<int64_t>(r, clip.right));
  const int32_t y0 = int32_t(std::max<int64_t>(t, clip.top));
  const int32_t y1 = int32_t(std::min<int64_t>(b, clip.bottom));
  if (x0 >= x1 || y0 >= y1) return;
  if (bmp.Mono()) {
    const uint8_t bit = MonoOf(color);
    for (int32_t y = y0; y < y1; ++y) std::fill_n(bmp.MonoRow(y) + x0, x1 - x0, bit);
  } else {
    const uint32_t value = color & 0xFFFFFF;
    for (int32_t y = y0; y < y1; ++y) std::fill_n(bmp.Row(y) + x0, x1 - x0, value);
  }
}

void PaintGlyph(Bitmap& bmp, const Clip& clip, const Glyph& g, int64_t penX, int64_t baseline,
                COLORREF color) {
  if (g.width == 0 || g.height == 0) return;
  const int64_t gx = penX + g.left;
  const int64_t gy = baseline - g.top;
  const int64_t x0 = std::max<int64_t>(gx, clip.left);
  const int64_t x1 = std::min<int64_t>(gx + g.width, clip.right);
  const int64_t y0 = std::max<int64_t>(gy, clip.top);
  const int64_t y1 = std::min<int64_t>(gy + g.height, clip.bottom);
  if (x0 >= x1 || y0 >= y1) return;
  const uint8_t* coverage = g.coverage.data() + size_t(y0 - gy) * g.width + size_t(x0 - gx);
  const int32_t n = int32_t(x1 - x0);
  if (!bmp.Mono()) {
    platform::BlendCoverageRows(bmp.Rows(int32_t(y0), int32_t(y1)) + x0, size_t(bmp.width),
                                coverage, g.width, size_t(n), size_t(y1 - y0), color & 0xFFFFFF,
                                bmp.End());
    return;
  }
  const uint8_t monoBit = MonoOf(color);
  for (int64_t y = y0; y < y1; ++y, coverage += g.width) {
    uint8_t* row = bmp.MonoRow(int32_t(y)) + x0;
    for (int32_t i = 0; i < n; ++i)
      if (coverage[i] >= 128) row[i] = monoBit;
  }
}

// Saturating conversion for rectangle edges computed in 64 bits.
int32_t Saturate32(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

// =============================================================================================
// [DrawTextA]
// =============================================================================================
int DrawTextA(HDC dc, StringView text, int count, RECT* rect, uint32_t format) {
  if (rect == nullptr) return 0;
  platform::DeviceContext* context = platform::Resolve(dc);
  if (context == nullptr) return 0;
  platform::FontObject* fontObject = platform::Resolve(context->font);
  if (fontObject == nullptr) return 0;

  if (count >= 0 && size_t(count) < text.size()) text = text.substr(0, size_t(count));
  if (const size_t nul = text.find(u'\0'); nul != StringView::npos) text = text.substr(0, nul);

  // The resolution is the bitmap's, as it is: measuring settles nothing.
  const int dpi = platform::ResolutionOf(*context, context->bitmapObject).y;
  const FontInstance* font = platform::text::InstanceOf(*fontObject, dpi);
  if (font == nullptr) return 0;

  const bool calcRect = (format & DT_CALCRECT) != 0;
  if (text.empty()) {
    // Nothing to draw or measure; an empty measurement keeps the anchor.
    if (calcRect) {
      rect->right = rect->left;
      rect->bottom = rect->top;
    }
    return 0;
  }

  Scratch& s = TheScratch();
  ReadText(text, format, *font, s);
  const bool wordBreak = (format & DT_WORDBREAK) != 0 && (format & DT_SINGLELINE) == 0;
  BreakLines(wordBreak, int64_t(rect->right) - rect->left, s);

  const int lineHeight = font->Height();
  const int64_t height = int64_t(s.lines.size()) * lineHeight;
  if (calcRect) {
    int64_t widest = 0;
    for (const Line& line : s.lines) widest = std::max(widest, line.width);
    rect->right = Saturate32(int64_t(rect->left) + widest);
    rect->bottom = Saturate32(int64_t(rect->top) + height);
    return int(std::min<int64_t>(height, INT32_MAX));
  }

  Bitmap* surface = context->bitmapObject;
  Clip clip{0, 0, surface->width, surface->height};
  if ((format & DT_NOCLIP) == 0) {
    clip.left = std::max(clip.left, rect->left);
    clip.top = std::max(clip.top, rect->top);
    clip.right = std::min(clip.right, rect->right);
    clip.bottom = std::min(clip.bottom, rect->bottom);
  }
  const int result = int(std::min<int64_t>(height, INT32_MAX));
  if (clip.Empty()) return result;

  int64_t y = rect->top;
  if ((format & DT_SINGLELINE) != 0) {
    if ((format & DT_BOTTOM) != 0)
      y = int64_t(rect->bottom) - lineHeight;
    else if ((format & DT_VCENTER) != 0)
      y = rect->top + (int64_t(rect->bottom) - rect->top - lineHeight) / 2;
  }
  // Glyphs blend into what is under them, in the rows of the lines alone.
  const int64_t rowsTop = std::max<int64_t>(clip.top, y);
  const int64_t rowsBottom = std::min<int64_t>(clip.bottom, y + height);
  if (rowsTop >= rowsBottom) return result;
  Bitmap* bmp = &surface->ForEditing(platform::Clip{clip.left, int(rowsTop), clip.right,
                                                    int(rowsBottom)});
  const COLORREF textColor = context->textColor;
  const bool opaque = context->bkMode == OPAQUE;
  const int ascent = font->Ascent();
  for (const Line& line : s.lines) {
    const int64_t lineTop = y;
    y += lineHeight;
    if (lineTop >= clip.bottom || lineTop + lineHeight <= clip.top) continue;
    int64_t x = rect->left;
    if ((format & DT_CENTER) != 0)
      x += (int64_t(rect->right) - rect->left - line.width) / 2;
    else if ((format & DT_RIGHT) != 0)
      x = int64_t(rect->right) - line.width;

    if (opaque)
      FillBox(*bmp, clip, x, lineTop, x + line.width, lineTop + lineHeight, context->bkColor);
    const int64_t baseline = lineTop + ascent;
    int64_t pen = x;
    for (size_t i = line.begin; i < line.end; ++i) {
      const Cell& cell = s.cells[i];
      PaintGlyph(*bmp, clip, *cell.glyph, pen, baseline, textColor);
      if (cell.underline) {
        const int64_t top = baseline + font->UnderlineOffset();
        FillBox(*bmp, clip, pen, top, pen + cell.glyph->advance, top + font->UnderlineThickness(),
                textColor);
      }
      pen += cell.glyph->advance;
    }
    if (font->Underline()) {
      const int64_t top = baseline + font->UnderlineOffset();
      FillBox(*bmp, clip, x, top, x + line.width, top + font->UnderlineThickness(), textColor);
    }
    if (font->StrikeOut()) {
      const int64_t top = baseline + font->StrikeOutOffset();
      FillBox(*bmp, clip, x, top, x + line.width, top + font->StrikeOutThickness(), textColor);
    }
  }
  return result;
}

}  // namespace larkspur::gdi
