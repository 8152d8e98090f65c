// Fonts of the software drawing platform: fontconfig finds the face (in the browser build, which
// has no fontconfig, the fonts it carries do: platform/font_bundle.h), FreeType renders it, and
// every step is cached by us (not by FreeType's own cache subsystem, whose manager reads memory
// it never initialised unless the library is made with a zero-filling allocator).
//
// Every use of FreeType and fontconfig, and every change to the caches, happens under the
// engine's lock. What drawing reads again and again needs none: a thread's recent instances are
// its own, and a glyph image, once published through its atomic slot, never changes.
//
// Sections:
//   [Engine]      the process-wide font engine and its caches
//   [Resolution]  face name + style -> font file
//   [Sizing]      font file + pixel size + synthetic style -> sized face and line metrics
//   [Glyphs]      coverage images per sized face
//   [Instances]   LOGFONT content + resolution -> FontInstance
#include "platform/text.h"

#ifndef LARKSPUR_BUNDLED_FONTS
#include <fontconfig/fontconfig.h>
#endif
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/font_bundle.h"

namespace larkspur::platform::text {

// =============================================================================================
// [Engine]
// =============================================================================================
namespace {

struct SizedKey {
  FT_Face face;
  int pixelSize;
  bool syntheticBold;
  bool syntheticItalic;
  auto operator<=>(const SizedKey&) const = default;
};

// The identity of a logical font as far as drawing can tell: the fields that change pixels,
// normalised so that LOGFONTs that draw the same share one instance.
struct InstanceKey {
  int32_t height = 0;  // lfHeight, with 0 already replaced by the default for the resolution
  uint8_t bold = 0, italic = 0, underline = 0, strikeOut = 0;
  std::array<char, gdi::LF_FACESIZE> face{};  // up to the first NUL, the rest zero
  friend bool operator==(const InstanceKey&, const InstanceKey&) = default;
};

struct InstanceKeyHash {
  size_t operator()(const InstanceKey& k) const {
    // FNV-1a over the fields; the face name bytes dominate and are short.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint8_t byte) {
      h ^= byte;
      h *= 1099511628211ull;
    };
    for (int shift = 0; shift < 32; shift += 8) mix(uint8_t(uint32_t(k.height) >> shift));
    mix(uint8_t(k.bold | (k.italic << 1) | (k.underline << 2) | (k.strikeOut << 3)));
    for (char c : k.face) {
      if (c == 0) break;
      mix(uint8_t(c));
    }
    return size_t(h);
  }
};

// How many instances and sized faces may pile up before the unreferenced ones are dropped.
constexpr size_t kInstanceCacheLimit = 64;
constexpr size_t kSizedCacheLimit = 64;

struct Engine {
  // Recursive: a sized face let go of under the lock (an eviction) takes it again to free its
  // FreeType size.
  std::recursive_mutex mutex;
  FT_Library library = nullptr;
#ifndef LARKSPUR_BUNDLED_FONTS
  FcConfig* config = nullptr;
#endif
  // Resolutions never leave the cache: a FontInstance points at its FaceMatch.
  std::unordered_map<std::string, std::unique_ptr<FaceMatch>> resolutions;
  std::map<std::pair<std::string, int>, FT_Face> faces;  // file, face index; null: unusable
  std::map<SizedKey, std::shared_ptr<SizedFace>> sized;
  std::unordered_map<InstanceKey, std::shared_ptr<const FontInstance>, InstanceKeyHash> instances;
  // Instances of stock fonts, which no font object may keep for itself: kept here for good.
  std::unordered_map<InstanceKey, std::shared_ptr<const FontInstance>, InstanceKeyHash> pinned;
  CacheStats stats;
};

using EngineLock = std::lock_guard<std::recursive_mutex>;

// The engine outlives every static of ours: font objects in the platform's tables may outlive
// them, and their instances must still be able to release their sizes at exit. Only
// ReleaseEngine, once nothing holds an instance, takes it down.
Engine* MakeEngine() {
  auto* e = new Engine;
  if (FT_Init_FreeType(&e->library) != 0) e->library = nullptr;
#ifndef LARKSPUR_BUNDLED_FONTS
  e->config = FcInitLoadConfigAndFonts();
#endif
  return e;
}

Engine*& EnginePointer() {
  static Engine* engine = MakeEngine();
  return engine;
}

Engine& TheEngine() {
  return *EnginePointer();
}

int RoundHalfEven(double v) {
  return int(std::nearbyint(v));
}

}  // namespace

