// Hostile and large workbooks against the time and memory bounds of the readers: each hostile
// case must end in its message within 2 s and 512 MiB (Release build), and the largest legal
// list must load within 10 s and 1 GiB or be refused at once by the cell bound.
//
// The sequence runs as the application runs it, through the chosen list (one open, one
// decode); the steps on their own each open the file.
//
// The files are generated once per run (outside the timing) at the sizes that once cost
// seconds and gigabytes: 3,000 cells naming one 1 MB shared string, a sheet part whose headers
// claim 4,000 bytes but that inflates to 256 MiB, one 64 MiB XML comment, lists of 1,048,576
// and 416,000 rows x 12 columns (the most the cell bound lets
// through), and 700 rows reaching column XFD. Every benchmark reports
// "peak_mib", the process's peak resident size during the case (reset before it through
// /proc/self/clear_refs), and "failed" (1 when the read ended in an error, as the hostile cases
// must).
#include "fixtures/process_memory.h"
#include "fixtures/scratch_folder.h"
#include "session/chosen_list.h"
#include "tracking/handle_detection.h"
#include "tracking/prefix_detection.h"
#include "tracking/tracking_table.h"
#include "workbook/workbook.h"

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

using platewise::fixtures::status_kib;

void reset_peak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

const fs::path& scratch()
{
    static const platewise::fixtures::ScratchFolder dir("platewise-hostile");
    return dir.path;
}

const char* content_types =
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)";
const char* root_rels =
    R"(<Relationships><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
const char* workbook_xml =
    R"(<workbook xmlns:r="r"><sheets><sheet name="Sheet1" r:id="rId1"/></sheets></workbook>)";
const char* workbook_rels =
    R"(<Relationships><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>)";

// A one-sheet package with the given sheet and shared-string parts, deflated.
void write_package(const fs::path& path, const std::string& sheet, const std::string& strings)
{
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
    const std::pair<const char*, const std::string*> parts[] = {
        {"xl/worksheets/sheet1.xml", &sheet}, {"xl/sharedStrings.xml", &strings}};
    const std::string fixed[] = {content_types, root_rels, workbook_xml, workbook_rels};
    const char* fixed_names[] = {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml",
                                 "xl/_rels/workbook.xml.rels"};
    for (int i = 0; i < 4; ++i) {
        zip_file_add(archive, fixed_names[i],
                     zip_source_buffer(archive, fixed[i].data(), fixed[i].size(), 0), 0);
    }
    for (const auto& [name, content] : parts) {
        zip_file_add(archive, name, zip_source_buffer(archive, content->data(), content->size(), 0),
                     0);
    }
    if (zip_close(archive) != 0) {
        std::abort();
    }
}

// Rewrites the uncompressed size that the local and central headers of `member` state.
void claim_size(const fs::path& path, const std::string& member, std::uint32_t claimed)
{
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto put32 = [&](std::size_t at) {
        file.seekp(static_cast<std::streamoff>(at));
        for (int k = 0; k < 4; ++k) {
            file.put(static_cast<char>((claimed >> (8 * k)) & 0xFF));
        }
    };
    for (std::size_t at = bytes.find("PK\x03\x04"); at != std::string::npos;
         at = bytes.find("PK\x03\x04", at + 4)) {
        const std::size_t name_length = static_cast<unsigned char>(bytes[at + 26]) |
                                        (static_cast<unsigned char>(bytes[at + 27]) << 8);
        if (bytes.compare(at + 30, name_length, member) == 0) {
            put32(at + 22);
        }
    }
    for (std::size_t at = bytes.find("PK\x01\x02"); at != std::string::npos;
         at = bytes.find("PK\x01\x02", at + 4)) {
        const std::size_t name_length = static_cast<unsigned char>(bytes[at + 28]) |
                                        (static_cast<unsigned char>(bytes[at + 29]) << 8);
        if (bytes.compare(at + 46, name_length, member) == 0) {
            put32(at + 24);
        }
    }
}

void write_list(const fs::path& path, int rows)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(path.c_str(), &options);
    lxw_format* date_format = workbook_add_format(workbook);
    format_set_num_format(date_format, "dd-mm-yyyy");
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Tracking");
    const char* headings[] = {"Shot Name",  "Pull Date", "Handles", "Frame Count",
                              "Cut In",     "Cut Out",   "Vendor",  "Status",
                              "Shoot Date", "Notes",     "Version", "Description"};
    for (int c = 0; c < 12; ++c) {
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), headings[c], nullptr);
    }
    for (int i = 1; i < rows; ++i) {
        const auto r = static_cast<lxw_row_t>(i);
        const std::string shot =
            "bm_" + std::to_string(100 + i / 50) + "_" + std::to_string(10 * (i % 50) + 10);
        worksheet_write_string(sheet, r, 0, shot.c_str(), nullptr);
        lxw_datetime pull = {2024, 1 + (i / 3000) % 12, 1 + i % 28, 0, 0, 0};
        worksheet_write_datetime(sheet, r, 1, &pull, date_format);
        worksheet_write_string(sheet, r, 2, "8+8", nullptr);
        worksheet_write_number(sheet, r, 3, 40 + i % 300, nullptr);
        worksheet_write_number(sheet, r, 4, 1001 + i * 7, nullptr);
        worksheet_write_number(sheet, r, 5, 1041 + i * 7, nullptr);
        worksheet_write_string(sheet, r, 6, "North", nullptr);
        worksheet_write_string(sheet, r, 7, "pulled", nullptr);
        worksheet_write_datetime(sheet, r, 8, &pull, date_format);
        worksheet_write_string(sheet, r, 9, "note", nullptr);
        worksheet_write_number(sheet, r, 10, 1 + i % 9, nullptr);
        worksheet_write_string(sheet, r, 11, shot.c_str(), nullptr);
    }
    if (workbook_close(workbook) != LXW_NO_ERROR) {
        std::abort();
    }
}

