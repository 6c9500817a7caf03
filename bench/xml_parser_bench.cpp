// XMLParser on a long device list, against expat itself on the same text.
//
// Baseline, measured in the same run, interleaved: expat with handlers for start tags, end
// tags and text that do nothing. `x_expat` is the baseline's time over the reader's time:
// 1 would mean the reader costs nothing beyond tokenizing.
//
// Freed memory stays in the process, as in a running app whose heap is in use. Otherwise
// every run would also time the kernel handing out fresh pages for the records, which on a
// virtual machine costs more than the parse itself and swings with the machine's load.

#include <benchmark/benchmark.h>
#include <expat.h>
#include <malloc.h>
#include <time.h>

#include <climits>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "service/xml_parser.h"

namespace {

constexpr int kRecords = 20'000;

// The shape of the service's device list: nine fields per record, an entity in some titles.
std::string deviceListAnswer() {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<response><status>success</status><devices>";
    char record[512];
    for (int i = 0; i < kRecords; ++i) {
        const int written = std::snprintf(
            record, sizeof record,
            "<device><id>%d</id><serial>WDL%08dA</serial><title>%s %d</title>"
            "<mac>00:1B:44:%02X:%02X:B7</mac><lat>48.%06d</lat><lng>11.%06d</lng>"
            "<age>%d</age><gps_age>%d</gps_age>"
            "<update_timestamp>2024-05-%02d %02d:%02d:%02d</update_timestamp></device>",
            1000 + i, 7730000 + i, i % 4 == 0 ? "Van &amp; Trailer" : "Delivery Van", i,
            (i >> 8) & 0xFF, i & 0xFF, (i * 7919) % 1000000, (i * 104729) % 1000000, i % 600,
            i % 900, 1 + i % 28, i % 24, i % 60, (i * 7) % 60);
        text.append(record, static_cast<std::size_t>(written));
    }
    return text + "</devices></response>";
}

void XMLCALL ignoreStart(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL ignoreEnd(void*, const XML_Char*) {}
void XMLCALL ignoreText(void*, const XML_Char*, int) {}

// Configured as XMLParser configures its expat parser.
void parseWithEmptyHandlers(const std::string& text) {
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetElementHandler(parser, &ignoreStart, &ignoreEnd);
    XML_SetCharacterDataHandler(parser, &ignoreText);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    const bool read =
        XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    if (!read)
        throw std::runtime_error("expat refused the generated answer");
}

// This thread's CPU time: other processes on a busy machine do not count.
double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The time is the reader's parse alone; making the reader and dropping its records are
// outside it, as they are for expat.
void BM_DeviceList(benchmark::State& state) {
    const std::string text = deviceListAnswer();
    double reader = 0, expat = 0;
    for (auto _ : state) {
        XMLParser parser;
        double start = cpuSeconds();
        const std::size_t records = parser.parseXML(text, "device").values.size();
        const double seconds = cpuSeconds() - start;
        state.SetIterationTime(seconds);
        reader += seconds;
        if (records != kRecords)
            state.SkipWithError("the reader missed records");

        start = cpuSeconds();
        parseWithEmptyHandlers(text);
        expat += cpuSeconds() - start;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
    state.counters["expat_ms"] = expat / static_cast<double>(state.iterations()) * 1000;
    state.counters["x_expat"] = expat / reader;
}
BENCHMARK(BM_DeviceList)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    mallopt(M_MMAP_THRESHOLD, INT_MAX);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
