// A form in a real window: `larkspur show` on an X server of the test's own, driven by the real
// pointer and keyboard (xdotool), seen through the events it prints and the window's pixels,
// which must equal the headless render of the same form in the same state. Positions are form
// pixels (at 96 dpi unless a test says otherwise).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "larkspur/button.h"
#include "larkspur/formfile/description.h"
#include "larkspur/headless/form.h"
#include "larkspur/property_bag.h"
#include "larkspur/resolution.h"
#include "platform/png.h"
#include "tests/support/process.h"

// Last: Xlib's macros (None, Status, ...) would collide with the names above.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace larkspur::desktop {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kDialog = fs::path(LARKSPUR_SOURCE_DIR) / "examples" / "dialog.json";
constexpr milliseconds kPatience{10000};  // for anything the window system must deliver

struct Pixels {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // red in the low byte
};

struct Event {
  std::string control, name;
  json args;
};

// Where two pictures first differ, or nothing when they are equal.
std::optional<std::string> FirstDifference(const Pixels& seen, const Pixels& wanted) {
  if (seen.width != wanted.width || seen.height != wanted.height)
    return "the window is " + std::to_string(seen.width) + " x " + std::to_string(seen.height) +
           ", the render " + std::to_string(wanted.width) + " x " + std::to_string(wanted.height);
  for (int y = 0; y < seen.height; ++y)
    for (int x = 0; x < seen.width; ++x) {
      const size_t i = size_t(y) * size_t(seen.width) + size_t(x);
      if (seen.rgb[i] != wanted.rgb[i]) {
        std::ostringstream m;
        m << std::hex << "first differing pixel (" << std::dec << x << ", " << y << "): window 0x"
          << std::hex << seen.rgb[i] << ", render 0x" << wanted.rgb[i];
        return m.str();
      }
    }
  return std::nullopt;
}

class RealWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("larkspur-window-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const char* tool : {"xdotool", "import"}) {
      tools_[tool] = FindProgram(tool);
      ASSERT_FALSE(tools_[tool].empty())
          << tool << " is not installed (scripts/deps.sh installs xdotool and imagemagick)";
    }
    display_.emplace(640, 480, 96);
    ASSERT_TRUE(display_->Started()) << display_->Failure();
  }
  void TearDown() override {
    show_.reset();
    display_.reset();
    fs::remove_all(dir_);
  }

  // Qt takes the screen's logical resolution from QT_FONT_DPI (or Xft.dpi), not its size.
  std::vector<std::string> Env() const {
    std::vector<std::string> env{display_->Env(), "QT_QPA_PLATFORM=xcb",
                                 "QT_FONT_DPI=" + std::to_string(dpi_)};
    if (!scale_.empty()) env.push_back("QT_SCALE_FACTOR=" + scale_);
    if (!cursorSize_.empty()) env.push_back("XCURSOR_SIZE=" + cursorSize_);
    return env;
  }

  // Runs `tool` with `args` on the test's display; its output, or a failure of the test.
  std::string Run(const std::string& tool, const std::vector<std::string>& args) {
    std::vector<std::string> argv{tools_.count(tool) ? tools_[tool] : tool};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string why;
    const auto out = RunToEnd(argv, Env(), kPatience, &why);
    if (!out) ADD_FAILURE() << why;
    return out.value_or("");
  }
  std::string Xdo(const std::vector<std::string>& args) { return Run("xdotool", args); }

  // Opens the form in a window and finds where it lies on the screen.
  void Open(const fs::path& form) {
    form_ = form;
    show_.emplace(std::vector<std::string>{LARKSPUR_CLI, "show", form.string()}, Env());
    ASSERT_TRUE(show_->Started()) << show_->Failure();
    std::string why;
    const auto found = RunToEnd({tools_["xdotool"], "search", "--sync", "--onlyvisible", "--pid",
                                 std::to_string(show_->Pid())},
                                Env(), kPatience, &why);
    std::istringstream ids(found.value_or(""));
    ids >> window_;
    ASSERT_FALSE(window_.empty()) << "no window of larkspur show appeared (" << why
                                  << "): " << show_->Errors();
    std::map<std::string, int> geometry;
    std::istringstream shell(Xdo({"getwindowgeometry", "--shell", window_}));
    for (std::string line; std::getline(shell, line);)
      if (const size_t eq = line.find('='); eq != std::string::npos && line[0] != 'S')
        geometry[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    origin_ = {geometry["X"], geometry["Y"]};
    const json doc = json::parse(std::ifstream(form));
    for (const json& c : doc["controls"])
      controls_[c["name"]] = {c.value("left", 0), c.value("top", 0), c["width"], c["height"]};
    Settle();
  }

  // Screen coordinates of a form pixel, or of a point of a control (its centre by default).
  std::vector<std::string> At(int x, int y) {
    return {std::to_string(origin_.first + x), std::to_string(origin_.second + y)};
  }
  std::vector<std::string> On(const std::string& control, int dx = 0, int dy = 0) {
    const auto [left, top, width, height] = controls_.at(control);
    const auto s = [this](int length) { return ScaleDesignLength(length, dpi_); };
    return At(s(left) + s(width) / 2 + dx, s(top) + s(height) / 2 + dy);
  }
  void MoveTo(const std::vector<std::string>& point) { Xdo({"mousemove", point[0], point[1]}); }

  std::vector<Event> Events() {
    std::vector<Event> events;
    for (const std::string& line : show_->Lines()) {
      const json j = json::parse(line, nullptr, false);
      if (j.is_object() && j.contains("event"))
        events.push_back({j.value("control", ""), j["event"], j.value("args", json::object())});
    }
    return events;
  }
  // Events from the mark on, of one control, leaving out the pointer's moves and the hover
  // poll's MouseOver reports (their number depends on real time).
  std::vector<std::string> Since(const std::string& control, bool keepHover = false) {
    std::vector<std::string> names;
    const std::vector<Event> all = Events();
    for (size_t i = mark_; i < all.size(); ++i)
      if (all[i].control == control && all[i].name != "MouseMove" &&
          (keepHover || all[i].name != "MouseOver"))
        names.push_back(all[i].name);
    return names;
  }
  // Every event of one control from the mark on, the moves included, with the hover poll's
  // MouseOver reports run together into one.
  std::vector<std::string> EverySince(const std::string& control) {
    std::vector<std::string> names;
    const std::vector<Event> all = Events();
    for (size_t i = mark_; i < all.size(); ++i) {
      if (all[i].control != control) continue;
      if (all[i].name == "MouseOver" && !names.empty() && names.back() == "MouseOver") continue;
      names.push_back(all[i].name);
    }
    return names;
  }
  void Mark() { mark_ = Events().size(); }
  // Waits until `control` has raised `name` after the mark.
  bool WaitEvent(const std::string& control, const std::string& name) {
    return show_->WaitFor(
        [&](const std::vector<std::string>&) {
          const std::vector<std::string> seen = Since(control, true);
          return std::find(seen.begin(), seen.end(), name) != seen.end();
        },
        kPatience);
  }
  // Lets what the window system still has in flight arrive: pointer and key events are
  // delivered asynchronously, and the hover poll looks every 10 ms.
  void Settle() { show_->Lines(milliseconds(300)); }

  Pixels Screenshot() {
    const fs::path png = dir_ / "window.png";
    Run("import", {"-window", window_, "png:" + png.string()});
    return Decode(png);
  }
  Pixels Render(const std::vector<std::string>& flags) {
    const fs::path png = dir_ / "render.png";
    std::vector<std::string> args{"render", form_.string(), "-o", png.string()};
    args.insert(args.end(), flags.begin(), flags.end());
    std::string why;
    std::vector<std::string> argv{LARKSPUR_CLI};
    argv.insert(argv.end(), args.begin(), args.end());
    if (!RunToEnd(argv, {}, kPatience, &why)) ADD_FAILURE() << why;
    return Decode(png);
  }
  static Pixels Decode(const fs::path& png) {
    std::ifstream in(png, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    Pixels p;
    EXPECT_TRUE(platform::DecodePng(bytes, p.width, p.height, p.rgb)) << png;
    for (uint32_t& v : p.rgb) v &= 0xFFFFFF;
    return p;
  }
  // The window shows what the headless host draws for the form with `flags`. The window system
  // paints asynchronously, so the window gets a few seconds to come to it.
  void ExpectLooksLikeRender(const std::vector<std::string>& flags, const char* when) {
    const Pixels wanted = Render(flags);
    std::optional<std::string> difference;
    for (const auto deadline = Clock::now() + milliseconds(3000);;) {
      difference = FirstDifference(Screenshot(), wanted);
      if (!difference || Clock::now() > deadline) break;
      show_->Lines(milliseconds(100));
    }
    EXPECT_FALSE(difference) << when << ": " << *difference;
  }

  fs::path dir_;
  std::map<std::string, std::string> tools_;
  std::optional<VirtualDisplay> display_;
  std::optional<Child> show_;
  std::string window_;
  fs::path form_ = kDialog;  // the form Open showed
  std::string scale_;        // QT_SCALE_FACTOR, when set
  std::string cursorSize_;   // XCURSOR_SIZE, when set
  std::pair<int, int> origin_;
  std::map<std::string, std::tuple<int, int, int, int>> controls_;
  size_t mark_ = 0;
  int dpi_ = 96;
};

TEST_F(RealWindow, PointerAndKeyboardDriveTheFormAsOnTheHeadlessHost) {
  Open(kDialog);
  if (HasFatalFailure()) return;
  ExpectLooksLikeRender({}, "at rest");

  // A fast pass across OK and out: one MouseOut ends it, whatever the hover poll saw between.
  Mark();
  MoveTo(At(10, 69));
  for (int x = 20; x <= 120; x += 25) MoveTo(At(x, 69));
  MoveTo(At(118, 20));
  EXPECT_TRUE(WaitEvent("OK", "MouseOut")) << "no MouseOut after the pass";
  Settle();
  {
    const std::vector<std::string> hover = Since("OK", true);
    EXPECT_EQ(std::count(hover.begin(), hover.end(), "MouseOut"), 1);
    EXPECT_EQ(hover.empty() ? "" : hover.back(), "MouseOut") << "a MouseOver after the MouseOut";
  }
  ExpectLooksLikeRender({}, "after the pass");

  // A click: the press gives OK the focus.
  MoveTo(On("OK"));
  Mark();
  Xdo({"click", "1"});
  EXPECT_TRUE(WaitEvent("OK", "Click"));
  EXPECT_EQ(Since("OK"), (std::vector<std::string>{"MouseDown", "MouseUp", "Click"}));
  MoveTo(At(10, 10));
  EXPECT_TRUE(WaitEvent("OK", "MouseOut"));
  Settle();
  ExpectLooksLikeRender({"--focus", "OK"}, "after clicking OK");

  // Alt+C, Cancel's access key: Cancel takes the focus and clicks.
  Mark();
  Xdo({"key", "alt+c"});
  EXPECT_TRUE(WaitEvent("Cancel", "Click"));
  Settle();
  {
    const std::vector<std::string> ok = Since("OK");
    EXPECT_EQ(std::count(ok.begin(), ok.end(), "Click"), 0) << "Alt+C clicked OK";
  }
  ExpectLooksLikeRender({"--focus", "Cancel"}, "after Alt+C");

  // Tab: the focus moves on (round to OK).
  Xdo({"key", "Tab"});
  Settle();
  ExpectLooksLikeRender({"--focus", "OK"}, "after Tab");

  // A double click: the second press arrives as the double click.
  MoveTo(On("Cancel"));
  Mark();
  Xdo({"click", "--repeat", "2", "--delay", "60", "1"});
  EXPECT_TRUE(WaitEvent("Cancel", "DblClick"));
  Settle();
  EXPECT_EQ(Since("Cancel"),
            (std::vector<std::string>{"MouseDown", "MouseUp", "Click", "DblClick", "MouseUp"}));

  // Pressed on OK, dragged out and released outside: no Click.
  MoveTo(On("OK"));
  Mark();
  Xdo({"mousedown", "1"});
  EXPECT_TRUE(WaitEvent("OK", "MouseDown"));
  MoveTo(At(200, 20));
  Xdo({"mouseup", "1"});
  EXPECT_TRUE(WaitEvent("OK", "MouseUp")) << "the capture did not bring the release to OK";
  EXPECT_TRUE(WaitEvent("OK", "MouseOut"));
  Settle();
  {
    // The poll may see the pointer leave before or after the release. It reads the real
    // pointer, which can be out before the window system delivers the move out; that move then
    // starts one more poll, and a second MouseOut follows.
    std::vector<std::string> seen = Since("OK");
    EXPECT_GE(std::count(seen.begin(), seen.end(), "MouseOut"), 1) << "the pointer never left";
    seen.erase(std::remove(seen.begin(), seen.end(), "MouseOut"), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"MouseDown", "MouseUp"}))
        << "no Click for a release outside";
    std::vector<std::string> hover = Since("OK", true);
    hover.erase(
        std::remove_if(hover.begin(), hover.end(),
                       [](const std::string& e) { return e != "MouseOver" && e != "MouseOut"; }),
        hover.end());
    EXPECT_EQ(hover.empty() ? "" : hover.back(), "MouseOut") << "a MouseOver after the MouseOut";
  }
  ExpectLooksLikeRender({"--focus", "OK"}, "after the press released outside");

  EXPECT_FALSE(show_->Ended()) << "larkspur show ended: " << show_->Errors();
}

