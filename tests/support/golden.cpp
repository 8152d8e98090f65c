// Golden image comparison, writing and contact sheets.
#include "tests/support/golden.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/png.h"

namespace larkspur::testing {

namespace {

// As `ok` reports just the opening, a damaged or empty file is left for the PNG decoder to reject.
std::string ReadFile(const std::string& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = bool(in);
  return ok ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

// The digits follow the COLORREF layout, with red last: RGB(255, 0, 0) prints as 0x0000FF.
std::string Hex6(uint32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%06X", unsigned(c & 0xFFFFFF));
  return buf;
}

// Where mismatching pictures go: a scratch folder, never the source tree.
std::filesystem::path ScratchDir() {
  std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "larkspur-golden";
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  return dir;
}

// The command that would accept the current picture of the running test.
std::string AcceptCommand() {
  // The filter for all tests remains if no test is running when this is called.
  std::string filter = "*";
  if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
    filter = std::string(info->test_suite_name()) + "." + info->name();
  std::string program = "<test program>";
  // The first saved argument is the path the program was started with; the placeholder stands in
  // if GoogleTest holds no arguments.
  if (!::testing::internal::GetArgvs().empty()) program = ::testing::internal::GetArgvs()[0];
  // The quotes keep the shell from expanding a * in the filter.
  return "LARKSPUR_WRITE_GOLDENS=1 " + program + " --gtest_filter='" + filter + "'";
}

}  // namespace

std::string GoldenPath(std::string_view name) {
  return std::string(LARKSPUR_SOURCE_DIR) + "/tests/golden/" + std::string(name) + ".png";
}

// Exactly "1" switches writing on; "0", "true" and an empty value all leave the comparison in
// force.
bool WritingGoldens() {
  const char* v = std::getenv("LARKSPUR_WRITE_GOLDENS");
  return v && std::string_view(v) == "1";
}

::testing::AssertionResult MatchesGolden(std::string_view name, const Image& actual) {
  const std::string path = GoldenPath(name);
  // Returns before any golden is read, so a first picture can be written where none exists. The
  // check then succeeds without comparing anything.
  if (WritingGoldens()) {
    std::string error;
    if (!platform::WritePngFile(path, actual.width, actual.height, actual.pixels.data(), &error))
      return ::testing::AssertionFailure() << "cannot write " << path << ": " << error;
    return ::testing::AssertionSuccess() << "wrote " << path;
  }

  bool found = false;
  const std::string bytes = ReadFile(path, found);
  Image expected;
  std::string error;
  // A missing golden fails the test just as an undecodable one does. Decoding is tried only on a
  // file that was opened, so the decoder's message appears only then.
  if (!found ||
      !platform::DecodePng(bytes, expected.width, expected.height, expected.pixels, &error)) {
    return ::testing::AssertionFailure()
           << "no readable golden " << path << (found ? " (" + error + ")" : "")
           << "; after looking at the picture, create it with: " << AcceptCommand();
  }

  // Count the differing pixels and remember the first one.
  int differing = 0;
  int firstX = -1, firstY = -1;
  const bool sameSize = expected.width == actual.width && expected.height == actual.height;
  // The diff has the size of the actual picture. Dimming quarters each channel, so white becomes
  // 0x3F3F3F; the mask removes the bits that the shift brings in from the channel above.
  Image diff{actual.width, actual.height, std::vector<uint32_t>(actual.pixels.size())};
  for (int y = 0; y < actual.height; ++y) {
    for (int x = 0; x < actual.width; ++x) {
      const uint32_t a = actual.At(x, y) & 0xFFFFFF;
      const bool inside = x < expected.width && y < expected.height;
      // With different sizes no pixel counts as the same, so the whole diff turns red. The count
      // then covers just the overlap, and the message reports the sizes instead.
      const bool same = sameSize && inside && (expected.At(x, y) & 0xFFFFFF) == a;
      if (!same && inside) {
        if (differing++ == 0) firstX = x, firstY = y;
      }
      // Differences in pure red over a dimmed copy of the actual picture.
      diff.pixels[size_t(y) * size_t(actual.width) + size_t(x)] =
          same ? ((a >> 2) & 0x3F3F3F) : RGB(255, 0, 0);
    }
  }
  if (sameSize && differing == 0) return ::testing::AssertionSuccess();

  const std::filesystem::path dir = ScratchDir();
  const std::string base = (dir / std::string(name)).string();
  // The results of these writes are ignored, as the test is failing already and its message should
  // still come out.
  platform::WritePngFile(base + ".actual.png", actual.width, actual.height, actual.pixels.data());
  if (!actual.pixels.empty())
    platform::WritePngFile(base + ".diff.png", diff.width, diff.height, diff.pixels.data());

  auto failure = ::testing::AssertionFailure();
  failure << "golden " << path << " differs: ";
  if (!sameSize) {
    failure << "size " << actual.width << "x" << actual.height << ", golden " << expected.width
            << "x" << expected.height;
  } else {
    // Equal sizes and a failed comparison mean at least one counted pixel, so firstX and firstY
    // are no longer -1 when At uses them.
    failure << differing << " pixels, the first at (" << firstX << ", " << firstY
            << "): " << Hex6(actual.At(firstX, firstY)) << ", golden "
            << Hex6(expected.At(firstX, firstY));
  }
  failure << ".\n  actual: " << base << ".actual.png\n  diff:   " << base << ".diff.png"
          << "\n  after reviewing the actual picture, accept it with: " << AcceptCommand();
  return failure;
}

// Works in two passes: it measures the columns and rows, then copies the cells in. The cells are
// left as they are, so more can be added and the sheet finished again. `columns_` must be at least
// 1, as it is a divisor.
Image Sheet::Finish() const {
  const int count = int(cells_.size());
  // Rounds up, so 7 cells in 3 columns take (7 + 2) / 3 = 3 rows; no cells take none.
  const int rows = (count + columns_ - 1) / columns_;
  std::vector<int> colWidth(size_t(columns_), 0), rowHeight(size_t(rows), 0);
  for (int i = 0; i < count; ++i) {
    colWidth[size_t(i % columns_)] =
        std::max(colWidth[size_t(i % columns_)], cells_[size_t(i)].width);
    rowHeight[size_t(i / columns_)] =
        std::max(rowHeight[size_t(i / columns_)], cells_[size_t(i)].height);
  }
  // Holds the start of each slot plus one last entry, which is the full size with the outer gap.
  // With a gap of 2 and columns 10 and 20 wide, `left` becomes 2, 14, 36, and the sheet is 36
  // wide.
  std::vector<int> left(size_t(columns_) + 1, gap_), top(size_t(rows) + 1, gap_);
  for (int c = 0; c < columns_; ++c)
    left[size_t(c) + 1] = left[size_t(c)] + colWidth[size_t(c)] + gap_;
  for (int r = 0; r < rows; ++r) top[size_t(r) + 1] = top[size_t(r)] + rowHeight[size_t(r)] + gap_;

  Image sheet;
  sheet.width = left[size_t(columns_)];
  sheet.height = top[size_t(rows)];
  // Filling everything first gives the gaps, the unused parts of slots and the empty places in the
  // last row their colour.
  sheet.pixels.assign(size_t(sheet.width) * size_t(sheet.height), gapColor_);
  for (int i = 0; i < count; ++i) {
    const Image& cell = cells_[size_t(i)];
    const int x0 = left[size_t(i % columns_)];
    const int y0 = top[size_t(i / columns_)];
    // Goes row by row because cell and sheet differ in width. A cell cannot spill into its
    // neighbour, since its slot is at least as large.
    for (int y = 0; y < cell.height; ++y)
      std::copy_n(cell.pixels.begin() + ptrdiff_t(y) * cell.width, cell.width,
                  sheet.pixels.begin() + ptrdiff_t(y0 + y) * sheet.width + x0);
  }
  return sheet;
}

}  // namespace larkspur::testing
