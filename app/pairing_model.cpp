#include "app/pairing_model.h"

#include "core/palette.h"

#include <QColor>

#include <iterator>
#include <utility>

namespace platewise::app {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

QString notes_of(const session::PairingRow& row)
{
    return q(row.notes());
}

// The event's length, and beside it the list's when the list contradicts it: "49 / list 51".
QVariant frames_of(const session::PairingRow& row)
{
    if (!row.frames) {
        return {};
    }
    if (row.list_frames && row.has(session::PairingWarning::length_differs)) {
        return QString::number(*row.frames) + " / list " + QString::number(*row.list_frames);
    }
    return static_cast<qlonglong>(*row.frames);
}

} // namespace

QString PairingModel::code_from(const session::PairingRow& row) const
{
    if (!row.code_source || !row.edit_code) {
        // No code: the clip name and reel, so the eye sees whether the event is a VFX shot.
        return q(row.event_name);
    }
    const QString label = session::code_source_label(
        *row.code_source, state_.source ? state_.source->reader : edit::SourceKind::edl);
    if (state_.pairing.paired_by == session::PairBy::code) {
        return label;
    }
    // In list order the shot column shows the list's name: the edit's own beside it lets the
    // eye compare the two.
    return label + ": " + q(*row.edit_code);
}

PairingModel::PairingModel(const session::PairingState& state, QObject* parent)
    : QAbstractTableModel(parent)
    , state_(state)
    , shown_revision_(state.revision)
{}

void PairingModel::refresh()
{
    if (shown_revision_ == state_.revision) {
        return;
    }
    // The rows are replaced whole; a reset costs nothing per row, whatever the list's length.
    beginResetModel();
    shown_revision_ = state_.revision;
    endResetModel();
}

void PairingModel::set_avid_colours(std::vector<std::string> colours)
{
    if (colours == avid_colours_) {
        return;
    }
    avid_colours_ = std::move(colours);
    if (rowCount() > 0) {
        emit dataChanged(index(0, marker_column), index(rowCount() - 1, marker_column));
    }
}

void PairingModel::set_pull_frames(std::vector<std::optional<PullFrames>> frames)
{
    if (frames == pull_frames_) {
        return;
    }
    pull_frames_ = std::move(frames);
    if (rowCount() > 0) {
        emit dataChanged(index(0, first_frame_column), index(rowCount() - 1, last_frame_column));
    }
}

int PairingModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(state_.pairing.rows.size());
}

int PairingModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : column_count;
}

QVariant PairingModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const session::PairingRow& row = state_.pairing.rows[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case number_column:
            return static_cast<qulonglong>(row.number);
        case in_column:
            return q(row.in_tc);
        case out_column:
            return q(row.out_tc);
        case frames_column:
            return frames_of(row);
        case shot_column:
            return q(row.cue_text);
        case code_column:
            return code_from(row);
        case marker_column: {
            const auto at = static_cast<std::size_t>(index.row());
            const QString avid = at < avid_colours_.size() && !avid_colours_[at].empty()
                                     ? "Avid " + q(avid_colours_[at])
                                     : QString();
            if (!row.marker_color) {
                return avid.isEmpty() ? QVariant() : QVariant(avid);
            }
            return avid.isEmpty() ? q(*row.marker_color) : q(*row.marker_color) + " \u00b7 " + avid;
        }
        case first_frame_column:
        case cut_in_column:
        case cut_out_column:
        case last_frame_column: {
            const auto at = static_cast<std::size_t>(index.row());
            if (at >= pull_frames_.size() || !pull_frames_[at]) {
                return {};
            }
            const PullFrames& frames = *pull_frames_[at];
            const long long shown[] = {frames.first_frame, frames.cut_in, frames.cut_out,
                                       frames.last_frame};
            return static_cast<qlonglong>(shown[index.column() - first_frame_column]);
        }
        case notes_column:
            return notes_of(row);
        default:
            return {};
        }
    }
    if (role == Qt::DecorationRole && index.column() == marker_column && row.marker_color) {
        // A colour outside the palette (a hand-edited default) has no swatch.
        if (const auto display = analysis_color_of(*row.marker_color)) {
            return QColor(q(*display));
        }
        return {};
    }
    if (role == Qt::ToolTipRole) {
        // The marker's timecode on its colour; elsewhere the row's notes, so a tinted row tells
        // what is wrong wherever the pointer rests, even with the notes column scrolled away.
        if (index.column() == marker_column) {
            return row.marker_tc ? QVariant(q(*row.marker_tc)) : QVariant();
        }
        if (index.column() == shot_column && !row.cue_text.empty()) {
            // The whole cue, which a narrow column ends in "...".
            return row.warnings != 0 ? q(row.cue_text) + "\n" + notes_of(row) : q(row.cue_text);
        }
        if (index.column() == code_column && row.code_text) {
            // The whole text the code was found in: the marker, clip name or comment.
            return row.warnings != 0 ? q(*row.code_text) + "\n" + notes_of(row) : q(*row.code_text);
        }
        return row.warnings != 0 ? QVariant(notes_of(row)) : QVariant();
    }
    if (role == Qt::ForegroundRole && index.column() == code_column && !row.edit_code) {
        // What the event is, not a code: greyed, so that codes stand out in the column.
        return QColor(Qt::gray);
    }
    if (role == Qt::BackgroundRole && row.warnings != 0) {
        return QColor(warning_row_colour);
    }
    if (role == Qt::TextAlignmentRole &&
        (index.column() == number_column || index.column() == frames_column ||
         (index.column() >= first_frame_column && index.column() <= last_frame_column))) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant PairingModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    static const char* const headings[] = {"#",      "In",        "Out",    "Frames",
                                           "Shot",   "Code from", "Marker", "First",
                                           "Cut in", "Cut out",   "Last",   "Notes"};
    static_assert(std::size(headings) == column_count);
    return section >= 0 && section < column_count ? QVariant(headings[section]) : QVariant();
}

} // namespace platewise::app
