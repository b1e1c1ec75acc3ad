// A TCP proxy that makes a local link slow: every chunk is passed on a fixed
// delay after it arrived, in each direction, in order. It also counts round
// trips over all connections (a client chunk after the server has answered)
// and tells the count to whoever connects to the control port.
//   delayproxy LISTEN_PORT TARGET_HOST TARGET_PORT [DELAY_MS=5] [CONTROL_PORT]
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds g_delay{5};
std::atomic<unsigned long long> g_roundTrips{0};

struct Chunk {
    Clock::time_point due;
    std::vector<char> data; // empty: the sender closed its side
};

// One direction of one connection: the reader queues, the writer delivers.
struct Pipe {
    std::mutex lock;
    std::condition_variable ready;
    std::deque<Chunk> queue;
};

struct Connection {
    int fd[2];    // client, server
    Pipe pipe[2]; // 0: client to server, 1: server to client
    // Set when the server sends; the next client chunk then starts a new round trip.
    std::atomic<bool> serverSpoke{true};
    ~Connection() {
        close(fd[0]);
        close(fd[1]);
    }
};

bool writeAll(int fd, const char *p, size_t n) {
    while (n > 0) {
        const ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

void readLoop(std::shared_ptr<Connection> c, int dir) {
    Pipe &pipe = c->pipe[dir];
    std::vector<char> buf(65536);
    for (;;) {
        const ssize_t n = recv(c->fd[dir], buf.data(), buf.size(), 0);
        if (n < 0 && errno == EINTR)
            continue;
        const Clock::time_point now = Clock::now();
        if (n > 0) {
            if (dir == 0 && c->serverSpoke.exchange(false))
                ++g_roundTrips;
            else if (dir == 1)
                c->serverSpoke = true;
        }
        {
            std::lock_guard guard(pipe.lock);
            // Due at its own arrival plus the delay, not behind the chunks queued before it.
            pipe.queue.push_back(Chunk{now + g_delay, n > 0 ? std::vector<char>(buf.begin(), buf.begin() + n)
                                                            : std::vector<char>{}});
        }
        pipe.ready.notify_one();
        if (n <= 0)
            return;
    }
}

void writeLoop(std::shared_ptr<Connection> c, int dir) {
    Pipe &pipe = c->pipe[dir];
    const int to = c->fd[1 - dir];
    bool ok = true;
    for (;;) {
        Chunk chunk;
        {
            std::unique_lock guard(pipe.lock);
            pipe.ready.wait(guard, [&] { return !pipe.queue.empty(); });
            chunk = std::move(pipe.queue.front());
            pipe.queue.pop_front();
        }
        std::this_thread::sleep_until(chunk.due);
        if (chunk.data.empty())
            break;
        if (ok && !writeAll(to, chunk.data.data(), chunk.data.size())) {
            // The far side is gone: stop reading from this side too.
            ok = false;
            shutdown(c->fd[dir], SHUT_RD);
        }
    }
    // The sockets close when the last of the four threads lets go of the connection.
    shutdown(to, SHUT_WR);
}

int listenOn(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || listen(fd, 16) != 0) {
        std::fprintf(stderr, "delayproxy: cannot listen on 127.0.0.1:%d: %s\n", port, std::strerror(errno));
        std::exit(1);
    }
    return fd;
}

int connectTo(const std::string &host, const std::string &port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *list = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &list) != 0)
        return -1;
    int fd = -1;
    for (addrinfo *a = list; a && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd >= 0 && connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(list);
    return fd;
}

void noDelay(int fd) {
    // Nagle would hold small packets back and add a delay of its own.
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

void serveControl(int listener) {
    for (;;) {
        const int fd = accept(listener, nullptr, nullptr);
        if (fd < 0)
            continue;
        const std::string line = std::to_string(g_roundTrips.load()) + "\n";
        writeAll(fd, line.data(), line.size());
        close(fd);
    }
}

int portArg(const char *s) {
    char *end = nullptr;
    const long v = std::strtol(s, &end, 10);
    if (*s == '\0' || *end != '\0' || v < 0 || v > 65535) {
        std::fprintf(stderr, "delayproxy: bad number \"%s\"\n", s);
        std::exit(2);
    }
    return int(v);
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc < 4 || argc > 6) {
        std::fprintf(stderr, "usage: %s LISTEN_PORT TARGET_HOST TARGET_PORT [DELAY_MS=5] [CONTROL_PORT]\n",
                     argv[0]);
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    const int listener = listenOn(portArg(argv[1]));
    const std::string host = argv[2];
    const std::string port = std::to_string(portArg(argv[3]));
    if (argc >= 5)
        g_delay = std::chrono::milliseconds(portArg(argv[4]));
    if (argc >= 6)
        std::thread(serveControl, listenOn(portArg(argv[5]))).detach();

    for (;;) {
        const int client = accept(listener, nullptr, nullptr);
        if (client < 0)
            continue;
        const int server = connectTo(host, port);
        if (server < 0) {
            std::fprintf(stderr, "delayproxy: cannot reach %s:%s\n", host.c_str(), port.c_str());
            close(client);
            continue;
        }
        noDelay(client);
        noDelay(server);
        auto c = std::make_shared<Connection>();
        c->fd[0] = client;
        c->fd[1] = server;
        for (int dir = 0; dir < 2; ++dir) {
            std::thread(readLoop, c, dir).detach();
            std::thread(writeLoop, c, dir).detach();
        }
    }
}
