// `larkspur play`: a script of user actions against a form, with the events it raised.
#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdio>
#include <deque>
#include <functional>
#include <optional>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>

#include "common/chars.h"
#include "larkspur/dispatch.h"
#include "larkspur/typelib.h"
#include "larkspur/formfile.h"
#include "larkspur/formfile/json_store.h"
#include "tools/canvas.h"
#include "tools/commands.h"
#include "tools/event_line.h"
#include "tools/gif_writer.h"
#include "platform/png.h"
#include "fileio/fileio.h"
#include "tools/script.h"

namespace larkspur::cli {
namespace {

using Json = nlohmann::json;

// The clock step between the frames of an animation: the fade timer's interval.
constexpr int64_t kFrameStepMs = 50;
// How long the last frame of an animation stays.
constexpr int kLastFrameMs = 1000;
// The longest `wait`: ten minutes of the form's clock.
constexpr int kMaxWaitMs = 600000;
// Far beyond any script a person writes; a bigger file is refused before it is read.
constexpr size_t kMaxScriptBytes = size_t(16) << 20;

std::string ReadScript(const std::string& path) {
  std::string text;
  fileio::Error error;
  if (!fileio::ReadRegularFile(path, kMaxScriptBytes, text, error))
    throw CommandError(path + ": cannot read the script: " + error.text);
  return text;
}

// The outputs of one run. Each is opened before the script runs, so that a path that cannot
// be written fails before any work, and all of them are put in place together once every one
// has been written: a run that fails anywhere leaves nothing behind.
class Outputs {
 public:
  // `name` is the path messages give, when the file is written elsewhere until the commit.
  fileio::PendingFile& File(const std::string& path, const std::string& name = {}) {
    Staged& staged = files_.emplace_back();
    staged.name = name.empty() ? path : name;
    fileio::Error error;
    if (!staged.file.Open(path, error)) throw CommandError(staged.name + ": " + error.text);
    return staged.file;
  }

  fileio::PendingFolder& Folder(const std::string& path) {
    StagedFolder& staged = folders_.emplace_back();
    staged.name = path;
    fileio::Error error;
    if (!staged.folder.Open(path, error)) throw CommandError(path + ": " + error.text);
    return staged.folder;
  }

  // A whole file written now, put in place with the others.
  void Add(const std::string& path, const std::string& name, std::string_view bytes) {
    fileio::PendingFile& file = File(path, name);
    fileio::Error error;
    if (!file.Write(bytes, error) || !file.Finish(error))
      throw CommandError(name + ": " + error.text);
  }

  void Write(fileio::PendingFile& file, std::string_view bytes) {
    fileio::Error error;
    if (file.Write(bytes, error)) return;
    for (const Staged& s : files_)
      if (&s.file == &file) throw CommandError(s.name + ": " + error.text);
    throw CommandError(error.text);
  }

  // Devices and FIFOs first, as what is written into them cannot be taken back; then the files,
  // and last the folders that hold some of them.
  void Commit() {
    fileio::Error error;
    for (bool devices : {true, false}) {
      for (Staged& s : files_) {
        if (s.committed || s.file.IntoDevice() != devices) continue;
        if (!s.file.Commit(error)) throw CommandError(s.name + ": " + error.text);
        s.committed = true;
      }
    }
    for (StagedFolder& folder : folders_) {
      if (!folder.folder.Commit(error)) throw CommandError(folder.name + ": " + error.text);
    }
  }

