/*
 * Chooses the writable data folder and reads and writes files as a whole. WriteFileAtomic fills a
 * temporary file, flushes it and renames it over the target, in that order, so a reader finds the
 * old or the new content and not a mix. Errors come back as text through an optional pointer.
 */
#include "engine/platform/Files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

std::string ErrnoText(int err) { return std::strerror(err); }

// Writes everything, riding out short writes and signals.
bool WriteAll(int fd, std::string_view bytes) {
  // If write takes 4 of 10 bytes, p moves on by 4 and the loop goes round with 6 left. On false,
  // errno still holds the reason for the caller.
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::filesystem::path DataFolder() {
  std::filesystem::path folder;
  if (std::string d = Env("SLUGRACE_DATA_DIR"); !d.empty()) {
    folder = d;
  } else if (std::string x = Env("XDG_DATA_HOME"); !x.empty()) {
    folder = std::filesystem::path(x) / "slugrace";
  } else if (std::string h = Env("HOME"); !h.empty()) {
    folder = std::filesystem::path(h) / ".local" / "share" / "slugrace";
  } else {
    folder = std::filesystem::current_path() / ".slugrace";
  }
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return folder;
}

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
  const std::string where = path.string();
  if (path.filename().empty()) {
    SetError(error, "cannot write " + where + ": not a file name");
    return false;
  }
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);

  std::filesystem::path temp = path;
  // The same folder means the same file system, which rename needs to swap the files in one step.
  temp += ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    SetError(error, "cannot write " + where + ": cannot create " + temp.string() + ": " + ErrnoText(errno));
    return false;
  }
  bool ok = WriteAll(fd, bytes);
  // Saved at once, because close and unlink may overwrite errno.
  int err = ok ? 0 : errno;
  // Without a flush before the rename, a power cut could leave the final name on incomplete data.
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    err = errno;
  }
  // Runs after a failed write too, so the descriptor is not leaked; its own error counts only when
  // nothing failed earlier.
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    SetError(error, "cannot write " + where + ": " + ErrnoText(err));
    return false;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    err = errno;
    ::unlink(temp.c_str());
    SetError(error, "cannot write " + where + ": cannot replace it: " + ErrnoText(err));
    return false;
  }
  // Make the rename itself durable; a failure here leaves a complete file either way.
  std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::string* error) {
  std::error_code ec;
  // On Linux, opening a folder as a stream can succeed and fail only on reading, so folders are
  // caught first.
  if (std::filesystem::is_directory(path, ec)) {
    SetError(error, "cannot read " + path.string() + ": is a folder");
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    SetError(error, "cannot read " + path.string() + ": " + ErrnoText(errno));
    return std::nullopt;
  }
  std::ostringstream out;
  out << in.rdbuf();
  // An empty file sets failbit on `out` but not badbit on `in`, so it gives an empty text and not
  // none.
  if (in.bad()) {
    SetError(error, "cannot read " + path.string());
    return std::nullopt;
  }
  return std::move(out).str();
}

}  // namespace engine
