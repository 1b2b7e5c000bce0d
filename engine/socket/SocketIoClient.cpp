/*
 * Runs a Socket.IO client over a websocket, plain or TLS, without a thread of its own: network
 * work advances only inside Poll. A Link resolves, connects, shakes hands and then passes frames
 * to Impl, which keeps the session state, answers the heartbeat and schedules reconnects. Impl
 * queues events instead of calling handlers, and Poll delivers them once its network work is done.
 * Links are told apart by pointer and sessions by a generation number, so late callbacks from
 * either can be ignored.
 */
#include "engine/socket/SocketIoClient.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <random>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "engine/log/Log.h"
#include "engine/socket/SocketIoFrames.h"

namespace engine {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// What a connection tells its client. A connection calls it only until it is aborted.
class LinkOwner {
 public:
  virtual ~LinkOwner() = default;
  virtual void OnLinkOpen(const void* link) = 0;
  virtual void OnLinkFrame(const void* link, std::string frame) = 0;
  virtual void OnLinkError(const void* link, std::string reason) = 0;
};

// Hides the stream type, so Impl can hold a plain or a TLS link through one pointer.
class LinkBase {
 public:
  virtual ~LinkBase() = default;
  virtual void Start() = 0;
  virtual void Send(std::string text) = 0;
  virtual void Abort() = 0;
  // Sent as the upgrade request's Cookie header (the REST session), when not empty.
  std::string cookie;
};

template <class Ws>
class Link : public LinkBase, public std::enable_shared_from_this<Link<Ws>> {
 public:
  template <class... StreamArgs>
  Link(LinkOwner* owner, asio::io_context& ioc, sio::Address address, const SocketIoOptions& options,
       StreamArgs&&... args)
      : owner_(owner), resolver_(ioc), ws_(std::forward<StreamArgs>(args)...), address_(std::move(address)),
        connectTimeout_(options.connectTimeout), maxQueuedWrites_(options.maxQueuedWrites) {
    // A message over this limit makes the read fail, which ends the link through OnRead.
    ws_.read_message_max(options.maxFrameBytes);
  }

  void Start() override {
    // Each asynchronous step captures a shared pointer to the link, so the object survives until
    // its last completion has run, even after Impl has let go of it. Those late completions see
    // aborted_ and return.
    auto self = this->shared_from_this();
    resolver_.async_resolve(address_.host, address_.port,
                            [self](beast::error_code ec, tcp::resolver::results_type results) {
                              self->OnResolve(ec, std::move(results));
                            });
  }

  void Send(std::string text) override {
    if (aborted_) return;
    // One waiting pong answers any number of pings.
    if (text == sio::kPong && outbox_.size() > 1 && outbox_.back() == sio::kPong) return;
    // A server that reads none of our answers is not a link worth keeping.
    if (outbox_.size() >= maxQueuedWrites_) return Fail("transport error");
    outbox_.push_back(std::move(text));
    // Beast allows one write at a time. Only the push that fills an empty queue starts one; later
    // texts are picked up when that write completes, and texts queued before the handshake wait
    // for OnHandshake.
    if (outbox_.size() == 1 && open_) WriteNext();
  }

  void Abort() override {
    aborted_ = true;
    beast::error_code ec;
    resolver_.cancel();
    beast::get_lowest_layer(ws_).socket().close(ec);
  }

 private:
  void Fail(std::string reason) {
    if (aborted_) return;
    // Set before the owner is told, because the owner reacts by dropping this link. It also means
    // a link reports at most one error, however many pending operations fail when the socket
    // closes.
    aborted_ = true;
    beast::error_code ec;
    beast::get_lowest_layer(ws_).socket().close(ec);
    owner_->OnLinkError(this, std::move(reason));
  }

