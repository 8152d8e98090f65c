// `larkspur play`: a script of user actions against a form, with the events it raised.
#include <nlohmann/json.hpp>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "larkspur/dispatch.h"
#include "larkspur/typelib.h"
#include "larkspur/formfile.h"
#include "larkspur/formfile/json_store.h"
#include "tools/canvas.h"
#include "tools/commands.h"
#include "tools/event_line.h"
#include "tools/gif_writer.h"
#include "tools/script.h"

namespace larkspur::cli {
namespace {

using Json = nlohmann::json;

// The clock step between the frames of an animation: the fade timer's interval.
constexpr int64_t kFrameStepMs = 50;
// How long the last frame of an animation stays.
constexpr int kLastFrameMs = 1000;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CommandError(path + ": cannot read the file: " + std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Prints each event of every control as one JSON object per line.
void PrintEvents(formfile::FormDocument& document) {
  headless::Form& form = *document.form;
  for (const auto& entry : document.controls) {
    headless::Site& site = *entry.site;
    const std::string name = site.Name();
    auto print = [&form, name](std::string_view event, Json args) {
      std::cout << EventLine(form.Now(), name, event, args) << '\n';
    };
    auto& h = site.handlers;
    h.Click = [print] { print("Click", Json::object()); };
    h.DblClick = [print] { print("DblClick", Json::object()); };
    h.FadeCycleEnd = [print] { print("FadeCycleEnd", Json::object()); };
    h.MouseOver = [print] { print("MouseOver", Json::object()); };
    h.MouseOut = [print] { print("MouseOut", Json::object()); };
    h.KeyDown = [print](int16_t& code, int16_t& shift) { print("KeyDown", KeyArgs(code, shift)); };
    h.KeyUp = [print](int16_t& code, int16_t& shift) { print("KeyUp", KeyArgs(code, shift)); };
    h.KeyPress = [print](int16_t& ascii) { print("KeyPress", KeyAsciiArgs(ascii)); };
    auto mouse = [print](const char* event) {
      return [print, event](int16_t& button, int16_t& shift, float& x, float& y) {
        print(event, MouseArgs(button, shift, x, y));
      };
    };
    h.MouseDown = mouse("MouseDown");
    h.MouseMove = mouse("MouseMove");
    h.MouseUp = mouse("MouseUp");
  }
}

std::optional<int16_t> KeyCode(const std::string& text) {
  static const std::map<std::string, int16_t> names{
      {"backspace", 8}, {"tab", 9},    {"enter", 13}, {"return", 13}, {"escape", 27},
      {"esc", 27},      {"space", 32}, {"end", 35},   {"home", 36},   {"left", 37},
      {"up", 38},       {"right", 39}, {"down", 40},  {"delete", 46}};
  std::string lower;
  for (char c : text) lower += char(std::tolower(static_cast<unsigned char>(c)));
  if (auto it = names.find(lower); it != names.end()) return it->second;
  if (text.size() == 1 && std::isalnum(static_cast<unsigned char>(text[0]))) {
    return int16_t(std::toupper(static_cast<unsigned char>(text[0])));
  }
  if (lower.size() >= 2 && lower[0] == 'f' && std::isdigit(static_cast<unsigned char>(lower[1]))) {
    const int n = std::atoi(lower.c_str() + 1);
    if (n >= 1 && n <= 12) return int16_t(111 + n);
  }
  char* end = nullptr;
  const long code = std::strtol(text.c_str(), &end, 10);
  if (!text.empty() && *end == '\0' && code >= 0 && code <= 255) return int16_t(code);
  return std::nullopt;
}

// The character a key gives without Shift, or 0 for keys that give none.
int16_t CharOf(int16_t code) {
  if (code == 8 || code == 9 || code == 13 || code == 27 || code == 32) return code;
  if (code >= '0' && code <= '9') return code;
  if (code >= 'A' && code <= 'Z') return int16_t(code - 'A' + 'a');
  return 0;
}

std::optional<int16_t> MouseButton(const std::vector<std::string>& args) {
  if (args.empty() || args[0] == "left" || args[0] == "1") return headless::kLeftButton;
  if (args[0] == "right" || args[0] == "2") return headless::kRightButton;
  if (args[0] == "middle" || args[0] == "4") return headless::kMiddleButton;
  return std::nullopt;
}

class Player {
 public:
  Player(formfile::FormDocument& document, const PlayOptions& options)
      : document_(document), form_(*document.form), options_(options) {}

  void Run(const std::vector<Action>& actions) {
    Keep();
    for (const Action& action : actions) {
      line_ = action.line;
      Do(action);
      Keep();
    }
  }

  const std::vector<Frame>& Snaps() const { return snaps_; }
  std::vector<Frame> Animation() const {
    std::vector<Frame> frames = animation_;
    if (!frames.empty()) frames.back().delayMs = kLastFrameMs;
    return frames;
  }

 private:
  [[noreturn]] void Fail(const std::string& why) const {
    throw CommandError(options_.script + ":" + std::to_string(line_) + ": " + why);
  }

  headless::Site& SiteNamed(const std::string& name) const {
    headless::Site* site = document_.Find(name);
    if (!site) Fail("no control named \"" + name + "\"");
    return *site;
  }

  Frame Picture() {
    Frame frame;
    frame.width = form_.Width();
    frame.height = form_.Height();
    frame.pixels = form_.Compose();
    return frame;
  }

  // An animation frame of the form as it is now; a frame at the same clock time replaces the
  // one before it, and one that looks the same lengthens it.
  void Keep() {
    if (!options_.gif) return;
    Frame frame = Picture();
    if (!animation_.empty()) {
      Frame& last = animation_.back();
      last.delayMs = int(form_.Now() - lastTime_);
      if (last.pixels == frame.pixels || last.delayMs == 0) {
        if (last.delayMs == 0) last.pixels = std::move(frame.pixels);
        return;
      }
    }
    lastTime_ = form_.Now();
    animation_.push_back(std::move(frame));
  }

  void Do(const Action& a) {
    const auto& args = a.args;
    if (a.verb == "move") {
      form_.MovePointer(Number(args[0]), Number(args[1]));
    } else if (a.verb == "down" || a.verb == "up") {
      const auto button = MouseButton(args);
      if (!button) Fail("unknown mouse button \"" + args[0] + "\" (left, right or middle)");
      a.verb == "down" ? form_.Press(*button) : form_.Release(*button);
    } else if (a.verb == "click") {
      form_.Click(SiteNamed(args[0]));
    } else if (a.verb == "dblclick") {
      form_.DoubleClick(SiteNamed(args[0]));
    } else if (a.verb == "key") {
      const auto code = KeyCode(args[0]);
      if (!code) Fail("unknown key \"" + args[0] + "\"");
      form_.Key(*code, CharOf(*code));
    } else if (a.verb == "type") {
      Type(args[0]);
    } else if (a.verb == "tab") {
      if (!args.empty() && args[0] != "back") Fail("\"tab\" takes nothing or \"back\"");
      form_.Key(headless::kKeyTab, headless::kKeyTab, args.empty() ? 0 : headless::kShiftMask);
    } else if (a.verb == "alt") {
      const String character = FromUtf8(args[0]);
      if (character.size() != 1) Fail("\"alt\" takes one character");
      form_.AltKey(character[0]);
    } else if (a.verb == "call") {
      Call(args[0], args[1]);
    } else if (a.verb == "set") {
      Set(args[0], args[1], args[2]);
    } else if (a.verb == "wait") {
      Wait(Number(args[0]));
    } else if (a.verb == "snap") {
      snaps_.push_back(Picture());
    }
  }

  int Number(const std::string& text) const {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < -100000 || value > 100000000) {
      Fail("\"" + text + "\" is not a number");
    }
    return int(value);
  }

  void Type(const std::string& text) {
    for (char16_t c : FromUtf8(text)) {
      if (c < 128 && std::isalnum(int(c))) {
        const bool upper = std::isupper(int(c));
        form_.Key(int16_t(std::toupper(int(c))), int16_t(c), upper ? headless::kShiftMask : 0);
      } else if (c == u' ') {
        form_.Key(32, 32);
      } else {
        form_.Char(int16_t(c));
      }
    }
  }

  void Call(const std::string& control, const std::string& method) {
    Button& button = SiteNamed(control).As<Button>();
    const typelib::Member* member = typelib::FindMember(method);
    if (!member || member->access != typelib::Access::Method) {
      Fail("\"" + method + "\" is not a method (Refresh, ShowAboutBox, StartFading, StopFading)");
    }
    dispatch::ExcepInfo excep;
    Variant result;
    if (dispatch::CallMethod(button, member->name, &result, &excep) < 0) {
      Fail("call " + control + " " + method + ": " +
           (excep.description.empty() ? "the call failed" : excep.description));
    }
  }

  // The value is read the way a form file's "properties" are: an enumeration by its display
  // text, a colour as "0x8000000F", a picture as a path relative to the form, a font as JSON.
  void Set(const std::string& control, const std::string& property, const std::string& text) {
    Button& button = SiteNamed(control).As<Button>();
    const typelib::Member* member = typelib::FindMember(property);
    if (!member || member->access == typelib::Access::Method) {
      Fail("\"" + property + "\" is not a property");
    }
    if (member->access == typelib::Access::ReadOnly)
      Fail("\"" + std::string(member->name) + "\" is read-only");
    Json value = member->type == typelib::ValueType::String
                     ? Json(text)
                     : Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) value = text;
    Variant current;
    if (dispatch::GetProperty(button, member->name, &current) < 0) {
      Fail("cannot read \"" + std::string(member->name) + "\"");
    }
    formfile::StoreOptions storeOptions;
    storeOptions.formFolder = document_.file.parent_path().empty() ? std::filesystem::path(".")
                                                                   : document_.file.parent_path();
    storeOptions.allowOutsidePictures = options_.allowOutsidePictures;
    Variant converted;
    try {
      formfile::JsonPropertyStore store = formfile::JsonPropertyStore::Parse(
          Json{{std::string(member->name), value}}.dump(), storeOptions);
      converted = store.ReadProperty(member->name, current);
    } catch (const std::exception& e) {
      Fail("set " + control + " " + property + ": " + e.what());
    }
    dispatch::ExcepInfo excep;
    if (dispatch::PutProperty(button, member->name, converted, &excep) < 0) {
      Fail("set " + control + " " + property + ": " +
           (excep.description.empty() ? "the value was refused" : excep.description));
    }
  }

