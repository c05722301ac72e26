// Reading a long EDL: the whole reader (drop-frame flag, frame rate, event scan) against the
// least any reader must do, reading the file and splitting it into lines. The reader should stay
// within three times that; the ratio is printed after the run. The read the export makes, with
// every event's frames counted, is measured beside them.
#include "edit/edl_reader.h"
#include "edit/source_reader.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr int event_count = 100000;

std::string timecode(long long frames, int rate)
{
    char buffer[96]; // room for four full 64-bit fields, so nothing can be cut
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld:%02lld", frames / (3600LL * rate),
                  frames / (60LL * rate) % 60, frames / rate % 60, frames % rate);
    return buffer;
}

// A 24-frame cut list as an editing system writes it: event lines, clip-name comments, now and
// then a motion effect and a transition.
std::string generated_edl()
{
    std::string text = "TITLE: BENCH REEL 1\r\nFCM: NON-DROP FRAME\r\n\r\n";
    long long record = 3600LL * 24;
    char line[256];
    for (int i = 1; i <= event_count; ++i) {
        const long long source = 3600LL * 24 * (i % 20) + (i * 37) % 5000;
        const long long length = 24 + (i * 13) % 48; // keeps the record under 100 hours
        std::snprintf(line, sizeof line, "%06d  A%03dC%03d_%06d  V     C        %s %s %s %s\r\n", i,
                      i % 200, i % 997, i * 7 % 1000000, timecode(source, 24).c_str(),
                      timecode(source + length, 24).c_str(), timecode(record, 24).c_str(),
                      timecode(record + length, 24).c_str());
        text += line;
        std::snprintf(line, sizeof line, "* FROM CLIP NAME:  A%03dC%03d_210611_R2AB.MOV\r\n",
                      i % 200, i % 997);
        text += line;
        if (i % 50 == 0) {
            std::snprintf(line, sizeof line, "M2   A%03dC%03d       048.0                %s\r\n",
                          i % 200, i % 997, timecode(source, 24).c_str());
            text += line;
        }
        if (i % 75 == 0) {
            text += "* EFFECT NAME: CROSS DISSOLVE\r\n";
        }
        record += length;
    }
    return text;
}

const std::filesystem::path& bench_file()
{
    static const std::filesystem::path path = [] {
        const auto file = std::filesystem::temp_directory_path() / "platewise_edl_bench.edl";
        const std::string text = generated_edl();
        std::ofstream out(file, std::ios::binary);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        return file;
    }();
    return path;
}

void BM_ReadAndSplitLines(benchmark::State& state)
{
    const auto& path = bench_file();
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::string bytes(static_cast<std::size_t>(std::filesystem::file_size(path)), '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        std::vector<std::string_view> lines;
        std::size_t start = 0;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\n' || bytes[i] == '\r') {
                lines.emplace_back(bytes.data() + start, i - start);
                if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                    ++i;
                }
                start = i + 1;
            }
        }
        if (start < bytes.size()) {
            lines.emplace_back(bytes.data() + start, bytes.size() - start);
        }
        benchmark::DoNotOptimize(lines.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_ReadAndSplitLines)->Unit(benchmark::kMillisecond);

void BM_ExtractEdlClips(benchmark::State& state)
{
    const auto& path = bench_file();
    for (auto _ : state) {
        const platewise::edit::SourceEvents events = platewise::edit::extract_edl_clips(path);
        if (events.clips.size() != event_count) {
            state.SkipWithError("wrong number of events");
            break;
        }
        benchmark::DoNotOptimize(events.clips.data());
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_ExtractEdlClips)->Unit(benchmark::kMillisecond);

// The same list read as the export and the Pairing tab read it: the reader, then every
// event's timecodes counted once into frames, which nothing reads again afterwards.
void BM_ReadSourceEvents(benchmark::State& state)
{
    const auto& path = bench_file();
    for (auto _ : state) {
        const platewise::edit::SourceRead read = platewise::edit::read_source_events(path);
        if (read.frames.size() != event_count) {
            state.SkipWithError("wrong number of events");
            break;
        }
        benchmark::DoNotOptimize(read.frames.data());
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_ReadSourceEvents)->Unit(benchmark::kMillisecond);

// Keeps the mean time of each benchmark so the ratio can be printed after the run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                const auto iterations = static_cast<double>(run.iterations);
                seconds_[run.benchmark_name()] = {run.real_accumulated_time / iterations,
                                                  run.cpu_accumulated_time / iterations};
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Wall-clock and CPU seconds per iteration; zeros for a benchmark that did not run.
    std::pair<double, double> seconds(const std::string& name) const
    {
        const auto it = seconds_.find(name);
        return it == seconds_.end() ? std::pair(0.0, 0.0) : it->second;
    }

private:
    std::map<std::string, std::pair<double, double>> seconds_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto [baseline_real, baseline_cpu] = reporter.seconds("BM_ReadAndSplitLines");
    const auto [reader_real, reader_cpu] = reporter.seconds("BM_ExtractEdlClips");
    if (baseline_real > 0 && reader_real > 0 && baseline_cpu > 0) {
        std::cout << "EDL of " << event_count << " events, "
                  << std::filesystem::file_size(bench_file()) / 1024
                  << " KiB: reader / read+split = " << reader_real / baseline_real
                  << " wall-clock, " << reader_cpu / baseline_cpu << " CPU (limit 3)\n";
    }
    std::filesystem::remove(bench_file());
    benchmark::Shutdown();
    return 0;
}
