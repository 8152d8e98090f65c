#include "fileio/fileio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

namespace larkspur::fileio {
namespace {

bool Fail(Error& error, int number, std::string text) {
  error.number = number;
  error.cause = Error::Cause::Other;
  if (number == 0) {
    error.text = std::move(text);
  } else {
    error.text = text.empty() ? std::strerror(number) : text + ": " + std::strerror(number);
  }
  return false;
}

// The last line also catches regular files and symbolic links, so callers test S_ISREG before
// asking.
std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// A read refused for what the path names.
bool FailNotRegular(Error& error, mode_t mode) {
  Fail(error, 0,
       S_ISDIR(mode) ? "it is a folder" : "it is " + KindOf(mode) + ", not a regular file");
  error.cause = Error::Cause::NotRegular;
  return false;
}

// A path that cannot be looked at or opened; `number` is the errno.
bool FailToReach(Error& error, int number) {
  Fail(error, number, "");
  if (number == ENOENT || number == ENOTDIR) error.cause = Error::Cause::Missing;
  return false;
}

// "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x", so the result can always be
// opened as a folder.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// One write may take only part of the bytes: if 4 of 10 are accepted, the loop goes on with the
// remaining 6. An interrupted call is repeated, and an empty input succeeds without a call.
bool WriteAll(int fd, const char* data, size_t size, Error& error) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(error, errno, "");
    }
    data += n;
    size -= size_t(n);
  }
  return true;
}

// Follows symbolic links from `path` to the path they finally name, which may not exist yet.
bool Resolve(std::string path, std::string& out, Error& error) {
  // The limit ends link cycles. Each link uses one pass and the final path needs one too, so a
  // chain of 39 links still resolves and one of 40 gives ELOOP.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      // ENOENT also covers a missing folder on the way; that shows up later, when the temporary
      // file cannot be created there.
      if (errno != ENOENT) return Fail(error, errno, "cannot reach the file");
      out = std::move(path);
      return true;
    }
    if (!S_ISLNK(st.st_mode)) {
      out = std::move(path);
      return true;
    }
    char link[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), link, sizeof link);
    // readlink cuts a long text short without an error, so a completely filled buffer counts as
    // truncated.
    if (n < 0 || size_t(n) >= sizeof link) return Fail(error, n < 0 ? errno : ENAMETOOLONG,
                                                       "cannot follow the symbolic link");
    std::string next(link, size_t(n));
    // A relative link counts from the folder that holds it: /a/b/link naming ../c becomes
    // /a/b/../c.
    path = next.front() == '/' ? next : FolderOf(path) + "/" + next;
  }
  return Fail(error, ELOOP, "cannot follow the symbolic link");
}

// The process's umask, read without changing it where the system tells it (setting it to learn
// it would race with files other threads create meanwhile).
mode_t Umask() {
  if (const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC); fd >= 0) {
    char text[4096];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n > 0) {
      text[n] = '\0';
      // The 7 skipped characters are the newline and "Umask:". strtoul passes over the blank that
      // follows and reads the digits as octal, so 0022 becomes 022.
      if (const char* line = std::strstr(text, "\nUmask:"))
        return mode_t(std::strtoul(line + 7, nullptr, 8)) & 0777;
    }
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// An unnamed file for the bytes bound for a device, gone once closed.
int ScratchFile() {
  const char* env = std::getenv("TMPDIR");
  const std::string folder = env && env[0] == '/' ? env : "/tmp";
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // These three errors mean that unnamed files are not supported here, so a named one is tried
  // instead. Any other error goes back to the caller with errno still set.
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  std::string name = folder + "/.larkspur-XXXXXX";
  fd = ::mkostemp(name.data(), O_CLOEXEC);
  // The open descriptor keeps the bytes reachable after the name is gone.
  if (fd >= 0) ::unlink(name.c_str());
  return fd;
}

void SyncFolder(const std::string& folder) {
  // The file is in place either way; a folder that cannot be synced is not a failed write.
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

// Renames `from` to `to` and makes the rename itself durable.
bool RenameIntoPlace(const std::string& from, const std::string& to, const char* what,
                     Error& error) {
  // rename swaps the name in one step but works only within one file system, which is why both
  // callers create `from` beside `to`.
  if (::rename(from.c_str(), to.c_str()) != 0) return Fail(error, errno, what);
  SyncFolder(FolderOf(to));
  return true;
}

}  // namespace

