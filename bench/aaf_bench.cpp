// From opening an AAF file to its sorted clip list, for the real samples and the large
// synthetic edits. Peak memory is reported as the process's high-water mark after the runs.
#include "edit/aaf/aaf_reader.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

namespace {

// PW_TESTDATA_DIR must be defined at compile time; the samples are looked up beneath its aaf
// folder.
const std::filesystem::path aaf_dir = std::filesystem::path(PW_TESTDATA_DIR) / "aaf";

void read_file(benchmark::State& state, const std::filesystem::path& path)
{
    std::size_t clips = 0;
    for (auto _ : state) {
        const auto result = platewise::edit::read_aaf_events(path);
        // Only the last iteration's clip count is kept; each iteration reads the same file.
        clips = result.events.clips.size();
        benchmark::DoNotOptimize(clips);
    }
    state.counters["clips"] = static_cast<double>(clips);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives MiB. It is the whole process's
    // peak, so a benchmark that runs later reports at least any earlier peak.
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void read_all_samples(benchmark::State& state)
{
    std::vector<std::filesystem::path> files;
    // The folder is listed once, outside the timed loop. directory_iterator does not descend, so
    // the large/ files are not part of this run.
    for (const auto& entry : std::filesystem::directory_iterator(aaf_dir)) {
        if (entry.path().extension() == ".aaf") {
            files.push_back(entry.path());
        }
    }
    for (auto _ : state) {
        for (const auto& file : files) {
            benchmark::DoNotOptimize(platewise::edit::read_aaf_events(file));
        }
    }
    state.counters["files"] = static_cast<double>(files.size());
}

int register_benchmarks()
{
    if (!std::filesystem::is_directory(aaf_dir)) {
        // Without the sample folder nothing is registered, and BENCHMARK_MAIN runs no benchmarks.
        return 0;
    }
    benchmark::RegisterBenchmark("aaf/all_samples", read_all_samples)
        ->Unit(benchmark::kMillisecond);
    for (const char* name :
         {"large/synthetic_1k_clips.aaf", "large/synthetic_10k_clips.aaf", "one_clip.aaf",
          "time_warp_test.avid_media_composer.aaf", "2997fps-DFTC.aaf"}) {
        const auto path = aaf_dir / name;
        // Samples missing from the folder are skipped without a message.
        if (std::filesystem::exists(path)) {
            benchmark::RegisterBenchmark(
                ("aaf/" + std::string(name)).c_str(),
                [path](benchmark::State& state) { read_file(state, path); })
                ->Unit(benchmark::kMillisecond);
        }
    }
    return 0;
}

// Runs during static initialisation, so the benchmarks are registered before BENCHMARK_MAIN's main
// lists and runs them.
const int registered = register_benchmarks();

} // namespace

BENCHMARK_MAIN();
