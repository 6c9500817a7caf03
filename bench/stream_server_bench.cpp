// The demo stream server against its goal: four cameras at 30 frames/s, 640x480, on one core.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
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

double cpuSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void reportFrames(benchmark::State& state, double seconds) {
    const double framesPerSecond = static_cast<double>(state.iterations()) / seconds;
    state.counters["frames_per_s"] = framesPerSecond;
    state.counters["x_target"] = framesPerSecond / kTargetFramesPerSecond;
}

// One iteration makes the four pictures of one frame, the clock moving on 1/30 s each time,
// so every moving camera is drawn and encoded anew.
void BM_FourCameraPictures(benchmark::State& state) {
    demo::CameraPictures pictures({});
    double seconds = 1.7e9;
    const double cpuBefore = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    for (auto _ : state) {
        for (int camera = 1; camera <= 4; ++camera)
            benchmark::DoNotOptimize(pictures.picture(kSerial, camera, seconds));
        seconds += 1 / kTargetFramesPerSecond;
    }
    // Frames per second of one core's time.
    reportFrames(state, cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuBefore);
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

// A client reads frames from the server, paced at the argument's rate (0: as fast as the
// server sends them). Unpaced, the moving cameras often show the same moment twice and their
// cached picture goes out again; the figure above is the one with every picture made anew.
// `cores` is the CPU time of server and client together over the wall time.
void BM_StreamEndToEnd(benchmark::State& state) {
    const int fps = state.range(0) == 0 ? 1'000'000 : static_cast<int>(state.range(0));
    demo::AccessLog log;
    demo::CameraPictures pictures({});
    demo::StreamServer server({.fps = fps, .fault = demo::Fault::None}, pictures, log);
    StreamClient client(server.start("127.0.0.1", 0));
    std::size_t bytes = 0;
    const auto wallBefore = std::chrono::steady_clock::now();
    const double cpuBefore = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    for (auto _ : state)
        bytes += client.readFrame();
    const double cpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    reportFrames(state, wall);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["cores"] = cpu / wall;
    server.stop();
}
BENCHMARK(BM_StreamEndToEnd)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamEndToEnd)->Arg(30)->Iterations(60)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
