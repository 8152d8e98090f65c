// The block-transfer, colour-key and icon drawings of the reference set, replayed call by call
// through our platform and compared pixel for pixel.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "host/gdi.h"
#include "platform/objects.h"
#include "platform/png.h"

namespace larkspur {
namespace {

using namespace gdi;
using Json = nlohmann::json;
namespace fs = std::filesystem;

// LARKSPUR_SHARED_DIR must be defined by the build and usable as a path. The cases file and the
// expected PNG images are both read from the folder built here.
fs::path FixtureDir() {
  return fs::path(LARKSPUR_SHARED_DIR) / "fixtures" / "gdi";
}

// Reads in binary because the PNG images go through here as well as the JSON text, and newline
// translation would damage them. A file that cannot be opened gives an empty string, not an
// exception, so the caller has to test for that.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Takes an array of red, green, blue and an optional fourth component, which goes into the top
// byte. Red sits in the lowest byte: [255, 0, 0, 128] becomes 0x800000FF, and [255, 0, 0] becomes
// 0x000000FF.
COLORREF Colour(const Json& c) {
  uint32_t v = RGB(c[0].get<uint8_t>(), c[1].get<uint8_t>(), c[2].get<uint8_t>());
  if (c.size() > 3) v |= uint32_t(c[3].get<uint8_t>()) << 24;
  return v;
}

// A surface of a case: its own memory context with a bitmap, attributes at their defaults.
struct Surface {
  HDC dc;
  HBITMAP bitmap, old;
};

// Interprets the calls of one case. Make registers surfaces and Run registers icons under the
// names the case gives them, later calls look them up by name, and the destructor frees them all.
// Use one Replay per case, with names unique inside it, because a repeated name would overwrite a
// handle that still has to be freed.
class Replay {
 public:
  ~Replay() {
    for (auto& [name, icon] : icons_) DestroyIcon(icon);
    for (auto& [name, s] : surfaces_) {
      // The original bitmap goes back first, since GDI does not delete a bitmap that is still
      // selected into a context.
      SelectObject(s.dc, s.old);
      DeleteObject(s.bitmap);
      DeleteDC(s.dc);
    }
  }

  void Make(const std::string& name, const std::string& format, int w, int h, const Json& bg) {
    Surface s;
    s.dc = CreateCompatibleDC(HDC{});
    s.bitmap = format == "mono" ? CreateBitmap(w, h, 1, 1, nullptr)
                                : platform::CreateBitmap32(w, h, nullptr);
    // A failed ASSERT leaves only this function, and the surface stays unregistered. A later call
    // that names it then makes at() throw, which ends the test.
    ASSERT_TRUE(s.dc && s.bitmap) << name;
    s.old = SelectObject(s.dc, s.bitmap);
    platform::Bitmap* b = platform::Resolve(s.bitmap);
    const COLORREF c = Colour(bg);
    if (b->Mono()) {
      // A one-bit surface stores 1 for exact white and 0 for any other colour. The comparison
      // includes the top byte, so white has to come without a fourth component or with a zero one.
      std::fill(b->bits.begin(), b->bits.end(), c == 0xFFFFFF ? 1 : 0);
    } else {
      // Writing the storage directly keeps the top byte of the background in the 32-bit pixels.
      std::fill(b->pixels.begin(), b->pixels.end(), c);
    }
    surfaces_[name] = s;
  }

