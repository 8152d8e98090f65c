// A FIFO for one test and everything written into it. The test itself holds the FIFO open for
// reading and writing, so that a writer's open never waits, and drains it on a thread of its
// own, so that a writer never blocks on a full pipe.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>

namespace larkspur::support {

class FifoReader {
 public:
  explicit FifoReader(const std::filesystem::path& path) {
    if (::mkfifo(path.c_str(), 0600) != 0) {
      error_ = "cannot make the FIFO " + path.string() + ": " + std::strerror(errno);
      return;
    }
    fd_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
      error_ = "cannot open the FIFO " + path.string() + ": " + std::strerror(errno);
      return;
    }
    thread_ = std::thread([this] {
      while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 20) > 0) Drain();
      }
    });
  }
  ~FifoReader() { Stop(); }
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;

  // Empty when the FIFO is ready; else why not.
  const std::string& error() const { return error_; }

  // Everything written so far; the reader stops.
  std::string Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) {
      Drain();
      ::close(fd_);
      fd_ = -1;
    }
    return bytes_;
  }

 private:
  void Drain() {
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) bytes_.append(buffer, size_t(n));
  }

  int fd_ = -1;
  std::string error_;
  std::string bytes_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Runs `call` against a FIFO at `path` that nobody holds open: the way a reader that opens it
// plainly would wait for ever. Says whether `call` came back by itself within a few seconds;
// when it did not, writers are let in until it does, and the test can fail instead of hang.
inline bool ReturnsWithoutAWriter(const std::filesystem::path& path,
                                  const std::function<void()>& call) {
  auto done = std::async(std::launch::async, call);
  if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return true;
  do {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
  } while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready);
  return false;
}

}  // namespace larkspur::support