CacheStats Stats() {
  Engine& engine = TheEngine();
  EngineLock lock(engine.mutex);
  CacheStats stats = engine.stats;
  stats.instancesCached = int(engine.instances.size());
  stats.sizedFacesCached = int(engine.sized.size());
  return stats;
}

bool ReleaseEngine() {
  Engine*& pointer = EnginePointer();
  if (pointer == nullptr) return true;
  Engine& engine = *pointer;
  {
    EngineLock lock(engine.mutex);
    auto heldElsewhere = [](const auto& map) {
      return std::any_of(map.begin(), map.end(),
                         [](const auto& entry) { return entry.second.use_count() > 1; });
    };
    // Stock fonts' instances are pinned as well as cached, and lent only for a call.
    engine.pinned.clear();
    if (heldElsewhere(engine.instances)) return false;
    engine.instances.clear();
    // A size is held by instances alone; one still held belongs to a thread's copy.
    if (heldElsewhere(engine.sized)) return false;
    engine.sized.clear();
    for (auto& [key, face] : engine.faces)
      if (face != nullptr) FT_Done_Face(face);
    engine.faces.clear();
  }
  if (engine.library != nullptr) FT_Done_FreeType(engine.library);
#ifndef LARKSPUR_BUNDLED_FONTS
  if (engine.config != nullptr) FcConfigDestroy(engine.config);
#endif
  delete pointer;
  pointer = nullptr;
  return true;
}

// =============================================================================================
// [Resolution]
// =============================================================================================
namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

#ifndef LARKSPUR_BUNDLED_FONTS
// The narrow character set of face names is treated as Latin-1; fontconfig wants UTF-8.
std::string Latin1ToUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    const auto c = uint8_t(ch);
    if (c < 0x80) {
      out.push_back(char(c));
    } else {
      out.push_back(char(0xC0 | (c >> 6)));
      out.push_back(char(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

FaceMatch MatchWithFontconfig(Engine& engine, std::string_view faceName, bool bold, bool italic) {
  FaceMatch result;
  if (engine.config == nullptr) return result;
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return result;

  const std::string_view substitute = SubstituteFamily(faceName);
  if (!substitute.empty()) {
    const std::string family(substitute);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  } else if (!faceName.empty()) {
    const std::string family = Latin1ToUtf8(faceName);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  }
  for (const char* family : kFallbackFamilies)
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(engine.config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);

  FcResult status = FcResultNoMatch;
  FcPattern* match = FcFontMatch(engine.config, pattern, &status);
  FcPatternDestroy(pattern);
  ++engine.stats.fontconfigQueries;
  if (match == nullptr) return result;

  FcChar8* text = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &text) == FcResultMatch && text != nullptr)
    result.file = reinterpret_cast<const char*>(text);
  if (FcPatternGetString(match, FC_FAMILY, 0, &text) == FcResultMatch && text != nullptr)
    result.family = reinterpret_cast<const char*>(text);
  if (FcPatternGetString(match, FC_STYLE, 0, &text) == FcResultMatch && text != nullptr)
    result.style = reinterpret_cast<const char*>(text);
  int value = 0;
  if (FcPatternGetInteger(match, FC_INDEX, 0, &value) == FcResultMatch) result.index = value;
  if (FcPatternGetInteger(match, FC_WEIGHT, 0, &value) == FcResultMatch)
    result.bold = value >= FC_WEIGHT_DEMIBOLD;
  if (FcPatternGetInteger(match, FC_SLANT, 0, &value) == FcResultMatch)
    result.italic = value != FC_SLANT_ROMAN;
  FcPatternDestroy(match);
  return result;
}
#endif

FaceMatch MatchFace(Engine& engine, std::string_view faceName, bool bold, bool italic) {
#ifdef LARKSPUR_BUNDLED_FONTS
  ++engine.stats.fontconfigQueries;
  return MatchBundledFace(faceName, bold, italic);
#else
  return MatchWithFontconfig(engine, faceName, bold, italic);
#endif
}

}  // namespace