// The pointer leaves the window, then lands on a button in one jump, as a warp, a window raised
// under it or a tap on a touch screen bring it: the button hears of the move as it does of any
// other, hovers, and hears of the leave once. A tap (a jump and a press at once) moves first.
TEST_F(RealWindow, AJumpOntoAButtonIsAMoveLikeAnyOther) {
  Open(kDialog);
  if (HasFatalFailure()) return;
  const std::vector<std::string> outside = At(400, 300);  // the screen beside the window
  MoveTo(On("OK"));
  MoveTo(outside);
  EXPECT_TRUE(WaitEvent("OK", "MouseOut"));
  Settle();

  Mark();
  MoveTo(On("OK"));
  EXPECT_TRUE(WaitEvent("OK", "MouseOver")) << "no hover after the jump: " << show_->Errors();
  Settle();
  ExpectLooksLikeRender({"--hover", "OK"}, "hovered after the jump");
  MoveTo(outside);
  EXPECT_TRUE(WaitEvent("OK", "MouseOut"));
  Settle();
  EXPECT_EQ(EverySince("OK"), (std::vector<std::string>{"MouseMove", "MouseOver", "MouseOut"}));
  EXPECT_TRUE(Since("Cancel", true).empty()) << "Cancel heard of a jump that never touched it";

  // A tap: the jump and the press in one go.
  Mark();
  const std::vector<std::string> cancel = On("Cancel");
  Xdo({"mousemove", cancel[0], cancel[1], "click", "1"});
  EXPECT_TRUE(WaitEvent("Cancel", "Click"));
  MoveTo(outside);
  EXPECT_TRUE(WaitEvent("Cancel", "MouseOut"));
  Settle();
  const std::vector<std::string> tap = EverySince("Cancel");
  ASSERT_GE(tap.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(tap.begin(), tap.begin() + 4),
            (std::vector<std::string>{"MouseMove", "MouseDown", "MouseUp", "Click"}));
  EXPECT_EQ(tap.back(), "MouseOut");
  EXPECT_EQ(std::count(tap.begin(), tap.end(), "MouseOut"), 1);
  EXPECT_EQ(std::count(tap.begin(), tap.end(), "MouseMove"), 1);

  EXPECT_FALSE(show_->Ended()) << "larkspur show ended: " << show_->Errors();
}

