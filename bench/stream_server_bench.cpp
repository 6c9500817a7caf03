// The demo stream server against its goal: four cameras at 30 frames/s, 640x480, on one core.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <stdexcept>
#include <string>

#include "tools/demo-service/access_log.h"
#include "tools/demo-service/camera_pictures.h"
#include "tools/demo-service/stream_frames.h"
#include "tools/demo-service/stream_server.h"

namespace {

constexpr double kTargetFramesPerSecond = 30;  // each frame carries the four cameras
const std::string kSerial = "WX12345678901";

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void reportFrames(benchmark::State& state) {
    const auto frames = static_cast<double>(state.iterations());
    state.counters["frames_per_s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["x_target"] =
        benchmark::Counter(frames / kTargetFramesPerSecond, benchmark::Counter::kIsRate);
}

// One iteration makes the four pictures of one frame, the clock moving on 1/30 s each time,
// so every moving camera is drawn and encoded anew.
void BM_FourCameraPictures(benchmark::State& state) {
    demo::CameraPictures pictures({});
    double seconds = 1.7e9;
    for (auto _ : state) {
        for (int camera = 1; camera <= 4; ++camera)
            benchmark::DoNotOptimize(pictures.picture(kSerial, camera, seconds));
        seconds += 1 / kTargetFramesPerSecond;
    }
    reportFrames(state);
}
BENCHMARK(BM_FourCameraPictures)->Unit(benchmark::kMillisecond);

class StreamClient {
  public:
    explicit StreamClient(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot connect to the stream server");
        const std::string request = demo::requestPacket(kSerial);
        ::send(fd_, request.data(), request.size(), MSG_NOSIGNAL);
    }
    ~StreamClient() { ::close(fd_); }

    // The payload bytes of the next frame.
    std::size_t readFrame() {
        unsigned char prefix[demo::kPrefixSize];
        read(prefix, sizeof prefix);
        const auto length = static_cast<std::size_t>(demo::readPrefix(prefix).length);
        buffer_.resize(length);
        read(buffer_.data(), length);
        return length;
    }

  private:
    void read(void* into, std::size_t size) {
        auto* at = static_cast<char*>(into);
        while (size > 0) {
            const ssize_t got = ::recv(fd_, at, size, 0);
            if (got <= 0)
                throw std::runtime_error("the stream server ended the stream");
            at += got;
            size -= static_cast<std::size_t>(got);
        }
    }

    int fd_;
    std::string buffer_;
};

// A client reads frames as fast as the server sends them. At that rate the moving cameras
// often show the same moment twice, so their cached picture goes out again; the figure above
// is the one with every picture made anew. `cores` is the CPU time of server and client
// together over the wall time.
void BM_StreamEndToEnd(benchmark::State& state) {
    demo::AccessLog log;
    demo::CameraPictures pictures({});
    demo::StreamServer server({.fps = 1'000'000, .fault = demo::Fault::None}, pictures, log);
    StreamClient client(server.start("127.0.0.1", 0));
    std::size_t bytes = 0;
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state)
        bytes += client.readFrame();
    const double cpu = processCpuSeconds() - cpuBefore;
    reportFrames(state);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["cores"] = benchmark::Counter(cpu, benchmark::Counter::kIsRate);
    server.stop();
}
BENCHMARK(BM_StreamEndToEnd)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
