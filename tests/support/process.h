// Child processes for the tests that need real programs: a display server, the program under
// test and the tools that drive them. Each child is ended by its own PID, never by name.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace larkspur::desktop {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A started program whose standard output is read line by line. Standard input is /dev/null;
// standard error goes to a file whose text Errors() gives.
class Child {
 public:
  // `env` entries ("NAME=value") are added to this process's environment. Started() is false,
  // and Failure() says why, when the program cannot be started.
  explicit Child(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});
  ~Child();  // Stop()
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool Started() const { return pid_ > 0; }
  const std::string& Failure() const { return failure_; }
  pid_t Pid() const { return pid_; }

  // Lines of standard output read so far (without their newline), after reading what is there
  // now. Waits at most `wait` for new output.
  const std::vector<std::string>& Lines(milliseconds wait = milliseconds(0));
  // Reads until `done(lines)` holds or `timeout` passes; whether it held.
  bool WaitFor(const std::function<bool(const std::vector<std::string>&)>& done,
               milliseconds timeout);
  // Whether the child has ended (its exit status in `status`, as waitpid gives it).
  bool Ended(int* status = nullptr);
  // Waits up to `timeout` for the child to end by itself; whether it did.
  bool WaitEnd(milliseconds timeout, int* status = nullptr);
  // SIGTERM, then SIGKILL after a grace period; reaps the child.
  void Stop();
  std::string Errors() const;

 private:
  void ReadAvailable(int timeoutMs);

  pid_t pid_ = -1;
  int out_ = -1;
  std::string errPath_;
  std::string partial_;
  std::vector<std::string> lines_;
  std::string failure_;
  bool reaped_ = false;
  int status_ = 0;
};

// Runs a program to its end (at most `timeout`), returning its standard output; nullopt when it
// could not start, failed, or took too long (`why` says which, with its standard error).
std::optional<std::string> RunToEnd(const std::vector<std::string>& argv,
                                    const std::vector<std::string>& env, milliseconds timeout,
                                    std::string* why);

// The full path of a program found on PATH; empty when there is none.
std::string FindProgram(const std::string& name);

// An X server of its own on a free display: Xvfb picks the display number itself and tells it
// through -displayfd, so parallel runs never collide.
class VirtualDisplay {
 public:
  VirtualDisplay(int width, int height, int dpi);
  bool Started() const { return !display_.empty(); }
  const std::string& Failure() const { return failure_; }
  const std::string& Name() const { return display_; }  // ":N"
  std::string Env() const { return "DISPLAY=" + display_; }

 private:
  std::optional<Child> server_;
  std::string display_;
  std::string failure_;
};

}  // namespace larkspur::desktop
