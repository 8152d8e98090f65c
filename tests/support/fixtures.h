// The reference drawings under fixtures/gdi of the shared folder: reading the cases, replaying
// their calls on our platform, and comparing the result with the reference picture.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace larkspur::testing {

struct FixtureCase {
  std::string id;
  std::string group;
  std::string description;
  std::string note;
  std::string format;  // "rgb32" or "mono"
  int width = 0;
  int height = 0;
  bool exact = false;
  uint32_t background = 0;  // COLORREF
  nlohmann::json calls;
};
// Test messages show a case by its id.
inline void PrintTo(const FixtureCase& c, std::ostream* os) {
  *os << c.id;
}

// A picture as COLORREF values, top byte 0; monochrome pixels are black or white.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// The folder of the reference drawings.
std::filesystem::path FixtureDir();

// Every case of cases.json, in file order; empty with a message when the file is missing or
// does not follow the schema.
std::vector<FixtureCase> LoadFixtureCases(std::string* error);

// The reference picture of a case.
bool LoadReferencePicture(const FixtureCase& c, Picture& out, std::string* error);

// Replays the calls of a case on our platform and returns the final content of "dest". Every
// object the replay makes is deleted again before it returns.
struct ReplayResult {
  bool ok = false;    // every call was understood and every platform call succeeded
  std::string error;  // the first call that failed, and how
  Picture dest;
};
ReplayResult ReplayFixture(const FixtureCase& c);

// A readable account of where two pictures differ: the count, the first few pixels, and a map
// of the picture with differing pixels marked. Empty when they are equal.
std::string DescribeDifference(const Picture& expected, const Picture& actual);

// Writes `<dir>/<id>.actual.png` and `<dir>/<id>.diff.png` (differing pixels in magenta over a
// faded copy of the reference) for a human to look at; returns the folder.
std::filesystem::path WriteMismatchPictures(const FixtureCase& c, const Picture& expected,
                                            const Picture& actual);

}  // namespace larkspur::testing
