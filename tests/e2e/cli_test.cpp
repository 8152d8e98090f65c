// The larkspur program as a user runs it: the example forms, scripts, the type library, and what
// bad forms and bad arguments give.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "larkspur/typelib.h"
#include "platform/png.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kExamples = fs::path(LARKSPUR_SOURCE_DIR) / "examples";

struct Outcome {
  int status = -1;
  std::string out, err;
  std::vector<std::string> OutLines() const {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("larkspur-e2e-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  Outcome Larkspur(const std::vector<std::string>& args) {
    std::string command = Quote(LARKSPUR_CLI);
    for (const auto& a : args) command += " " + Quote(a);
    const fs::path out = dir_ / "stdout.txt", err = dir_ / "stderr.txt";
    command += " >" + Quote(out.string()) + " 2>" + Quote(err.string()) + " </dev/null";
    Outcome run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = Slurp(out);
    run.err = Slurp(err);
    return run;
  }

  fs::path Write(const std::string& name, const std::string& text) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // The size of a PNG the program wrote.
  static std::pair<int, int> PngSize(const fs::path& path) {
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;
    if (!larkspur::platform::DecodePng(Slurp(path), w, h, pixels)) return {0, 0};
    return {w, h};
  }

  fs::path dir_;
};

TEST_F(CliTest, RendersEveryExampleFormAtItsSize) {
  for (const auto& entry : fs::directory_iterator(kExamples)) {
    if (entry.path().extension() != ".json") continue;
    SCOPED_TRACE(entry.path().filename().string());
    const json form = json::parse(Slurp(entry.path()));
    const fs::path out = dir_ / (entry.path().stem().string() + ".png");
    const Outcome run = Larkspur({"render", entry.path().string(), "-o", out.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(PngSize(out),
              std::make_pair(form["form"]["width"].get<int>(), form["form"]["height"].get<int>()));
  }
}

TEST_F(CliTest, RenderWritesOneControlsSurfaceAndScales) {
  const fs::path out = dir_ / "ok.png";
  Outcome run = Larkspur({"render", (kExamples / "dialog.json").string(), "--control", "OK",
                          "--press", "OK", "--scale", "3", "-o", out.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(PngSize(out), std::make_pair(84 * 3, 26 * 3));

  run = Larkspur(
      {"render", (kExamples / "dialog.json").string(), "--control", "Nope", "-o", out.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Nope"), std::string::npos) << run.err;
}

TEST_F(CliTest, PlayPrintsTheEventsOfAClickAsJsonLines) {
  const fs::path script = Write("click.play", "# a click on OK\nclick OK\nwait 15\n");
  const Outcome run = Larkspur({"play", (kExamples / "dialog.json").string(), script.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> events;
  for (const std::string& line : run.OutLines()) {
    const json event = json::parse(line);
    ASSERT_TRUE(event.contains("time") && event.contains("args")) << line;
    EXPECT_EQ(event["control"], "OK");
    events.push_back(event["event"]);
    if (event["event"] == "MouseDown") {
      EXPECT_EQ(event["args"]["Button"], 1);
      EXPECT_EQ(event["args"]["X"], 42.0);  // the centre of an 84 x 26 button
      EXPECT_EQ(event["args"]["Y"], 13.0);
    }
  }
  const std::vector<std::string> expected{"MouseMove", "MouseDown", "MouseUp", "Click",
                                          "MouseOver"};
  EXPECT_EQ(events, expected);
}

TEST_F(CliTest, PlayRunsAFadeCycleIntoAGifAndFrames) {
  const fs::path gif = dir_ / "fade.gif", frames = dir_ / "frames";
  const Outcome run =
      Larkspur({"play", (kExamples / "fading.json").string(), (kExamples / "fading.play").string(),
                "--gif", gif.string(), "--frames", frames.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  // Eleven 50 ms ticks out and eleven back: the cycle ends at 1100 ms.
  const std::vector<std::string> lines = run.OutLines();
  ASSERT_EQ(lines.size(), 1u) << run.out;
  const json end = json::parse(lines[0]);
  EXPECT_EQ(end["event"], "FadeCycleEnd");
  EXPECT_EQ(end["time"], 1100);
  EXPECT_EQ(Slurp(gif).substr(0, 6), "GIF89a");
  int snaps = 0;
  for (const auto& f : fs::directory_iterator(frames)) snaps += f.path().extension() == ".png";
  EXPECT_EQ(snaps, 5);
  // Mid-cycle frames differ from the first: the caption colour moved.
  EXPECT_NE(Slurp(frames / "snap-001.png"), Slurp(frames / "snap-002.png"));
}

TEST_F(CliTest, PlayCanEditAFormAndSaveIt) {
  const fs::path script = Write("edit.play",
                                "set OK Caption Accept\nset OK Appearance XP Standard\n"
                                "set Cancel BackColor 0x000000FF\n");
  const fs::path saved = dir_ / "saved.json";
  const Outcome run = Larkspur(
      {"play", (kExamples / "dialog.json").string(), script.string(), "--save", saved.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const json form = json::parse(Slurp(saved));
  const json& ok = form["controls"][0]["properties"];
  EXPECT_EQ(ok["Caption"], "Accept");
  EXPECT_EQ(ok["Appearance"], 2);
  EXPECT_EQ(form["controls"][1]["properties"]["BackColor"], 255);
  EXPECT_EQ(form["form"]["default"], "OK");
}

TEST_F(CliTest, DescribeJsonFollowsTheTypeLibrary) {
  const Outcome run = Larkspur({"describe", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const json described = json::parse(run.out);
  ASSERT_TRUE(described.contains("properties"));
  std::vector<std::pair<std::string, int64_t>> got, expected;
  for (const json& p : described["properties"]) got.emplace_back(p["name"], p["dispid"]);
  for (const auto& m : larkspur::typelib::Interface()) {
    if (m.access != larkspur::typelib::Access::Method) expected.emplace_back(m.name, m.dispid);
  }
  EXPECT_EQ(got, expected);
  EXPECT_EQ(described["events"].size(), larkspur::typelib::Events().size());
}

TEST_F(CliTest, NewWritesAFormThatRenders) {
  const fs::path form = dir_ / "new.json", out = dir_ / "new.png";
  Outcome run = Larkspur({"new", "-o", form.string(), "--appearance", "Office 2003"});
  ASSERT_EQ(run.status, 0) << run.err;
  const json saved = json::parse(Slurp(form));
  EXPECT_EQ(saved["controls"][0]["type"], "Larkspur.Button");
  EXPECT_EQ(saved["controls"][0]["properties"]["Appearance"], 6);
  run = Larkspur({"render", form.string(), "-o", out.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(PngSize(out).first, saved["form"]["width"].get<int>());
}

// Bad input: one line on standard error that names the file, the control and the key; exit 1;
// and no output file.
TEST_F(CliTest, BadFormsGiveOneLineNamingWhereAndWriteNothing) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> mentions;
  };
  const std::string head = R"({"form": {"width": 50, "height": 30}, "controls": [)";
  const std::vector<Case> cases{
      {"malformed", "{\"form\": {\"width\": 50,\n \"height\": }}", {"malformed.json", "line 2"}},
      {"overflow",
       head + R"({"type": "Larkspur.Button", "name": "B1", "left": 0, "top": 0, "width": 40,
                 "height": 20, "properties": {"BorderWidth": 70000}}]})",
       {"overflow.json", "B1", "BorderWidth"}},
      {"enumtext",
       head + R"({"type": "Larkspur.Button", "name": "B2", "left": 0, "top": 0, "width": 40,
                 "height": 20, "properties": {"Appearance": "Shiny"}}]})",
       {"enumtext.json", "B2", "Appearance"}},
      {"missingpicture",
       head + R"({"type": "Larkspur.Button", "name": "B3", "left": 0, "top": 0, "width": 40,
                 "height": 20, "properties": {"Picture": "nowhere.png"}}]})",
       {"missingpicture.json", "B3", "Picture"}},
      {"outside",
       head + R"({"type": "Larkspur.Button", "name": "B4", "left": 0, "top": 0, "width": 40,
                 "height": 20, "properties": {"Picture": "../escape.png"}}]})",
       {"outside.json", "B4", "Picture"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path form = Write(std::string(c.name) + ".json", c.text);
    const fs::path out = dir_ / "out.png";
    const Outcome run = Larkspur({"render", form.string(), "-o", out.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    for (const std::string& m : c.mentions)
      EXPECT_NE(run.err.find(m), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(out));
  }
}

TEST_F(CliTest, UsageErrorsExitWithTwoAndPrintTheUsage) {
  const std::vector<std::vector<std::string>> cases{
      {},
      {"frobnicate"},
      {"render"},
      {"render", "form.json", "--dpi", "100"},
      {"gallery", "--scale", "0"},
      {"new", "--appearance", "Shiny"},
  };
  for (const auto& args : cases) {
    const Outcome run = Larkspur(args);
    EXPECT_EQ(run.status, 2) << (args.empty() ? "(none)" : args[0]);
    EXPECT_NE(run.err.find("Usage"), std::string::npos) << run.err;
  }
  const Outcome help = Larkspur({"render", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--control"), std::string::npos);
  const Outcome version = Larkspur({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_NE(version.out.find("19.1"), std::string::npos);
}

TEST_F(CliTest, ScriptErrorsNameTheLine) {
  const fs::path script = Write("bad.play", "click OK\n\njump 3\n");
  const Outcome run = Larkspur({"play", (kExamples / "dialog.json").string(), script.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("bad.play:3"), std::string::npos) << run.err;
}

}  // namespace

#ifdef LARKSPUR_CLI_HAS_SHOW
// `show` on the Qt host, offscreen: the window's pixels are the headless render's. A window
// takes its hover and press from the real pointer, so forms whose file asks for such a state
// are left out here.
TEST_F(CliTest, ShowOpensEveryExampleAsRenderDrawsIt) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int compared = 0;
  for (const auto& entry : fs::directory_iterator(kExamples)) {
    if (entry.path().extension() != ".json") continue;
    const json file = json::parse(Slurp(entry.path()));
    if (std::any_of(file["controls"].begin(), file["controls"].end(),
                    [](const json& c) { return c.contains("state"); }))
      continue;
    ++compared;
    SCOPED_TRACE(entry.path().filename().string());
    const fs::path shown = dir_ / "shown.png", rendered = dir_ / "rendered.png";
    const Outcome show = Larkspur({"show", entry.path().string(), "--quit-after", "100",
                                   "--screenshot", shown.string()});
    ASSERT_EQ(show.status, 0) << show.err;
    EXPECT_EQ(show.out, "") << "no input, no events";
    ASSERT_EQ(Larkspur({"render", entry.path().string(), "-o", rendered.string()}).status, 0);
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    std::vector<uint32_t> a, b;
    ASSERT_TRUE(larkspur::platform::DecodePng(Slurp(shown), w1, h1, a));
    ASSERT_TRUE(larkspur::platform::DecodePng(Slurp(rendered), w2, h2, b));
    ASSERT_EQ(std::make_pair(w1, h1), std::make_pair(w2, h2));
    for (size_t i = 0; i < a.size(); ++i)
      ASSERT_EQ(a[i], b[i]) << "first differing pixel at " << i % size_t(w1) << "," << i / size_t(w1);
  }
  EXPECT_GE(compared, 2) << "the examples without states, dialog.json among them";
}

TEST_F(CliTest, ShowFailsOnABadFormWithRendersLine) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const fs::path form = Write("bad.json", R"({"form": {"width": 50, "height": 30}, "controls": [
    {"type": "Larkspur.Button", "name": "B1", "left": 0, "top": 0, "width": 40, "height": 20,
     "properties": {"BorderWidth": 70000}}]})");
  const Outcome show = Larkspur({"show", form.string(), "--quit-after", "0"});
  const Outcome render = Larkspur({"render", form.string(), "-o", (dir_ / "x.png").string()});
  EXPECT_EQ(show.status, 1);
  EXPECT_EQ(show.err, render.err);
  EXPECT_EQ(render.status, 1);
}
#endif