  void OnResolve(beast::error_code ec, tcp::resolver::results_type results) {
    if (aborted_) return;
    if (ec) return Fail("transport error");
    auto& layer = beast::get_lowest_layer(ws_);
    // This deadline also covers the TLS and websocket handshakes, until OnHandshake lifts it.
    layer.expires_after(std::chrono::milliseconds(static_cast<long long>(connectTimeout_ * 1000.0)));
    auto self = this->shared_from_this();
    layer.async_connect(results, [self](beast::error_code e, const tcp::endpoint&) { self->OnConnect(e); });
  }

  void OnConnect(beast::error_code ec) {
    if (aborted_) return;
    if (ec) return Fail("transport error");
    auto self = this->shared_from_this();
    // Must be a compile-time choice, as the plain stream's next layer has no TLS calls to compile.
    if constexpr (kTls) {
      // SNI and the host name check: the certificate must be for the host we asked for.
      if (!SSL_set_tlsext_host_name(ws_.next_layer().native_handle(), address_.host.c_str()))
        return Fail("transport error");
      ws_.next_layer().set_verify_mode(asio::ssl::verify_peer);
      ws_.next_layer().set_verify_callback(asio::ssl::host_name_verification(address_.host));
      ws_.next_layer().async_handshake(asio::ssl::stream_base::client,
                                       [self](beast::error_code e) { self->OnTlsHandshake(e); });
    } else {
      // A plain link joins the common path as if a TLS handshake had succeeded.
      OnTlsHandshake({});
    }
  }

  void OnTlsHandshake(beast::error_code ec) {
    if (aborted_) return;
    if (ec) return Fail("transport error");
    auto self = this->shared_from_this();
    // A colon in the host means an IPv6 literal, which needs brackets before a port is added:
    // "::1" and "3000" become "[::1]:3000".
    const bool v6 = address_.host.find(':') != std::string::npos;
    const std::string host = v6 ? "[" + address_.host + "]" : address_.host;
    if (!this->cookie.empty()) {
      ws_.set_option(beast::websocket::stream_base::decorator(
          [cookie = this->cookie](beast::websocket::request_type& req) { req.set(beast::http::field::cookie, cookie); }));
    }
    ws_.async_handshake(host + ":" + address_.port, address_.Target(),
                        [self](beast::error_code e) { self->OnHandshake(e); });
  }

  void OnHandshake(beast::error_code ec) {
    if (aborted_) return;
    if (ec) return Fail("transport error");
    // From here on the Engine.IO heartbeat watches the link.
    beast::get_lowest_layer(ws_).expires_never();
    // After a protocol error beast says goodbye before it reports the error; a peer that never
    // answers the goodbye must not hold the link open.
    websocket::stream_base::timeout t{};
    t.handshake_timeout = std::chrono::seconds(1);
    t.idle_timeout = websocket::stream_base::none();
    t.keep_alive_pings = false;
    ws_.set_option(t);
    ws_.text(true);
    open_ = true;
    owner_->OnLinkOpen(this);
    if (!outbox_.empty()) WriteNext();
    ReadNext();
  }

  void ReadNext() {
    auto self = this->shared_from_this();
    ws_.async_read(buffer_, [self](beast::error_code ec, std::size_t) { self->OnRead(ec); });
  }

  void OnRead(beast::error_code ec) {
    if (aborted_) return;
    if (ec) {
      // The closed error means the websocket closing handshake took place, so it is reported as a
      // close and not logged.
      if (ec != websocket::error::closed) Log::Warning("Socket.IO: link ended: " + ec.message());
      return Fail(ec == websocket::error::closed ? "transport close" : "transport error");
    }
    std::string frame = beast::buffers_to_string(buffer_.data());
    // The frame was copied out first; without this the next read would append to the old bytes.
    buffer_.consume(buffer_.size());
    owner_->OnLinkFrame(this, std::move(frame));
    // The owner may have dropped the link while handling the frame. Starting the next read only
    // now keeps frames in order, one at a time.
    if (!aborted_) ReadNext();
  }

