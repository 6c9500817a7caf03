/*
 * Drives the stream server through raw TCP sockets on loopback, since its protocol is a binary
 * request packet answered by an endless run of frames. requestFor builds the request the server
 * expects; Client reads each frame as a 12-byte prefix (8 fixed bytes, then a 4-byte big-endian
 * length) followed by that many payload bytes. Frame parses the zero-filled 200-byte text block at
 * the payload's start and cuts the four pictures after it by the l0..l3 lengths. The fixture
 * starts a server at 200 frames per second on a free port, with camera 3 of kQuietDevice silent.
 * The tests cover well-formed frames, refused packets, stop(), the client limit, and a
 * parameterised suite that gives each fault mode its own check.
 */
#include "tools/demo-service/stream_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/demo_service/picture_checks.h"

namespace demo {
namespace {

using testing::jpegSize;

constexpr int kWidth = 96;
constexpr int kHeight = 64;
const std::string kQuietDevice = "QUIET0000001";  // its camera 3 is silent

// The request packet exactly as the app writes it.
std::string requestFor(const std::string& serial) {
    // The same 8 bytes as kMagicBytes, then 0x000000C8, which is 200 read big-endian: the size of
    // the text block that follows.
    std::string packet = {0, 0, 0, 0, 0x49, char(0x8F), 0x3A, char(0xC0), 0, 0, 0, char(0xC8)};
    packet += "/getstream4Jpegs?deviceid=" + serial + "&idx=0&ver=iPhone09Beta";
    // Zero-fills the text to 200 bytes, so the packet is 212 bytes long: the 12-byte prefix plus
    // the text block.
    packet.resize(212, '\0');
    return packet;
}

// Reads the bytes most significant first, so "\0\0\0\xC8" gives 200. For four bytes whose top bit
// is set, the value exceeds the int32 range, and readFrame's cast turns it negative.
std::int64_t bigEndian(const std::string& bytes) {
    std::uint64_t value = 0;
    for (unsigned char byte : bytes)
        value = (value << 8) | byte;
    return static_cast<std::int64_t>(value);
}

struct Frame {
    std::string magic;  // the first 8 bytes as sent
    std::int32_t length = 0;
    std::string payload;
    // The text before the first NUL, or the whole payload when it holds none.
    std::string headerText() const { return payload.substr(0, payload.find('\0')); }
    // The l0..l3 values, when the header has exactly the expected shape.
    std::optional<std::array<long, 4>> lengths() const {
        // regex_match must cover the whole text, so a trailing '&' is required and nothing may
        // follow it. The regex is static, so it is compiled once.
        static const std::regex shape(
            R"(/recstream4Jpegs\?l0=(-?\d+)&l1=(-?\d+)&l2=(-?\d+)&l3=(-?\d+)&)");
        std::smatch m;
        const std::string text = headerText();
        if (!std::regex_match(text, m, shape))
            return std::nullopt;
        return std::array<long, 4>{std::stol(m[1]), std::stol(m[2]), std::stol(m[3]),
                                   std::stol(m[4])};
    }
    // The pictures of cameras 1..4 as the lengths cut them from the payload.
    std::array<std::string, 4> pictures() const {
        std::array<std::string, 4> out;
        // The pictures sit back to back after the 200-byte text block. For example, lengths 10,
        // 20, 0, 5 cut bytes [200,210), [210,230), nothing, and [230,235).
        std::size_t offset = 200;
        // value() throws when the header has another shape, so callers check lengths() first.
        const auto sizes = lengths().value();
        for (std::size_t i = 0; i < 4; ++i) {
            out[i] = payload.substr(offset, static_cast<std::size_t>(sizes[i]));
            offset += static_cast<std::size_t>(sizes[i]);
        }
        return out;
    }
};

// A loopback client of the stream server.
class Client {
  public:
    // A failed connect is recorded rather than asserted, because the refused-fault case expects
    // exactly that failure.
    explicit Client(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        // With SO_RCVTIMEO set, a recv blocked for 5 s returns -1 with EAGAIN.
        timeval timeout{5, 0};  // a broken server fails the test instead of hanging it
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            connectError_ = errno;
    }
    ~Client() { ::close(fd_); }

