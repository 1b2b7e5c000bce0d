/*
 * Passes a link from one process to another over a local stream socket. The receiver calls Listen
 * and then Poll regularly; the sender calls ForwardToRunningGame, which connects, sends and
 * closes. That close marks the end of the link, as no length or terminator is sent.
 */
#include "engine/platform/LinkForwarding.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "engine/log/Log.h"
#include "engine/platform/AppLinks.h"
#include "engine/platform/Files.h"

namespace engine {

namespace {

bool Address(sockaddr_un& addr, std::string& path, std::string* error) {
  path = (DataFolder() / LinkInbox::kSocketFile).string();
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // The closing NUL must fit too: with the 108 bytes sun_path has on Linux, 107 characters is the
  // longest path.
  if (path.size() >= sizeof addr.sun_path) {
    if (error) *error = "the data folder's path is too long for a socket";
    return false;
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

bool LinkInbox::ForwardToRunningGame(const std::string& link, std::string* error) {
  if (link.size() > kMaxLinkBytes) {
    if (error) *error = "the link is too long";
    return false;
  }
  sockaddr_un addr;
  std::string path;
  if (!Address(addr, path, error)) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool sent = false;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that could end the
    // process. An empty link sends 0 bytes and counts as sent, which Listen uses as a probe.
    sent = ::send(fd, link.data(), link.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(link.size());
  } else if (error) {
    *error = "no running game takes links";
  }
  ::close(fd);
  return sent;
}

bool LinkInbox::Listen(std::string* error) {
  if (fd_ >= 0) return true;
  sockaddr_un addr;
  if (!Address(addr, path_, error)) return false;
  // Must come before the removal below, which would otherwise take the socket file away from a
  // live game.
  if (ForwardToRunningGame("", nullptr)) {
    if (error) *error = "another game takes the links";
    return false;
  }
  std::error_code ec;
  std::filesystem::remove(path_, ec);  // left by a game that is gone
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  // The mask applies to the whole process, so it is put back as soon as bind has created the file.
  const mode_t old = ::umask(0077);  // the socket file is the user's own
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::umask(old);
  if (!bound || ::listen(fd, 4) != 0) {
    if (error) *error = std::string("cannot take links: ") + std::strerror(errno);
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void LinkInbox::Poll() {
  if (fd_ < 0) return;
  for (;;) {
    // The listening socket does not block, so this fails once no connection is waiting and Poll
    // returns.
    const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) return;
    ucred peer{};
    socklen_t size = sizeof peer;
    const bool sameUser = ::getsockopt(c, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
    std::string link;
    if (sameUser) {
      // The sender writes the link and closes; a short wait is enough for a local socket.
      char buf[512];
      for (;;) {
        pollfd p{c, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) break;
        const ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        link.append(buf, static_cast<std::size_t>(n));
        // Four full reads of 512 bytes reach the limit of 2048 and pass; a fifth goes over, so
        // `link` holds 2560 bytes at most.
        if (link.size() > kMaxLinkBytes) break;
      }
    }
    ::close(c);
    if (!sameUser) {
      Log::Warning("A link from another user was refused");
    } else if (link.size() > kMaxLinkBytes) {
      Log::Warning("A link that is too long was refused");
    } else if (!link.empty()) {
      AppLinks::Activate(std::move(link));
    }
  }
}

LinkInbox::~LinkInbox() {
  // An object whose Listen failed must not remove the socket file, which may belong to another
  // game.
  if (fd_ < 0) return;
  ::close(fd_);
  std::error_code ec;
  std::filesystem::remove(path_, ec);
}

}  // namespace engine
