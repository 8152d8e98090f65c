// Face resolution, sizing rules, glyph images and the caches behind them.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tests/text/text_support.h"

namespace larkspur::texttest {
namespace {

namespace text = platform::text;

// For a path without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole
// string comes back unchanged.
std::string BaseName(const std::string& path) {
  return path.substr(path.find_last_of('/') + 1);
}

// ---------------------------------------------------------------------------------------------
// Face resolution
// ---------------------------------------------------------------------------------------------
struct ResolveRow {
  // The name as a form would spell it. The two spellings of Tahoma in the table show that letter
  // case makes no difference to the match.
  const char* face;
  bool bold;
  bool italic;
  const char* family;  // the family the face resolves to
  const char* file;    // its file name
};

// The bold and italic flags of a row are both the request and the expected answer, so a row can
// only ask for a style that the target family has as a file of its own. A style the family lacks
// would need separate expectations.
TEST(ResolveFace, FormFaceNamesMapToDocumentedFiles) {
  const ResolveRow rows[] = {
      {"MS Sans Serif", false, false, "Liberation Sans", "LiberationSans-Regular.ttf"},
      {"Microsoft Sans Serif", false, false, "Liberation Sans", "LiberationSans-Regular.ttf"},
      {"Tahoma", false, false, "Liberation Sans", "LiberationSans-Regular.ttf"},
      {"tahoma", false, false, "Liberation Sans", "LiberationSans-Regular.ttf"},
      {"Arial", true, false, "Liberation Sans", "LiberationSans-Bold.ttf"},
      {"Arial", false, true, "Liberation Sans", "LiberationSans-Italic.ttf"},
      {"Arial", true, true, "Liberation Sans", "LiberationSans-BoldItalic.ttf"},
      {"Verdana", false, false, "DejaVu Sans", "DejaVuSans.ttf"},
      {"Times New Roman", false, false, "Liberation Serif", "LiberationSerif-Regular.ttf"},
      {"Courier New", false, false, "Liberation Mono", "LiberationMono-Regular.ttf"},
      {"Courier New", true, false, "Liberation Mono", "LiberationMono-Bold.ttf"},
      {"System", true, false, "Liberation Sans", "LiberationSans-Bold.ttf"},
      // Installed families are used as they are.
      {"DejaVu Sans Mono", false, false, "DejaVu Sans Mono", "DejaVuSansMono.ttf"},
      // Anything else falls back to the sans face.
      {"No Such Face 123", false, false, "Liberation Sans", "LiberationSans-Regular.ttf"},
      {"", false, false, "Liberation Sans", "LiberationSans-Regular.ttf"},
      {"\xC9t\xE9", false, false, "Liberation Sans", "LiberationSans-Regular.ttf"},
  };
  for (const ResolveRow& row : rows) {
    SCOPED_TRACE(std::string(row.face) + (row.bold ? " bold" : "") + (row.italic ? " italic" : ""));
    // A reference is enough here, as the match is an entry that the resolver keeps; the next test
    // relies on its address staying the same.
    const text::FaceMatch& m = text::ResolveFace(row.face, row.bold, row.italic);
    EXPECT_EQ(m.family, row.family);
    // Only the file name is compared, because the folder the fonts are installed in differs from
    // one system to another.
    EXPECT_EQ(BaseName(m.file), row.file);
    EXPECT_EQ(m.bold, row.bold);
    EXPECT_EQ(m.italic, row.italic);
  }
}

// The counter covers the whole process, so the first call is there to make sure that the key is
// already known before the count is read. The last step needs the opposite: bold italic Courier
// New must not have been resolved before. No earlier test in this file asks for it, and a row for
// it in the table above would make the expected + 1 fail.
TEST(ResolveFace, AsksFontconfigOncePerKey) {
  text::ResolveFace("Courier New", false, true);
  const int before = text::Stats().fontconfigQueries;
  const text::FaceMatch* first = &text::ResolveFace("Courier New", false, true);
  const text::FaceMatch* again = &text::ResolveFace("Courier New", false, true);
  // Equal addresses show that the second call returned the stored entry, not an equal copy of it.
  EXPECT_EQ(first, again);
  EXPECT_EQ(text::Stats().fontconfigQueries, before);
  text::ResolveFace("Courier New", true, true);  // another key
  EXPECT_EQ(text::Stats().fontconfigQueries, before + 1);
}

// ---------------------------------------------------------------------------------------------
// Sizing
// ---------------------------------------------------------------------------------------------
TEST(FontInstance, HeightRules) {
  struct Row {
    // The sign chooses the rule: negative gives the em size, positive the height of the whole
    // cell, and zero the default size.
    int32_t lfHeight;
    int pixelSize;  // expected em size; 0: check the cell height instead
    // Both ends are allowed. The range leaves room for rounding and for the face's own
    // proportions: an em of 11 may have a cell of 11 to 14 pixels.
    int cellMin, cellMax;
  };
  // The last three rows are the extremes. INT32_MIN has no positive counterpart in 32 bits, so
  // simply negating it would overflow; it must end at the same cap as -100000. INT32_MAX asks for
  // a cell, so its em size is held only by the upper limit checked at the end of the loop.
  const Row rows[] = {
      {-11, 11, 11, 14},
      {-16, 16, 16, 20},
      {-1, 1, 1, 3},
      {16, 0, 15, 17},  // a positive height asks for the cell
      {13, 0, 12, 14},
      {0, 0, 11, 13},  // the default: a 12-pixel cell at 96 dpi
      {-100000, text::kMaxPixelSize, text::kMaxPixelSize, 2 * text::kMaxPixelSize},
      {INT32_MIN, text::kMaxPixelSize, text::kMaxPixelSize, 2 * text::kMaxPixelSize},
      {INT32_MAX, 0, text::kMaxPixelSize, 2 * text::kMaxPixelSize},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.lfHeight);
    auto font = InstanceOf(MakeFont("Arial", row.lfHeight));
    // A null instance ends the test here, since every check below dereferences it.
    ASSERT_NE(font, nullptr);
    if (row.pixelSize != 0) {
      EXPECT_EQ(font->PixelSize(), row.pixelSize);
    }
    EXPECT_GE(font->Height(), row.cellMin);
    EXPECT_LE(font->Height(), row.cellMax);
    // The cell is exactly these two parts, with no extra line spacing counted in the height.
    EXPECT_EQ(font->Height(), font->Ascent() + font->Descent());
    EXPECT_GT(font->Ascent(), font->Descent());
    EXPECT_LE(font->PixelSize(), text::kMaxPixelSize);
  }
}

TEST(FontInstance, DecorationLinesStayInsideTheCell) {
  for (int32_t height : {-8, -11, -16, -40}) {
    SCOPED_TRACE(height);
    // The flags are 255, not 1, to show that any non-zero value turns the line on.
    auto font = InstanceOf(MakeFont("Tahoma", height, FW_NORMAL, 0, 255, 255));
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->Underline());
    EXPECT_TRUE(font->StrikeOut());
    // Offsets count from the baseline, positive downwards. The underline therefore starts at or
    // below the baseline, and its last row must still fit within the descent.
    EXPECT_GE(font->UnderlineOffset(), 0);
    EXPECT_LE(font->UnderlineOffset() + font->UnderlineThickness(), font->Descent());
    // A negative offset lies above the baseline, and going no further than the ascent keeps the
    // strike's top inside the cell.
    EXPECT_LT(font->StrikeOutOffset(), 0);
    EXPECT_GE(font->StrikeOutOffset(), -font->Ascent());
    // The strike sits about half the x-height up: below the middle of the ascent.
    EXPECT_LT(-font->StrikeOutOffset(), font->Ascent() * 2 / 3);
    // At 8 pixels a scaled line can come out thinner than one pixel; a thickness of 0 would make
    // it vanish.
    EXPECT_GE(font->UnderlineThickness(), 1);
    EXPECT_GE(font->StrikeOutThickness(), 1);
  }
}

