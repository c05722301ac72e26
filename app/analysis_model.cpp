/*
 * Serves the analysis list's rows to Qt views from shared snapshots taken in show(). show() swaps
 * them in under a single model reset, and only when the list's revision differs from the one last
 * taken. A view row index passes through the shown positions into the rows vector. The row styles
 * are built once in the constructor, and style_of() picks one per row for data() to turn into
 * background and text colours.
 */
#include "app/analysis_model.h"

#include "core/palette.h"

namespace platewise::app {

namespace {

const QColor white_text(QStringLiteral("#ffffff"));
const QColor filtered_out_text(QStringLiteral("#808080"));

} // namespace

std::vector<RowStyle> analysis_row_styles()
{
    std::vector<RowStyle> styles;
    for (const PaletteEntry& entry : marker_palette) {
        // One style per palette entry, each with the entry's display colour behind white text.
        styles.push_back({tracking::handle_color_tag(entry.name),
                          QColor(QString::fromUtf8(entry.display_color)), white_text});
    }
    // The filtered-out style has no background, so such rows keep the view's own background and
    // get only grey text.
    styles.push_back({std::string(tracking::filtered_out_tag), std::nullopt, filtered_out_text});
    return styles;
}

// Empty snapshots let rowCount answer 0 before the first show(). The empty revision_ never equals
// a list revision, so the first show() always resets.
AnalysisModel::AnalysisModel(QObject* parent)
    : QAbstractTableModel(parent)
    , rows_(std::make_shared<const tracking::AnalysisList::Rows>())
    , shown_(std::make_shared<const tracking::AnalysisList::Positions>())
    , styles_(analysis_row_styles())
{}

void AnalysisModel::show(const tracking::AnalysisList& list)
{
    if (revision_ == list.revision()) {
        return;
    }
    // The snapshots are swapped only between begin and end of the reset, so views drop every old
    // index before the rows change.
    beginResetModel();
    rows_ = list.rows_snapshot();
    shown_ = list.shown_snapshot();
    revision_ = list.revision();
    endResetModel();
}

int AnalysisModel::rowCount(const QModelIndex& parent) const
{
    // As a flat table, no index has child rows.
    return parent.isValid() ? 0 : static_cast<int>(shown_->size());
}

int AnalysisModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : column_count;
}

const RowStyle* AnalysisModel::style_of(int row) const
{
    // A row carries at most one tag; the first tag with a style decides.
    for (const std::string& tag : shown_row(row).tags) {
        for (const RowStyle& style : styles_) {
            if (style.tag == tag) {
                return &style;
            }
        }
    }
    return nullptr;
}

QVariant AnalysisModel::data(const QModelIndex& index, int role) const
{
    // This rejects indices that are out of range, belong to another model or have a parent.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const tracking::AnalysisRow& row = shown_row(index.row());
    switch (role) {
    case Qt::DisplayRole: {
        // Any column other than plate_id and pull_date shows the handles.
        const std::string& value = index.column() == plate_id    ? row.plate_id
                                   : index.column() == pull_date ? row.pull_date
                                                                 : row.handles;
        return QString::fromStdString(value);
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    case Qt::BackgroundRole:
        if (const RowStyle* style = style_of(index.row()); style && style->background) {
            return *style->background;
        }
        return {};
    case Qt::ForegroundRole:
        if (const RowStyle* style = style_of(index.row())) {
            return style->foreground;
        }
        return {};
    default:
        return {};
    }
}

QVariant AnalysisModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        // Vertical headers and other roles get the base class's answer.
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
    case plate_id:
        return QStringLiteral("Plate ID");
    case pull_date:
        return QStringLiteral("Pull Date");
    case handles:
        return QStringLiteral("Handles");
    default:
        return {};
    }
}

} // namespace platewise::app
