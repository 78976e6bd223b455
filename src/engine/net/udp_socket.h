#pragma once
// A connected UDP socket over POSIX sockets, for small request/answer
// exchanges (the network time query). Connecting fixes the peer, so the
// kernel drops datagrams from anyone else. One receive at a time runs on a
// worker thread; its handler is called on that thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

namespace engine {

class UdpSocket {
  public:
    UdpSocket() = default;
    // Closes the socket and waits for a pending receive to end.
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Looks up `host` (a name or a numeric address) and connects a socket of
    // the first address's family to it on `port`. Blocks for the look-up.
    std::error_code Connect(std::string_view host, uint16_t port);
    // Bounds every receive; 0 waits without limit. A receive that times out
    // ends with ETIMEDOUT.
    void SetReceiveTimeout(int milliseconds) { receiveTimeoutMs_ = milliseconds; }
    // Sends one datagram.
    std::error_code Send(std::span<const uint8_t> data);

    // Starts receiving one datagram into `buffer`, which must stay alive until
    // `done(bytes, error)` has run on the worker thread (error is an errno, 0
    // on success; ECANCELED when the socket is closed first). Answers false,
    // without calling `done`, when the receive cannot start (closed, or one is
    // already pending).
    bool ReceiveAsync(std::span<uint8_t> buffer, std::function<void(int bytes, int error)> done);

    // Stops a pending receive (its handler runs with ECANCELED) and closes.
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

  private:
    void JoinWorker();

    int fd_ = -1;
    int wakeFd_ = -1;  // an eventfd that ends a pending receive
    int receiveTimeoutMs_ = 0;
    std::thread worker_;
    std::atomic<bool> receiving_{false};
};

}  // namespace engine
