// app/import_section.h: the main window's "Import Files" section: the source and tracking-list
// path fields with their "Browse..." buttons and, under each field, the note that says why a
// typed path was not taken. Keystrokes go straight to the model; a confirmed path and the
// buttons are signals, for the window runs them with its wait cursor and remembers the folder.
#pragma once
#include "session/app_model.h"

#include <QGroupBox>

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

signals:
    void browse_source();
    void browse_tracking();
    // Enter in a field, or leaving it.
    void source_confirmed(const QString& text);
    void tracking_confirmed(const QString& text);

private:
    QLineEdit* source_entry_ = nullptr;
    QLineEdit* excel_entry_ = nullptr;
    QPushButton* source_button_ = nullptr;
    QPushButton* excel_button_ = nullptr;
    QLabel* source_note_ = nullptr;
    QLabel* excel_note_ = nullptr;
};

} // namespace platewise::app