    int connectError() const { return connectError_; }
    void send(const std::string& bytes) {
        // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE in
        // the test process. The ASSERT only leaves this function.
        ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }
    // Exactly `size` bytes, or nothing when the connection ends first (see lastError()).
    std::optional<std::string> read(std::size_t size) {
        std::string bytes(size, '\0');
        std::size_t got = 0;
        // recv may return fewer bytes than asked for, so this loops until the count is reached. 0
        // means the peer closed in order; -1 means a timeout or a reset, kept in lastError_.
        while (got < size) {
            const ssize_t n = ::recv(fd_, bytes.data() + got, size - got, 0);
            if (n <= 0) {
                lastError_ = n == 0 ? 0 : errno;
                return std::nullopt;
            }
            got += static_cast<std::size_t>(n);
        }
        return bytes;
    }
    // 0 for an orderly end, else the errno of the failed read.
    int lastError() const { return lastError_; }

    std::optional<Frame> readFrame() {
        auto prefix = read(12);
        if (!prefix)
            return std::nullopt;
        Frame frame{
            prefix->substr(0, 8), static_cast<std::int32_t>(bigEndian(prefix->substr(8))), {}};
        // A negative announced length is returned with an empty payload, without trying to read
        // it.
        if (frame.length < 0)
            return frame;
        // This reads exactly the announced count, so a frame that announces 300000 waits for all
        // of those bytes or fails.
        auto payload = read(static_cast<std::size_t>(frame.length));
        if (!payload)
            return std::nullopt;
        frame.payload = std::move(*payload);
        return frame;
    }
    // What arrives until nothing more comes for `quietMs` milliseconds, and whether the
    // server ended the connection meanwhile.
    struct Arrival {
        std::string bytes;
        bool ended = false;
    };
    Arrival readUntilQuiet(int quietMs) {
        Arrival arrival;
        char chunk[4096];
        for (;;) {
            pollfd wait{fd_, POLLIN, 0};
            // A poll that times out or fails returns what has arrived so far, with ended still
            // false.
            if (::poll(&wait, 1, quietMs) <= 0)
                return arrival;
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) {
                lastError_ = n == 0 ? 0 : errno;
                arrival.ended = true;
                return arrival;
            }
            arrival.bytes.append(chunk, static_cast<std::size_t>(n));
        }
    }
    // Reads until the server ends the connection; true when it did.
    bool endsConnection() {
        char byte;
        // Discards data until recv returns 0 or -1. A receive timeout (EAGAIN) counts as not
        // ended; a reset counts as ended.
        for (;;) {
            const ssize_t n = ::recv(fd_, &byte, 1, 0);
            if (n <= 0) {
                lastError_ = n == 0 ? 0 : errno;
                return n == 0 || errno != EAGAIN;
            }
        }
    }

  private:
    int fd_;
    int connectError_ = 0;
    int lastError_ = 0;
};

// Every frame the server sends must open with these bytes, the same 8 that start requestFor's
// packet.
const std::string kMagicBytes{0, 0, 0, 0, 0x49, char(0x8F), 0x3A, char(0xC0)};

class StreamServerTest : public ::testing::Test {
  protected:
    int start(Fault fault = Fault::None) {
        // emplace lets each test pick its own fault before starting. At 200 fps, frames arrive a
        // few milliseconds apart.
        server.emplace(StreamSettings{.fps = 200, .fault = fault}, pictures, log.log());
        return server->start("127.0.0.1", 0);
    }

