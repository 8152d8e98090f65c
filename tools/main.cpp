// larkspur: renders, scripts and describes Larkspur buttons on the headless host.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>

#include "common/chars.h"
#include "larkspur/enums.h"
#include "larkspur/resolution.h"
#include "tools/commands.h"
#include "tools/event_line.h"

namespace {

using namespace larkspur::cli;

// Exit codes: 2 when the command line cannot be understood, 1 when a command that was understood
// fails with an exception.
constexpr int kUsageError = 2;
constexpr int kFailure = 1;

// A style by number or by display text, any case: "2", "xp standard".
std::optional<int32_t> ParseAppearance(const std::string& text) {
  for (const larkspur::EnumMember& m : larkspur::ecAppearance.members) {
    // Compared as text, so "2" matches but "02" and "+2" do not.
    if (text == std::to_string(m.value)) return m.value;
    if (larkspur::chars::EqualsIgnoringCase(text, m.name)) return m.value;
  }
  return std::nullopt;
}

// Binds the option to the caller's variable by reference, so that variable must live until parsing
// is done.
void AddScale(CLI::App& command, int& scale) {
  command.add_option("--scale", scale, "Enlarge every pixel N times, without smoothing")
      ->check(CLI::Range(1, 16));
}

// --events Click,MouseDown: only these events are printed.
void AddEvents(CLI::App& command, std::set<std::string, std::less<>>& events) {
  // The callback dereferences the parsed list without a test. That holds because CLI11 runs the
  // validator first and skips the callback when it reports an error, so the check must stay
  // attached to this option.
  command
      .add_option_function<std::string>(
          "--events",
          [&events](const std::string& list) { events = *ParseEventList(list, nullptr); },
          "Print only these events, a comma-separated list (Click,MouseDown)")
      ->check(CLI::Validator(
          [](std::string& list) {
            std::string why;
            // An empty string tells CLI11 that the value is valid; anything else becomes the error
            // message.
            return ParseEventList(list, &why) ? std::string() : why;
          },
          "LIST"));
}

}  // namespace