  void Wait(int milliseconds) {
    if (milliseconds < 0) Fail("cannot wait a negative time");
    if (!options_.gif) {
      form_.Advance(milliseconds);
      return;
    }
    for (int64_t left = milliseconds; left > 0; left -= kFrameStepMs) {
      form_.Advance(std::min(left, kFrameStepMs));
      Keep();
    }
  }

  formfile::FormDocument& document_;
  headless::Form& form_;
  const PlayOptions& options_;
  int line_ = 0;
  std::vector<Frame> snaps_;
  std::vector<Frame> animation_;
  int64_t lastTime_ = 0;
};

}  // namespace

int RunPlay(const PlayOptions& options) {
  const std::vector<Action> actions = ParseScript(ReadFile(options.script), options.script);
  formfile::LoadOptions load;
  load.allowOutsidePictures = options.allowOutsidePictures;
  formfile::FormDocument document = formfile::LoadForm(options.form, load);
  formfile::ApplyStates(document);
  PrintEvents(document);

  Player player(document, options);
  player.Run(actions);
  std::cout.flush();

  // Outputs only once the whole script has run.
  if (options.save) formfile::SaveForm(document, *options.save);
  if (options.framesDir) {
    std::error_code ec;
    std::filesystem::create_directories(*options.framesDir, ec);
    if (ec) throw CommandError(*options.framesDir + ": cannot create the folder: " + ec.message());
    int n = 0;
    for (const Frame& frame : player.Snaps()) {
      char name[32];
      std::snprintf(name, sizeof name, "snap-%03d.png", ++n);
      WritePng((std::filesystem::path(*options.framesDir) / name).string(), frame.width,
               frame.height, frame.pixels.data());
    }
  }
  if (options.gif) {
    try {
      WriteGif(*options.gif, player.Animation());
    } catch (const std::runtime_error& e) {
      throw CommandError(e.what());
    }
  }
  return 0;
}

}  // namespace larkspur::cli
