#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace orvia::testing {

// A loopback HTTP server that answers every request with bytes the test writes by hand and then
// closes the connection: for answers no real server library would send, such as a body without
// Content-Length that stops half way. `answer` gets the request line ("GET /x HTTP/1.1") and
// returns the whole answer, status line and headers included. Requests() counts the requests
// taken. One connection at a time, on its own thread; stopped by the destructor.
class CannedHttpServer {
public:
    using Answer = std::function<std::string(const std::string& requestLine)>;

    explicit CannedHttpServer(Answer answer) : _answer(std::move(answer)) {
        _socket = ::socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        ::setsockopt(_socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        if (::bind(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(_socket, 8) != 0) {
            return;
        }
        socklen_t length = sizeof address;
        ::getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length);
        _port = ntohs(address.sin_port);
        _thread = std::thread([this] { Run(); });
    }

    ~CannedHttpServer() {
        _isStopping = true;
        if (_thread.joinable()) {
            _thread.join();
        }
        ::close(_socket);
    }

    CannedHttpServer(const CannedHttpServer&) = delete;
    CannedHttpServer& operator=(const CannedHttpServer&) = delete;

    bool IsRunning() const { return _port != 0; }
    // "http://127.0.0.1:PORT/"
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(_port) + "/"; }
    int Requests() const { return _requests.load(); }

    void SetAnswer(Answer answer) {
        std::lock_guard lock(_mutex);
        _answer = std::move(answer);
    }

    // An answer of `status` whose headers are `headers` (each line ending in "\r\n") and whose
    // body is `body`, as it goes on the wire.
    static std::string Compose(const std::string& statusLine, const std::string& headers, const std::string& body) {
        return statusLine + "\r\n" + headers + "\r\n" + body;
    }

private:
    void Run() {
        while (!_isStopping) {
            pollfd waiting{_socket, POLLIN, 0};
            if (::poll(&waiting, 1, 20) <= 0) {
                continue;
            }
            const int connection = ::accept(_socket, nullptr, nullptr);
            if (connection < 0) {
                continue;
            }
            Serve(connection);
            ::shutdown(connection, SHUT_RDWR);
            ::close(connection);
        }
    }

    void Serve(int connection) {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos && !_isStopping) {
            pollfd readable{connection, POLLIN, 0};
            if (::poll(&readable, 1, 20) <= 0) {
                continue;
            }
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0) {
                return;
            }
            request.append(buffer, static_cast<std::size_t>(got));
        }
        ++_requests;
        std::string answer;
        {
            std::lock_guard lock(_mutex);
            answer = _answer(request.substr(0, request.find("\r\n")));
        }
        for (std::size_t sent = 0; sent < answer.size();) {
            const ssize_t wrote = ::send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
            if (wrote <= 0) {
                return;
            }
            sent += static_cast<std::size_t>(wrote);
        }
    }

    std::mutex _mutex;
    Answer _answer;
    int _socket = -1;
    int _port = 0;
    std::atomic<bool> _isStopping{false};
    std::atomic<int> _requests{0};
    std::thread _thread;
};

}  // namespace orvia::testing
