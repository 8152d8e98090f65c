// Fonts of the software drawing platform: face resolution, sized faces and glyph images.
//
// A logical font (LOGFONTA) becomes a FontInstance in three cached steps:
//   1. face resolution: face name + bold + italic -> a font file (fontconfig, asked once per key);
//   2. sizing: file + pixel size + synthetic styles -> a sized face with its line metrics;
//   3. glyphs: each sized face keeps the antialiased coverage images it has rendered.
// A FontInstance adds the decorations (underline, strikeout) to a sized face. Instances are also
// cached by the content of the LOGFONT and the resolution, so the per-repaint pattern of
// CreateFontIndirectA + SelectObject + DrawTextA + DeleteObject finds its instance with one hash
// lookup and draws from cached glyphs.
//
// Threads. The caches are the process's, shared by every thread, and the font engine (FreeType
// and fontconfig, neither of which may be used from two threads at once) is used under one
// lock. Drawing takes that lock only for what it has never done before: each thread keeps the
// instances it used last, and a sized face publishes each glyph image once, after which any
// thread reads it without a lock for as long as it holds the instance.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "larkspur/gdi.h"
#include "platform/objects.h"

namespace larkspur::platform::text {

// ---------------------------------------------------------------------------------------------
// Face resolution
// ---------------------------------------------------------------------------------------------
// The face a name resolves to. `bold` / `italic` say whether the file itself has that style;
// a requested style the file lacks is synthesised when glyphs are rendered.
struct FaceMatch {
  std::string file;
  int index = 0;       // face index inside the file
  std::string family;  // the matched face's family name, e.g. "Liberation Sans"
  std::string style;   // e.g. "Bold Italic"
  bool bold = false;
  bool italic = false;
};

// The installed family a face name is substituted by. The names that forms usually carry map to
// metric-compatible or look-alike faces; any other name (including "System" and "") is tried as
// an installed family first and falls back to the sans face.
//   "MS Sans Serif", "Microsoft Sans Serif", "Tahoma", "Arial", "System"  -> Liberation Sans
//   "Verdana"                                                            -> DejaVu Sans
//   "Times New Roman"                                                    -> Liberation Serif
//   "Courier New"                                                        -> Liberation Mono
// Returns an empty view for a name without a substitute. Matching ignores ASCII case.
std::string_view SubstituteFamily(std::string_view faceName);

// Resolves a face name (in the narrow character set, treated as Latin-1) and style to a file.
// Never fails while any scalable font is installed; with none, the result has an empty file.
const FaceMatch& ResolveFace(std::string_view faceName, bool bold, bool italic);

// ---------------------------------------------------------------------------------------------
// Glyphs and font instances
// ---------------------------------------------------------------------------------------------
// An antialiased glyph image: 8-bit coverage rows, `width` bytes each, placed `left` pixels
// right of the pen position and `top` rows above the baseline.
struct Glyph {
  int16_t left = 0;
  int16_t top = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  int32_t advance = 0;  // whole pixels
  std::vector<uint8_t> coverage;
};

struct SizedFace;  // platform/text.cpp

// Largest em size a font is rendered at; larger requests are clamped so that a hostile LOGFONT
// cannot make us allocate giant glyph images.
inline constexpr int kMaxPixelSize = 512;

class FontInstance {
 public:
  FontInstance(std::shared_ptr<SizedFace> sized, const FaceMatch* face, bool underline,
               bool strikeOut);
  // Another instance drawing exactly as this one, over the same sized face and glyphs: a thread
  // keeps copies of its own, so that the counts of the instances its font objects hold are
  // written by it alone.
  std::shared_ptr<const FontInstance> Copy() const;
  ~FontInstance();
  FontInstance(const FontInstance&) = delete;
  FontInstance& operator=(const FontInstance&) = delete;

  // Line metrics in pixels. Height() = Ascent() + Descent() is the line height (no external
  // leading).
  int PixelSize() const;  // em size
  int Ascent() const;
  int Descent() const;
  int Height() const { return Ascent() + Descent(); }

  // Decoration lines: the first row of each, counted downwards from the baseline (the strikeout
  // offset is negative: above the baseline), and their thickness in rows.
  int UnderlineOffset() const;
  int UnderlineThickness() const;
  int StrikeOutOffset() const;
  int StrikeOutThickness() const;

  bool Underline() const { return underline_; }
  bool StrikeOut() const { return strikeOut_; }
  bool SyntheticBold() const;
  bool SyntheticItalic() const;
  const FaceMatch& Face() const { return *face_; }

  // The glyph of a code point (the face's .notdef glyph for a code point it lacks). Rendered on
  // first use and kept; the reference stays valid for the life of the instance.
  const Glyph& GlyphFor(char32_t codePoint) const;

 private:
  std::shared_ptr<SizedFace> sized_;
  const FaceMatch* face_;  // owned by the resolution cache, which never shrinks
  bool underline_;
  bool strikeOut_;
};

// The instance for a logical font at a resolution (pixels per inch). The resolution only decides
// the default size of lfHeight 0. lfHeight < 0 asks for an em size of -lfHeight pixels, > 0 for a
// cell (ascent + descent) of lfHeight pixels; both are clamped to 1 .. kMaxPixelSize. Returns
// null only when no font file can be opened at all.
std::shared_ptr<const FontInstance> InstanceFor(const gdi::LOGFONTA& logFont, int dpi);

// The instance of a font object, resolved on first use and kept in the object (per resolution);
// valid while the object is. A stock font, which every thread shares, keeps nothing: its
// instances are the engine's for good.
const FontInstance* InstanceOf(FontObject& font, int dpi);

// ---------------------------------------------------------------------------------------------
// Test hooks
// ---------------------------------------------------------------------------------------------
struct CacheStats {
  int fontconfigQueries = 0;  // face resolutions that asked fontconfig (or the bundled fonts)
  int facesOpened = 0;        // font files opened
  int sizedFaces = 0;         // sized faces created
  int instances = 0;          // font instances created
  int glyphsRendered = 0;     // glyph images rendered
  int instancesCached = 0;    // instances held by the cache now
  int sizedFacesCached = 0;   // sized faces held by the cache now
};
CacheStats Stats();

// Frees the font engine (FreeType, the font configuration and every cache) when nothing outside
// it holds an instance any more, and says whether it did. For the library's unloading only:
// nothing may use fonts afterwards.
bool ReleaseEngine();

}  // namespace larkspur::platform::text