std::string_view SubstituteFamily(std::string_view faceName) {
  struct Row {
    std::string_view name;
    std::string_view family;
  };
  static constexpr Row kTable[] = {
      {"MS Sans Serif", "Liberation Sans"}, {"Microsoft Sans Serif", "Liberation Sans"},
      {"MS Shell Dlg", "Liberation Sans"},  {"MS Shell Dlg 2", "Liberation Sans"},
      {"Tahoma", "Liberation Sans"},        {"Arial", "Liberation Sans"},
      {"Helvetica", "Liberation Sans"},     {"System", "Liberation Sans"},
      {"Verdana", "DejaVu Sans"},           {"Times New Roman", "Liberation Serif"},
      {"Times", "Liberation Serif"},        {"MS Serif", "Liberation Serif"},
      {"Courier New", "Liberation Mono"},   {"Courier", "Liberation Mono"},
  };
  for (const Row& row : kTable)
    if (EqualsIgnoringCase(row.name, faceName)) return row.family;
  return {};
}

namespace {

const FaceMatch& ResolveLocked(Engine& engine, std::string_view faceName, bool bold, bool italic) {
  std::string key(faceName);
  key.push_back('\0');
  key.push_back(bold ? 'b' : '-');
  key.push_back(italic ? 'i' : '-');
  auto it = engine.resolutions.find(key);
  if (it == engine.resolutions.end()) {
    auto match = std::make_unique<FaceMatch>(MatchFace(engine, faceName, bold, italic));
    it = engine.resolutions.emplace(std::move(key), std::move(match)).first;
  }
  return *it->second;
}

}  // namespace

const FaceMatch& ResolveFace(std::string_view faceName, bool bold, bool italic) {
  Engine& engine = TheEngine();
  EngineLock lock(engine.mutex);
  return ResolveLocked(engine, faceName, bold, italic);
}

// =============================================================================================
// [Sizing]
// =============================================================================================
struct SizedFace {
  FT_Face face = nullptr;
  FT_Size size = nullptr;
  int pixelSize = 0;
  bool syntheticBold = false;
  bool syntheticItalic = false;
  FT_Pos boldStrength = 0;  // 26.6 pixels added to each outline's width and to its advance

  int ascent = 0;
  int descent = 0;
  int underlineOffset = 0;
  int underlineThickness = 1;
  int strikeOutOffset = 0;
  int strikeOutThickness = 1;

  // The glyph images rendered so far, each published once in the slot of its code point and
  // never changed after. Latin-1, nearly all a caption holds, sits in a flat table; the rest
  // of Unicode in pages of 256 made on first use. Slots are read without the engine's lock;
  // everything else here changes only under it.
  using GlyphSlots = std::array<std::atomic<const Glyph*>, 256>;
  static constexpr size_t kPages = 0x110000 / 256;
  GlyphSlots low{};
  std::atomic<std::array<std::atomic<GlyphSlots*>, kPages>*> high{nullptr};
  std::vector<std::unique_ptr<Glyph>> glyphs;
  std::vector<std::unique_ptr<GlyphSlots>> pages;
  std::unique_ptr<std::array<std::atomic<GlyphSlots*>, kPages>> directory;

  SizedFace() = default;
  SizedFace(const SizedFace&) = delete;
  SizedFace& operator=(const SizedFace&) = delete;
  ~SizedFace();

