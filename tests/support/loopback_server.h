#pragma once

// HTTP servers on the loopback for the tests of whatever fetches from the web.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace cascade::testing_support {

/// A socket bound to a free loopback port, listening when asked; the port goes to `port`.
inline int BindLoopback(bool listening, int& port) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(s, reinterpret_cast<sockaddr*>(&address), size);
    if (listening) listen(s, 4);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
    return s;
}

inline std::string LoopbackUrl(int port, const char* path = "/") {
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

/// "HTTP/1.1 <status>" with the body and its length, closing the connection.
inline std::string HttpReply(const std::string& status, const std::string& body) {
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

/// A one-shot HTTP server on the loopback: answers the first connection with `reply`.
class OneShotServer {
public:
    explicit OneShotServer(std::string reply, std::string path = "/probe") : _path(std::move(path)) {
        _socket = BindLoopback(true, _port);
        _thread = std::thread([this, reply = std::move(reply)] {
            int client = accept(_socket, nullptr, nullptr);
            if (client < 0) return;
            char buffer[4096];
            std::string request;
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                request.append(buffer, size_t(n));
            }
            send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            close(client);
        });
    }
    ~OneShotServer() {
        shutdown(_socket, SHUT_RDWR);
        _thread.join();
        close(_socket);
    }
    OneShotServer(const OneShotServer&) = delete;  // the thread holds `this`
    OneShotServer& operator=(const OneShotServer&) = delete;

    std::string Url() const { return LoopbackUrl(_port, _path.c_str()); }

private:
    std::string _path;
    int _socket = -1;
    int _port = 0;
    std::thread _thread;
};

/// A server that accepts connections and never answers, for as long as it lives.
class SilentServer {
public:
    SilentServer() { _socket = BindLoopback(true, _port); }
    ~SilentServer() { close(_socket); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    std::string Url() const { return LoopbackUrl(_port, "/config.json"); }

private:
    int _socket = -1;
    int _port = 0;
};

/// A loopback address nothing listens on.
inline std::string RefusedUrl() {
    int port = 0;
    close(BindLoopback(false, port));
    return LoopbackUrl(port);
}

}  // namespace cascade::testing_support