  void WriteNext() {
    auto self = this->shared_from_this();
    // The buffer only points at the string, so the front entry must stay in the queue until the
    // write completes. Appending to a deque does not move its existing elements, so Send may add
    // texts meanwhile.
    ws_.async_write(asio::buffer(outbox_.front()), [self](beast::error_code ec, std::size_t) {
      if (self->aborted_) return;
      if (ec) return self->Fail("transport error");
      self->outbox_.pop_front();
      if (!self->outbox_.empty()) self->WriteNext();
    });
  }

  static constexpr bool kTls = !std::is_same_v<Ws, websocket::stream<beast::tcp_stream>>;

  LinkOwner* owner_;
  tcp::resolver resolver_;
  Ws ws_;
  sio::Address address_;
  double connectTimeout_;
  std::size_t maxQueuedWrites_;
  beast::flat_buffer buffer_;
  std::deque<std::string> outbox_;
  bool open_ = false;
  bool aborted_ = false;
};

using PlainWs = websocket::stream<beast::tcp_stream>;
using TlsWs = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

}  // namespace

struct SocketIoClient::Impl : LinkOwner {
  Impl(std::string addr, SocketIoOptions opts)
      : address(std::move(addr)), options(opts), tls(asio::ssl::context::tls_client), pingTimer(ioc),
        reconnectTimer(ioc), rng(std::random_device{}()) {
    tls.set_default_verify_paths();
    tls.set_verify_mode(asio::ssl::verify_peer);
    // The extra authority file adds to the system's default paths. If it cannot be read, the
    // client goes on with those defaults.
    if (!options.caFile.empty()) {
      beast::error_code ec;
      tls.load_verify_file(options.caFile, ec);
      if (ec) Log::Warning("Socket.IO: cannot read the certificate authority file");
    }
  }
  // The link holds a plain pointer to this object, so it must be aborted before the object goes
  // away.
  ~Impl() override { Drop(); }

  struct Pending {
    std::uint64_t generation;
    std::string name;
    std::string text;
  };

  std::string address;
  SocketIoOptions options;
  asio::io_context ioc;
  asio::ssl::context tls;
  asio::steady_timer pingTimer;
  asio::steady_timer reconnectTimer;
  std::mt19937 rng;  // reconnect jitter only; never the game's generators
  std::optional<sio::Address> parsed;
  // The current link. Its address also serves as its identity: callbacks naming another link are
  // ignored.
  std::shared_ptr<LinkBase> link;
  std::map<std::string, Handler> handlers;
  std::vector<Pending> pending;
  Status status = Status::Disconnected;
  bool connected = false;  // the namespace is joined on the current link
  bool wanted = false;     // Connect called and no Close since
  int failedTries = 0;
  // Raised by Connect, Close and the client's destructor, which makes events and reconnect waits
  // from before the call stale.
  std::uint64_t generation = 1;
  // Milliseconds, replaced by the values in the server's open packet. These defaults would allow
  // 45 seconds of silence.
  int pingInterval = 25000;
  int pingTimeout = 20000;
  // What the current Poll has read so far, against its budget.
  int framesThisPoll = 0;
  std::size_t bytesThisPoll = 0;

  // Checked between handlers, so the last frame read may carry the byte count past its limit.
  bool BudgetLeft() const {
    return framesThisPoll < options.maxFramesPerPoll && bytesThisPoll < options.maxBytesPerPoll;
  }

  void Queue(std::string name, std::string text) { pending.push_back({generation, std::move(name), std::move(text)}); }

  // Leaves status, wanted and the reconnect timer alone; callers set those according to why the
  // link ended.
  void Drop() {
    pingTimer.cancel();
    if (link) link->Abort();
    link.reset();
    connected = false;
  }

