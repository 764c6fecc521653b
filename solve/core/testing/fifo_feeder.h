// Test helper: a FIFO that a thread fills once with `content` and closes.
// The writer's open waits for a reader; when none came, the destructor opens
// the other end so the thread can finish.
//
//   solve::FifoFeeder m(dir.Path("m.dat"), "2 1 1 3");
//   ReadSystem(2, m.path(), ...);
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace solve {

class FifoFeeder {
 public:
  FifoFeeder(std::string path, std::string content) : path_(std::move(path)) {
    if (::mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    thread_ = std::thread([this, content = std::move(content)] {
      const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
      opened_ = true;
      if (fd < 0) return;
      for (std::size_t done = 0; done < content.size();) {
        const ssize_t wrote = ::write(fd, content.data() + done, content.size() - done);
        if (wrote <= 0) break;
        done += static_cast<std::size_t>(wrote);
      }
      ::close(fd);
    });
  }
  ~FifoFeeder() {
    const int fd = opened_ ? -1 : ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    thread_.join();
    if (fd >= 0) ::close(fd);
  }
  FifoFeeder(const FifoFeeder&) = delete;
  FifoFeeder& operator=(const FifoFeeder&) = delete;

  const std::string& path() const { return path_; }

  // Lets a reader stuck opening the FIFO go, by a writer that comes and goes.
  void ReleaseReader() const {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
  }

 private:
  std::string path_;
  std::atomic<bool> opened_{false};
  std::thread thread_;
};

}  // namespace solve
