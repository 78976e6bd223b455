/*
 * Sends and receives single datagrams over a connected UDP socket, with at most one receive
 * pending on a worker thread. Connect must succeed first: it creates both the socket and an
 * eventfd, and sending or receiving without them is refused. The worker polls both descriptors
 * until a datagram, an error, the deadline or a wake-up ends it, then reports through the handler.
 * Close signals the eventfd and joins the worker before releasing either descriptor.
 */
#include "engine/net/udp_socket.h"

#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

namespace engine {

namespace {
std::error_code Errno(int e) {
    return {e, std::generic_category()};
}

// getaddrinfo reports through its own codes; map them to something printable.
std::error_code LookupError(int code) {
    // EAI_SYSTEM means the real cause is in errno, so it is read before another call can change
    // it.
    if (code == EAI_SYSTEM) return Errno(errno);
    if (code == EAI_NONAME || code == EAI_NODATA) return Errno(EHOSTUNREACH);
    if (code == EAI_AGAIN) return Errno(EAGAIN);
    return Errno(EINVAL);
}
}  // namespace

UdpSocket::~UdpSocket() {
    Close();
}

std::error_code UdpSocket::Connect(std::string_view host, uint16_t port) {
    Close();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;
    addrinfo* found = nullptr;
    std::string name(host);
    std::string service = std::to_string(port);
    int rc = ::getaddrinfo(name.c_str(), service.c_str(), &hints, &found);
    if (rc != 0) return LookupError(rc);
    if (!found) return Errno(EHOSTUNREACH);
    const addrinfo* first = found;
    int fd = ::socket(first->ai_family, first->ai_socktype | SOCK_CLOEXEC, first->ai_protocol);
    if (fd < 0) {
        auto err = Errno(errno);
        ::freeaddrinfo(found);
        return err;
    }
    if (::connect(fd, first->ai_addr, first->ai_addrlen) != 0) {
        auto err = Errno(errno);
        ::close(fd);
        ::freeaddrinfo(found);
        return err;
    }
    ::freeaddrinfo(found);
    // Created last, so the members are set only once both descriptors exist; a failed Connect
    // leaves the object closed.
    int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        auto err = Errno(errno);
        ::close(fd);
        return err;
    }
    fd_ = fd;
    wakeFd_ = wake;
    return {};
}

std::error_code UdpSocket::Send(std::span<const uint8_t> data) {
    if (fd_ < 0) return Errno(EBADF);
    while (true) {
        ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
        if (n >= 0) return {};
        if (errno != EINTR) return Errno(errno);
    }
}

bool UdpSocket::ReceiveAsync(std::span<uint8_t> buffer,
                             std::function<void(int bytes, int error)> done) {
    if (fd_ < 0 || receiving_.load()) return false;
    // receiving_ is cleared before the handler runs, so this join may still wait for that handler
    // to return.
    JoinWorker();  // the previous receive has ended; reap its thread
    receiving_.store(true);
    int fd = fd_;
    int wake = wakeFd_;
    int timeoutMs = receiveTimeoutMs_;
    worker_ = std::thread([this, fd, wake, timeoutMs, buffer, done = std::move(done)] {
        using Clock = std::chrono::steady_clock;
        // A fixed deadline keeps the total bounded across retries: with 500 ms allowed and an
        // interruption after 200, the next poll waits about 300. Less than one millisecond left
        // truncates to 0 and counts as timed out.
        auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        int bytes = 0;
        int error = 0;
        while (true) {
            int wait = -1;
            if (timeoutMs > 0) {
                auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
                if (left.count() <= 0) {
                    error = ETIMEDOUT;
                    break;
                }
                wait = static_cast<int>(left.count());
            }
            pollfd fds[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
            int rc = ::poll(fds, 2, wait);
            if (rc < 0) {
                if (errno == EINTR) continue;
                error = errno;
                break;
            }
            if (rc == 0) continue;  // the deadline check above ends it
            // Checked before the socket, so closing wins over a datagram that arrived at the same
            // moment.
            if (fds[1].revents) {
                error = ECANCELED;
                break;
            }
            ssize_t n = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
            // An empty datagram is a success with 0 bytes; one longer than the buffer is cut to
            // its size.
            if (n >= 0) {
                bytes = static_cast<int>(n);
                break;
            }
            // Poll can report a datagram that recv then does not find, so this waits again instead
            // of failing.
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            error = errno;  // ECONNREFUSED when the peer's port is closed
            break;
        }
        receiving_.store(false);
        done(bytes, error);
    });
    return true;
}

void UdpSocket::JoinWorker() {
    if (worker_.joinable()) worker_.join();
}

void UdpSocket::Close() {
    // The worker never reads the eventfd, so it stays readable and also ends a receive that has
    // not reached poll yet.
    if (wakeFd_ >= 0) {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
    }
    // Joining before the closes keeps the worker from polling a descriptor number the system has
    // already reused.
    JoinWorker();
    if (fd_ >= 0) ::close(fd_);
    if (wakeFd_ >= 0) ::close(wakeFd_);
    fd_ = -1;
    wakeFd_ = -1;
}

}  // namespace engine