  // Needs a parsed address, which Connect has set before any path leads here.
  void Open() {
    Drop();
    if (parsed->tls) {
      link = std::make_shared<Link<TlsWs>>(this, ioc, *parsed, options, ioc, tls);
    } else {
      link = std::make_shared<Link<PlainWs>>(this, ioc, *parsed, options, ioc);
    }
    link->cookie = options.cookie;
    // No answer at all (a server that accepts and stays silent) also ends the try.
    ArmPing(static_cast<int>(options.connectTimeout * 1000.0));
    link->Start();
  }

  void ArmPing(int ms) {
    // Setting a new expiry cancels the wait already pending, so each ping pushes the deadline
    // back.
    pingTimer.expires_after(std::chrono::milliseconds(ms));
    const void* current = link.get();
    pingTimer.async_wait([this, current](beast::error_code ec) {
      // A cancelled wait arrives with an error, and a wait armed for an earlier link no longer
      // matches the current one.
      if (ec || current != link.get()) return;
      Lost(connected ? "ping timeout" : "transport error");
    });
  }

  void ScheduleReconnect() {
    if (!wanted || !options.reconnect) {
      status = Status::Disconnected;
      return;
    }
    status = Status::Reconnecting;
    // The delay doubles with each failed try, and the shift is capped at 10 so it cannot overflow.
    // With a minimum of 1 second and a maximum of 5, the waits are 1, 2, 4, 5 and 5 seconds before
    // jitter.
    double delay = options.reconnectDelayMin * static_cast<double>(1 << std::min(failedTries, 10));
    delay = std::min(delay, options.reconnectDelayMax);
    std::uniform_real_distribution<double> jitter(0.5, 1.5);
    // Jitter is applied after the cap, so a wait can reach one and a half times the maximum. It
    // keeps clients that lost the same server from returning together.
    delay = std::max(0.01, delay * jitter(rng));
    ++failedTries;
    reconnectTimer.expires_after(std::chrono::milliseconds(static_cast<long long>(delay * 1000.0)));
    const std::uint64_t gen = generation;
    reconnectTimer.async_wait([this, gen](beast::error_code ec) {
      if (ec || gen != generation || !wanted) return;
      Open();
    });
  }

  // The link is gone without a goodbye from the server.
  void Lost(std::string reason) {
    // Read before Drop clears it. A try that never joined the namespace queues no "disconnect"
    // event.
    const bool wasConnected = connected;
    Drop();
    if (wasConnected) Queue("disconnect", reason);
    ScheduleReconnect();
  }

  void OnLinkOpen(const void* l) override {
    if (l != link.get()) return;
  }

  void OnLinkError(const void* l, std::string reason) override {
    if (l != link.get()) return;
    Lost(std::move(reason));
  }

  void OnLinkFrame(const void* l, std::string frame) override {
    if (l != link.get()) return;
    ++framesThisPoll;
    bytesThisPoll += frame.size();
    const sio::Incoming in = sio::Parse(frame);
    using K = sio::Incoming::Kind;
    switch (in.kind) {
      case K::Open:
        pingInterval = in.pingInterval;
        pingTimeout = in.pingTimeout;
        // Replaces the connect deadline with the heartbeat's: silence for one interval plus the
        // timeout loses the link.
        ArmPing(pingInterval + pingTimeout);
        // An open transport is not yet a session; the client counts as connected once the server
        // answers this request with Connect.
        link->Send(sio::ConnectPacket(parsed->nsp));
        break;
      case K::Ping:
        ArmPing(pingInterval + pingTimeout);
        link->Send(std::string(sio::kPong));
        break;
      case K::EngineClose:
        Lost("transport close");
        break;
      case K::Connect:
        if (in.nsp != parsed->nsp) break;
        connected = true;
        // Reset here and not when the socket opens, so a server that accepts links but never
        // admits us still meets growing delays.
        failedTries = 0;
        status = Status::Connected;
        Queue("connect", in.text);
        break;
      case K::ConnectError:
        if (in.nsp != parsed->nsp) break;
        // The server refused us: trying again would be refused the same way.
        Log::Warning("Socket.IO connection refused: " + in.text);
        Drop();
        status = Status::Error;
        Queue("connect_error", in.text);
        break;
      case K::Disconnect:
        if (in.nsp != parsed->nsp) break;
        Drop();
        status = Status::Disconnected;
        // A disconnect sent by the server ends the session: no reconnect is scheduled, and Connect
        // must be called to start again.
        wanted = false;
        Queue("disconnect", "io server disconnect");
        break;
      case K::Event:
        // Events for another namespace, or arriving before the join is confirmed, are dropped.
        if (in.nsp != parsed->nsp || !connected) break;
        Queue(in.name, in.text);
        break;
      case K::Noop:
        break;
      case K::Malformed:
        Log::Warning("Socket.IO: unreadable packet ignored");
        break;
    }
  }
};

