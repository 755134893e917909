/*
 * Watches a folder through inotify and picks out the events that carry one file's name. The
 * constructor splits the path and opens a non-blocking descriptor; changed() empties its queue,
 * while wait() and settle() poll it and then drain it.
 */
#include "platform/file_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace {

constexpr std::uint32_t watchedEvents =
    IN_CLOSE_WRITE | IN_MODIFY | IN_CREATE | IN_MOVED_TO | IN_ATTRIB;

}  // namespace

TFileWatch::TFileWatch(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // For "src/a.txt" the folder is "src" and the name "a.txt"; "/a.txt" needs its own case, since
  // the text before its slash is empty.
  const std::string folder = slash == std::string::npos ? std::string(".")
                             : slash == 0               ? std::string("/")
                                                        : path.substr(0, slash);
  name_ = slash == std::string::npos ? path : path.substr(slash + 1);
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0 || ::inotify_add_watch(fd_, folder.c_str(), watchedEvents) < 0) {
    // The reason is read before close, which may change errno; the destructor does not run after a
    // throw here, so the descriptor is closed by hand.
    const std::string why = std::strerror(errno);
    if (fd_ >= 0) ::close(fd_);
    throw std::runtime_error("cannot watch " + path + " (" + why + ")");
  }
}

TFileWatch::~TFileWatch() {
  ::close(fd_);
}

bool TFileWatch::changed() {
  bool ours = false;
  alignas(inotify_event) char events[4096];
  while (true) {
    const ssize_t got = ::read(fd_, events, sizeof events);
    if (got <= 0) return ours;  // nothing more for now
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      // An overflow may have dropped the file's own event.
      if ((event->mask & IN_Q_OVERFLOW) != 0 ||
          (event->len > 0 && name_ == event->name))
        ours = true;
      // Records vary in length: len counts the name with its null padding.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

void TFileWatch::wait() {
  do {
    pollfd watched{fd_, POLLIN, 0};
    ::poll(&watched, 1, -1);  // a signal that returns ends it early
  } while (!changed());
}

void TFileWatch::settle(int quietMs, int limitMs) {
  const auto end =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (std::chrono::steady_clock::now() < end) {
    pollfd watched{fd_, POLLIN, 0};
    if (::poll(&watched, 1, quietMs) <= 0) return;
    // Only drains the queue; left unread, the events would make the next poll return at once.
    changed();
  }
}
