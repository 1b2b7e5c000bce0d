#pragma once
// A link opened while the game already runs: the second launch hands its link to the running
// game over a Unix socket in the data folder and exits. Only a process of the same user may
// hand one over (the socket file is the user's own and the peer's credentials are checked), and
// a link is at most kMaxLinkBytes; what it says is checked by the invitation piece.
#include <string>

namespace engine {

class LinkInbox {
 public:
  static constexpr std::size_t kMaxLinkBytes = 2048;
  static constexpr const char* kSocketFile = "links.sock";

  LinkInbox() = default;
  ~LinkInbox();
  LinkInbox(const LinkInbox&) = delete;
  LinkInbox& operator=(const LinkInbox&) = delete;

  // True when a running game took `link`.
  static bool ForwardToRunningGame(const std::string& link, std::string* error = nullptr);

  // Starts taking links; false (and why) when another game takes them already or the socket
  // cannot be made. A socket file left by a game that is gone is replaced.
  bool Listen(std::string* error = nullptr);
  bool listening() const { return fd_ >= 0; }
  // Hands every link that arrived to AppLinks::Activate; waits for a slow sender 0.2 s at most.
  void Poll();

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace engine