  void Run(const Json& op) {
    const std::string kind = op["op"];
    if (kind == "CreateSurface") {
      Make(op["name"], op["format"], op["width"], op["height"], op["background"]);
    } else if (kind == "Pixels") {
      // Each row is a string with one palette key per pixel. With x 3, y 5 and a first row "ab",
      // pixel (3, 5) gets the colour of "a" and (4, 5) that of "b". Nothing clips here, so the
      // rows have to fit inside the surface.
      platform::Bitmap* b = platform::Resolve(surfaces_.at(op["dc"]).bitmap);
      const int x = op["x"], y = op["y"];
      int j = 0;
      for (const auto& row : op["rows"]) {
        const std::string text = row;
        for (size_t i = 0; i < text.size(); ++i) {
          // The JSON value is const, so a lookup cannot add a default entry: each character used
          // needs a key in the palette.
          const COLORREF c = Colour(op["palette"][std::string(1, text[i])]);
          if (b->Mono()) {
            b->MonoRow(y + j)[x + int(i)] = c == 0xFFFFFF ? 1 : 0;
          } else {
            b->Row(y + j)[x + int(i)] = c;
          }
        }
        ++j;
      }
    } else if (kind == "SetBkColor") {
      SetBkColor(Dc(op["dc"]), Colour(op["color"]));
    } else if (kind == "SetTextColor") {
      SetTextColor(Dc(op["dc"]), Colour(op["color"]));
    } else if (kind == "FillRect") {
      const HBRUSH brush = CreateSolidBrush(Colour(op["brush"]));
      const RECT r{op["rect"][0], op["rect"][1], op["rect"][2], op["rect"][3]};
      EXPECT_TRUE(FillRect(Dc(op["dc"]), &r, brush));
      DeleteObject(brush);
    } else if (kind == "BitBlt") {
      // The raster operation is stored as hexadecimal text, with or without a 0x prefix:
      // "00CC0020" is read as 0x00CC0020.
      const DWORD rop = std::stoul(op["rop_code"].get<std::string>(), nullptr, 16);
      EXPECT_TRUE(BitBlt(Dc(op["dc"]), op["x"], op["y"], op["width"], op["height"], Dc(op["src"]),
                         op["src_x"], op["src_y"], rop));
    } else if (kind == "CreateIconIndirect") {
      ICONINFO info;
      info.hbmColor = surfaces_.at(op["color"]).bitmap;
      info.hbmMask = surfaces_.at(op["mask"]).bitmap;
      const HICON icon = CreateIconIndirect(&info);
      ASSERT_TRUE(icon);
      icons_[op["name"]] = icon;
    } else if (kind == "DrawIconEx") {
      EXPECT_TRUE(DrawIconEx(Dc(op["dc"]), op["x"], op["y"], icons_.at(op["icon"]), op["cx"],
                             op["cy"], op["step"], HBRUSH{}, DI_NORMAL));
    } else {
      // An operation this class does not know fails the case instead of being skipped, which would
      // compare an incomplete drawing.
      FAIL() << "unknown operation " << kind;
    }
  }

  HDC Dc(const std::string& name) { return surfaces_.at(name).dc; }
  platform::Bitmap& Bits(const std::string& name) {
    return *platform::Resolve(surfaces_.at(name).bitmap);
  }

 private:
  std::map<std::string, Surface> surfaces_;
  std::map<std::string, HICON> icons_;
};

TEST(Reference, BlitColourKeyAndIconCasesMatchExactly) {
  const fs::path dir = FixtureDir();
  const std::string text = ReadAll(dir / "cases.json");
  ASSERT_FALSE(text.empty()) << "no reference cases under " << dir;
  const Json cases = Json::parse(text)["cases"];
  int replayed = 0;
  for (const auto& c : cases) {
    const std::string group = c["group"];
    if (group != "BitBlt" && group != "ColourKey" && group != "DrawIconEx") continue;
    const std::string id = c["id"];
    SCOPED_TRACE(id);
    // Counted before the Replay exists and compared after the inner block has destroyed it, so a
    // handle that the replay or a drawing call leaves behind shows up as a difference.
    const platform::ObjectCounts before = platform::LiveObjects();
    {
      Replay replay;
      replay.Make("dest", c["format"], c["width"], c["height"], c["background"]);
      for (const auto& op : c["calls"]) replay.Run(op);

      int w = 0, h = 0;
      std::vector<uint32_t> want;
      std::string error;
      ASSERT_TRUE(platform::DecodePng(ReadAll(dir / (id + ".png")), w, h, want, &error)) << error;
      platform::Bitmap& got = replay.Bits("dest");
      ASSERT_EQ(w, got.width);
      ASSERT_EQ(h, got.height);
      int wrong = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          // Only the 24 colour bits are compared. The top byte is dropped on both sides, and a
          // one-bit pixel is widened to black or white first.
          const COLORREF expected = want[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFF;
          const COLORREF actual =
              got.Mono() ? (got.MonoRow(y)[x] ? 0xFFFFFF : 0) : got.Row(y)[x] & 0xFFFFFF;
          // Counts each differing pixel but prints just the first three, so a wholly wrong drawing
          // does not flood the log.
          if (expected != actual && ++wrong <= 3)
            ADD_FAILURE() << "pixel (" << x << ", " << y << "): 0x" << std::hex << actual
                          << ", expected 0x" << expected;
        }
      EXPECT_EQ(wrong, 0);
    }
    EXPECT_EQ(platform::LiveObjects(), before);
    ++replayed;
  }
  // Without this check the test would pass with nothing compared if the group names in the cases
  // file changed.
  EXPECT_GT(replayed, 0) << "no cases of these groups";
}

}  // namespace
}  // namespace larkspur
