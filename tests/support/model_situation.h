// tests/support/model_situation.h: puts an application model into the situation a test starts
// from through the model's own actions, in the order a user takes them (the state itself is
// read-only). Header-only: only test binaries that link the session library include it.
#pragma once
#include "fixtures/workbook_writer.h"
#include "session/app_model.h"

#include <filesystem>
#include <string>
#include <vector>

namespace platewise::testing {

class ModelSituation
{
public:
    explicit ModelSituation(session::AppModel& model)
        : model_(model)
    {}

    // Prefix detection and the date filter's automatic start off, as the Preferences window
    // switches them: a list chosen afterwards asks nothing and keeps every pull.
    ModelSituation& quiet_list_choice()
    {
        model_.auto_detect_prefix_switched(false);
        model_.auto_enable_date_filter_switched(false);
        return *this;
    }

    ModelSituation& source(const std::filesystem::path& file)
    {
        model_.source_file_chosen(file);
        return *this;
    }

    // Chooses the file as the tracking list, as its chooser does.
    ModelSituation& tracking_list(const std::filesystem::path& file)
    {
        model_.excel_file_chosen(file);
        return *this;
    }

    // Writes a one-sheet workbook of these rows (the first the header row) and chooses it.
    ModelSituation& tracking_list(const std::filesystem::path& file,
                                  const std::vector<fixtures::WorkbookRow>& rows)
    {
        fixtures::write_workbook(file, {{"Sheet1", rows}});
        return tracking_list(file);
    }

    // The whole prefix typed, with the rebuild that follows.
    ModelSituation& prefix(const std::string& text)
    {
        model_.prefix_entered(text);
        return *this;
    }

    // The date check box on and `shown` picked in the drop-down; off with no text.
    ModelSituation& date_filter(const std::string& shown)
    {
        model_.date_filter_clicked(true);
        model_.date_picked(shown);
        return *this;
    }
    ModelSituation& no_date_filter()
    {
        model_.date_filter_clicked(false);
        return *this;
    }

    // The Resolve marker check box, then the grouping and log check boxes it enables.
    ModelSituation& markers(bool grouped, bool log)
    {
        model_.resolve_markers_clicked(true);
        model_.group_handles_clicked(grouped);
        model_.generate_log_clicked(log);
        return *this;
    }

private:
    session::AppModel& model_;
};

} // namespace platewise::testing
