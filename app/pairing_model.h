// app/pairing_model.h: the Pairing tab's list as a Qt item model over the application's
// PairingState. The model holds no rows of its own: it reads the pairing the application keeps,
// so the list cannot drift from what the export writes. Call refresh() after the application
// changed the pairing; it resets the view only when the pairing's revision moved.
#pragma once
#include "session/app_state.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platewise::app {

class PairingModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        number_column,
        in_column,
        out_column,
        frames_column,
        shot_column,
        code_column, // "Code from": where the shot's code was found
        marker_column,
        // The VFX frame numbers of the row's shot's plate, shown when asked (set_pull_frames).
        first_frame_column,
        cut_in_column,
        cut_out_column,
        last_frame_column,
        notes_column, // last: the view stretches it and filters on it
        column_count,
    };

    explicit PairingModel(const session::PairingState& state, QObject* parent = nullptr);

    void refresh();
    std::uint64_t shown_revision() const { return shown_revision_; }
    // The Avid marker colour of each row, shown beside the Resolve one; empty: none.
    void set_avid_colours(std::vector<std::string> colours);
    // The frame numbers of each row's plate (none: empty cells); empty while they are not shown.
    struct PullFrames
    {
        long long first_frame = 0;
        long long cut_in = 0;
        long long cut_out = 0;
        long long last_frame = 0;
        bool operator==(const PullFrames&) const = default;
    };
    void set_pull_frames(std::vector<std::optional<PullFrames>> frames);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section,
                        Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    // The Code from cell: where the shot code was found ("LOC"; in list order with the edit's
    // code beside it, "LOC: ABC_010"), or greyed, what the event is when it has no code.
    QString code_from(const session::PairingRow& row) const;

    const session::PairingState& state_;
    std::uint64_t shown_revision_ = 0;
    std::vector<std::string> avid_colours_;
    std::vector<std::optional<PullFrames>> pull_frames_;
};

// The tint of a row with warnings, so such rows stand out in a long list.
inline constexpr const char* warning_row_colour = "#fff0c0";

} // namespace platewise::app
