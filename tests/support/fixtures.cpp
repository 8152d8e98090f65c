// Reading and replaying the reference drawings.
#include "tests/support/fixtures.h"

#include <fstream>
#include <map>
#include <sstream>

#include "larkspur/gdi.h"
#include "platform/objects.h"
#include "platform/png.h"

namespace larkspur::testing {

using nlohmann::json;

namespace {

// Sets `ok` from the open alone, so a missing file can be told from an empty one: both return an
// empty string, but only the missing one leaves `ok` false.
std::string ReadFile(const std::filesystem::path& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = bool(in);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// [r, g, b] or [r, g, b, a] as a pixel value (alpha in the top byte).
uint32_t ColorOf(const json& v) {
  // Red goes into the low byte: [255, 127, 0] becomes 0x007FFF, and with a fourth entry of 128 it
  // becomes 0x80007FFF. A list with fewer than three entries throws from `at`.
  uint32_t c =
      RGB(uint8_t(v.at(0).get<int>()), uint8_t(v.at(1).get<int>()), uint8_t(v.at(2).get<int>()));
  // The cast to uint32_t comes before the shift, because an alpha of 128 or more would not fit a
  // signed int once moved up 24 bits.
  if (v.size() > 3) c |= uint32_t(uint8_t(v.at(3).get<int>())) << 24;
  return c;
}

// The four numbers are edges in the order left, top, right, bottom, not a corner with a width and
// height.
RECT RectOf(const json& v) {
  return RECT{v.at(0).get<int>(), v.at(1).get<int>(), v.at(2).get<int>(), v.at(3).get<int>()};
}

// One surface of a replay: a memory context with a bitmap of its own selected.
struct Surface {
  gdi::HDC dc;
  gdi::HBITMAP bitmap;
  gdi::HBITMAP original;  // what the context held before
};

// Carries out the calls of one case. Surfaces and icons are kept by name, so that later calls can
// refer to them, and belong to this object until its destructor frees them. Operations return
// false on failure and leave the reason in `error`; a missing or mistyped JSON field throws
// instead, which the caller must catch.
class Replayer {
 public:
  // Each context gets its first bitmap back before anything is deleted, since GDI does not delete
  // a bitmap that is still selected into a context.
  ~Replayer() {
    for (auto& [name, icon] : icons_) gdi::DestroyIcon(icon);
    for (auto& [name, s] : surfaces_) {
      gdi::SelectObject(s.dc, s.original);
      gdi::DeleteObject(s.bitmap);
      gdi::DeleteDC(s.dc);
    }
  }

  bool CreateSurface(const std::string& name, const std::string& format, int width, int height,
                     const json& background) {
    // A second surface under the same name would overwrite the map entry and lose the only handles
    // to the first, which the destructor could then no longer free.
    if (surfaces_.count(name)) return Fail("surface " + name + " exists already");
    const bool mono = format == "mono";
    if (!mono && format != "rgb32") return Fail("unknown format " + format);
    Surface s;
    s.dc = gdi::CreateCompatibleDC({});
    s.bitmap = gdi::CreateBitmap(width, height, 1, mono ? 1 : 32, nullptr);
    // The surface is not in the map yet, so the destructor would not see it; whichever half was
    // made has to be released here.
    if (!s.dc || !s.bitmap) {
      if (s.bitmap) gdi::DeleteObject(s.bitmap);
      if (s.dc) gdi::DeleteDC(s.dc);
      return Fail("cannot create surface " + name);
    }
    s.original = gdi::SelectObject(s.dc, s.bitmap);
    surfaces_[name] = s;
    // Background pixels are written straight into the bitmap, like the Pixels operation.
    platform::Bitmap& b = platform::Resolve(s.bitmap)->ForOverwrite();
    const uint32_t color = ColorOf(background) & 0xFFFFFF;
    if (mono) {
      // Only pure white sets the monochrome pixel to 1; any other background, even a light grey,
      // gives 0.
      std::fill_n(b.MonoData(), b.Count(), color == 0xFFFFFF ? 1 : 0);
    } else {
      std::fill_n(b.Data(), b.Count(), color);
    }
    return true;
  }

  bool Run(const json& call) {
    const std::string op = call.at("op").get<std::string>();
    if (op == "CreateSurface") {
      return CreateSurface(call.at("name"), call.at("format"), call.at("width"), call.at("height"),
                           call.at("background"));
    }
    if (op == "CreateIconIndirect") return CreateIcon(call);
    // The operations from here on draw into an existing surface named by "dc". The two above have
    // no such field and must be handled before this lookup.
    Surface* s = Find(call.at("dc").get<std::string>());
    if (!s) return false;
    const gdi::HDC dc = s->dc;
    if (op == "Pixels") return Pixels(*s, call);
    if (op == "RoundRect" || op == "Line") {
      const json& p = call.at("pen");
      const int style = p.at("style") == "PS_INSIDEFRAME" ? gdi::PS_INSIDEFRAME : gdi::PS_SOLID;
      const gdi::HPEN pen = gdi::CreatePen(style, p.at("width"), ColorOf(p.at("color")));
      if (!pen) return Fail("CreatePen failed");
      const gdi::HPEN oldPen = gdi::SelectObject(dc, pen);
      // `ok` gathers the result while the code runs on to the clean-up, so that a failed drawing
      // call still restores and deletes the pen.
      bool ok = bool(oldPen);
      if (op == "RoundRect") {
        const gdi::HBRUSH brush = gdi::CreateSolidBrush(ColorOf(call.at("brush")));
        const gdi::HBRUSH oldBrush = gdi::SelectObject(dc, brush);
        const RECT r = RectOf(call.at("rect"));
        const json& e = call.at("ellipse");
        // The tests on the brush come first, so nothing is drawn with a brush that could not be
        // made or selected.
        ok = ok && brush && oldBrush &&
             gdi::RoundRect(dc, r.left, r.top, r.right, r.bottom, e.at(0), e.at(1));
        gdi::SelectObject(dc, oldBrush);
        // DeleteObject stands on the left of && so that it runs even when `ok` is already false.
        // The old brush has to be selected back before this.
        ok = gdi::DeleteObject(brush) && ok;
      } else {
        const json& from = call.at("from");
        const json& to = call.at("to");
        ok = ok && gdi::MoveToEx(dc, from.at(0), from.at(1), nullptr) &&
             gdi::LineTo(dc, to.at(0), to.at(1));
      }
      gdi::SelectObject(dc, oldPen);
      ok = gdi::DeleteObject(pen) && ok;
      return ok || Fail(op + " failed");
    }
    if (op == "FrameRect" || op == "FillRect") {
      const gdi::HBRUSH brush = gdi::CreateSolidBrush(ColorOf(call.at("brush")));
      const RECT r = RectOf(call.at("rect"));
      const int result =
          op == "FrameRect" ? gdi::FrameRect(dc, &r, brush) : gdi::FillRect(dc, &r, brush);
      // The brush is deleted before the result is looked at, so it is freed on both outcomes. It
      // was passed as an argument and never selected, so there is nothing to restore.
      const bool deleted = gdi::DeleteObject(brush);
      return (result != 0 && deleted) || Fail(op + " failed");
    }
    if (op == "SetPixelV") {
      // Outside the surface SetPixelV fails, as it should; the picture shows the rest.
      gdi::SetPixelV(dc, call.at("x"), call.at("y"), ColorOf(call.at("color")));
      return true;
    }
    if (op == "DrawFocusRect") {
      const RECT r = RectOf(call.at("rect"));
      return gdi::DrawFocusRect(dc, &r) || Fail("DrawFocusRect failed");
    }
    // The colour stays set in the context for later calls. In GDI the text and background colours
    // also decide how a BitBlt converts between monochrome and colour, so the order of calls in a
    // case matters.
    if (op == "SetBkColor") {
      return gdi::SetBkColor(dc, ColorOf(call.at("color"))) != gdi::CLR_INVALID ||
             Fail("SetBkColor failed");
    }
    if (op == "SetTextColor") {
      return gdi::SetTextColor(dc, ColorOf(call.at("color"))) != gdi::CLR_INVALID ||
             Fail("SetTextColor failed");
    }
    if (op == "SetBkMode") {
      const int mode = call.at("mode") == "TRANSPARENT" ? gdi::TRANSPARENT : gdi::OPAQUE;
      return gdi::SetBkMode(dc, mode) != 0 || Fail("SetBkMode failed");
    }
    if (op == "BitBlt") {
      Surface* src = Find(call.at("src").get<std::string>());
      if (!src) return false;
      // The code is hexadecimal text, with or without 0x: "CC0020" gives 0x00CC0020. Text that is
      // no number throws a standard exception rather than a JSON one.
      const uint32_t rop =
          uint32_t(std::stoul(call.at("rop_code").get<std::string>(), nullptr, 16));
      return gdi::BitBlt(dc, call.at("x"), call.at("y"), call.at("width"), call.at("height"),
                         src->dc, call.at("src_x"), call.at("src_y"), rop) ||
             Fail("BitBlt failed");
    }
    if (op == "DrawIconEx") {
      // The icon must come from an earlier CreateIconIndirect call of the same case.
      auto icon = icons_.find(call.at("icon").get<std::string>());
      if (icon == icons_.end()) return Fail("no icon " + call.at("icon").get<std::string>());
      if (call.at("flags") != "DI_NORMAL") return Fail("unknown DrawIconEx flags");
      return gdi::DrawIconEx(dc, call.at("x"), call.at("y"), icon->second, call.at("cx"),
                             call.at("cy"), call.at("step"), {}, gdi::DI_NORMAL) ||
             Fail("DrawIconEx failed");
    }
    return Fail("unknown operation " + op);
  }

  // Copies the pixels out, so the picture outlives the surface. The top byte is dropped, which
  // leaves alpha out of the comparison with the reference.
  bool Snapshot(const std::string& name, Picture& out) {
    Surface* s = Find(name);
    if (!s) return false;
    const platform::Bitmap* b = &platform::Resolve(s->bitmap)->ForReading();
    out.width = b->width;
    out.height = b->height;
    out.pixels.resize(size_t(b->width) * size_t(b->height));
    for (size_t i = 0; i < out.pixels.size(); ++i)
      out.pixels[i] = b->Mono() ? (b->Bits()[i] ? 0xFFFFFFu : 0u) : (b->Pixels()[i] & 0xFFFFFF);
    return true;
  }

  std::string error;

 private:
  // Keeps the first message and ignores later ones, so the root cause survives. Returning false
  // lets callers write `result || Fail(...)`.
  bool Fail(std::string message) {
    if (error.empty()) error = std::move(message);
    return false;
  }

  // Records the failure itself, so a caller that gets null only has to return false.
  Surface* Find(const std::string& name) {
    auto it = surfaces_.find(name);
    if (it == surfaces_.end()) {
      Fail("no surface " + name);
      return nullptr;
    }
    return &it->second;
  }

  // Each character of a row is one pixel, looked up in the palette. With x 4, y 2 and rows "ab",
  // "ba", the colour of 'a' lands on (4, 2) and (5, 3), that of 'b' on (5, 2) and (4, 3). A
  // character without a palette entry throws, and a pixel outside the surface fails the call,
  // unlike SetPixelV.
  bool Pixels(Surface& s, const json& call) {
    platform::Bitmap* b = &platform::Resolve(s.bitmap)->ForEditing();
    const int x0 = call.at("x"), y0 = call.at("y");
    const json& palette = call.at("palette");
    const json& rows = call.at("rows");
    for (size_t j = 0; j < rows.size(); ++j) {
      const std::string row = rows[j].get<std::string>();
      for (size_t i = 0; i < row.size(); ++i) {
        const int x = x0 + int(i), y = y0 + int(j);
        if (x < 0 || y < 0 || x >= b->width || y >= b->height) return Fail("pixel off surface");
        const uint32_t c = ColorOf(palette.at(std::string(1, row[i])));
        if (b->Mono()) {
          b->MonoRow(y)[x] = (c & 0xFFFFFF) == 0xFFFFFF ? 1 : 0;
        } else {
          // The alpha byte is kept here, whereas the background fill of a new surface clears it.
          b->Row(y)[x] = c;
        }
      }
    }
    return true;
  }

  // The two bitmaps are taken out of their contexts for the call and put back after.
  bool CreateIcon(const json& call) {
    Surface* color = Find(call.at("color").get<std::string>());
    Surface* mask = Find(call.at("mask").get<std::string>());
    if (!color || !mask) return false;
    gdi::SelectObject(color->dc, color->original);
    gdi::SelectObject(mask->dc, mask->original);
    gdi::ICONINFO info;
    info.fIcon = true;
    info.hbmColor = color->bitmap;
    info.hbmMask = mask->bitmap;
    const gdi::HICON icon = gdi::CreateIconIndirect(&info);
    // Both bitmaps go back before the icon is checked, so the surfaces remain usable for drawing
    // whether or not the call succeeded.
    gdi::SelectObject(color->dc, color->bitmap);
    gdi::SelectObject(mask->dc, mask->bitmap);
    if (!icon) return Fail("CreateIconIndirect failed");
    icons_[call.at("name").get<std::string>()] = icon;
    return true;
  }

  std::map<std::string, Surface> surfaces_;
  std::map<std::string, gdi::HICON> icons_;
};

}  // namespace

std::filesystem::path FixtureDir() {
  return std::filesystem::path(LARKSPUR_FIXTURES_DIR);
}

// One bad case discards the whole list. `error` may be null and is left untouched on success.
std::vector<FixtureCase> LoadFixtureCases(std::string* error) {
  std::vector<FixtureCase> cases;
  bool ok = false;
  const std::string text = ReadFile(FixtureDir() / "cases.json", ok);
  if (!ok) {
    if (error) *error = "cannot read " + (FixtureDir() / "cases.json").string();
    return cases;
  }
  try {
    const json doc = json::parse(text);
    for (const json& c : doc.at("cases")) {
      FixtureCase f;
      f.id = c.at("id");
      f.group = c.at("group");
      // `value` supplies an empty text when the field is absent; the fields read with `at` are
      // required and throw without it.
      f.description = c.value("description", "");
      f.note = c.value("note", "");
      f.format = c.at("format");
      f.width = c.at("width");
      f.height = c.at("height");
      f.exact = c.at("exact");
      f.background = ColorOf(c.at("background")) & 0xFFFFFF;
      // The calls are stored as raw JSON and not checked here, so a malformed one shows up only
      // when the case is replayed.
      f.calls = c.at("calls");
      cases.push_back(std::move(f));
    }
  } catch (const json::exception& e) {
    if (error) *error = std::string("cases.json: ") + e.what();
    cases.clear();
  }
  return cases;
}

bool LoadReferencePicture(const FixtureCase& c, Picture& out, std::string* error) {
  bool ok = false;
  const std::filesystem::path path = FixtureDir() / (c.id + ".png");
  const std::string bytes = ReadFile(path, ok);
  if (!ok) {
    if (error) *error = "cannot read " + path.string();
    return false;
  }
  if (!platform::DecodePng(bytes, out.width, out.height, out.pixels, error)) return false;
  // Clears the top byte as Snapshot does, so that the two pictures can be compared as whole
  // values.
  for (uint32_t& p : out.pixels) p &= 0xFFFFFF;
  return true;
}

ReplayResult ReplayFixture(const FixtureCase& c) {
  ReplayResult result;
  Replayer replay;
  try {
    // The target surface is made by a call put together here, so the calls of a case can draw on
    // "dest" without creating it.
    json dest = {{"op", "CreateSurface"}, {"name", "dest"},     {"format", c.format},
                 {"width", c.width},      {"height", c.height}, {"background", json::array()}};
    // Splits the colour into the [r, g, b] list that ColorOf reads: 0xFF7F00 becomes [0, 127, 255]
    // and is packed into the same value again.
    dest["background"] = {GetRValue(c.background), GetGValue(c.background),
                          GetBValue(c.background)};
    bool ok = replay.Run(dest);
    // Stops at the first failing call, and runs none when "dest" could not be made. The index in
    // the message counts from 0, so "call 3" is the fourth call.
    for (size_t i = 0; ok && i < c.calls.size(); ++i) {
      ok = replay.Run(c.calls[i]);
      if (!ok)
        replay.error = "call " + std::to_string(i) + " (" +
                       c.calls[i].value("op", std::string("?")) + "): " + replay.error;
    }
    // The snapshot has to be taken while `replay` is alive, as its destructor deletes the bitmap.
    // After a failure `dest` stays empty.
    result.ok = ok && replay.Snapshot("dest", result.dest);
  } catch (const std::exception& e) {
    replay.error = std::string("malformed call: ") + e.what();
    result.ok = false;
  }
  result.error = replay.error;
  return result;
}

std::string DescribeDifference(const Picture& expected, const Picture& actual) {
  std::ostringstream out;
  // Sizes are compared first because At does no bounds check, and the loops below use the expected
  // size for both pictures.
  if (expected.width != actual.width || expected.height != actual.height) {
    out << "size " << actual.width << "x" << actual.height << ", expected " << expected.width << "x"
        << expected.height;
    return out.str();
  }
  int count = 0;
  std::ostringstream first;
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      if (expected.At(x, y) == actual.At(x, y)) continue;
      // All differences are counted, but only the first five are listed. The values print with
      // blue first, so pure red reads 0x0000FF.
      if (++count <= 5) {
        char line[96];
        std::snprintf(line, sizeof line, "  (%d, %d): 0x%06X, expected 0x%06X\n", x, y,
                      actual.At(x, y), expected.At(x, y));
        first << line;
      }
    }
  }
  if (count == 0) return {};
  out << count << " pixels differ, the first:\n" << first.str();
  // A map: '.' agrees, 'X' differs; letters name the expected colours in order of appearance.
  std::map<uint32_t, char> names;
  out << "expected | ours, differences marked with X\n";
  for (int y = 0; y < expected.height; ++y) {
    std::string left, right;
    for (int x = 0; x < expected.width; ++x) {
      for (const Picture* p : {&expected, &actual}) {
        const uint32_t v = p->At(x, y);
        // The size is read before names[v] inserts its entry, so the first colour gets 'a'. After
        // 26 colours the letters repeat: the 27th is 'a' again.
        if (!names.count(v)) names[v] = char('a' + names.size() % 26);
      }
      left += names[expected.At(x, y)];
      // An agreeing pixel shows the same lower-case letter on both sides, so the capital X cannot
      // be mistaken for a colour.
      right += expected.At(x, y) == actual.At(x, y) ? names[actual.At(x, y)] : 'X';
    }
    out << "  " << left << " | " << right << "\n";
  }
  return out.str();
}