bool ReadRegularFile(const std::string& path, size_t maxBytes, std::string& out, Error& error) {
  out.clear();
  // What the path names is asked before anything is opened: opening a device can act on it (a
  // tape rewinds, a watchdog starts), and only a regular file is read anyway.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return FailToReach(error, errno);
  if (!S_ISREG(st.st_mode)) return FailNotRegular(error, st.st_mode);
  // Non-blocking and checked again, for a FIFO put in the file's place since: it is refused
  // without waiting for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return FailToReach(error, errno);
  bool ok = true;
  if (::fstat(fd, &st) != 0) {
    ok = Fail(error, errno, "cannot read the file");
  } else if (!S_ISREG(st.st_mode)) {
    ok = FailNotRegular(error, st.st_mode);
  } else if (uint64_t(st.st_size) > maxBytes) {
    ok = Fail(error, 0, "it is larger than " + std::to_string(maxBytes) + " bytes");
  }
  if (ok) {
    out.reserve(size_t(st.st_size));
    char buffer[64 * 1024];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0) {
        if (errno == EINTR) continue;
        ok = Fail(error, errno, "cannot read the file");
        break;
      }
      if (n == 0) break;
      // A file that grows while it is read is held to the same limit.
      if (out.size() + size_t(n) > maxBytes) {
        ok = Fail(error, 0, "it is larger than " + std::to_string(maxBytes) + " bytes");
        break;
      }
      out.append(buffer, size_t(n));
    }
  }
  ::close(fd);
  if (!ok) out.clear();
  return ok;
}

// The source gives up its descriptor and temporary name, or its destructor would close and delete
// what now belongs to this object.
PendingFile::PendingFile(PendingFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      device_(other.device_),
      target_(std::move(other.target_)),
      temp_(std::exchange(other.temp_, {})) {}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
  if (this != &other) {
    // The output this object already holds is dropped first, or its descriptor and temporary file
    // would be left behind.
    Discard();
    fd_ = std::exchange(other.fd_, -1);
    device_ = other.device_;
    target_ = std::move(other.target_);
    temp_ = std::exchange(other.temp_, {});
  }
  return *this;
}

bool PendingFile::Open(const std::string& target, Error& error, unsigned newFileMode) {
  Discard();
  if (target.empty() || target.back() == '/') return Fail(error, 0, "it is not a file name");
  // The kind is asked of the path itself first: /dev/stdout leads through links of the process
  // table that name a pipe but no path, and such a target is opened by the path it was given.
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
    fd_ = ScratchFile();
    if (fd_ < 0) return Fail(error, errno, "cannot make a scratch file");
    device_ = true;
    target_ = target;
    return true;
  }
  std::string real;
  if (!Resolve(target, real, error)) return false;
  const bool exists = ::stat(real.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode))
    return Fail(error, 0, "it is " + KindOf(st.st_mode) + ", which is never replaced");

  const std::string folder = FolderOf(real);
  std::string temp = folder + "/." + NameOf(real) + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return Fail(error, errno, "cannot create a file in " + folder);
  // mkostemp creates the file as owner-only, and fchmod ignores the umask, so it is applied by
  // hand: 0666 with umask 022 gives 0644. A replaced file passes on its permission bits, including
  // set-user-ID, set-group-ID and sticky.
  if (::fchmod(fd, exists ? st.st_mode & 07777 : mode_t(newFileMode) & 0777 & ~Umask()) != 0) {
    const int number = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    return Fail(error, number, "cannot set the file's permissions");
  }
  // The members are set only once nothing can fail any more, so a failed Open leaves the object
  // closed.
  fd_ = fd;
  device_ = false;
  target_ = std::move(real);
  temp_ = std::move(temp);
  return true;
}

// A failed write can leave part of the bytes in the temporary file, so commit only after every
// write has succeeded. After Finish the descriptor is gone and writing fails with EBADF.
bool PendingFile::Write(std::string_view bytes, Error& error) {
  if (fd_ < 0) return Fail(error, EBADF, "cannot write");
  return WriteAll(fd_, bytes.data(), bytes.size(), error);
}

bool PendingFile::Finish(Error& error) {
  // A device's scratch file has to stay open, because the commit reads the bytes back through this
  // descriptor.
  if (fd_ < 0 || device_) return true;
  const int fd = std::exchange(fd_, -1);
  // The descriptor is closed whether or not the sync worked.
  const bool synced = ::fsync(fd) == 0;
  // Saved before close can overwrite errno; the sync's error takes precedence over one from
  // closing.
  const int number = errno;
  const bool closed = ::close(fd) == 0;
  if (!synced || !closed) {
    Fail(error, synced ? errno : number, "");
    Discard();
    return false;
  }
  return true;
}

bool PendingFile::Commit(Error& error) {
  if (device_) return CommitIntoDevice(error);
  if (temp_.empty()) return Fail(error, EBADF, "cannot write");
  if (!Finish(error)) return false;
  // Whatever took the target's place since it was opened is replaced only if it is a file.
  struct stat st {};
  // lstat does not follow links, so a symbolic link put at the target since Open is refused too. A
  // missing target passes.
  if (::lstat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    Discard();
    return Fail(error, 0, "it has become " + KindOf(st.st_mode) + ", which is never replaced");
  }
  if (!RenameIntoPlace(temp_, target_, "cannot replace the file", error)) {
    Discard();
    return false;
  }
  // Forgetting the name keeps a later Discard from unlinking a path this object no longer owns.
  temp_.clear();
  return true;
}

