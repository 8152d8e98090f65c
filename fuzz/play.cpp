// `play` scripts: whatever the text, a run against a small form either succeeds or stops with
// one CommandError or FormFileError; the form saved after a script that sets properties loads
// again; nothing leaks.
#include <cstdlib>
#include <iostream>
#include <streambuf>
#include <string>

#include "fuzz/support.h"
#include "fuzz/targets.h"
#include "larkspur/formfile.h"
#include "tools/commands.h"
#include "tools/script.h"

namespace larkspur::fuzz {
namespace {

// Three buttons that between them toggle, fade, take an access key and show the focus.
constexpr std::string_view kForm = R"({
  "form": {"width": 200, "height": 80, "default": "OK"},
  "controls": [
    {"type": "Larkspur.Button", "name": "OK", "left": 8, "top": 8, "width": 84, "height": 26,
     "properties": {"Appearance": "XP Standard", "Caption": "&OK"}},
    {"type": "Larkspur.Button", "name": "Fade", "left": 100, "top": 8, "width": 92, "height": 26,
     "properties": {"Appearance": 3, "Caption": "F&ade", "FadeEvent": 3, "FadeStep": 20}},
    {"type": "Larkspur.Button", "name": "Toggle", "left": 8, "top": 42, "width": 184,
     "height": 30, "properties": {"Appearance": 7, "Caption": "&Toggle", "ToggleMode": true,
                                  "CaptionEffect": 2}}
  ]
})";

// The clock a script may run and the actions it may hold: longer scripts are valid and only slow.
constexpr long kMaxWaitMs = 20000;
constexpr size_t kMaxActions = 512;

struct Outline {
  bool shortEnough = true;
  bool sets = false;  // the script sets a property
};

Outline OutlineOf(const std::string& script) {
  std::vector<cli::Action> actions;
  try {
    actions = cli::ParseScript(script, "fuzz.play");
  } catch (const cli::CommandError&) {
    return {};  // refused at once, which is quick
  }
  if (actions.size() > kMaxActions) return {.shortEnough = false};
  Outline outline;
  long waited = 0;
  for (const cli::Action& action : actions) {
    outline.sets = outline.sets || action.verb == "set";
    if (action.verb != "wait" || action.args.empty()) continue;
    waited += std::labs(std::strtol(action.args[0].c_str(), nullptr, 10));
    if (waited > kMaxWaitMs) return {.shortEnough = false};
  }
  return outline;
}

// Standard output goes nowhere while a script runs: the events are not what is checked.
class Silence {
 public:
  Silence() : saved_(std::cout.rdbuf(&sink_)) {}
  ~Silence() { std::cout.rdbuf(saved_); }

 private:
  struct Sink : std::streambuf {
    int overflow(int c) override { return traits_type::not_eof(c); }
  } sink_;
  std::streambuf* saved_;
};

}  // namespace
}  // namespace larkspur::fuzz

int LarkspurFuzzPlay(const uint8_t* data, size_t size) {
  using namespace larkspur;
  namespace fs = std::filesystem;
  const std::string script(reinterpret_cast<const char*>(data), size);
  const fuzz::Outline outline = fuzz::OutlineOf(script);
  if (!outline.shortEnough) return 0;
  const fs::path& folder = fuzz::ScratchFolder();
  static const fs::path form = [&] {
    fuzz::WriteFile(folder / "form.json", fuzz::kForm);
    return folder / "form.json";
  }();
  const fs::path scriptFile = folder / "script.play";
  const fs::path saved = folder / "saved.json";
  fuzz::WriteFile(scriptFile, script);
  std::error_code ec;
  fs::remove(saved, ec);

  const fuzz::ObjectsUnchanged objects;
  cli::PlayOptions options;
  options.form = form.string();
  options.script = scriptFile.string();
  // A save is slow (it waits for the disk) and only a `set` changes what is saved.
  if (outline.sets) options.save = saved.string();
  bool ran = true;
  try {
    const fuzz::Silence silence;
    cli::RunPlay(options);
  } catch (const cli::CommandError&) {
    ran = false;
  } catch (const formfile::FormFileError&) {
    ran = false;
  }
  objects.Check("after the script's form was gone");
  if (!ran || !outline.sets) return 0;
  try {
    (void)formfile::LoadForm(saved);
  } catch (const formfile::FormFileError& e) {
    throw fuzz::InvariantBroken(std::string("the form saved after the script does not load: ") +
                                e.what());
  }
  objects.Check("after the saved form was gone");
  return 0;
}