std::filesystem::path WriteMismatchPictures(const FixtureCase& c, const Picture& expected,
                                            const Picture& actual) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "larkspur_fixtures";
  std::error_code ec;
  // With an error code passed in, a folder that cannot be made does not throw out of the test; one
  // that exists already is no error.
  std::filesystem::create_directories(dir, ec);
  platform::WritePngFile((dir / (c.id + ".actual.png")).string(), actual.width, actual.height,
                         actual.pixels.data());
  // An index means the same place in both pictures only when the sizes match; otherwise just the
  // actual picture is written.
  if (expected.width == actual.width && expected.height == actual.height) {
    std::vector<uint32_t> diff(expected.pixels.size());
    for (size_t i = 0; i < diff.size(); ++i) {
      // The fading halves each channel and adds 0x7F. Masking with 0xFEFEFE keeps a channel's
      // lowest bit from sliding into its neighbour, and no sum exceeds 0xFE, so nothing carries.
      // Black becomes 0x7F7F7F and white 0xFEFEFE.
      const uint32_t e = expected.pixels[i];
      // Faded reference where the pictures agree, magenta where they differ.
      diff[i] =
          e == actual.pixels[i] ? (((e & 0xFEFEFE) >> 1) + 0x7F7F7F) & 0xFFFFFF : RGB(255, 0, 255);
    }
    platform::WritePngFile((dir / (c.id + ".diff.png")).string(), expected.width, expected.height,
                           diff.data());
  }
  return dir;
}

}  // namespace larkspur::testing
