// session/pull_list.h: the pull list of the application state as it stands: the Pairing tab's
// pairing over its source read again with source ranges (the tab's own read leaves them out),
// and with an earlier cut compared, only what the change list says must be pulled again. The
// window's "Pull List..." action and `platewise-cli pulls` both make it here.
#pragma once
#include "export/pulls.h"
#include "session/app_state.h"
#include "session/pulls.h"

#include <filesystem>
#include <string>
#include <vector>

namespace platewise::session {

struct PullListRequest
{
    PullOptions options;
    exporting::AleHeading heading;
    bool repull = false; // only what the comparison with the earlier cut says needs a pull
    // Which files to make: the ALE file(s), the pull EDL, the pull sheet.
    bool ale = true;
    bool edl = true;
    bool sheet = true;
};

struct PullList
{
    std::vector<exporting::Pull> pulls;
    std::vector<exporting::PullFile> files; // the ALE file(s), the pull EDL, the pull sheet
    std::vector<std::string> messages;      // what the files leave out, and why
};

// The pulls and the files the request asks for, for the state's source, selection, rate and pair-by
// choice. Throws Error with the Pairing tab's (or, for a re-pull, the Changes tab's) summary when
// there is nothing to pull from, or the reader's message when the source cannot be read again.
PullList make_pull_list(const AppState& state, const PullListRequest& request);

// Writes each file into `folder` whole (temporary file, then rename), in order. Throws Error
// naming the file that could not be written; the files before it stay written.
void write_pull_files(const std::filesystem::path& folder,
                      const std::vector<exporting::PullFile>& files);

} // namespace platewise::session