  // The slot of a code point, or null while its page does not exist.
  const std::atomic<const Glyph*>* Find(char32_t codePoint) const {
    if (codePoint < 256) return &low[codePoint];
    const auto* dir = high.load(std::memory_order_acquire);
    if (dir == nullptr) return nullptr;
    const GlyphSlots* page = (*dir)[codePoint >> 8].load(std::memory_order_acquire);
    return page ? &(*page)[codePoint & 0xFF] : nullptr;
  }
  // The slot of a code point, its page made if need be; under the engine's lock.
  std::atomic<const Glyph*>& Make(char32_t codePoint) {
    if (codePoint < 256) return low[codePoint];
    if (directory == nullptr) {
      directory = std::make_unique<std::array<std::atomic<GlyphSlots*>, kPages>>();
      for (auto& entry : *directory) entry.store(nullptr, std::memory_order_relaxed);
      high.store(directory.get(), std::memory_order_release);
    }
    std::atomic<GlyphSlots*>& entry = (*directory)[codePoint >> 8];
    if (entry.load(std::memory_order_relaxed) == nullptr) {
      pages.push_back(std::make_unique<GlyphSlots>());
      for (auto& slot : *pages.back()) slot.store(nullptr, std::memory_order_relaxed);
      entry.store(pages.back().get(), std::memory_order_release);
    }
    return (*entry.load(std::memory_order_relaxed))[codePoint & 0xFF];
  }
};

namespace {

FT_Face OpenFace(Engine& engine, const std::string& file, int index) {
  if (engine.library == nullptr || file.empty()) return nullptr;
  auto key = std::make_pair(file, index);
  auto it = engine.faces.find(key);
  if (it != engine.faces.end()) return it->second;
  FT_Face face = nullptr;
  if (FT_New_Face(engine.library, file.c_str(), index, &face) != 0) {
    face = nullptr;
  } else if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
    // Bitmap-only faces cannot be sized freely; treat them as unusable.
    FT_Done_Face(face);
    face = nullptr;
  }
  if (face != nullptr) {
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    ++engine.stats.facesOpened;
  }
  engine.faces.emplace(std::move(key), face);
  return face;
}

// Design-unit ascent and descent of the cell: the OS/2 table's Windows metrics when present
// (they are what the platform's cell height has always meant), else the horizontal header's.
void CellUnits(FT_Face face, double* ascent, double* descent) {
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    *ascent = os2->usWinAscent;
    *descent = os2->usWinDescent;
  } else {
    *ascent = face->ascender;
    *descent = -face->descender;
  }
  if (*ascent + *descent <= 0) {
    *ascent = face->units_per_EM * 0.8;
    *descent = face->units_per_EM * 0.2;
  }
}

void ComputeMetrics(SizedFace& s) {
  FT_Face face = s.face;
  const double scale = double(s.pixelSize) / face->units_per_EM;
  double ascentUnits = 0, descentUnits = 0;
  CellUnits(face, &ascentUnits, &descentUnits);
  s.ascent = std::max(1, RoundHalfEven(ascentUnits * scale));
  s.descent = std::max(0, RoundHalfEven(descentUnits * scale));

  // Underline: FreeType gives the centre of the stroke (negative: below the baseline). Rows are
  // counted from the first row under the baseline; keep the stroke inside the cell.
  const double ulThickness = std::max(1.0, double(face->underline_thickness) * scale);
  s.underlineThickness = std::max(1, RoundHalfEven(ulThickness));
  const double ulCentre = -double(face->underline_position) * scale;
  s.underlineOffset = std::max(0, RoundHalfEven(ulCentre - s.underlineThickness / 2.0));
  if (s.underlineOffset + s.underlineThickness > s.descent)
    s.underlineOffset = std::max(0, s.descent - s.underlineThickness);

  // Strikeout: the OS/2 stroke (its top edge above the baseline), else half the x-height.
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  double strikeTop = 0, strikeSize = 0;
  if (os2 != nullptr && os2->version != 0xFFFF && os2->yStrikeoutPosition > 0) {
    strikeTop = os2->yStrikeoutPosition * scale;
    strikeSize = os2->yStrikeoutSize * scale;
  } else {
    const double xHeight =
        (os2 != nullptr && os2->version != 0xFFFF && os2->version >= 2 && os2->sxHeight > 0)
            ? os2->sxHeight * scale
            : ascentUnits * scale * 0.5;
    strikeTop = xHeight / 2 + ulThickness / 2;
    strikeSize = ulThickness;
  }
  s.strikeOutThickness = std::max(1, RoundHalfEven(strikeSize));
  s.strikeOutOffset = -std::max(1, RoundHalfEven(strikeTop));
  s.strikeOutOffset = std::max(s.strikeOutOffset, -s.ascent);
}

