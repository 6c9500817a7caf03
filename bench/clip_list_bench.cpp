// A clip list of 5,000 clips on the videos list screen, plain and mux: from the answer's
// bytes to the rows ready (the bytes taken in and decoded, the answer logged and read, the
// rows built, the shown cells made with their download states, the list buffer handed to its
// writer), against the XML reading of the same answer alone, measured side by side
// (interleaved), on the headless runtime; main-thread CPU time (the buffer's writer works on
// a thread of its own). `x_xml` is the screen's time over the reading's: the goal is at
// most 2.
//
// And the grouping into moments alone at 1,000 and 5,000 clips, whose fitted complexity must
// not be quadratic.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>

#include <climits>
#include <cstdio>
#include <string>

#include "app/main_menu_view_controller.h"
#include "brands/brands.h"
#include "platform/headless/headless_runtime.h"
#include "service/service_settings.h"
#include "service/xml_parser.h"
#include "tests/support/headless_app.h"
#include "video/videos_data.h"
#include "video/videos_list_view_controller.h"

namespace {

// A moment a minute: four cameras each, as the service lists them, oldest first.
std::string clipListAnswer(int clips) {
    std::string text = "<?xml version=\"1.0\"?>\n<response><status>success</status><videos>";
    char record[512];
    const long first = 1'765'000'000;
    for (int i = 0; i < clips; ++i) {
        const long at = first + (i / 4) * 60 + i % 4;
        const int cam = i % 4;
        const int written =
            std::snprintf(record, sizeof record,
                          "<video><name>Delivery Van cam %d 2025-12-%02d %02ld:%02ld:%02ld</name>"
                          "<url>%sDV-1001_%d_%ld.mp4</url><cam>%d</cam><timestamp>%ld</timestamp>"
                          "</video>",
                          cam, 1 + i / 5760 % 28, at / 3600 % 24, at / 60 % 60, at % 60,
                          service::videoFolderURL().c_str(), cam, at, cam, at);
        text.append(record, static_cast<std::size_t>(written));
    }
    return text + "</videos></response>\n";
}

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Signed in, the list open in the given mode, its own fetch answered with an empty list.
class OpenList {
  public:
    explicit OpenList(bool mux) {
        using Reply = platform::headless::ScriptedNetwork::Reply;
        app.rememberSignIn("bench", "pw");
        app.runtime.network().reply("getVideos.php",
                                    Reply{.body = "<response><status>success</status></response>"});
        app.launch();
        app.advance(1);
        if (auto* menu = dynamic_cast<MainMenuViewController*>(app.visibleScreen()))
            menu->openVideosList(mux);
        app.advance(1);
        list = dynamic_cast<VideosListViewController*>(app.visibleScreen());
    }

    testing_support::HeadlessApp app{wendleBrand()};
    VideosListViewController* list = nullptr;
};

void BM_ClipListToRows(benchmark::State& state) {
    const bool mux = state.range(0) != 0;
    OpenList screen(mux);
    if (screen.list == nullptr) {
        state.SkipWithError("the list did not open");
        return;
    }
    const std::string bytes = clipListAnswer(5000);
    screen.app.runtime.network().reply(
        "getVideos.php", platform::headless::ScriptedNetwork::Reply{.body = bytes, .delay = 0.05});
    double rows = 0, xml = 0;
    for (auto _ : state) {
        screen.list->previous_response.clear();  // else the same answer is skipped
        screen.app.runtime.log().clear();
        // The list asks; the answer comes whole 0.05 s later and is handled as it arrives.
        screen.list->callWSForVideos(mux, true);
        double start = cpuSeconds();
        screen.app.advance(0.06);
        const double seconds = cpuSeconds() - start;
        state.SetIterationTime(seconds);
        rows += seconds;
        if (screen.list->tableData.empty() || screen.list->isBusy())
            state.SkipWithError("the answer was not handled");

        start = cpuSeconds();
        benchmark::DoNotOptimize(XMLParser().parseXML(bytes, "video").values.size());
        xml += cpuSeconds() - start;
    }
    state.counters["xml_ms"] = xml / static_cast<double>(state.iterations()) * 1000;
    state.counters["x_xml"] = rows / xml;
    state.counters["rows"] = static_cast<double>(screen.list->tableData.size());
}
BENCHMARK(BM_ClipListToRows)
    ->ArgName("mux")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

void BM_MuxGrouping(benchmark::State& state) {
    platform::headless::HeadlessRuntime runtime;  // its log takes the grouping's lines
    const XMLResult list =
        XMLParser().parseXML(clipListAnswer(static_cast<int>(state.range(0))), "video");
    for (auto _ : state) {
        runtime.log().clear();
        benchmark::DoNotOptimize(video::muxRows(list).size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MuxGrouping)->Arg(1000)->Arg(5000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Freed memory stays in the process, as in a running app whose heap is in use; else each
    // run also times the kernel handing out fresh pages for every copy of the answer.
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    mallopt(M_MMAP_THRESHOLD, INT_MAX);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
