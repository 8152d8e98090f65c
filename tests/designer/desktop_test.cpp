// The designer in a real window: the test starts its own X server (Xvfb), runs
// larkspur-designer on it, and drives the real pointer and keyboard with xdotool.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/formfile/temp_folder.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// A child process, ended by its PID when the test is done with it.
class Process {
 public:
  Process() = default;
  // Pipes and descriptors without close-on-exec are inherited (Xvfb's -displayfd needs that).
  Process(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // `extraEnv` replaces what this process has under the same names (QT_QPA_PLATFORM...).
    std::vector<std::string> env = extraEnv;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const std::string key = entry.substr(0, entry.find('=') + 1);
      if (std::none_of(extraEnv.begin(), extraEnv.end(),
                       [&](const std::string& x) { return x.rfind(key, 0) == 0; }))
        env.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    posix_spawn_file_actions_adddup2(&actions, devnull, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, devnull, STDERR_FILENO);
    if (posix_spawnp(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(devnull);
  }
  Process(const Process&) = delete;
  Process& operator=(Process&& other) noexcept {
    std::swap(pid_, other.pid_);
    return *this;
  }
  ~Process() { Stop(); }
  bool Started() const { return pid_ > 0; }
  bool Running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 50 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(20ms);
    if (waitpid(pid_, nullptr, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

// Runs a command to its end; its standard output.
std::string Shell(const std::string& command, int* status = nullptr) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, p)) out += buffer;
    const int rc = pclose(p);
    if (status) *status = rc;
  }
  return out;
}

// An X server of the test's own, on a display it picks (-displayfd).
class XServer {
 public:
  XServer() {
    int fds[2];
    if (pipe(fds) != 0) {
      error_ = "no pipe for Xvfb's display number";
      return;
    }
    process_ = Process({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                        "1280x800x24", "-nolisten", "tcp"},
                       {});
    close(fds[1]);
    if (!process_.Started()) {
      close(fds[0]);
      error_ = "Xvfb cannot be started (is the xvfb package installed?)";
      return;
    }
    std::string number;
    char c;
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    for (auto until = std::chrono::steady_clock::now() + 10s;
         std::chrono::steady_clock::now() < until;) {
      const ssize_t n = read(fds[0], &c, 1);
      if (n == 1 && c == '\n') break;
      if (n == 1) number += c;
      if (n <= 0) std::this_thread::sleep_for(10ms);
    }
    close(fds[0]);
    if (number.empty()) {
      error_ = "Xvfb started but gave no display number within 10 s";
      return;
    }
    display_ = ":" + number;
  }
  const std::string& Display() const { return display_; }
  const std::string& Error() const { return error_; }

 private:
  Process process_;
  std::string display_;
  std::string error_;
};

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(DesignerWindow, ADraggedButtonGetsATypedCaptionAndCtrlSSavesIt) {
  XServer x;
  ASSERT_TRUE(x.Error().empty()) << x.Error();
  ASSERT_EQ(Shell("command -v xdotool").empty(), false) << "xdotool is not installed";
  larkspur::testing::TempFolder dir;
  const auto form = dir.Write("form.json", R"({"form": {"width": 320, "height": 200}})");

  Process designer({LARKSPUR_DESIGNER, form.string()},
                   {"DISPLAY=" + x.Display(), "QT_QPA_PLATFORM=xcb",
                    "XDG_CONFIG_HOME=" + (dir.path() / "config").string()});
  ASSERT_TRUE(designer.Started()) << "larkspur-designer cannot be started";
  const std::string xdo = "DISPLAY=" + x.Display() + " xdotool ";
  int status = 0;
  const std::string window =
      Shell("DISPLAY=" + x.Display() +
                " timeout 20 xdotool search --sync --onlyvisible --name 'form.json' 2>/dev/null" +
                " | head -n1",
            &status);
  ASSERT_FALSE(window.empty()) << "the designer's window did not appear";
  std::this_thread::sleep_for(500ms);  // the first paint

  // Where the window is: the toolbox and the canvas lie at fixed places inside it.
  std::istringstream geometry(
      Shell(xdo + "getwindowgeometry --shell " + window.substr(0, window.size() - 1)));
  int wx = 0, wy = 0;
  for (std::string line; std::getline(geometry, line);) {
    if (line.rfind("X=", 0) == 0) wx = std::stoi(line.substr(2));
    if (line.rfind("Y=", 0) == 0) wy = std::stoi(line.substr(2));
  }
  const auto at = [&](int x, int y) {
    return " mousemove " + std::to_string(wx + x) + " " + std::to_string(wy + y);
  };
  const int canvasX = 49, canvasY = 20;  // the canvas's top-left inside the window
  Shell(xdo + at(23, 77) + " click 1");    // the button tool
  std::this_thread::sleep_for(200ms);
  Shell(xdo + at(canvasX + 25, canvasY + 23) + " mousedown 1" + at(canvasX + 60, canvasY + 35) +
      at(canvasX + 103, canvasY + 47) + " mouseup 1");
  std::this_thread::sleep_for(300ms);
  Shell(xdo + "type --delay 40 'Hi there'");
  Shell(xdo + "key Return");
  std::this_thread::sleep_for(200ms);
  Shell(xdo + "key ctrl+s");

  json saved;
  for (auto until = std::chrono::steady_clock::now() + 10s;
       std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(100ms)) {
    saved = json::parse(Read(form), nullptr, false);
    if (!saved.is_discarded() && saved.contains("controls")) break;
  }
  ASSERT_TRUE(saved.contains("controls")) << "nothing was saved: " << Read(form);
  ASSERT_EQ(saved["controls"].size(), 1u) << saved.dump();
  const json& button = saved["controls"][0];
  EXPECT_EQ(button["name"], "Command1");
  EXPECT_EQ(button["properties"]["Caption"], "Hi there");
  EXPECT_EQ(button["left"], 24);
  EXPECT_EQ(button["top"], 24);
  EXPECT_EQ(button["width"], 80);
  EXPECT_EQ(button["height"], 24);
  EXPECT_TRUE(designer.Running()) << "the designer ended by itself";
}

}  // namespace