// On a screen of twice the resolution the window is twice as large, its captions drawn at the
// real resolution, and still exactly what the headless host renders at 192 dpi.
TEST_F(RealWindow, AtTwiceTheResolutionEqualsTheRenderAt192Dpi) {
  dpi_ = 192;
  Open(kDialog);
  if (HasFatalFailure()) return;
  ExpectLooksLikeRender({"--dpi", "192"}, "at 192 dpi");
  MoveTo(On("Cancel"));
  Mark();
  Xdo({"click", "1"});
  EXPECT_TRUE(WaitEvent("Cancel", "Click"));
}

// Below a device-pixel ratio of 1 Qt paints a window without scaling and clips each widget to its
// device rectangle, each edge rounded: every button still shows whole in its place, as the
// headless host draws it at that size and resolution, and the form's colour fills the rest, with
// no black band. The geometry falls on whole device pixels at every ratio here.
TEST_F(RealWindow, BelowARatioOfOneEveryButtonShowsWholeInItsPlace) {
  const fs::path form = dir_ / "ratio.json";
  std::ofstream(form) << R"({"form": {"width": 240, "height": 100, "backColor": 3186768},
    "controls": [
      {"type": "Larkspur.Button", "name": "A", "left": 20, "top": 20, "width": 100, "height": 40,
       "properties": {"Appearance": "XP Office", "Caption": "&Apply"}},
      {"type": "Larkspur.Button", "name": "B", "left": 120, "top": 20, "width": 100, "height": 40,
       "properties": {"Caption": "Close"}}]})";
  const std::tuple<const char*, double, int> ratios[] = {
      {"0.5", 0.5, 48}, {"0.75", 0.75, 72}, {"0.9", 0.9, 86}};
  const formfile::FormDescription description = formfile::ReadFormDescription(form);
  for (const auto& [scale, ratio, dpi] : ratios) {
    SCOPED_TRACE(std::string("QT_SCALE_FACTOR=") + scale);
    scale_ = scale;
    Open(form);
    if (HasFatalFailure()) return;
    // Each button as the headless host draws it at its size and resolution on that screen.
    struct Drawn {
      int left, top, right, bottom;
      std::vector<uint32_t> pixels;
    };
    std::vector<Drawn> buttons;
    for (const formfile::ControlDescription& c : description.controls) {
      const auto d = [at = dpi](int length) { return ScaleDesignLength(length, at); };
      headless::Form alone(d(c.width), d(c.height), dpi);
      headless::Site& site = alone.AddControl<Button>(c.name, 0, 0, d(c.width), d(c.height));
      MemoryPropertyBag properties = c.PropertiesToLoad();
      site.Load(properties);
      site.Show();
      buttons.push_back({d(c.left), d(c.top), d(c.left) + d(c.width), d(c.top) + d(c.height),
                         site.SurfacePixels()});
    }
    const uint32_t back = 0x30A050;
    std::optional<std::string> difference;
    for (const auto deadline = Clock::now() + milliseconds(3000);;) {
      const Pixels seen = Screenshot();
      difference.reset();
      if (seen.width != int(std::lround(240 * ratio)) || seen.height != int(std::lround(100 * ratio)))
        difference = "the window is " + std::to_string(seen.width) + " x " + std::to_string(seen.height);
      for (int y = 0; !difference && y < seen.height; ++y)
        for (int x = 0; !difference && x < seen.width; ++x) {
          bool inButton = false;
          uint32_t want = back;
          for (const Drawn& b : buttons)
            if (x >= b.left && x < b.right && y >= b.top && y < b.bottom) {
              inButton = true;
              want = b.pixels[size_t(y - b.top) * size_t(b.right - b.left) + size_t(x - b.left)] &
                     0xFFFFFF;
            }
          const uint32_t got = seen.rgb[size_t(y) * size_t(seen.width) + size_t(x)];
          if (got != want) {
            std::ostringstream m;
            m << "first differing pixel (" << x << ", " << y << "): window 0x" << std::hex << got
              << ", wanted 0x" << want << (inButton ? " (a button's)" : " (the form's)");
            difference = m.str();
          }
        }
      if (!difference || Clock::now() > deadline) break;
      show_->Lines(milliseconds(100));
    }
    EXPECT_FALSE(difference) << *difference;
    EXPECT_FALSE(show_->Ended()) << "larkspur show ended: " << show_->Errors();
    show_.reset();
  }
}

