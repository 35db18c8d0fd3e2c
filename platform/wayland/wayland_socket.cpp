/*
 * Tells whether a Wayland compositor's socket accepts a connection. It builds the socket path from
 * the environment, connects a Unix stream socket to it, and closes the socket again. Socket closes
 * its descriptor when it leaves scope, so every return path releases it.
 */
#include "platform/wayland/wayland_socket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Socket {
    int fd;
    explicit Socket(int f) : fd(f) {}
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() {
        // A failed socket() leaves a negative fd, which is not closed.
        if (fd >= 0)
            ::close(fd);
    }
};

bool non_empty(const char* s) {
    return s && *s;
}

// Empty when a name has no runtime folder to live in.
std::string wayland_socket_path(const char* wayland_display, const char* runtime_dir) {
    const std::string name = non_empty(wayland_display) ? wayland_display : "wayland-0";
    if (name.front() == '/')
        return name;
    if (!non_empty(runtime_dir))
        return {};
    // With WAYLAND_DISPLAY unset and a runtime folder of /run/user/5, the path is
    // /run/user/5/wayland-0.
    return std::string(runtime_dir) + "/" + name;
}

} // namespace

bool wayland_display_reachable() {
    const std::string path =
        wayland_socket_path(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_RUNTIME_DIR"));
    sockaddr_un address{};
    // A path too long to fit in sun_path together with its terminating null is refused, not cut
    // short.
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const Socket s(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    return s.fd >= 0 &&
           ::connect(s.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}