    testing::TempAccessLog log;
    CameraPictures pictures{
        {.width = kWidth, .height = kHeight, .silentCameras = {{kQuietDevice, 3}}}};
    std::optional<StreamServer> server;
};

void expectWellFormed(const Frame& frame, int silentCamera = 0) {
    EXPECT_EQ(frame.magic, kMagicBytes);
    // For a picture that is not empty, the first nonzero byte after the header text must sit at
    // offset 200. For example, a 60-character header needs bytes 60 to 199 to be zero.
    EXPECT_EQ(frame.payload.find_first_not_of('\0', frame.headerText().size()), 200u)
        << "the text block is zero-filled to 200 bytes";
    const auto lengths = frame.lengths();
    ASSERT_TRUE(lengths) << frame.headerText();
    // For example, lengths 1000, 1200, 0 and 900 require an announced length of 3300.
    EXPECT_EQ(frame.length, 200 + (*lengths)[0] + (*lengths)[1] + (*lengths)[2] + (*lengths)[3]);
    const auto pictures = frame.pictures();
    for (int camera = 1; camera <= 4; ++camera) {
        if (camera == silentCamera) {
            EXPECT_EQ((*lengths)[camera - 1], 0);
            continue;
        }
        // jpegSize reads only the JPEG header, so this checks each picture's dimensions, not its
        // pixels.
        EXPECT_EQ(jpegSize(pictures[camera - 1]), std::pair(kWidth, kHeight))
            << "camera " << camera;
    }
}

TEST_F(StreamServerTest, AnswersTheRequestWithFramesOfFourPictures) {
    Client client(start());
    client.send(requestFor("WX12345678901"));
    for (int i = 0; i < 3; ++i) {
        const auto frame = client.readFrame();
        ASSERT_TRUE(frame);
        expectWellFormed(*frame);
    }
    EXPECT_NE(
        log.text().find("STREAM /getstream4Jpegs?deviceid=WX12345678901&idx=0&ver=iPhone09Beta\n"),
        std::string::npos)
        << log.text();
}

TEST_F(StreamServerTest, SilentCameraHasLengthZeroAndNoBytes) {
    Client client(start());
    client.send(requestFor(kQuietDevice));
    const auto frame = client.readFrame();
    ASSERT_TRUE(frame);
    expectWellFormed(*frame, 3);
}

TEST_F(StreamServerTest, StillCameraRepeatsItsPictureByteForByte) {
    Client client(start());
    client.send(requestFor("WX12345678901"));
    // Three frames a few milliseconds apart span at most one change of the still scene.
    std::vector<std::string> still;
    for (int i = 0; i < 3; ++i) {
        const auto frame = client.readFrame();
        ASSERT_TRUE(frame);
        still.push_back(frame->pictures()[kStillCamera - 1]);
    }
    // One scene change among three frames still leaves one neighbouring pair equal.
    EXPECT_TRUE(still[0] == still[1] || still[1] == still[2]);
}

TEST_F(StreamServerTest, RefusesBadRequestPackets) {
    const int port = start();
    struct Case {
        const char* what;
        std::string packet;
    };
    std::string badMagic = requestFor("WX1");
    // Changes the last of the 8 fixed bytes.
    badMagic[7] = 0x00;
    std::string badLength = requestFor("WX1");
    // The announced length becomes 199, and the substr below drops the last text byte, so the
    // bytes sent match what the packet announces.
    badLength[11] = char(199);
    std::string otherPath = requestFor("WX1");
    // Swaps the first 16 bytes of the path for 16 others, so the packet keeps its 212 bytes.
    otherPath.replace(12, 16, "/getstream4Pngs?");
    const std::vector<Case> cases = {
        {"bad magic", badMagic},
        {"length 199", badLength.substr(0, 211)},
        {"another request", otherPath},
        {"no device", requestFor("")},
    };
    for (const Case& c : cases) {
        Client client(port);
        client.send(c.packet);
        // A refusal must close in order: the read sees end of stream (lastError 0), not a reset.
        // Each refusal must also log one "STREAM refused" line, counted below.
        EXPECT_FALSE(client.read(1)) << c.what;
        EXPECT_EQ(client.lastError(), 0) << c.what << ": closed, not reset";
    }
    const std::string text = log.text();
    std::size_t refusals = 0;
    // Restarting the search one byte past each match counts every occurrence.
    for (auto at = text.find("STREAM refused"); at != std::string::npos;
         at = text.find("STREAM refused", at + 1))
        ++refusals;
    EXPECT_EQ(refusals, cases.size()) << text;
}

TEST_F(StreamServerTest, StopEndsClientConnections) {
    Client client(start());
    client.send(requestFor("WX12345678901"));
    ASSERT_TRUE(client.readFrame());
    server->stop();
    EXPECT_TRUE(client.endsConnection());
}

TEST_F(StreamServerTest, ClientsBeyondTheLimitAreClosed) {
    const int port = start();
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < StreamServer::kMaxClients; ++i) {
        clients.push_back(std::make_unique<Client>(port));
        clients.back()->send(requestFor("WX12345678901"));
        // Reading a frame on each client ensures the server has taken every one of them before the
        // extra client connects.
        ASSERT_TRUE(clients.back()->readFrame());
    }
    Client extra(port);
    // The extra client sends nothing; the server must close it anyway once the limit is full.
    EXPECT_TRUE(extra.endsConnection());
    EXPECT_NE(log.text().find("STREAM refused: too many clients"), std::string::npos);
}