TEST(FontInstance, StylesTheFileLacksAreSynthesised) {
  // Liberation has real bold and italic faces; nothing is synthesised for them.
  auto real = InstanceOf(MakeFont("Arial", -11, FW_BOLD, 255));
  // The request was bold and italic together, which the table above maps to
  // LiberationSans-BoldItalic.ttf, so neither effect has to be added to the outlines.
  EXPECT_FALSE(real->SyntheticBold());
  EXPECT_FALSE(real->SyntheticItalic());
  // A weight between normal and bold counts as bold from 600 up.
  EXPECT_TRUE(InstanceOf(MakeFont("Arial", -11, 600))->Face().bold);
  // 599 and 600 stand on either side of the threshold, so a shift of it by one in either direction
  // fails here.
  EXPECT_FALSE(InstanceOf(MakeFont("Arial", -11, 599))->Face().bold);
  // Any non-zero lfItalic is italic.
  EXPECT_TRUE(InstanceOf(MakeFont("Arial", -11, FW_NORMAL, 1))->Face().italic);
}

// ---------------------------------------------------------------------------------------------
// Glyphs
// ---------------------------------------------------------------------------------------------
TEST(Glyphs, AreAntialiasedAndKept) {
  auto font = InstanceOf(MakeFont("Arial", -16));
  const text::Glyph& o = font->GlyphFor(U'O');
  EXPECT_GT(o.advance, 0);
  ASSERT_GT(o.width, 0);
  // One byte for each pixel, with no padding at the end of a row.
  ASSERT_EQ(o.coverage.size(), size_t(o.width) * o.height);
  bool partial = false;
  for (uint8_t c : o.coverage) partial |= (c > 0 && c < 255);
  EXPECT_TRUE(partial) << "a round letter has edge pixels of partial coverage";
  // The top is measured upwards from the baseline, so it is positive for a letter that stands on
  // it. The limit below allows one row over the ascent, as round letters reach slightly past flat
  // ones.
  EXPECT_GT(o.top, 0);
  EXPECT_LE(o.top, font->Ascent() + 1);
  // The same address means that the glyph was kept after its first use and not rendered again.
  EXPECT_EQ(&font->GlyphFor(U'O'), &o);
  // A space has an advance and no image.
  EXPECT_GT(font->GlyphFor(U' ').advance, 0);
  EXPECT_TRUE(font->GlyphFor(U' ').coverage.empty());
}