// A MouseIcon of 2,048 x 2,048 pixels (a few kilobytes of PNG) with MousePointer 99: the cursor is
// made at the size of the screen's cursor theme, and the window system keeps its connection.
TEST_F(RealWindow, AHugeMouseIconBecomesACursorOfTheThemesSize) {
  std::vector<uint32_t> pixels(size_t(2048) * 2048, 0x0000C0FF);
  ASSERT_TRUE(platform::WritePngFile((dir_ / "huge.png").string(), 2048, 2048, pixels.data()));
  const fs::path form = dir_ / "cursor.json";
  std::ofstream(form) << R"({"form": {"width": 200, "height": 80},
    "controls": [
      {"type": "Larkspur.Button", "name": "A", "left": 20, "top": 20, "width": 160, "height": 40,
       "properties": {"MousePointer": 99, "MouseIcon": "huge.png"}}]})";
  cursorSize_ = "48";
  Open(form);
  if (HasFatalFailure()) return;
  MoveTo(On("A"));
  Mark();
  MoveTo(On("A", 5, 3));
  EXPECT_TRUE(WaitEvent("A", "MouseOver")) << show_->Errors();
  Settle();
  EXPECT_FALSE(show_->Ended()) << "larkspur show ended: " << show_->Errors();

  // The cursor the X server shows over the button (XFixes reads it back).
  Display* x = XOpenDisplay(display_->Name().c_str());
  ASSERT_NE(x, nullptr) << "the test's own display cannot be opened";
  int event = 0, error = 0;
  ASSERT_TRUE(XFixesQueryExtension(x, &event, &error)) << "the X server has no XFixes";
  XFixesCursorImage* cursor = XFixesGetCursorImage(x);
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->width, 48);
  EXPECT_EQ(cursor->height, 48);
  EXPECT_EQ(cursor->pixels[24 * 48 + 24] & 0xFFFFFFFF, 0xFFFFC000u) << "the picture's colour";
  XFree(cursor);
  XCloseDisplay(x);
}

// What a user who cannot start the display is told.
TEST(VirtualDisplay, ReportsWhyItCannotStart) {
  const char* path = std::getenv("PATH");
  const std::string kept = path ? path : "";
  setenv("PATH", "/nonexistent", 1);
  VirtualDisplay display(100, 100, 96);
  setenv("PATH", kept.c_str(), 1);
  EXPECT_FALSE(display.Started());
  EXPECT_NE(display.Failure().find("Xvfb is not installed"), std::string::npos);
}

}  // namespace
}  // namespace larkspur::desktop
