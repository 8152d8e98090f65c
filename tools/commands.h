// The commands of the `larkspur` program. Each returns the process exit code; a failure that a
// user can act on is thrown as CommandError and reported by main as one line.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

namespace larkspur::cli {

// A failure of a command: one line for standard error, naming the file, the control and the key
// where there is one. Exit code 1.
class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct GalleryOptions {
  std::string output = "gallery.png";
  int scale = 1;
};

struct RenderOptions {
  std::string form;
  std::string output = "out.png";
  std::optional<std::string> control;  // write this control's own surface instead of the form
  std::optional<std::string> hover, press, focus;
  int advanceMs = 0;
  int dpi = 96;
  int scale = 1;
  bool allowOutsidePictures = false;
  bool annotate = false;  // a line under each control naming its state (toggled on, hovered, ...)
};

struct PlayOptions {
  std::string form;
  std::string script;
  std::optional<std::string> framesDir;
  std::optional<std::string> gif;
  std::optional<std::string> save;
  bool allowOutsidePictures = false;
  std::set<std::string, std::less<>> events;  // the events to print; empty: all
};

struct ShowOptions {
  std::string form;
  std::optional<std::string> screenshot;  // written when the window closes after quitAfterMs
  std::optional<int> quitAfterMs;
  std::set<std::string, std::less<>> events;  // the events to print; empty: all
};

struct DescribeOptions {
  bool json = false;
  std::optional<std::string> html;  // write the property reference page here instead
};

struct NewOptions {
  std::string output = "form.json";
  std::optional<int32_t> appearance;  // a style, 0 to 9; its preset colours apply
};

int RunGallery(const GalleryOptions& options);
// The case of the gallery (style and column, "XP Standard, hover") whose cell holds the pixel
// (x, y) of the gallery at scale 1; empty for the labels and margins.
std::string GalleryCaseAt(int x, int y);
int RunRender(const RenderOptions& options);
int RunPlay(const PlayOptions& options);
int RunDescribe(const DescribeOptions& options);
// The property reference as one HTML page, its pictures embedded (tools/reference.cpp).
void WriteReferencePage(const std::string& path);
// Only in a program built with the Qt host; argc and argv go to the QApplication.
int RunShow(const ShowOptions& options, int argc, char** argv);
int RunNew(const NewOptions& options);

}  // namespace larkspur::cli