struct FaultCase {
    Fault fault;
    std::function<void(Client&)> check;
};

// gtest uses PrintTo for the parameter in test output, so failures show the fault's name.
void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << faultName(c.fault);
}

class StreamFaultTest : public StreamServerTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(StreamFaultTest, SendsWhatTheFaultSays) {
    Client client(start(GetParam().fault));
    // With StreamRefused, the connect has already failed, so there is nothing to send on.
    if (GetParam().fault != Fault::StreamRefused)
        client.send(requestFor("WX12345678901"));
    GetParam().check(client);
}

// A frame whose announced lengths break the protocol in the way `broken` tells.
FaultCase lengthsFault(Fault fault, std::function<void(const std::array<long, 4>&, long)> broken) {
    return {fault, [broken](Client& client) {
                auto frame = client.readFrame();
                ASSERT_TRUE(frame);
                EXPECT_EQ(frame->magic, kMagicBytes);
                const auto lengths = frame->lengths();
                ASSERT_TRUE(lengths) << frame->headerText();
                // The payload holds exactly the announced length, so subtracting the 200-byte text
                // block gives the picture bytes actually sent.
                broken(*lengths, static_cast<long>(frame->payload.size()) - 200);
            }};
}

// The first frame arrives whole, the second stops half way.
void expectEndMidFrame(Client& client, int error) {
    const auto first = client.readFrame();
    ASSERT_TRUE(first);
    // The first frame must be whole and well formed. The second read must fail part way: lastError
    // is 0 for an orderly close and ECONNRESET for a reset.
    expectWellFormed(*first);
    EXPECT_FALSE(client.readFrame());
    EXPECT_EQ(client.lastError(), error);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, StreamFaultTest,
    ::testing::Values(
        FaultCase{Fault::StreamRefused,
                  [](Client& client) { EXPECT_EQ(client.connectError(), ECONNREFUSED); }},
        FaultCase{Fault::StreamBadMagic,
                  [](Client& client) {
                      const auto frame = client.readFrame();
                      ASSERT_TRUE(frame);
                      EXPECT_NE(frame->magic, kMagicBytes);
                      EXPECT_TRUE(frame->lengths());
                  }},
        FaultCase{Fault::StreamLength199,
                  [](Client& client) {
                      const auto frame = client.readFrame();
                      ASSERT_TRUE(frame);
                      EXPECT_EQ(frame->length, 199);
                  }},
        FaultCase{Fault::StreamLength300000,
                  [](Client& client) {
                      const auto frame = client.readFrame();
                      ASSERT_TRUE(frame);
                      EXPECT_EQ(frame->length, 300000);
                  }},
        lengthsFault(Fault::StreamLengthPastPayload,
                     [](const std::array<long, 4>& l, long payload) {
                         // Every length is non-negative, but together they exceed the picture
                         // bytes that were sent.
                         EXPECT_GT(l[0] + l[1] + l[2] + l[3], payload);
                         for (long n : l)
                             EXPECT_GE(n, 0);
                     }),
        lengthsFault(Fault::StreamNegativeLength,
                     [](const std::array<long, 4>& l, long) {
                         EXPECT_TRUE(l[0] < 0 || l[1] < 0 || l[2] < 0 || l[3] < 0);
                     }),
        lengthsFault(Fault::StreamZeroLengths,
                     [](const std::array<long, 4>& l, long payload) {
                         EXPECT_EQ(l, (std::array<long, 4>{0, 0, 0, 0}));
                         EXPECT_EQ(payload, 0);
                     }),
        FaultCase{Fault::StreamBadHeader,
                  [](Client& client) {
                      const auto frame = client.readFrame();
                      ASSERT_TRUE(frame);
                      // The header's opening is altered, but it still carries the l3 field.
                      EXPECT_FALSE(frame->headerText().starts_with("/recstream4Jpegs"));
                      EXPECT_NE(frame->headerText().find("l3="), std::string::npos);
                  }},
        FaultCase{Fault::StreamByteAtATime,
                  [](Client& client) {
                      const auto frame = client.readFrame();
                      ASSERT_TRUE(frame);
                      expectWellFormed(*frame);
                  }},
        FaultCase{Fault::StreamCutFrame, [](Client& client) { expectEndMidFrame(client, 0); }},
        FaultCase{Fault::StreamResetMidFrame,
                  [](Client& client) { expectEndMidFrame(client, ECONNRESET); }},
        // The three below hold nothing back for long: a quiet spell of 300 ms is all the
        // client waits for.
        FaultCase{Fault::StreamSilent,
                  [](Client& client) {
                      // Within 300 ms, no bytes arrive and the connection is not closed.
                      const auto arrival = client.readUntilQuiet(300);
                      EXPECT_EQ(arrival.bytes, "");
                      EXPECT_FALSE(arrival.ended);
                  }},
        FaultCase{Fault::StreamCloseEarly,
                  [](Client& client) {
                      EXPECT_FALSE(client.read(1));
                      EXPECT_EQ(client.lastError(), 0) << "closed, not reset";
                  }},
        FaultCase{Fault::StreamHttp,
                  [](Client& client) {
                      // Waits up to 5 s of quiet for an orderly close. The bytes must be an HTTP
                      // 400 answer whose Content-Length equals its nonempty body, and they must
                      // not contain the frame bytes anywhere.
                      const auto arrival = client.readUntilQuiet(5000);
                      EXPECT_TRUE(arrival.ended);
                      EXPECT_EQ(client.lastError(), 0);
                      const std::string& text = arrival.bytes;
                      EXPECT_TRUE(text.starts_with("HTTP/1.1 400 Bad Request\r\n")) << text;
                      const auto bodyAt = text.find("\r\n\r\n");
                      ASSERT_NE(bodyAt, std::string::npos) << text;
                      const std::string body = text.substr(bodyAt + 4);
                      EXPECT_NE(
                          text.find("\r\nContent-Length: " + std::to_string(body.size()) + "\r\n"),
                          std::string::npos)
                          << text;
                      EXPECT_FALSE(body.empty());
                      EXPECT_EQ(text.find(kMagicBytes), std::string::npos);
                  }},
        FaultCase{Fault::StreamStall,
                  [](Client& client) {
                      for (int i = 0; i < 3; ++i) {
                          const auto frame = client.readFrame();
                          ASSERT_TRUE(frame);
                          expectWellFormed(*frame);
                      }
                      // After three whole frames, the fourth frame's prefix arrives. Then part of
                      // its payload comes and the server goes quiet, sending fewer bytes than it
                      // announced while keeping the connection open.
                      const auto prefix = client.read(12);
                      ASSERT_TRUE(prefix);
                      EXPECT_EQ(prefix->substr(0, 8), kMagicBytes);
                      const auto length = bigEndian(prefix->substr(8));
                      const auto rest = client.readUntilQuiet(300);
                      EXPECT_FALSE(rest.ended) << "the connection stays open";
                      EXPECT_GT(rest.bytes.size(), 0u);
                      EXPECT_LT(static_cast<std::int64_t>(rest.bytes.size()), length);
                  }}),
    [](const auto& info) {
        // gtest test names allow only letters, digits and underscores, so the dashes are removed
        // from the fault name.
        std::string name(faultName(info.param.fault));
        std::erase(name, '-');
        return name;
    });

}  // namespace
}  // namespace demo
