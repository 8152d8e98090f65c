// larkspur-designer as a program: what it answers without a display, with a display it cannot
// reach, and with a form it cannot open.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "tests/formfile/temp_folder.h"
#include "tests/support/process.h"

namespace {

using namespace std::chrono_literals;
using larkspur::desktop::Child;

struct Ended {
  int status = -1;  // the exit code, or -1 when it did not exit by itself
  std::string out, err;
};

Ended RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  Child child(argv, env);
  Ended ended;
  if (!child.Started()) {
    ended.err = child.Failure();
    return ended;
  }
  int status = 0;
  if (child.WaitEnd(30s, &status) && WIFEXITED(status)) ended.status = WEXITSTATUS(status);
  for (const std::string& line : child.Lines()) ended.out += line + "\n";
  ended.err = child.Errors();
  return ended;
}

// Nothing to show on: no display of any kind.
const std::vector<std::string> kNoDisplay{"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="};

TEST(DesignerProgram, HelpAndVersionNeedNoDisplay) {
  const Ended help = RunProgram({LARKSPUR_DESIGNER, "--help"}, kNoDisplay);
  EXPECT_EQ(help.status, 0) << help.err;
  EXPECT_NE(help.out.find("A form designer for Larkspur buttons."), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;

  // The version reads as the command-line program's does, with the program's own name.
  const Ended version = RunProgram({LARKSPUR_DESIGNER, "--version"}, kNoDisplay);
  const Ended cli = RunProgram({LARKSPUR_CLI, "--version"}, {});
  EXPECT_EQ(version.status, 0) << version.err;
  ASSERT_EQ(cli.out.rfind("larkspur ", 0), 0u) << cli.out;
  EXPECT_EQ(version.out, "larkspur-designer " + cli.out.substr(9));
}

TEST(DesignerProgram, AnUnreachableDisplayGivesOneLineAndExitCodeOne) {
  // A display number no X server takes (they count up from 0).
  const int display = 65530;
  const Ended run = RunProgram({LARKSPUR_DESIGNER},
                        {"DISPLAY=:" + std::to_string(display), "QT_QPA_PLATFORM=xcb"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_EQ(run.err.rfind("larkspur-designer: cannot open a window: ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find(":" + std::to_string(display)), std::string::npos) << run.err;
}

// A form that cannot be opened is reported (file, line, control and key, the loader's line),
// and the designer stays open on a new form.
TEST(DesignerProgram, ABrokenFormOnTheCommandLineLeavesTheDesignerOpen) {
  larkspur::testing::TempFolder dir;
  const auto form = dir.Write("broken.json", R"({"form": {"width": 100, "height": 60},
  "controls": [{"type": "Larkspur.Button", "name": "OK", "left": 0, "top": 0, "width": 40,
    "height": 20, "properties": {"BorderWidth": "wide"}}]})");
  Child designer({LARKSPUR_DESIGNER, form.string()},
                 {"QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + (dir.path() / "config").string()});
  ASSERT_TRUE(designer.Started()) << designer.Failure();
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (designer.Errors().find("BorderWidth") == std::string::npos &&
         std::chrono::steady_clock::now() < until && !designer.Ended())
    designer.Lines(100ms);
  const std::string said = designer.Errors();
  EXPECT_NE(said.find("broken.json, line 3"), std::string::npos) << said;
  EXPECT_NE(said.find("control \"OK\""), std::string::npos) << said;
  EXPECT_NE(said.find("BorderWidth"), std::string::npos) << said;
  designer.Lines(1s);
  EXPECT_FALSE(designer.Ended()) << "the designer ended: " << said;
}

}  // namespace
