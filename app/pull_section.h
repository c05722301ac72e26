// app/pull_section.h: the main window's "Handle Detection" line (what the tracking list's
// handles were read as) and its "Pull Parameters" section (the VFX prefix and the date filter).
// Each shows the model's state in refresh(); a click that changes what the lists show emits
// changed(), after which the window shows the model again.
#pragma once
#include "session/app_model.h"

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace platewise::app {

class HandleSection : public QGroupBox
{
    Q_OBJECT

public:
    explicit HandleSection(QWidget* parent);

    void refresh(const session::AppState& state);
    QLabel* label() const { return label_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Gives the line the height its wrapped text needs at its present width.
    void fit_label();

    QLabel* label_ = nullptr;
};

class PullSection : public QGroupBox
{
    Q_OBJECT

public:
    PullSection(session::AppModel& model, QWidget* parent);

    void refresh(const session::AppState& state);
    QLineEdit* prefix_entry() const { return prefix_entry_; }

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    session::AppModel& model_;
    QLineEdit* prefix_entry_ = nullptr;
    QCheckBox* date_check_ = nullptr;
    QComboBox* date_dropdown_ = nullptr;
};

} // namespace platewise::app
