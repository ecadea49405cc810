// A tiny HTTP server on the loopback address for download tests: it runs in
// a thread of the test, answers GET requests from a table of paths and
// counts what it was asked. A route may claim a longer body than it sends
// (then closes the connection) to stand for a transfer cut off midway.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zarn::testing {

class LocalHttpServer {
 public:
  struct Route {
    int status = 200;
    std::string body;
    long claimedLength = -1;  // sent as Content-Length when not -1
  };

  LocalHttpServer() {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    ::listen(listen_, 16);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LocalHttpServer() {
    stopping_ = true;
    ::shutdown(listen_, SHUT_RDWR);
    thread_.join();
    ::close(listen_);
  }
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  // The address of a path ("/Muster/" gives http://127.0.0.1:port/Muster/).
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  void Set(const std::string& path, Route route) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[path] = std::move(route);
  }
  void Set(const std::string& path, const std::string& body) { Set(path, Route{200, body, -1}); }
  // The paths requested so far, in order.
  std::vector<std::string> Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  void Serve() {
    for (;;) {
      const int fd = ::accept(listen_, nullptr, nullptr);
      if (fd < 0) {
        if (stopping_) return;
        continue;
      }
      Answer(fd);
      ::close(fd);
    }
  }

  void Answer(int fd) {
    std::string request;
    char buffer[1024];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      request.append(buffer, size_t(n));
    }
    const size_t a = request.find(' ');
    const size_t b = request.find(' ', a + 1);
    const std::string path =
        a == std::string::npos || b == std::string::npos ? "" : request.substr(a + 1, b - a - 1);
    Route route{404, "not found", -1};
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(path);
      auto it = routes_.find(path);
      if (it != routes_.end()) route = it->second;
    }
    const long length = route.claimedLength >= 0 ? route.claimedLength : long(route.body.size());
    std::string reply = "HTTP/1.1 " + std::to_string(route.status) +
                        (route.status == 200 ? " OK" : " Error") +
                        "\r\nContent-Length: " + std::to_string(length) +
                        "\r\nConnection: close\r\n\r\n" + route.body;
    size_t done = 0;
    while (done < reply.size()) {
      const ssize_t n = ::send(fd, reply.data() + done, reply.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return;
      done += size_t(n);
    }
  }

  int listen_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace zarn::testing
