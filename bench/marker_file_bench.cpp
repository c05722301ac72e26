// Reading a marker list of 100,000 markers against reading an EDL of 100,000 events: the marker
// reader should stay within twice the EDL reader's time in every form it reads. The ratios are
// printed after the run.
#include "edit/edl_reader.h"
#include "edit/marker_file.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// Number of EDL events and of markers in every marker file. Each reader's result must have exactly
// this many entries, and the ratio lines print it.
constexpr int count = 100000;
// Frames per second of every generated timecode: 1,440 frames a minute and 86,400 an hour.
constexpr int rate = 24;

// Formats a frame count as HH:MM:SS, the separator `last`, then FF. Hours do not wrap, so 86,424
// gives 01:00:01:00. Every caller here keeps the default ':'.
std::string timecode(long long frames, char last = ':')
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld%c%02lld", frames / (3600LL * rate),
                  frames / (60LL * rate) % 60, frames / rate % 60, last, frames % rate);
    return buffer;
}

// Record start of event i: the cut begins at hour one and each event is 48 frames long, back to
// back. For example, i = 2 gives 86,496.
long long record_at(int i)
{
    return 3600LL * rate + 48LL * i;
}

// The cut the markers belong to: one event a marker, with a clip name.
std::string generated_edl()
{
    std::string text = "TITLE: BENCH\r\nFCM: NON-DROP FRAME\r\n\r\n";
    char line[256];
    for (int i = 0; i < count; ++i) {
        // Source in: hour i % 20 plus (i * 37) % 5000 frames. For example, i = 21 gives 86,400 +
        // 777 = 87,177. The source out is 48 frames later, matching the record length.
        const long long source = 3600LL * rate * (i % 20) + (i * 37) % 5000;
        // The event number is padded to six digits, which holds all 100,000 events. The line also
        // carries a clip name built from i, a video cut, and source and record in/out.
        std::snprintf(line, sizeof line, "%06d  A%03dC%03d_%06d  V     C        %s %s %s %s\r\n",
                      i + 1, i % 200, i % 997, i * 7 % 1000000, timecode(source).c_str(),
                      timecode(source + 48).c_str(), timecode(record_at(i)).c_str(),
                      timecode(record_at(i) + 48).c_str());
        text += line;
        // Each event is followed by a clip-name comment, so the EDL reader has a second line to
        // handle per event.
        std::snprintf(line, sizeof line, "* FROM CLIP NAME:  A%03dC%03d_210611_R2AB.MOV\r\n",
                      i % 200, i % 997);
        text += line;
    }
    return text;
}

// Marker text. i = 12,345 gives "ABC_012_3450 sky replacement, see notes".
std::string comment(int i)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "ABC_%03d_%04d sky replacement, see notes", i / 1000,
                  i % 1000 * 10);
    return buffer;
}

// One tab-separated line per marker: user, timecode, track, colour, comment and a trailing 1. Each
// marker sits 24 frames, one second, into its event.
std::string avid_text()
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        text +=
            "Ann Editor\t" + timecode(record_at(i) + 24) + "\tV1\tred\t" + comment(i) + "\t1\r\n";
    }
    return text;
}

// Each marker is written as a one-frame event at the marker's position. It is followed by a note
// line carrying |C: colour, |M: marker name and |D: duration, then a blank line.
std::string resolve_edl()
{
    std::string text = "TITLE: BENCH\r\nFCM: NON-DROP FRAME\r\n\r\n";
    char line[256];
    for (int i = 0; i < count; ++i) {
        const std::string at = timecode(record_at(i) + 24);
        const std::string next = timecode(record_at(i) + 25);
        std::snprintf(line, sizeof line, "%03d  001      V     C        %s %s %s %s  \r\n", i + 1,
                      at.c_str(), next.c_str(), at.c_str(), next.c_str());
        text += line;
        text += "see notes |C:ResolveColorBlue |M:" + comment(i) + " |D:1\r\n\r\n";
    }
    return text;
}

// A header row, then one row per marker. In and Out are both the marker's position and the
// duration is zero. Every row ends with a tab before CRLF, as the header does.
std::string premiere_text()
{
    std::string text = "Marker Name\tDescription\tIn\tOut\tDuration\tMarker Type\t\r\n";
    for (int i = 0; i < count; ++i) {
        const std::string at = timecode(record_at(i) + 24);
        text += comment(i) + "\tsee notes\t" + at + "\t" + at + "\t00:00:00:00\tComment\t\r\n";
    }
    return text;
}

// One AvClass per marker, each holding five name/value attribute pairs: colour, user, comment,
// timecode and track.
std::string avid_xml()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Avid:StreamItems "
                       "xmlns:Avid=\"http://www.avid.com\"><Avid:XMLFileData>\n";
    // Builds one ListElem: a Kind property of 2, then the attribute name and its string value.
    const auto pair = [](const std::string& name, const std::string& value) {
        return "<ListElem><AvProp id=\"ATTR\" name=\"OMFI:ATTB:Kind\" type=\"int32\">2</AvProp>"
               "<AvProp id=\"ATTR\" name=\"OMFI:ATTB:Name\" type=\"string\">" +
               name +
               "</AvProp><AvProp id=\"ATTR\" name=\"OMFI:ATTB:StringAttribute\" type=\"string\">" +
               value + "</AvProp></ListElem>\n";
    };
    for (int i = 0; i < count; ++i) {
        text += "<AvClass id=\"ATTR\"><List id=\"OMFI:ATTR:AttrRefs\">\n";
        text += pair("_ATN_CRM_COLOR", "Red") + pair("_ATN_CRM_USER", "Ann Editor") +
                pair("_ATN_CRM_COM", comment(i)) +
                pair("_ATN_CRM_TC", timecode(record_at(i) + 24)) + pair("_ATN_CRM_TRK", "V1");
        text += "</List></AvClass>\n";
    }
    return text + "</Avid:XMLFileData></Avid:StreamItems>\n";
}

