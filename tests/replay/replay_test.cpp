// Replays every kept input of every fuzz target: the inputs that once crashed a target or broke
// one of its rules (tests/corpus/<target>/) and the fuzzers' seeds (fuzz/corpus/<target>/).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/targets.h"

namespace {

namespace fs = std::filesystem;

struct Target {
  const char* name;  // the folder of its inputs
  int (*entry)(const uint8_t*, size_t);
};

const Target kTargets[] = {
    {"form", LarkspurFuzzForm},
    {"picture", LarkspurFuzzPicture},
    {"play", LarkspurFuzzPlay},
    {"dispatch", LarkspurFuzzDispatch},
};

std::vector<fs::path> Inputs(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.is_regular_file() && entry.path().filename() != "README.md")
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

class Replay : public ::testing::TestWithParam<Target> {};

TEST_P(Replay, EveryKeptInputKeepsTheRules) {
  const Target& target = GetParam();
  const fs::path source = LARKSPUR_SOURCE_DIR;
  std::vector<fs::path> files = Inputs(source / "fuzz" / "corpus" / target.name);
  ASSERT_FALSE(files.empty()) << "no seeds in fuzz/corpus/" << target.name
                              << ": the replay has nothing to run";
  const std::vector<fs::path> kept = Inputs(source / "tests" / "corpus" / target.name);
  files.insert(files.end(), kept.begin(), kept.end());
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << "cannot read " << file;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Named before it runs, so that a crash shows which input it was.
    std::cerr << "replaying " << fs::relative(file, source).string() << "\n";
    try {
      target.entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    } catch (const std::exception& e) {
      ADD_FAILURE() << fs::relative(file, source).string() << ": " << e.what();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, Replay, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