std::shared_ptr<SizedFace> SizedFor(Engine& engine, FT_Face face, int pixelSize, bool syntheticBold,
                                    bool syntheticItalic) {
  const SizedKey key{face, pixelSize, syntheticBold, syntheticItalic};
  auto it = engine.sized.find(key);
  if (it != engine.sized.end()) return it->second;

  if (engine.sized.size() >= kSizedCacheLimit) {
    std::erase_if(engine.sized, [](const auto& entry) { return entry.second.use_count() == 1; });
  }
  auto s = std::make_shared<SizedFace>();
  s->face = face;
  s->pixelSize = pixelSize;
  s->syntheticBold = syntheticBold;
  s->syntheticItalic = syntheticItalic;
  if (FT_New_Size(face, &s->size) != 0) {
    s->size = nullptr;
    return nullptr;
  }
  FT_Activate_Size(s->size);
  if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0) return nullptr;
  // Synthetic bold widens each stem by about a 24th of the em, at least one pixel.
  s->boldStrength = FT_Pos(std::max(1, (pixelSize + 12) / 24)) * 64;
  ComputeMetrics(*s);
  ++engine.stats.sizedFaces;
  engine.sized.emplace(key, s);
  return s;
}

}  // namespace

// =============================================================================================
// [Glyphs]
// =============================================================================================
namespace {

// Light hinting: vertical-only, which keeps small sizes crisp without distorting the shapes,
// and whole-pixel advances. No kerning: the platform's text output places glyphs by their
// advance widths alone.
constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP;

// The shear of a synthesised italic: about 12 degrees.
constexpr FT_Matrix kItalicShear = {0x10000, 0x0366A, 0, 0x10000};

Glyph Render(Engine& engine, SizedFace& s, char32_t codePoint) {
  Glyph g;
  FT_Face face = s.face;
  if (FT_Activate_Size(s.size) != 0) return g;
  const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(codePoint));  // 0: .notdef
  if (FT_Load_Glyph(face, index, kLoadFlags) != 0) return g;
  FT_GlyphSlot slot = face->glyph;
  FT_Pos advance = slot->advance.x;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    if (s.syntheticBold) {
      FT_Outline_EmboldenXY(&slot->outline, s.boldStrength, 0);
      advance += s.boldStrength;
    }
    if (s.syntheticItalic) FT_Outline_Transform(&slot->outline, &kItalicShear);
  }
  g.advance = int32_t((advance + 32) >> 6);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return g;
  ++engine.stats.glyphsRendered;

  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.buffer == nullptr) return g;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return g;
  g.left = int16_t(std::clamp(slot->bitmap_left, -30000, 30000));
  g.top = int16_t(std::clamp(slot->bitmap_top, -30000, 30000));
  g.width = uint16_t(std::min(bitmap.width, 60000u));
  g.height = uint16_t(std::min(bitmap.rows, 60000u));
  g.coverage.resize(size_t(g.width) * g.height);
  const int grays = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
  for (unsigned y = 0; y < g.height; ++y) {
    const unsigned char* src = bitmap.buffer + ptrdiff_t(y) * bitmap.pitch;
    uint8_t* dst = g.coverage.data() + size_t(y) * g.width;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
      for (unsigned x = 0; x < g.width; ++x) dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    } else if (grays == 255) {
      std::memcpy(dst, src, g.width);
    } else {
      for (unsigned x = 0; x < g.width; ++x) dst[x] = uint8_t(src[x] * 255 / grays);
    }
  }
  return g;
}

}  // namespace

