// The programs in real windows: the test starts its own X server (Xvfb), runs
// larkspur-designer or `larkspur show` on it, and drives the real pointer and keyboard with
// xdotool; a window manager's close request is sent as a window manager sends it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/formfile/temp_folder.h"
#include "tests/designer/window_close.h"
#include "tests/support/process.h"

namespace {

using namespace std::chrono_literals;
using larkspur::desktop::Child;
using larkspur::desktop::RequestClose;
using larkspur::desktop::FindProgram;
using larkspur::desktop::RunToEnd;
using larkspur::desktop::VirtualDisplay;
using nlohmann::json;

// A file that can't be opened reads as "", the same as an empty one. The polling loop that waits
// for a save counts on this and simply tries again.
std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The window's size as X gives it, in pixels of the screen.
std::pair<int, int> WindowSize(const std::string& xdotool, const VirtualDisplay& x,
                               const std::string& window) {
  std::string why;
  // With --shell, xdotool prints one KEY=value pair to a line. A failed run leaves no lines, so
  // the result is {0, 0}, which the lower bounds in the test below reject.
  std::istringstream shell(
      RunToEnd({xdotool, "getwindowgeometry", "--shell", window}, {x.Env()}, 5s, &why).value_or(""));
  int width = 0, height = 0;
  for (std::string line; std::getline(shell, line);) {
    // rfind with position 0 matches only at the start of the line, and substr then skips the key:
    // "WIDTH=1024" gives 1024.
    if (line.rfind("WIDTH=", 0) == 0) width = std::stoi(line.substr(6));
    if (line.rfind("HEIGHT=", 0) == 0) height = std::stoi(line.substr(7));
  }
  return {width, height};
}

// At twice the scale, the designer still opens within the screen.
TEST(DesignerWindow, FitsTheScreenItOpensOnAtTwiceTheScale) {
  // At a scale factor of 2 this screen holds only 640 by 400 of the program's own units, so a
  // window sized without regard to the screen would easily run over its edges.
  VirtualDisplay x(1280, 800, 96);
  ASSERT_TRUE(x.Started()) << x.Failure();
  const std::string xdotool = FindProgram("xdotool");
  ASSERT_FALSE(xdotool.empty()) << "xdotool is not installed";
  larkspur::testing::TempFolder dir;
  // The configuration folder lies in the temporary folder, so settings in the user's home neither
  // shape this run nor are changed by it.
  Child designer({LARKSPUR_DESIGNER, LARKSPUR_SOURCE_DIR "/examples/dialog.json"},
                 {x.Env(), "QT_QPA_PLATFORM=xcb", "QT_SCALE_FACTOR=2",
                  "XDG_CONFIG_HOME=" + (dir.path() / "config").string()});
  ASSERT_TRUE(designer.Started()) << designer.Failure();
  std::string why;
  // --sync makes xdotool wait until a window matches, so no polling is needed here; the 20 s limit
  // ends the wait if none appears.
  const std::string found =
      RunToEnd({xdotool, "search", "--sync", "--onlyvisible", "--pid", std::to_string(designer.Pid())},
               {x.Env()}, 20s, &why)
          .value_or("");
  ASSERT_FALSE(found.empty()) << "no window appeared (" << why << "): " << designer.Errors();
  std::this_thread::sleep_for(500ms);
  // The search prints one window id to a line and the first is taken. Without a newline, find
  // gives npos and substr keeps the whole text.
  const auto [width, height] = WindowSize(xdotool, x, found.substr(0, found.find('\n')));
  // The sizes are in screen pixels, already scaled. The lower bounds are half the screen, so a
  // tiny window can't pass merely because it fits.
  EXPECT_GT(width, 640);
  EXPECT_LE(width, 1280);
  EXPECT_GT(height, 400);
  EXPECT_LE(height, 800);
}

// F5 runs the form in a window of its own beside the designer's, so the events pane stays in
// view.
TEST(DesignerWindow, TheRunningFormOpensBesideTheDesigner) {
  VirtualDisplay x(1920, 1080, 96);
  ASSERT_TRUE(x.Started()) << x.Failure();
  const std::string xdotool = FindProgram("xdotool");
  ASSERT_FALSE(xdotool.empty()) << "xdotool is not installed";
  larkspur::testing::TempFolder dir;
  Child designer({LARKSPUR_DESIGNER, LARKSPUR_SOURCE_DIR "/examples/dialog.json"},
                 {x.Env(), "QT_QPA_PLATFORM=xcb",
                  "XDG_CONFIG_HOME=" + (dir.path() / "config").string()});
  ASSERT_TRUE(designer.Started()) << designer.Failure();
  std::string why;
  // A failed call returns "" and its reason goes to the shared `why`. The focus and key calls
  // below go unchecked, so their failure shows only when the search for the running form finds
  // nothing.
  const auto xdo = [&](std::vector<std::string> words) {
    words.insert(words.begin(), xdotool);
    return RunToEnd(words, {x.Env()}, 20s, &why).value_or("");
  };
  const std::string found = xdo({"search", "--sync", "--onlyvisible", "--name", "dialog.json"});
  ASSERT_FALSE(found.empty()) << "no window appeared (" << why << "): " << designer.Errors();
  const std::string window = found.substr(0, found.find('\n'));
  std::this_thread::sleep_for(500ms);
  // xdotool's key command without a window id goes to whatever has the keyboard focus, so the
  // focus has to be set before F5 is sent.
  xdo({"windowfocus", "--sync", window});
  xdo({"key", "F5"});
  const std::string running = xdo({"search", "--sync", "--onlyvisible", "--name", "running"});
  ASSERT_FALSE(running.empty()) << "no running form appeared (" << why << "): " << designer.Errors();
  // Collects the KEY=number lines into a map: "WIDTH=900" is stored as 900 under "WIDTH". Reading
  // an absent key through operator[] inserts 0, which is why d and r below are not const.
  const auto place = [&](const std::string& id) {
    std::istringstream shell(xdo({"getwindowgeometry", "--shell", id}));
    std::map<std::string, int> g;
    for (std::string line; std::getline(shell, line);)
      if (const size_t eq = line.find('='); eq != std::string::npos)
        g[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    return g;
  };
  std::this_thread::sleep_for(300ms);
  auto d = place(window), r = place(running.substr(0, running.find('\n')));
  // Beside means starting at or past the designer's right edge: a designer at X=100 and 1000 wide
  // needs the form at 1100 or more, and the next check keeps the form's right edge on the screen.
  EXPECT_GE(r["X"], d["X"] + d["WIDTH"]) << "the running form covers the designer";
  EXPECT_LE(r["X"] + r["WIDTH"], 1920);
}

// `larkspur show` ends when its window is closed: by Ctrl+W, or by the window manager.
TEST(ShowWindow, ClosesOnCtrlWAndOnTheWindowManagersClose) {
  VirtualDisplay x(800, 600, 96);
  ASSERT_TRUE(x.Started()) << x.Failure();
  const std::string xdotool = FindProgram("xdotool");
  ASSERT_FALSE(xdotool.empty()) << "xdotool is not installed";
  // Each way of closing gets a fresh process on the same display. A failed ASSERT leaves the whole
  // test, so the second way is then not tried.
  for (const bool byKey : {true, false}) {
    SCOPED_TRACE(byKey ? "Ctrl+W" : "the window manager's close");
    Child show({LARKSPUR_CLI, "show", LARKSPUR_SOURCE_DIR "/examples/dialog.json"},
               {x.Env(), "QT_QPA_PLATFORM=xcb"});
    ASSERT_TRUE(show.Started()) << show.Failure();
    std::string why;
    const std::string found =
        RunToEnd({xdotool, "search", "--sync", "--onlyvisible", "--pid", std::to_string(show.Pid())},
                 {x.Env()}, 20s, &why)
            .value_or("");
    ASSERT_FALSE(found.empty()) << "no window appeared (" << why << "): " << show.Errors();
    const std::string window = found.substr(0, found.find('\n'));
    std::this_thread::sleep_for(300ms);
    if (byKey) {
      // Without a window manager nothing gives the window the keyboard but a request of ours.
      RunToEnd({xdotool, "windowfocus", "--sync", window}, {x.Env()}, 5s, &why);
      RunToEnd({xdotool, "key", "ctrl+w"}, {x.Env()}, 5s, &why);
    } else {
      // The search prints the id as decimal text, while the close request takes it as a number.
      ASSERT_TRUE(RequestClose(x.Name(), std::stoul(window)));
    }
    int status = 0;
    ASSERT_TRUE(show.WaitEnd(10s, &status)) << "the window stayed open: " << show.Errors();
    // `status` is the raw wait status, not the exit code: on Linux an exit code of 1 prints as
    // 256. A process killed by a signal fails WIFEXITED.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << show.Errors();
  }
}

TEST(DesignerWindow, ADraggedButtonGetsATypedCaptionAndCtrlSSavesIt) {
  VirtualDisplay x(1280, 800, 96);
  ASSERT_TRUE(x.Started()) << x.Failure();
  const std::string xdotool = FindProgram("xdotool");
  ASSERT_FALSE(xdotool.empty()) << "xdotool is not installed";
  larkspur::testing::TempFolder dir;
  // The form starts without a "controls" key, so that key's appearance in the file later shows
  // that the save has happened.
  const auto form = dir.Write("form.json", R"({"form": {"width": 320, "height": 200}})");

  Child designer({LARKSPUR_DESIGNER, form.string()},
                 {x.Env(), "QT_QPA_PLATFORM=xcb",
                  "XDG_CONFIG_HOME=" + (dir.path() / "config").string()});
  ASSERT_TRUE(designer.Started()) << "larkspur-designer cannot be started: " << designer.Failure();
  // xdotool with its words; its standard output, or "" when it failed.
  const auto xdo = [&](std::vector<std::string> words, std::chrono::milliseconds timeout = 5s) {
    words.insert(words.begin(), xdotool);
    std::string why;
    return RunToEnd(words, {x.Env()}, timeout, &why).value_or("");
  };
  const std::string found = xdo({"search", "--sync", "--onlyvisible", "--name", "form.json"}, 20s);
  ASSERT_FALSE(found.empty()) << "the designer's window did not appear: " << designer.Errors();
  const std::string window = found.substr(0, found.find('\n'));
  std::this_thread::sleep_for(500ms);  // the first paint

  // Where the window is: the toolbox and the canvas lie at fixed places inside it.
  std::istringstream geometry(xdo({"getwindowgeometry", "--shell", window}));
  int wx = 0, wy = 0;
  for (std::string line; std::getline(geometry, line);) {
    if (line.rfind("X=", 0) == 0) wx = std::stoi(line.substr(2));
    if (line.rfind("Y=", 0) == 0) wy = std::stoi(line.substr(2));
  }
  // Turns a point inside the window into screen coordinates, since mousemove without a window
  // counts from the screen's corner.
  const auto at = [&](int px, int py) {
    return std::vector<std::string>{"mousemove", std::to_string(wx + px), std::to_string(wy + py)};
  };
  // Joins word lists so that a single xdotool run carries out several commands in order; `a` is a
  // copy, so the caller's list stays unchanged.
  const auto then = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // These offsets and the tool's position below follow the designer's layout, and must change
  // along with it.
  const int canvasX = 49, canvasY = 20;      // the canvas's top-left inside the window
  xdo(then(at(23, 77), {"click", "1"}));  // the button tool
  std::this_thread::sleep_for(200ms);
  // The innermost call comes first: press at (25, 23) on the canvas, move through (60, 35) to
  // (103, 47), then release. The stop halfway gives the drag a movement before its end point.
  xdo(then(then(then(then(at(canvasX + 25, canvasY + 23), {"mousedown", "1"}),
                     at(canvasX + 60, canvasY + 35)),
                at(canvasX + 103, canvasY + 47)),
           {"mouseup", "1"}));
  std::this_thread::sleep_for(300ms);
  // Nothing is clicked between the drag and the typing, so the new button has to take the keys as
  // its caption by itself.
  xdo({"type", "--delay", "40", "Hi there"});
  xdo({"key", "Return"});
  std::this_thread::sleep_for(200ms);
  xdo({"key", "ctrl+s"});

  json saved;
  for (auto until = std::chrono::steady_clock::now() + 10s;
       std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(100ms)) {
    // With exceptions off, an empty or half-written file gives a discarded value instead of
    // throwing, and the loop reads again 100 ms later. After 10 s the ASSERT below reports
    // whatever the file holds.
    saved = json::parse(Read(form), nullptr, false);
    if (!saved.is_discarded() && saved.contains("controls")) break;
  }
  ASSERT_TRUE(saved.contains("controls")) << "nothing was saved: " << Read(form);
  // Must stop the test on a wrong count, because the next line takes element 0.
  ASSERT_EQ(saved["controls"].size(), 1u) << saved.dump();
  const json& button = saved["controls"][0];
  EXPECT_EQ(button["name"], "Command1");
  EXPECT_EQ(button["properties"]["Caption"], "Hi there");
  // The saved edges are multiples of 8 nearest the drag's: 25 and 23 become 24 and 24, while 103
  // and 47 become 104 and 48, giving a width of 104 - 24 = 80 and a height of 48 - 24 = 24.
  EXPECT_EQ(button["left"], 24);
  EXPECT_EQ(button["top"], 24);
  EXPECT_EQ(button["width"], 80);
  EXPECT_EQ(button["height"], 24);
  // Checked last, so a designer that wrote the file and then ended still fails the test.
  EXPECT_FALSE(designer.Ended()) << "the designer ended by itself: " << designer.Errors();
}

}  // namespace