SocketIoClient::SocketIoClient(std::string address, SocketIoOptions options)
    : impl_(std::make_shared<Impl>(std::move(address), options)) {}

SocketIoClient::~SocketIoClient() {
  impl_->wanted = false;
  // Poll may still hold Impl when a handler destroys the client. The new generation stops it from
  // delivering the rest of its batch.
  ++impl_->generation;
  impl_->reconnectTimer.cancel();
  impl_->Drop();
}

// An event has one handler, and a later call replaces it. The client's own "connect", "disconnect"
// and "connect_error" events use the same table.
void SocketIoClient::On(const std::string& event, Handler handler) { impl_->handlers[event] = std::move(handler); }

void SocketIoClient::Connect() {
  impl_->parsed = sio::ParseAddress(impl_->address);
  if (!impl_->parsed) {
    Log::Error("Socket.IO: unreadable address");
    impl_->status = Status::Error;
    return;
  }
  ++impl_->generation;
  impl_->wanted = true;
  impl_->failedTries = 0;
  // Stays Disconnected while the first try is under way, until the namespace is joined.
  impl_->status = Status::Disconnected;
  impl_->reconnectTimer.cancel();
  impl_->Open();
}

void SocketIoClient::Close() {
  impl_->wanted = false;
  ++impl_->generation;  // events still queued belong to the closed session
  impl_->reconnectTimer.cancel();
  impl_->Drop();
  impl_->status = Status::Disconnected;
}

void SocketIoClient::Poll() {
  std::shared_ptr<Impl> self = impl_;  // a handler may destroy this client
  // The context stops itself when it runs out of work, and a stopped one runs nothing until
  // restarted.
  if (self->ioc.stopped()) self->ioc.restart();
  self->framesThisPoll = 0;
  self->bytesThisPoll = 0;
  // One handler at a time: a read that completes starts the next, which a flood would keep
  // ready for ever. What is left over waits in the socket for the next frame.
  for (int handlers = 0; self->BudgetLeft() && handlers < 4 * self->options.maxFramesPerPoll + 16; ++handlers) {
    // The handler limit bounds work that reads no frames, such as write completions, which the
    // frame and byte budget would not catch.
    if (self->ioc.poll_one() == 0) break;
  }
  std::vector<Impl::Pending> batch;
  // Taken out of the shared list first, so a handler that calls Poll again does not disturb this
  // loop.
  batch.swap(self->pending);
  for (auto& e : batch) {
    // Entries in a batch share one generation, since nothing run by the network loop changes it. A
    // mismatch therefore means a handler closed, reconnected or destroyed the client, and the rest
    // is stale too.
    if (e.generation != self->generation) break;
    auto it = self->handlers.find(e.name);
    if (it == self->handlers.end() || !it->second) continue;
    Handler h = it->second;  // the handler may replace itself
    h(e.text);
  }
}

SocketIoClient::Status SocketIoClient::status() const { return impl_->status; }
const std::string& SocketIoClient::address() const { return impl_->address; }

}  // namespace engine