FontInstance::FontInstance(std::shared_ptr<SizedFace> sized, const FaceMatch* face, bool underline,
                           bool strikeOut)
    : sized_(std::move(sized)), face_(face), underline_(underline), strikeOut_(strikeOut) {}
FontInstance::~FontInstance() = default;

std::shared_ptr<const FontInstance> FontInstance::Copy() const {
  return std::make_shared<const FontInstance>(sized_, face_, underline_, strikeOut_);
}

int FontInstance::PixelSize() const {
  return sized_->pixelSize;
}
int FontInstance::Ascent() const {
  return sized_->ascent;
}
int FontInstance::Descent() const {
  return sized_->descent;
}
int FontInstance::UnderlineOffset() const {
  return sized_->underlineOffset;
}
int FontInstance::UnderlineThickness() const {
  return sized_->underlineThickness;
}
int FontInstance::StrikeOutOffset() const {
  return sized_->strikeOutOffset;
}
int FontInstance::StrikeOutThickness() const {
  return sized_->strikeOutThickness;
}
bool FontInstance::SyntheticBold() const {
  return sized_->syntheticBold;
}
bool FontInstance::SyntheticItalic() const {
  return sized_->syntheticItalic;
}

SizedFace::~SizedFace() {
  // The face is shared with other sizes, which other threads may be rendering from.
  if (size != nullptr) {
    Engine& engine = TheEngine();
    EngineLock lock(engine.mutex);
    FT_Done_Size(size);
  }
}

const Glyph& FontInstance::GlyphFor(char32_t codePoint) const {
  SizedFace& s = *sized_;
  // Beyond Unicode: a noncharacter, which every face draws as its .notdef glyph.
  if (codePoint > 0x10FFFF) codePoint = 0x10FFFF;
  if (const auto* slot = s.Find(codePoint))
    if (const Glyph* glyph = slot->load(std::memory_order_acquire)) return *glyph;
  Engine& engine = TheEngine();
  EngineLock lock(engine.mutex);
  std::atomic<const Glyph*>& slot = s.Make(codePoint);
  if (const Glyph* glyph = slot.load(std::memory_order_relaxed)) return *glyph;  // another thread's
  s.glyphs.push_back(std::make_unique<Glyph>(Render(engine, s, codePoint)));
  slot.store(s.glyphs.back().get(), std::memory_order_release);
  return *s.glyphs.back();
}

