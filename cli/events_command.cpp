#include "cli/cli.h"
#include "export/source_reader.h"

#include <nlohmann/json.hpp>

#include <iomanip>
#include <sstream>

namespace platewise::cli {

namespace {

using Json = nlohmann::ordered_json;

Json optional_rate(const std::optional<double>& rate)
{
    return rate ? Json(*rate) : Json(nullptr);
}

std::string rate_text(const std::optional<double>& rate)
{
    if (!rate) {
        return "none";
    }
    std::ostringstream out;
    out << *rate;
    return out.str();
}

} // namespace

int run_events(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    bool json = false;
    std::optional<std::string> source;
    for (const std::string& arg : args) {
        if (arg == "--json") {
            json = true;
        } else if (arg.starts_with("-") && arg != "-") {
            throw UsageError("unknown option for events: " + arg);
        } else if (source) {
            throw UsageError("events takes one SOURCE");
        } else {
            source = arg;
        }
    }
    if (!source) {
        throw UsageError("events needs a SOURCE");
    }

    exporting::SourceRead read;
    try {
        read = exporting::read_source_events(std::filesystem::path(*source));
    } catch (const std::exception& e) {
        print_failure(err, error_occurred(e.what()));
        return exit_failure;
    }

    if (json) {
        Json clips = Json::array();
        for (const edit::Clip& clip : read.events.clips) {
            clips.push_back({{"in_tc", clip.in_tc},
                             {"out_tc", clip.out_tc},
                             {"frame_rate", optional_rate(clip.frame_rate)}});
        }
        const Json document = {
            {"reader", exporting::to_string(read.reader)},
            {"drop_frame", read.events.drop_frame},
            {"frame_rate", optional_rate(read.frame_rate)},
            {"encoding", read.encoding ? Json(*read.encoding) : Json(nullptr)},
            {"clips", clips},
        };
        out << document.dump(2) << '\n';
        return exit_success;
    }

    out << "reader:     " << exporting::to_string(read.reader) << '\n'
        << "drop frame: " << (read.events.drop_frame ? "yes" : "no") << '\n'
        << "frame rate: " << rate_text(read.frame_rate) << '\n'
        << "encoding:   " << read.encoding.value_or("none") << '\n'
        << "clips:      " << read.events.clips.size() << '\n';
    for (std::size_t i = 0; i < read.events.clips.size(); ++i) {
        const edit::Clip& clip = read.events.clips[i];
        out << std::setw(5) << (i + 1) << "  " << clip.in_tc << "  " << clip.out_tc << "  "
            << rate_text(clip.frame_rate) << '\n';
    }
    return exit_success;
}

} // namespace platewise::cli
