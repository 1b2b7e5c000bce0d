#pragma once
// Test fixture: the Node.js stand-in of the game service (tests/service/server.js) on
// 127.0.0.1. Start() spawns it on a free port and reads the port from its stdout; the
// destructor stops it. Control() steers it over its /control/ routes.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>


extern char** environ;

namespace slugrace::testing {

using FormFields = std::vector<std::pair<std::string, std::string>>;

class StandInService {
 public:
  StandInService() = default;
  StandInService(const StandInService&) = delete;
  StandInService& operator=(const StandInService&) = delete;
  ~StandInService() { Stop(); }

  // Where node is, or empty when it is not installed.
  static std::string FindNode() {
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= p.size()) {
      std::size_t end = p.find(':', start);
      if (end == std::string::npos) end = p.size();
      for (const char* name : {"node", "nodejs"}) {
        std::filesystem::path candidate = std::filesystem::path(p.substr(start, end - start)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
      }
      start = end + 1;
    }
    return {};
  }

  // Empty on success, else why it could not start. The port comes from the service itself.
  std::string Start(std::vector<std::string> extraArgs = {}) {
    const std::string node = FindNode();
    if (node.empty()) return "node is not installed";
    const std::string dir = std::string(SLUGRACE_SOURCE_DIR) + "/tests/service";
    int out[2], in[2];
    if (::pipe(out) != 0 || ::pipe(in) != 0) return "pipe failed";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args = {node, dir + "/server.js", "--port", "0"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, node.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    stdin_ = in[1];
    if (rc != 0) {
      ::close(out[0]);
      pid_ = -1;
      return "cannot start node";
    }
    // "PORT <n>\n", within a few seconds.
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      char buf[64];
      const ssize_t n = ::read(out[0], buf, sizeof buf);
      if (n > 0) {
        line.append(buf, static_cast<std::size_t>(n));
      } else if (n == 0) {
        break;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    ::close(out[0]);
    if (line.rfind("PORT ", 0) != 0) {
      Stop();
      return "the stand-in service did not start (run scripts/setup for its npm packages): " + line;
    }
    port_ = std::atoi(line.c_str() + 5);
    return {};
  }

  void Stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
      pid_ = -1;
    }
    if (stdin_ >= 0) {
      ::close(stdin_);
      stdin_ = -1;
    }
  }

  // A throwaway self-signed certificate for 127.0.0.1 in `dir` (cert.pem, key.pem), made with the
  // openssl tool; empty on success, else why not.
  static std::string MakeSelfSignedCertificate(const std::string& dir) {
    std::vector<std::string> args = {"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes",
                                     "-keyout", dir + "/key.pem", "-out", dir + "/cert.pem", "-days", "2",
                                     "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, "openssl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return "the openssl tool is not installed";
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "openssl could not make a certificate";
    return {};
  }

  int port() const { return port_; }
  std::string root() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  std::string api() const { return root() + "api/1.0/"; }

  // A control call over a plain blocking socket (so the fixture needs none of the code under
  // test); the reply body, or none on failure.
  std::optional<std::string> Control(const std::string& route, FormFields fields = {}, bool get = false) {
    std::string body;
    auto escape = [](const std::string& v) {
      static const char* hex = "0123456789ABCDEF";
      std::string out;
      for (unsigned char c : v) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
          out += static_cast<char>(c);
        } else {
          out += '%';
          out += hex[c >> 4];
          out += hex[c & 15];
        }
      }
      return out;
    };
    for (const auto& [k, v] : fields) body += (body.empty() ? "" : "&") + escape(k) + "=" + escape(v);
    std::string request = std::string(get ? "GET" : "POST") + " /control/" + route + " HTTP/1.0\r\n" +
                          "Host: 127.0.0.1\r\nConnection: close\r\n" +
                          "Content-Type: application/x-www-form-urlencoded\r\n" +
                          "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return std::nullopt;
    timeval tv{10, 0};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port_));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::send(s, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
      char buf[4096];
      ssize_t n;
      while ((n = ::recv(s, buf, sizeof buf, 0)) > 0) reply.append(buf, static_cast<std::size_t>(n));
    }
    ::close(s);
    const auto split = reply.find("\r\n\r\n");
    if (reply.rfind("HTTP/1.1 200", 0) != 0 || split == std::string::npos) return std::nullopt;
    return reply.substr(split + 4);
  }

  // Every API request the service received, in order.
  nlohmann::json Requests() {
    auto body = Control("requests", {}, true);
    return body ? nlohmann::json::parse(*body) : nlohmann::json::array();
  }

  // Scripts the next answer(s) of one path.
  void Script(const std::string& path, FormFields step) {
    step.insert(step.begin(), {"path", path});
    Control("script", std::move(step));
  }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  int port_ = 0;
};

// Polls `poll` with short sleeps until `done` is true or `seconds` of wall time passed.
template <class Poll, class Done>
bool PollUntil(Poll poll, Done done, double seconds = 10.0) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    poll();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace slugrace::testing

namespace slugrace::testing {

// A temporary folder removed with its contents at the end of its scope.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "slugrace-XXXXXX").string();
    if (::mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The stand-in over TLS with a fresh self-signed certificate for 127.0.0.1.
struct TlsStandIn {
  TempDir dir;
  StandInService service;
  std::string cert() const { return dir.path() + "/cert.pem"; }
  std::string https() const { return "https://127.0.0.1:" + std::to_string(service.port()) + "/"; }
  std::string wss() const { return "wss://127.0.0.1:" + std::to_string(service.port()) + "/"; }
  // Empty on success; "node is not installed" when the service cannot run at all.
  std::string Start() {
    if (dir.path().empty()) return "no temporary folder";
    if (StandInService::FindNode().empty()) return "node is not installed";
    if (auto why = StandInService::MakeSelfSignedCertificate(dir.path()); !why.empty()) return why;
    return service.Start({"--tls-cert", cert(), "--tls-key", dir.path() + "/key.pem"});
  }
};

}  // namespace slugrace::testing