enum class Case
{
    shared_string_amplification,
    lying_part_size,
    huge_comment,
    full_sheet_list,
    large_list,
    far_columns,
};

const fs::path& file_for(Case which)
{
    static std::map<Case, fs::path> made;
    if (const auto found = made.find(which); found != made.end()) {
        return found->second;
    }
    const fs::path path = scratch() / ("case" + std::to_string(static_cast<int>(which)) + ".xlsx");
    switch (which) {
    case Case::shared_string_amplification: {
        std::string row = "<row r=\"1\">";
        for (int i = 0; i < 3000; ++i) {
            row += "<c t=\"s\"><v>0</v></c>";
        }
        write_package(path, "<worksheet><sheetData>" + row + "</row></sheetData></worksheet>",
                      "<sst><si><t>" + std::string(1'000'000, 'a') + "</t></si></sst>");
        break;
    }
    case Case::lying_part_size: {
        write_package(path,
                      "<worksheet><sheetData>" + std::string(256u << 20, ' ') +
                          "</sheetData></worksheet>",
                      "<sst/>");
        claim_size(path, "xl/worksheets/sheet1.xml", 4000);
        break;
    }
    case Case::huge_comment:
        write_package(path, "<worksheet><!--" + std::string(64u << 20, 'c') + "--></worksheet>",
                      "<sst/>");
        break;
    case Case::full_sheet_list:
        write_list(path, 1'048'576);
        break;
    case Case::large_list:
        write_list(path, 416'000);
        break;
    case Case::far_columns: {
        // No dimension record: only the cell bound can stop it.
        std::string rows;
        for (int r = 1; r <= 700; ++r) {
            const std::string n = std::to_string(r);
            rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>1</v></c><c r=\"XFD" + n +
                    "\"><v>1</v></c></row>";
        }
        write_package(path, "<worksheet><sheetData>" + rows + "</sheetData></worksheet>", "<sst/>");
        break;
    }
    }
    // An hour old, as a chosen list is: a file written within seconds is read afresh every time.
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
    return made.emplace(which, path).first->second;
}

// The tracking-list sequence of one user action as the chosen list runs it: one open, the
// table, prefix and handle detection over its rows.
void BM_TrackingListSequence(benchmark::State& state)
{
    const fs::path& path = file_for(static_cast<Case>(state.range(0)));
    long peak = 0;
    int failed = 0;
    for (auto _ : state) {
        reset_peak();
        try {
            platewise::session::ChosenList list;
            list.choose(path);
            std::string readable;
            try {
                benchmark::DoNotOptimize(list.table(path, std::nullopt)->rows.data());
            } catch (const std::exception& e) {
                readable = e.what();
            }
            benchmark::DoNotOptimize(list.detect_prefix());
            benchmark::DoNotOptimize(list.detect_handles().handle_data);
            if (!readable.empty()) {
                throw std::runtime_error(readable);
            }
            failed = 0;
        } catch (const std::exception& e) {
            failed = 1;
            state.SetLabel(std::string(e.what()).substr(0, 160));
        }
        peak = std::max(peak, status_kib("VmHWM:"));
    }
    state.counters["peak_mib"] = static_cast<double>(peak) / 1024.0;
    state.counters["failed"] = failed;
}

// One step of the sequence on its own (0: prefix detection, 1: handle detection, 2: the table),
// to show where the time of a large list goes.
void BM_SequenceStep(benchmark::State& state)
{
    const fs::path& path = file_for(static_cast<Case>(state.range(0)));
    long peak = 0;
    for (auto _ : state) {
        reset_peak();
        switch (state.range(1)) {
        case 0:
            benchmark::DoNotOptimize(platewise::tracking::detect_prefix(path));
            break;
        case 1:
            benchmark::DoNotOptimize(platewise::tracking::detect_handles(path).handle_data);
            break;
        default:
            benchmark::DoNotOptimize(
                platewise::tracking::load_tracking_dataframe(path, std::nullopt).rows.data());
            break;
        }
        peak = std::max(peak, status_kib("VmHWM:"));
    }
    state.counters["peak_mib"] = static_cast<double>(peak) / 1024.0;
}

} // namespace

// Each hostile case on its own; one iteration each, as a user meets them.
BENCHMARK(BM_TrackingListSequence)
    ->ArgName("case")
    ->DenseRange(0, 5)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_SequenceStep)
    ->ArgNames({"case", "step"})
    ->Args({4, 0})
    ->Args({4, 1})
    ->Args({4, 2})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
