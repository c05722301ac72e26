// app/pull_list_dialog.h: the small window "Pull List..." opens first: which files to write (ALE,
// pull EDL, pull sheet), the first frame, the plate name pattern and, when the Changes tab has
// an earlier cut, "only what changed since the earlier cut". It only gathers the options: Write
// hands them to the model's write_pull_list, which asks for the folder and writes. The options
// are kept in the preferences for the next time.
#pragma once
#include "prefs/preferences_manager.h"
#include "session/app_model.h"
#include "session/pull_list.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace platewise::app {

inline constexpr const char* pull_list_dialog_title = "Pull List";
// The preference that keeps the options of the last pull list written.
inline constexpr const char* pull_list_preference = "pull_list";

class PullListDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PullListDialog(QWidget* parent);

    // Shows these options; the re-pull switch is offered only when `can_repull`.
    void show_request(const session::PullListRequest& request, bool can_repull);
    // The options as the controls hold them.
    session::PullListRequest request() const;

    QCheckBox* ale_check() const { return ale_check_; }
    QCheckBox* edl_check() const { return edl_check_; }
    QCheckBox* sheet_check() const { return sheet_check_; }
    QSpinBox* start_frame_box() const { return start_frame_; }
    QLineEdit* pattern_entry() const { return pattern_; }
    QCheckBox* repull_check() const { return repull_check_; }
    QPushButton* write_button() const { return write_button_; }

private:
    QCheckBox* ale_check_ = nullptr;
    QCheckBox* edl_check_ = nullptr;
    QCheckBox* sheet_check_ = nullptr;
    QSpinBox* start_frame_ = nullptr;
    QLineEdit* pattern_ = nullptr;
    QCheckBox* repull_check_ = nullptr;
    QPushButton* write_button_ = nullptr;
};

// The options of the last pull list the preferences keep (none kept: the defaults); a value
// of the wrong kind counts as not kept.
session::PullListRequest remembered_pull_options(const prefs::PreferencesManager& preferences);
// Keeps the request's options (not the re-pull switch, which depends on the cut compared).
void remember_pull_options(const prefs::PreferencesManager& preferences,
                           const session::PullListRequest& request);

// Opens the options window over `parent`, modal to it but without a nested event loop; Write
// saves the options, runs the model's write_pull_list and then `done`. The window deletes
// itself when closed.
PullListDialog* open_pull_list_dialog(QWidget& parent,
                                      session::AppModel& model,
                                      const prefs::PreferencesManager& preferences,
                                      std::function<void()> done);

} // namespace platewise::app
