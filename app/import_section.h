// app/import_section.h: the main window's "Import Files" section: the source and tracking-list
// path fields with their "Browse..." buttons and, under each field, the note that says why a
// typed path was not taken; under the source, the marker file beside it, with the one-click
// answer when its markers lie whole hours off the edit. Keystrokes go straight to the model; a
// confirmed path and the buttons are signals, for the window runs them with its wait cursor and
// remembers the folder. The marker file's own actions are the model's, run here; the window
// only remembers the path taken and refreshes.
#pragma once
#include "session/app_model.h"

#include <QGroupBox>

#include <filesystem>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace platewise::app {

class ImportSection : public QGroupBox
{
    Q_OBJECT

public:
    ImportSection(session::AppModel& model, QWidget* parent);

    // The fields' texts and notes as the state holds them.
    void refresh(const session::AppState& state);

    QLineEdit* source_entry() const { return source_entry_; }
    QLineEdit* excel_entry() const { return excel_entry_; }
    QPushButton* source_button() const { return source_button_; }
    QPushButton* excel_button() const { return excel_button_; }
    QLineEdit* marker_entry() const { return marker_entry_; }
    QPushButton* marker_button() const { return marker_button_; }
    QPushButton* marker_shift_button() const { return marker_shift_button_; }

signals:
    void browse_source();
    void browse_tracking();
    // Enter in a field, or leaving it.
    void source_confirmed(const QString& text);
    void tracking_confirmed(const QString& text);
    // The marker file was chosen, typed, dropped, cleared or shifted; `taken` is a path to
    // remember as the chooser's folder (none when nothing new was taken).
    void marker_file_changed(const std::optional<std::filesystem::path>& taken);

protected:
    // A file dropped on the "Marker file" field is taken as the marker file (dropped anywhere
    // else it is a source or a tracking list).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    session::AppModel& model_;
    QLineEdit* source_entry_ = nullptr;
    QLineEdit* excel_entry_ = nullptr;
    QPushButton* source_button_ = nullptr;
    QPushButton* excel_button_ = nullptr;
    QLabel* source_note_ = nullptr;
    QLabel* excel_note_ = nullptr;
    QLineEdit* marker_entry_ = nullptr;
    QPushButton* marker_button_ = nullptr;
    QLabel* marker_note_ = nullptr;
    QLabel* marker_offset_ = nullptr; // "the markers lie 1 hour before the edit: shift them?"
    QPushButton* marker_shift_button_ = nullptr;
};

} // namespace platewise::app
