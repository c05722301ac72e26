// app/export_options.h: the main window's "Export Files" section: the SubCap handle suffix, the
// Resolve marker EDL with its colour, grouping and overview log, the Avid marker list with its
// colour and the SRT captions with their start. It shows the model's values and enabled states
// in refresh() and hands each click to the model; changed() then asks the window to show the
// model again, and edit_system_options_changed() to remember the Avid and SRT choices.
//
// Folded, the section is one line: the "Options" switch and what Export Files would write now
// (session::export_options_summary), so the lists above keep the height. Opened, the option
// rows show below the switch; the window remembers which.
#pragma once
#include "session/app_model.h"

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace platewise::app {

// The Avid colour drop-down's last entry: colours by handle length ("group").
inline constexpr const char* avid_group_entry = "by handle length";
inline constexpr const char* srt_start_tooltip =
    "Where the caption times count from, as HH:MM:SS:FF. Empty: the whole hour at or before the "
    "first event's record in (01:00:00:00 for a reel that starts at 01:00:12:04), or that record "
    "in itself when it lies in the last five minutes before the hour, as a leader does "
    "(00:59:20:00).";

class ExportOptions : public QGroupBox
{
    Q_OBJECT

public:
    ExportOptions(session::AppModel& model, QWidget* parent);

    void refresh(const session::AppState& state);

    // Shows the option rows (open) or the summary line alone.
    void set_open(bool open);
    bool is_open() const;

signals:
    void changed();
    void edit_system_options_changed();
    // The user opened or folded the section.
    void open_changed(bool open);

private:
    void build_marker_rows(QVBoxLayout* layout);
    // The SRT captions beside the handle suffix and the Avid marker list's row below the
    // Resolve markers.
    void build_edit_system_rows(QHBoxLayout* suffix_row, QVBoxLayout* layout);
    void connect_widgets();
    void connect_edit_system_widgets();
    void refresh_edit_system_widgets(const session::AppState& state);

    session::AppModel& model_;
    QToolButton* toggle_ = nullptr;
    QLabel* summary_ = nullptr;
    QWidget* rows_ = nullptr; // the option rows, hidden while folded
    QCheckBox* handle_suffix_check_ = nullptr;
    QCheckBox* resolve_check_ = nullptr;
    QLabel* color_label_ = nullptr;
    QComboBox* color_dropdown_ = nullptr;
    QCheckBox* group_handles_check_ = nullptr;
    QCheckBox* generate_log_check_ = nullptr;
    QCheckBox* avid_check_ = nullptr;
    QLabel* avid_color_label_ = nullptr;
    QComboBox* avid_color_dropdown_ = nullptr;
    QCheckBox* srt_check_ = nullptr;
    QLabel* srt_start_label_ = nullptr;
    QLineEdit* srt_start_entry_ = nullptr;
    QLabel* srt_start_reason_ = nullptr; // why the empty field's proposal is what it is
};

} // namespace platewise::app