// Binary mode keeps the CRLF and LF endings exactly as built. The fixed name in the temporary
// directory means each run overwrites the same files.
std::filesystem::path written(const char* name, const std::string& text)
{
    const auto file = std::filesystem::temp_directory_path() / name;
    std::ofstream out(file, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return file;
}

// The default member initialisers generate and write all five files, in declaration order, as soon
// as the struct is built.
struct Files
{
    std::filesystem::path edl = written("platewise_marker_bench.edl", generated_edl());
    std::filesystem::path avid_text_file = written("platewise_marker_bench.txt", avid_text());
    std::filesystem::path resolve = written("platewise_marker_bench_markers.edl", resolve_edl());
    std::filesystem::path premiere = written("platewise_marker_bench_pr.txt", premiere_text());
    std::filesystem::path xml = written("platewise_marker_bench.xml", avid_xml());

    // The five paths, which main deletes after the run.
    std::vector<std::filesystem::path> all() const
    {
        return {edl, avid_text_file, resolve, premiere, xml};
    }
};

// The function-local static builds the files on the first call only; later calls return the same
// paths.
const Files& files()
{
    static const Files written_files;
    return written_files;
}

// The baseline that each marker reader's time is divided by.
void BM_ReadEdl(benchmark::State& state)
{
    for (auto _ : state) {
        const platewise::edit::SourceEvents events =
            platewise::edit::extract_edl_clips(files().edl);
        if (events.clips.size() != count) {
            state.SkipWithError("wrong number of events");
            break;
        }
        benchmark::DoNotOptimize(events.clips.data());
    }
}
BENCHMARK(BM_ReadEdl)->Unit(benchmark::kMillisecond);

// The shared timing loop for the four marker forms. Any std::exception from the reader becomes the
// skip message, so one failing form stops only its own benchmark and the rest still run.
void read_markers(benchmark::State& state, const std::filesystem::path& path)
{
    for (auto _ : state) {
        try {
            const platewise::edit::MarkerFile file = platewise::edit::read_marker_file(path);
            if (file.markers.size() != count) {
                state.SkipWithError("wrong number of markers");
                break;
            }
            benchmark::DoNotOptimize(file.markers.data());
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
    }
}

void BM_ReadAvidText(benchmark::State& state)
{
    read_markers(state, files().avid_text_file);
}
BENCHMARK(BM_ReadAvidText)->Unit(benchmark::kMillisecond);

void BM_ReadResolveEdl(benchmark::State& state)
{
    read_markers(state, files().resolve);
}
BENCHMARK(BM_ReadResolveEdl)->Unit(benchmark::kMillisecond);

void BM_ReadPremiereText(benchmark::State& state)
{
    read_markers(state, files().premiere);
}
BENCHMARK(BM_ReadPremiereText)->Unit(benchmark::kMillisecond);

void BM_ReadAvidXml(benchmark::State& state)
{
    read_markers(state, files().xml);
}
BENCHMARK(BM_ReadAvidXml)->Unit(benchmark::kMillisecond);

// Keeps the mean wall-clock time of each benchmark so the ratios can be printed after the run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Records mean real seconds per iteration for each iteration run, then hands the runs on for
    // normal console output.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // RT_Iteration leaves out aggregate rows such as means and medians. The iteration
            // check avoids dividing by zero.
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                seconds_[run.benchmark_name()] =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Returns 0.0 for a name that never ran, for example one excluded by a filter flag.
    double seconds(const std::string& name) const
    {
        const auto it = seconds_.find(name);
        return it == seconds_.end() ? 0.0 : it->second;
    }

private:
    // Keyed by benchmark name; a later run of the same name replaces the earlier value.
    std::map<std::string, double> seconds_;
};

} // namespace

// Parses the benchmark flags, writes the files, runs everything through RatioReporter, prints the
// ratios and deletes the files.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    (void)files(); // written before the clock runs
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The denominator of each ratio. For example, 0.080 s for markers against 0.050 s for the EDL
    // prints 1.6.
    const double edl = reporter.seconds("BM_ReadEdl");
    for (const char* name :
         {"BM_ReadAvidText", "BM_ReadResolveEdl", "BM_ReadPremiereText", "BM_ReadAvidXml"}) {
        const double markers = reporter.seconds(name);
        // A ratio is printed only when both benchmarks ran and recorded a time.
        if (edl > 0 && markers > 0) {
            std::cout << name << " / BM_ReadEdl (" << count
                      << " markers, events) = " << markers / edl << " (limit 2)\n";
        }
    }
    for (const std::filesystem::path& path : files().all()) {
        std::filesystem::remove(path);
    }
    benchmark::Shutdown();
    return 0;
}