// Declares every subcommand with its options, parses once, then runs the one that was named.
// Parsing only fills the option structs, so no command starts on a partly valid command line.
int main(int argc, char** argv) {
#ifdef LARKSPUR_WITH_QT
  CLI::App app{"Renders, scripts, shows and describes Larkspur buttons. Every command but show "
               "runs without a display.",
               "larkspur"};
#else
  CLI::App app{"Renders, scripts and describes Larkspur buttons, without a display.", "larkspur"};
#endif
  app.set_version_flag("--version", std::string("larkspur ") + LARKSPUR_VERSION);
  // Exactly one subcommand has to be given; naming none is a parse error.
  app.require_subcommand(1);
  // An option a subcommand does not know is an error there and is not passed up to the app.
  app.fallthrough(false);

  // Each options struct stands at function level because CLI11 keeps references to its fields:
  // they are written during the parse and read by the dispatch at the end.
  GalleryOptions gallery;
  auto* galleryCmd = app.add_subcommand(
      "gallery", "Draw every style in every state that looks different into one picture");
  galleryCmd->add_option("-o,--output", gallery.output, "The PNG to write")->capture_default_str();
  AddScale(*galleryCmd, gallery.scale);

  RenderOptions render;
  auto* renderCmd = app.add_subcommand("render", "Render a form file to a PNG");
  renderCmd->add_option("form", render.form, "The form file (JSON)")->required();
  renderCmd->add_option("-o,--output", render.output, "The PNG to write")->capture_default_str();
  // The option is kept in a variable so that --annotate can exclude it: annotations label the
  // controls of a form, and --control writes a single control's surface.
  auto* controlOption =
      renderCmd->add_option("--control", render.control,
                            "Write this control's own surface as it painted it, not the form");
  renderCmd
      ->add_flag("--annotate", render.annotate,
                 "Name under each control the state it is shown in (toggled on, hovered, ...)")
      ->excludes(controlOption);
  renderCmd->add_option("--hover", render.hover, "Move the pointer over this control");
  renderCmd->add_option("--press", render.press, "Press the primary mouse button on this control");
  renderCmd->add_option("--focus", render.focus, "Give this control the keyboard focus");
  // At most 3600000 ms, one hour of the form's clock.
  renderCmd->add_option("--advance", render.advanceMs, "Run the clock this many milliseconds")
      ->check(CLI::Range(0, 3600000));
  renderCmd->add_option("--dpi", render.dpi, "The form's resolution in dots per inch")
      ->check(CLI::Range(larkspur::gdi::kMinFormDpi, larkspur::gdi::kMaxDpi))
      ->capture_default_str();
  AddScale(*renderCmd, render.scale);
  renderCmd->add_flag("--allow-outside-pictures", render.allowOutsidePictures,
                      "Load pictures from absolute paths or from outside the form's folder");

  PlayOptions play;
  auto* playCmd =
      app.add_subcommand("play", "Run a script of user actions and print the events raised");
  playCmd->add_option("form", play.form, "The form file (JSON)")->required();
  playCmd->add_option("script", play.script, "The script of actions, one per line")->required();
  playCmd->add_option("--frames", play.framesDir, "Write a PNG per `snap` into this folder");
  playCmd->add_option("--gif", play.gif, "Write an animated GIF of the whole run");
  playCmd->add_option("--save", play.save, "Save the form after the script to this file");
  playCmd->add_flag("--allow-outside-pictures", play.allowOutsidePictures,
                    "Load pictures from absolute paths or from outside the form's folder");
  AddEvents(*playCmd, play.events);

#ifdef LARKSPUR_WITH_QT
  ShowOptions show;
  auto* showCmd =
      app.add_subcommand("show", "Open a form file in a window and print the events raised");
  showCmd->add_option("form", show.form, "The form file (JSON)")->required();
  // At most 86400000 ms, one day. The screenshot below needs this option, so it cannot be asked
  // for on its own.
  auto* quitAfter = showCmd->add_option("--quit-after", show.quitAfterMs,
                                        "Close the window after this many milliseconds")
                        ->check(CLI::Range(0, 86400000));
  showCmd->add_option("--screenshot", show.screenshot, "Write the window to this PNG as it closes")
      ->needs(quitAfter);
  AddEvents(*showCmd, show.events);
#endif

  DescribeOptions describe;
  auto* describeCmd = app.add_subcommand(
      "describe", "Print the type library: properties, methods, events and enumerations");
  auto* jsonFlag = describeCmd->add_flag("--json", describe.json, "Print JSON instead of text");
  describeCmd
      ->add_option("--html", describe.html,
                   "Write the property reference, with renders of each effect, as one HTML page")
      ->excludes(jsonFlag);

  NewOptions created;
  auto* newCmd = app.add_subcommand("new", "Write a form with one new button");
  newCmd->add_option("-o,--output", created.output, "The form file to write")
      ->capture_default_str();
  // Holds the text as typed; it becomes a number only after the parse, in the dispatch below.
  std::string appearance;
  newCmd
      ->add_option("--appearance", appearance,
                   "The style: a number 0 to 9 or its name, such as \"XP Standard\"")
      ->check(CLI::Validator(
          [](std::string& value) { return ParseAppearance(value) ? "" : "unknown style " + value; },
          "N|NAME"));

  try {
    // The help and version requests are thrown as exceptions derived from ParseError, so their
    // handlers must come before its own. Otherwise --help would print an error and return the
    // usage code; app.exit prints the requested text and returns success.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "larkspur: " << e.what() << "\n\n";
    const CLI::App* failed = &app;
    // Ends with the subcommand that was being parsed, so "larkspur render" without a form prints
    // the help of render. If none was recognised, the app's own help is printed.
    for (CLI::App* sub : app.get_subcommands()) failed = sub;
    std::cerr << failed->help();
    return kUsageError;
  }

  try {
    // A subcommand converts to true when it was given on the command line.
    if (*galleryCmd) return RunGallery(gallery);
    if (*renderCmd) return RunRender(render);
    if (*playCmd) return RunPlay(play);
    if (*describeCmd) return RunDescribe(describe);
#ifdef LARKSPUR_WITH_QT
    if (*showCmd) return RunShow(show, argc, argv);
#endif
    if (*newCmd) {
      // Without the option, the appearance stays as NewOptions sets it. A text that is present has
      // passed the validator, so the parse finds a style.
      if (!appearance.empty()) created.appearance = ParseAppearance(appearance);
      return RunNew(created);
    }
  } catch (const std::exception& e) {  // CommandError and every other failure alike
    // Errors go to standard error, apart from what a command prints on standard output.
    std::cerr << "larkspur: " << e.what() << "\n";
    return kFailure;
  }
  // A fallback for the compiler and for a subcommand added above without a line in this dispatch.
  return kUsageError;
}
