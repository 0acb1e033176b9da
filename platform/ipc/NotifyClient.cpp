/*
 * Lets a child process post records to the main program and hand it longer texts.
 * PostRegisteredMessage reads ZV_NOTIFY for the run's token and socket path, formats one record
 * line and writes it over a single Unix-socket connection that the whole process shares. It
 * reopens that connection once when the write fails. PostPipeMessage first writes the text as
 * UTF-16LE to the pipe that ZV_MESSAGE_FD names, then posts the byte count. CloseNotifyChannel
 * drops the connection, and the next post reconnects.
 */
#include "platform/ipc/NotifyClient.h"

#include "platform/ipc/NotifyProtocol.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace zar {

namespace {

// One connection per process keeps the records in the order they were posted.
struct Channel {
    // Held for a whole post, so lines written from several threads never interleave on the stream
    // and fd and path change together.
    std::mutex mutex;
    int fd = -1;
    std::string path;  // where fd is connected
    ~Channel() {
        if (fd >= 0) ::close(fd);
    }
};

// A function-local static, built on first use; its destructor closes the connection at process
// exit.
Channel& TheChannel() {
    static Channel channel;
    return channel;
}

// Loops because send and write may move fewer bytes than asked, and retries on EINTR. For sockets,
// MSG_NOSIGNAL makes a peer that has closed return an error instead of raising SIGPIPE.
bool WriteAll(int fd, const char* data, std::size_t size, bool socket) {
    while (size > 0) {
        const ssize_t n = socket ? ::send(fd, data, size, MSG_NOSIGNAL) : ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

int Connect(const std::string& path) {
    sockaddr_un address{};
    // sun_path needs room for the terminating NUL, which the memcpy of size + 1 copies, so a path
    // exactly as long as the array is refused.
    if (path.size() >= sizeof(address.sun_path)) return -1;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// UTF-8 to UTF-16 little-endian bytes; a malformed byte becomes U+FFFD.
std::string ToUtf16LE(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 2);
    auto put = [&out](unsigned unit) {
        out.push_back(static_cast<char>(unit & 0xFF));
        out.push_back(static_cast<char>((unit >> 8) & 0xFF));
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        // By default a byte decodes to U+FFFD with length 1, so a bad lead byte or bad
        // continuation costs one byte and decoding resumes at the next.
        unsigned code = 0xFFFD;
        std::size_t length = 1;
        if (c < 0x80) {
            code = c;
        } else if ((c >> 5) == 0x6 || (c >> 4) == 0xE || (c >> 3) == 0x1E) {
            const std::size_t need = (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
            if (i + need <= text.size()) {
                // Keeps the lead byte's payload bits. For example, "é" is C3 A9: 0x03 << 6 | 0x29
                // = 0xE9, written as bytes E9 00.
                unsigned value = c & (need == 2 ? 0x1F : need == 3 ? 0x0F : 0x07);
                bool ok = true;
                for (std::size_t k = 1; k < need; ++k) {
                    const auto next = static_cast<unsigned char>(text[i + k]);
                    if ((next >> 6) != 0x2) {
                        ok = false;
                        break;
                    }
                    value = (value << 6) | (next & 0x3F);
                }
                if (ok && value <= 0x10FFFF) {
                    code = value;
                    length = need;
                }
            }
        }
        // Splits code points above the BMP into surrogates: U+1F600 - 0x10000 = 0xF600 gives high
        // 0xD800 + 0x3D = D83D and low 0xDC00 + 0x200 = DE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            put(0xD800 + (code >> 10));
            put(0xDC00 + (code & 0x3FF));
        } else {
            put(code);
        }
        i += length;
    }
    return out;
}

// The descriptor ZV_MESSAGE_FD names, when it is an open pipe; else -1.
int MessageChannel() {
    const char* value = std::getenv(kMessageChannelVariable);
    if (!value || *value == '\0') return -1;
    char* end = nullptr;
    // "7" passes, while "7x" fails the *end check; fstat then confirms the descriptor is open and
    // is a FIFO.
    const long fd = std::strtol(value, &end, 10);
    struct stat info {};
    if (*end != '\0' || fd < 0 || fd > 65535 || ::fstat(static_cast<int>(fd), &info) != 0 ||
        !S_ISFIFO(info.st_mode))
        return -1;
    return static_cast<int>(fd);
}

}  // namespace

bool HasMessageChannel() {
    return MessageChannel() >= 0;
}

// The environment is read on every call, and a token or name that FormatNotifyRecord refuses shows
// up as an empty line.
bool PostRegisteredMessage(const char* name, std::uintptr_t wParam, std::intptr_t lParam) {
    const char* value = std::getenv(kNotifyVariable);
    if (!name || !value) return false;
    NotifyRecord record;
    std::string path;
    if (!ParseNotifyAddress(value, record.token, path)) return false;
    record.name = name;
    record.wParam = wParam;
    record.lParam = lParam;
    const std::string line = FormatNotifyRecord(record);
    if (line.empty()) return false;
    Channel& channel = TheChannel();
    std::lock_guard lock(channel.mutex);
    // A connection that broke is opened once more before the post counts as lost.
    if (channel.fd >= 0 && channel.path != path) {
        ::close(channel.fd);
        channel.fd = -1;
    }
    // The first try may use a connection whose peer has gone; that connection is closed and one
    // fresh connect is tried before giving up.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (channel.fd < 0) {
            channel.fd = Connect(path);
            channel.path = path;
        }
        if (channel.fd < 0) return false;
        if (WriteAll(channel.fd, line.data(), line.size(), true)) return true;
        ::close(channel.fd);
        channel.fd = -1;
    }
    return false;
}

bool PostPipeMessage(const char* name, const std::string& utf8Text) {
    const int channel = MessageChannel();
    if (channel < 0) return false;
    const std::string bytes = ToUtf16LE(utf8Text);
    // The text goes into the pipe before the message is posted, so the receiver finds the bytes
    // already waiting. lParam counts bytes, two per UTF-16 unit: "é" gives 2.
    if (!WriteAll(channel, bytes.data(), bytes.size(), false)) return false;
    return PostRegisteredMessage(name, 0, static_cast<std::intptr_t>(bytes.size()));
}

// Takes the same mutex, so no post in progress is left holding a closed descriptor.
void CloseNotifyChannel() {
    Channel& channel = TheChannel();
    std::lock_guard lock(channel.mutex);
    if (channel.fd >= 0) ::close(channel.fd);
    channel.fd = -1;
}

}  // namespace zar
