// Reading and writing the program's files, with one policy for every reader and writer.
//
// Reading: only a regular file is read, and never more than the caller's limit; a folder, a
// device or a FIFO is refused without being opened (opening a device can act on it, and a FIFO
// would wait for a writer), and the refusal says what the path names.
//
// Writing: an output is written in full before its target changes.
// - A regular file or a missing path: the bytes go to a temporary file created exclusively in
//   the target's folder, with the mode of the file it replaces (or 0666 less the umask); it is
//   synced, renamed over the target, and the folder is synced.
// - A character device or a FIFO (/dev/null, /dev/stdout, a named pipe): the bytes are kept in
//   an unnamed scratch file and written straight into it on commit; the device is never replaced.
// - A symbolic link is followed to the file it names, which is replaced in its own folder; the
//   link stays. Any other kind of target (a folder, a block device, a socket) is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace larkspur::fileio {

// Why an operation failed: a sentence without the path (callers name the file), the errno
// behind it when there is one, and what a read found at the path.
struct Error {
  enum class Cause : uint8_t {
    Other,       // the system refused, or the file is too large
    Missing,     // nothing at the path, or a folder on the way is missing
    NotRegular,  // a folder, a device, a FIFO or a socket
  };
  int number = 0;
  std::string text;
  Cause cause = Cause::Other;
};

// Reads the whole of the regular file `path` into `out`, refusing it when it is larger than
// `maxBytes`.
bool ReadRegularFile(const std::string& path, size_t maxBytes, std::string& out, Error& error);

// An output under way. Nothing reaches the target before Commit; a pending file that is
// destroyed or discarded without a commit leaves no trace.
class PendingFile {
 public:
  PendingFile() = default;
  PendingFile(PendingFile&& other) noexcept;
  PendingFile& operator=(PendingFile&& other) noexcept;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile() { Discard(); }

  // Checks the target and creates the temporary file. A file that replaces none gets
  // `newFileMode` less the umask.
  bool Open(const std::string& target, Error& error, unsigned newFileMode = 0666);
  bool Write(std::string_view bytes, Error& error);
  // Syncs and closes the temporary file of a finished output, so that many outputs can wait for
  // their commit without holding a descriptor each. Commit does this itself when needed.
  bool Finish(Error& error);
  // True when the target is a device or FIFO, written into rather than replaced.
  bool IntoDevice() const { return device_; }
  bool IsOpen() const { return fd_ >= 0; }
  // Puts the bytes in place; the pending file is closed afterwards whatever the outcome.
  bool Commit(Error& error);
  void Discard();

 private:
  bool CommitIntoDevice(Error& error);

  int fd_ = -1;
  bool device_ = false;
  std::string target_;  // the resolved target: symbolic links followed
  std::string temp_;    // the temporary file beside it (empty for a device)
};

// Writes `bytes` as the whole of `target` by the policy above.
bool WriteFileAtomically(const std::string& target, std::string_view bytes, Error& error,
                         unsigned newFileMode = 0666);

// A folder that appears only on commit: when `path` does not exist yet, its first missing
// component is made as a hidden temporary folder beside where it belongs, the rest inside it,
// and the whole is renamed into place on Commit. An existing folder is used as it is.
class PendingFolder {
 public:
  PendingFolder() = default;
  PendingFolder(const PendingFolder&) = delete;
  PendingFolder& operator=(const PendingFolder&) = delete;
  ~PendingFolder() { Discard(); }

  bool Open(const std::string& path, Error& error);
  // Where files of the folder are written until the commit.
  const std::string& Staging() const { return staging_; }
  bool Commit(Error& error);
  void Discard();

 private:
  std::string staging_;  // the folder as it is reached now
  std::string top_;      // the temporary folder made for the first missing component
  std::string final_;    // where `top_` goes on commit
};

}  // namespace larkspur::fileio