bool PendingFile::CommitIntoDevice(Error& error) {
  // Taking the descriptor and clearing `device_` first leaves the object closed on every path
  // below.
  const int scratch = std::exchange(fd_, -1);
  device_ = false;
  bool ok = scratch >= 0 || Fail(error, EBADF, "cannot write");
  // Writing left the offset at the end of the scratch file, so it is rewound before copying.
  if (ok && ::lseek(scratch, 0, SEEK_SET) != 0) ok = Fail(error, errno, "cannot write");
  int out = -1;
  if (ok) {
    // Opening a FIFO here waits until it has a reader. Without O_CREAT, a path that has vanished
    // is an error rather than a new file.
    out = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    struct stat st {};
    if (out < 0) {
      ok = Fail(error, errno, "cannot open the device");
    } else if (::fstat(out, &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
      ok = Fail(error, 0, "it is no longer a device or FIFO");
    }
  }
  char buffer[64 * 1024];
  while (ok) {
    const ssize_t n = ::read(scratch, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = Fail(error, errno, "cannot write");
    if (n <= 0) break;
    ok = WriteAll(out, buffer, size_t(n), error);
  }
  // A close error is reported only if nothing failed earlier, so the first cause is kept.
  if (out >= 0 && ::close(out) != 0 && ok) ok = Fail(error, errno, "cannot write");
  if (scratch >= 0) ::close(scratch);
  return ok;
}

void PendingFile::Discard() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!temp_.empty()) ::unlink(std::exchange(temp_, {}).c_str());
  device_ = false;
}

bool WriteFileAtomically(const std::string& target, std::string_view bytes, Error& error,
                         unsigned newFileMode) {
  PendingFile file;
  return file.Open(target, error, newFileMode) && file.Write(bytes, error) && file.Commit(error);
}

bool PendingFolder::Open(const std::string& path, Error& error) {
  namespace fs = std::filesystem;
  Discard();
  if (path.empty()) return Fail(error, 0, "it is not a folder name");
  // The longest part of the path that exists, and the first component that does not.
  fs::path existing = fs::path(path).lexically_normal();
  // Filled from the deepest component upwards: for a/b/c where only a exists, it holds c, then b,
  // and `existing` ends as a.
  std::vector<fs::path> missing;
  std::error_code ec;
  while (!existing.empty() && !fs::exists(fs::symlink_status(existing, ec))) {
    if (existing.has_filename()) missing.push_back(existing.filename());
    existing = existing.parent_path();
  }
  if (missing.empty()) {
    if (!fs::is_directory(path, ec)) return Fail(error, 0, "it exists and is not a folder");
    // `top_` stays empty for an existing folder, which makes Commit do nothing and keeps Discard
    // from deleting it.
    staging_ = path;
    return true;
  }
  const fs::path base = existing.empty() ? fs::path(".") : existing;
  if (!fs::is_directory(base, ec)) return Fail(error, 0, base.string() + " is not a folder");
  std::string temp = (base / ("." + missing.back().string() + ".XXXXXX")).string();
  if (!::mkdtemp(temp.data())) return Fail(error, errno, "cannot create a folder in " + base.string());
  // mkdtemp makes the folder owner-only; give it the permissions of any new folder.
  ::chmod(temp.c_str(), 0777 & ~Umask());
  // Recorded before the inner folders are made, so that Discard can remove a half-built tree.
  top_ = temp;
  final_ = (base / missing.back()).string();
  fs::path inside = temp;
  // The first missing component is skipped because the temporary folder stands in for it: for
  // a/b/c, c is made inside a/.b.XXXXXX, and renaming that folder to a/b brings c along.
  for (auto it = missing.rbegin() + 1; it != missing.rend(); ++it) {
    inside /= *it;
    if (::mkdir(inside.c_str(), 0777) != 0) {
      const int number = errno;
      Discard();
      return Fail(error, number, "cannot create the folder");
    }
  }
  staging_ = inside.string();
  return true;
}

// Pending files inside the staging folder must be committed before this, since the rename moves
// the paths they hold. `staging_` keeps the temporary path afterwards.
bool PendingFolder::Commit(Error& error) {
  if (top_.empty()) return true;
  if (!RenameIntoPlace(top_, final_, "cannot create the folder", error)) {
    Discard();
    return false;
  }
  top_.clear();
  return true;
}

void PendingFolder::Discard() {
  if (!top_.empty()) {
    std::error_code ignored;
    // Everything written to the staging folder goes with it. The error_code overload reports file
    // system errors without throwing, which matters because the destructor calls this.
    std::filesystem::remove_all(std::exchange(top_, {}), ignored);
  }
}

}  // namespace larkspur::fileio