// =============================================================================================
// [Instances]
// =============================================================================================
namespace {

// The size of lfHeight 0: a 12-pixel cell at 96 pixels per inch.
int DefaultCellHeight(int dpi) {
  if (dpi <= 0) dpi = 96;
  return std::max(1, RoundHalfEven(12.0 * dpi / 96.0));
}

InstanceKey KeyOf(const gdi::LOGFONTA& lf, int dpi) {
  InstanceKey key;
  key.height = lf.lfHeight != 0 ? lf.lfHeight : DefaultCellHeight(dpi);
  key.bold = lf.lfWeight >= 600;
  key.italic = lf.lfItalic != 0;
  key.underline = lf.lfUnderline != 0;
  key.strikeOut = lf.lfStrikeOut != 0;
  for (int i = 0; i < gdi::LF_FACESIZE && lf.lfFaceName[i] != 0; ++i)
    key.face[size_t(i)] = lf.lfFaceName[i];
  return key;
}

// lfHeight < 0: the em is -lfHeight pixels. lfHeight > 0: the cell (ascent + descent) is
// lfHeight pixels, so the em is scaled down by the face's cell-to-em ratio.
int PixelSizeFor(FT_Face face, int32_t height) {
  double em = 0;
  if (height < 0) {
    em = -double(height);
  } else {
    double ascent = 0, descent = 0;
    CellUnits(face, &ascent, &descent);
    em = double(height) * face->units_per_EM / (ascent + descent);
  }
  em = std::clamp(em, 1.0, double(kMaxPixelSize));
  return std::clamp(RoundHalfEven(em), 1, kMaxPixelSize);
}

std::shared_ptr<const FontInstance> Build(Engine& engine, const InstanceKey& key) {
  const std::string_view faceName(key.face.data(), strnlen(key.face.data(), key.face.size()));
  const FaceMatch* match = &ResolveLocked(engine, faceName, key.bold, key.italic);
  FT_Face face = OpenFace(engine, match->file, match->index);
  if (face == nullptr) {
    // The matched file cannot be used: fall back to the plain sans face.
    match = &ResolveLocked(engine, "", key.bold, key.italic);
    face = OpenFace(engine, match->file, match->index);
    if (face == nullptr) return nullptr;
  }
  const int pixelSize = PixelSizeFor(face, key.height);
  auto sized =
      SizedFor(engine, face, pixelSize, key.bold && !match->bold, key.italic && !match->italic);
  if (sized == nullptr) return nullptr;
  ++engine.stats.instances;
  return std::make_shared<const FontInstance>(std::move(sized), match, key.underline != 0,
                                              key.strikeOut != 0);
}

}  // namespace

namespace {

std::shared_ptr<const FontInstance> CachedInstance(Engine& engine, const InstanceKey& key) {
  EngineLock lock(engine.mutex);
  auto it = engine.instances.find(key);
  if (it != engine.instances.end()) return it->second;
  if (engine.instances.size() >= kInstanceCacheLimit) {
    std::erase_if(engine.instances,
                  [](const auto& entry) { return entry.second.use_count() == 1; });
  }
  auto instance = Build(engine, key);
  if (instance != nullptr) engine.instances.emplace(key, instance);
  return instance;
}

// The instances a thread used last, so that the per-repaint CreateFontIndirectA + DrawTextA
// finds its instance without the engine's lock. They are the thread's own copies of the cache's:
// a font object holds its instance by a counted reference, and a count every thread's repaints
// changed would be a cache line they all fight over.
struct RecentInstances {
  static constexpr size_t kCount = 4;
  std::array<InstanceKey, kCount> keys{};
  std::array<std::shared_ptr<const FontInstance>, kCount> instances;
  size_t next = 0;
};

}  // namespace

std::shared_ptr<const FontInstance> InstanceFor(const gdi::LOGFONTA& logFont, int dpi) {
  thread_local RecentInstances recent;
  const InstanceKey key = KeyOf(logFont, dpi);
  for (size_t i = 0; i < RecentInstances::kCount; ++i)
    if (recent.instances[i] != nullptr && recent.keys[i] == key) return recent.instances[i];
  auto shared = CachedInstance(TheEngine(), key);
  if (shared == nullptr) return nullptr;
  auto instance = shared->Copy();
  recent.keys[recent.next] = key;
  recent.instances[recent.next] = instance;
  recent.next = (recent.next + 1) % RecentInstances::kCount;
  return instance;
}

const FontInstance* InstanceOf(FontObject& font, int dpi) {
  if (font.stock) {
    Engine& engine = TheEngine();
    const InstanceKey key = KeyOf(font.logFont, dpi);
    EngineLock lock(engine.mutex);
    auto& pinned = engine.pinned[key];
    if (pinned == nullptr) pinned = CachedInstance(engine, key);
    return pinned.get();
  }
  // Only the default height depends on the resolution, so other fonts keep their instance when
  // contexts of different resolutions take turns with them.
  if (font.instance == nullptr || (font.logFont.lfHeight == 0 && font.instanceDpi != dpi)) {
    font.instance = InstanceFor(font.logFont, dpi);
    font.instanceDpi = dpi;
  }
  return font.instance.get();
}

}  // namespace larkspur::platform::text
