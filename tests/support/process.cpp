/*
 * Starts real programs with fork and execve, gathers their standard output through a pipe and
 * their standard error in a temporary file, and ends and reaps them by PID. There is no reader
 * thread: output moves only while a caller is inside Lines, WaitFor or WaitEnd, which go through
 * ReadAvailable. RunToEnd wraps one Child for a program that finishes by itself, while
 * VirtualDisplay keeps one running and takes its display name from the first line of output.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace larkspur::desktop {

namespace {

// This process's environment with `extra` ("NAME=value") added, replacing same-named entries.
std::vector<std::string> Environment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    // Whole names are compared, up to the first '='. With "DISPLAY=:5" in `extra`, an inherited
    // "DISPLAY=:0" is dropped but "DISPLAYX=1" stays.
    for (const std::string& x : extra) replaced |= x.substr(0, x.find('=')) == name;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// Builds the null-terminated array that execve expects. The pointers aim into `strings`, which
// must outlive the result and stay unchanged.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

Child::Child(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  if (argv.empty()) {
    failure_ = "nothing to run";
    return;
  }
  std::string errTemplate =
      (std::filesystem::temp_directory_path() / "larkspur-child-XXXXXX").string();
  // mkstemp replaces the X's in place, so errTemplate holds the real file name afterwards.
  const int errFd = mkstemp(errTemplate.data());
  if (errFd < 0) {
    failure_ = std::string("no file for standard error: ") + std::strerror(errno);
    return;
  }
  // Recorded at once, so that the destructor removes the file even when a later step fails.
  errPath_ = errTemplate;
  int out[2], report[2];
  // Close-on-exec makes the report pipe close by itself when exec succeeds, which is how success
  // is told.
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(report, O_CLOEXEC) != 0) {
    failure_ = std::string("no pipe: ") + std::strerror(errno);
    close(errFd);
    return;
  }
  // Built before the fork, because allocating memory is not async-signal-safe in the child.
  std::vector<std::string> args = argv, vars = Environment(env);
  std::vector<char*> argp = Pointers(args), envp = Pointers(vars);
  const pid_t pid = fork();
  if (pid == 0) {
    // The child: only async-signal-safe calls from here to exec. Should the test itself die,
    // the child is told to end too instead of living on.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int in = open("/dev/null", O_RDONLY);
    if (in >= 0) dup2(in, 0);
    // The copy made by dup2 does not inherit close-on-exec, so descriptor 1 survives the exec.
    dup2(out[1], 1);
    dup2(errFd, 2);
    // execve does not search PATH, so argv[0] must already be a path, such as FindProgram returns.
    execve(argp[0], argp.data(), envp.data());
    const int err = errno;
    (void)!write(report[1], &err, sizeof err);
    // _exit skips the exit handlers and stdio flushing that the child copied from the test
    // process.
    _exit(127);
  }
  // The parent must give up its write ends: while one is open, neither pipe can reach end of file
  // and the reads below would wait forever.
  close(out[1]);
  close(report[1]);
  close(errFd);
  if (pid < 0) {
    failure_ = std::string("fork failed: ") + std::strerror(errno);
    close(out[0]);
    close(report[0]);
    return;
  }
  // The report pipe closes at exec; an errno arrives when exec failed.
  int err = 0;
  // Blocks until the exec is decided: 0 bytes mean that it succeeded, a whole int is the errno of
  // the failure.
  const ssize_t n = read(report[0], &err, sizeof err);
  close(report[0]);
  if (n == sizeof err) {
    failure_ = argv[0] + ": " + std::strerror(err);
    waitpid(pid, nullptr, 0);
    close(out[0]);
    return;
  }
  // Set only after the exec has succeeded, so Started() is not true for a program that could not
  // be run.
  pid_ = pid;
  out_ = out[0];
}

Child::~Child() {
  Stop();
  if (out_ >= 0) close(out_);
  if (!errPath_.empty()) std::filesystem::remove(errPath_);
}

// Waits up to timeoutMs for the first output, then takes whatever else is ready without waiting
// again.
void Child::ReadAvailable(int timeoutMs) {
  if (out_ < 0) return;
  pollfd p{out_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return;
  char buffer[4096];
  while (true) {
    const ssize_t n = read(out_, buffer, sizeof buffer);
    if (n <= 0) {
      if (n == 0) {  // end of output: the last line may lack its newline
        if (!partial_.empty()) lines_.push_back(std::move(partial_));
        partial_.clear();
        close(out_);
        out_ = -1;
      }
      return;
    }
    partial_.append(buffer, size_t(n));
    // A read can end anywhere: "ab\ncd" followed by "ef\n" gives the lines "ab" and "cdef", with
    // "cd" kept in partial_ between the two reads.
    for (size_t nl; (nl = partial_.find('\n')) != std::string::npos;) {
      lines_.push_back(partial_.substr(0, nl));
      partial_.erase(0, nl + 1);
    }
    // The pipe is in blocking mode, so each further read is made only when poll reports something
    // to read.
    pollfd more{out_, POLLIN, 0};
    if (poll(&more, 1, 0) <= 0) return;
  }
}

const std::vector<std::string>& Child::Lines(milliseconds wait) {
  ReadAvailable(int(wait.count()));
  return lines_;
}

bool Child::WaitFor(const std::function<bool(const std::vector<std::string>&)>& done,
                    milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (true) {
    // Tested before any reading, so lines collected by earlier calls count, even with a zero
    // timeout.
    if (done(lines_)) return true;
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    if (out_ < 0) {  // no more output can come
      return done(lines_);
    }
    ReadAvailable(int(std::min<long>(left.count(), 50)));
  }
}

// A child that never started counts as ended, and `status` is then left untouched. The result of
// waitpid is kept in status_ because a child can be reaped only once.
bool Child::Ended(int* status) {
  if (pid_ <= 0) return true;
  if (!reaped_ && waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
  if (reaped_ && status) *status = status_;
  return reaped_;
}

bool Child::WaitEnd(milliseconds timeout, int* status) {
  const auto deadline = Clock::now() + timeout;
  while (!Ended(status)) {
    if (Clock::now() >= deadline) return false;
    ReadAvailable(10);  // keeps the pipe drained, so a child that writes can finish
  }
  return true;
}

void Child::Stop() {
  // Once the child is reaped this returns at once, so no signal goes to a PID that the system may
  // have given to another process.
  if (pid_ <= 0 || Ended()) return;
  kill(pid_, SIGTERM);
  if (!WaitEnd(milliseconds(3000))) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
    reaped_ = true;
  }
}

std::string Child::Errors() const {
  std::ifstream in(errPath_);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::optional<std::string> RunToEnd(const std::vector<std::string>& argv,
                                    const std::vector<std::string>& env, milliseconds timeout,
                                    std::string* why) {
  Child child(argv, env);
  if (!child.Started()) {
    if (why) *why = child.Failure();
    return std::nullopt;
  }
  int status = 0;
  if (!child.WaitEnd(timeout, &status)) {
    if (why) *why = argv[0] + " did not finish within " + std::to_string(timeout.count()) + " ms";
    return std::nullopt;
  }
  std::string out;
  // This call also collects output still in the pipe after the child ended. Every line gets a
  // newline, even a last one that had none.
  for (const std::string& line : child.Lines()) out += line + "\n";
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    // The number is the raw waitpid status, so on Linux an exit code of 1 is shown as 256.
    if (why) *why = argv[0] + " failed (status " + std::to_string(status) + "): " + child.Errors();
    return std::nullopt;
  }
  return out;
}

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::filesystem::path candidate = std::filesystem::path(dir) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

VirtualDisplay::VirtualDisplay(int width, int height, int dpi) {
  const std::string xvfb = FindProgram("Xvfb");
  if (xvfb.empty()) {
    failure_ = "Xvfb is not installed (package xvfb; scripts/deps.sh installs it)";
    return;
  }
  // -displayfd 1: the server chooses a free display and writes its number to standard output.
  server_.emplace(
      std::vector<std::string>{xvfb, "-displayfd", "1", "-screen", "0",
                               std::to_string(width) + "x" + std::to_string(height) + "x24", "-dpi",
                               std::to_string(dpi), "-nolisten", "tcp", "-noreset"});
  if (!server_->Started()) {
    failure_ = "Xvfb could not be started: " + server_->Failure();
    return;
  }
  const bool told =
      server_->WaitFor([](const auto& lines) { return !lines.empty(); }, milliseconds(15000));
  if (!told || server_->Lines().front().empty()) {
    failure_ = "Xvfb did not report a display within 15 s: " + server_->Errors();
    server_->Stop();
    return;
  }
  // A reported "99" becomes ":99". Until this line display_ is empty, which is what makes
  // Started() false on the failure paths above.
  display_ = ":" + server_->Lines().front();
}

}  // namespace larkspur::desktop