 private:
  struct Staged {
    fileio::PendingFile file;
    std::string name;
    bool committed = false;
  };
  struct StagedFolder {
    fileio::PendingFolder folder;
    std::string name;
  };
  std::deque<Staged> files_;
  std::deque<StagedFolder> folders_;
};

// Prints each event of every control as one JSON object per line (of the named events only,
// when there are names).
void PrintEvents(formfile::FormDocument& document, const EventNames& events) {
  headless::Form& form = *document.form;
  for (const auto& entry : document.controls) {
    headless::Site& site = *entry.site;
    const std::string name = site.Name();
    auto print = [&form, &events, name](std::string_view event, Json args) {
      if (Prints(events, event)) std::cout << EventLine(form.Now(), name, event, args) << '\n';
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
  for (char c : text) lower += chars::AsciiLower(c);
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
  using SnapSink = std::function<void(const Frame&)>;

  // Animation frames go to `animation` when there is one, snaps to `snap`.
  Player(formfile::FormDocument& document, const PlayOptions& options, GifEncoder* animation,
         SnapSink snap)
      : document_(document),
        form_(*document.form),
        options_(options),
        animation_(animation),
        snap_(std::move(snap)) {}

  void Run(const std::vector<Action>& actions) {
    Keep();
    for (const Action& action : actions) {
      line_ = action.line;
      Do(action);
      Keep();
    }
    if (animation_ && pending_) {
      pending_->delayMs = kLastFrameMs;
      animation_->Add(*pending_);
      pending_.reset();
    }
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

  // An animation frame of the form as it is now. A frame at the same clock time replaces the
  // one before it, and one that looks the same lengthens it, so the frame before goes to the
  // encoder only once a different one has been shown for a while.
  void Keep() {
    if (!animation_) return;
    Frame frame = Picture();
    if (pending_) {
      const int64_t shown = form_.Now() - lastTime_;
      if (shown == 0) {
        pending_->pixels = std::move(frame.pixels);
        return;
      }
      if (pending_->pixels == frame.pixels) return;
      pending_->delayMs = shown;
      animation_->Add(*pending_);
    }
    lastTime_ = form_.Now();
    pending_ = std::move(frame);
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
      if (snap_) snap_(Picture());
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
    if (HRESULT hr = dispatch::CallMethod(button, member->name, &result, &excep); hr < 0)
      Fail("call " + control + " " + method + ": " + dispatch::ErrorText(hr, excep));
  }

  // The value is read exactly as the same value in a form file's "properties": an enumeration
  // by its display text, a colour as "0x8000000F", a picture as a path relative to the form, a
  // font as JSON (formfile::ValueFromText).
  void Set(const std::string& control, const std::string& property, const std::string& text) {
    Button& button = SiteNamed(control).As<Button>();
    const typelib::Member* member = typelib::FindMember(property);
    if (!member || member->access == typelib::Access::Method) {
      Fail("\"" + property + "\" is not a property");
    }
    if (member->access == typelib::Access::ReadOnly)
      Fail("\"" + std::string(member->name) + "\" is read-only");
    const std::string what = "set " + control + " " + std::string(member->name) + ": ";
    Variant current;
    dispatch::ExcepInfo excep;
    if (HRESULT hr = dispatch::GetProperty(button, member->name, &current, &excep); hr < 0)
      Fail(what + "cannot read the value: " + dispatch::ErrorText(hr, excep));
    formfile::StoreOptions storeOptions;
    storeOptions.formFolder = document_.file.parent_path().empty() ? std::filesystem::path(".")
                                                                   : document_.file.parent_path();
    storeOptions.allowOutsidePictures = options_.allowOutsidePictures;
    Variant converted;
    try {
      converted = formfile::ValueFromText(member->name, text, current, storeOptions);
    } catch (const formfile::PropertyValueError& e) {
      Fail(what + e.reason);
    } catch (const std::exception& e) {
      Fail(what + e.what());
    }
    if (HRESULT hr = dispatch::PutProperty(button, member->name, converted, &excep); hr < 0)
      Fail(what + dispatch::ErrorText(hr, excep));
  }

  void Wait(int milliseconds) {
    if (milliseconds < 0) Fail("cannot wait a negative time");
    if (milliseconds > kMaxWaitMs) {
      Fail("cannot wait longer than " + std::to_string(kMaxWaitMs) +
           " ms at once (ten minutes); split the wait");
    }
    if (!animation_) {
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
  GifEncoder* animation_;
  SnapSink snap_;
  int line_ = 0;
  std::optional<Frame> pending_;  // the animation frame on show, until a different one comes
  int64_t lastTime_ = 0;
};

}  // namespace

int RunPlay(const PlayOptions& options) {
  const std::vector<Action> actions = ParseScript(ReadScript(options.script), options.script);
  formfile::LoadOptions load;
  load.allowOutsidePictures = options.allowOutsidePictures;
  formfile::FormDocument document = formfile::LoadForm(options.form, load);
  formfile::ApplyStates(document);
  PrintEvents(document, options.events);

  Outputs outputs;
  fileio::PendingFile* save = options.save ? &outputs.File(*options.save) : nullptr;
  std::optional<GifEncoder> animation;
  if (options.gif) animation.emplace(outputs.File(*options.gif), *options.gif);
  Player::SnapSink snap;
  if (options.framesDir) {
    const std::filesystem::path staging = outputs.Folder(*options.framesDir).Staging();
    snap = [&outputs, staging, folder = std::filesystem::path(*options.framesDir),
            n = 0](const Frame& frame) mutable {
      char file[32];
      std::snprintf(file, sizeof file, "snap-%03d.png", ++n);
      const std::string name = (folder / file).string();
      std::string png;
      if (!platform::EncodePng(frame.width, frame.height, frame.pixels.data(), png))
        throw CommandError(name + ": the picture cannot be encoded");
      outputs.Add((staging / file).string(), name, png);
    };
  }

  Player player(document, options, animation ? &*animation : nullptr, std::move(snap));
  try {
    player.Run(actions);
    if (animation) animation->Finish();
  } catch (const std::runtime_error& e) {
    if (dynamic_cast<const CommandError*>(&e)) throw;
    throw CommandError(e.what());
  }
  std::cout.flush();

  if (save) outputs.Write(*save, formfile::SaveText(document, *options.save));
  outputs.Commit();
  return 0;
}

}  // namespace larkspur::cli