TEST(Glyphs, CodePointsOutsideTheFaceGetItsNotdef) {
  auto font = InstanceOf(MakeFont("Arial", -16));
  // The samples cover a character beyond 16 bits, the last Unicode code point, the replacement
  // character, a control character and the start of the private use area.
  for (char32_t cp : {char32_t(0x1F600), char32_t(0x10FFFF), char32_t(0xFFFD), char32_t(0x0001),
                      char32_t(0xE000)}) {
    const text::Glyph& g = font->GlyphFor(cp);
    // The checks ask only for a usable glyph: an advance of zero is accepted, and so is an empty
    // image as long as its size agrees with its coverage.
    EXPECT_GE(g.advance, 0);
    EXPECT_EQ(g.coverage.size(), size_t(g.width) * g.height);
  }
}

// ---------------------------------------------------------------------------------------------
// Caches
// ---------------------------------------------------------------------------------------------
TEST(InstanceCache, SameLogFontContentSharesOneInstance) {
  const LOGFONTA lf = MakeFont("MS Sans Serif", -11, FW_BOLD);
  // Holding this pointer keeps the instance in use for the whole test, so the cache cannot drop it
  // and the address comparisons stay meaningful.
  auto first = InstanceOf(lf);
  // This is a copy of the counters, taken after the first instance exists; later steps are judged
  // by the difference from it.
  const text::CacheStats before = text::Stats();
  LOGFONTA copy = lf;
  auto second = InstanceOf(copy);
  EXPECT_EQ(first.get(), second.get());
  // Fields that do not change pixels do not make a new instance.
  copy.lfCharSet = 1;
  copy.lfQuality = 3;
  // FW_BOLD is 700, and both 700 and 800 are past the threshold of 600, so they select the same
  // bold face.
  copy.lfWeight = 800;
  EXPECT_EQ(InstanceOf(copy).get(), first.get());
  const text::CacheStats after = text::Stats();
  EXPECT_EQ(after.fontconfigQueries, before.fontconfigQueries);
  EXPECT_EQ(after.instances, before.instances);
  EXPECT_EQ(after.sizedFaces, before.sizedFaces);

  // Underline is a different instance over the same sized face (no new face, no new size).
  copy.lfUnderline = 255;
  // The copy still carries the changed character set, quality and weight, which were just shown
  // not to matter, so underline alone accounts for the new instance.
  auto underlined = InstanceOf(copy);
  EXPECT_NE(underlined.get(), first.get());
  EXPECT_EQ(text::Stats().sizedFaces, before.sizedFaces);
  EXPECT_EQ(text::Stats().instances, before.instances + 1);
}

TEST(InstanceCache, ResolutionOnlyMattersForTheDefaultHeight) {
  const LOGFONTA sized = MakeFont("Arial", -11);
  // Both temporary pointers live until the comparison is done, so equal addresses mean one shared
  // instance and not memory used again.
  EXPECT_EQ(text::InstanceFor(sized, 96).get(), text::InstanceFor(sized, 144).get());
  const LOGFONTA defaulted = MakeFont("Arial", 0);
  auto at96 = text::InstanceFor(defaulted, 96);
  auto at192 = text::InstanceFor(defaulted, 192);
  // With a height of 0 the resolution sets the size: about 12 pixels at 96 dpi, and more at 192.
  // Only the order is checked, not an exact doubling.
  EXPECT_GT(at192->Height(), at96->Height());
}

TEST(InstanceCache, ManyDistinctSizesStayBounded) {
  // Unreferenced instances and sizes are dropped once the caches fill up.
  for (int size = 1; size <= 600; ++size) InstanceOf(MakeFont("Arial", -size));
  // The loop drops each result in the statement that made it, so none of its 600 instances is held
  // from outside and the cache is free to let them go.
  EXPECT_LE(text::Stats().instancesCached, 65);
  EXPECT_LE(text::Stats().sizedFacesCached, 130);
  const LOGFONTA lf = MakeFont("Arial", -11);
  // Size 11 was among those made in the loop and may have been dropped since; asking for it again
  // must still give an instance.
  EXPECT_NE(text::InstanceFor(lf, 96), nullptr);
}

}  // namespace
}  // namespace larkspur::texttest
