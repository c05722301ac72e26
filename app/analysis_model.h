// app/analysis_model.h: the Qt item model over an AnalysisList: three columns (Plate ID,
// Pull Date, Handles), one row per shown row, the row styles as background and text colours.
// The list is owned elsewhere (the application). The model draws from snapshots it takes in
// show(), so a change to the list is seen only at the next show(): one model reset, which keeps
// a rebuild of 100,000 rows a single cheap notification.
#pragma once
#include "tracking/analysis_list.h"

#include <QAbstractTableModel>
#include <QColor>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platewise::app {

// One row style: the tag a row carries and the colours it is drawn with.
struct RowStyle
{
    std::string tag;
    std::optional<QColor> background;
    QColor foreground;
};

// The styles in the order they are set up: "handle_{colour}" for the 16 palette colours in
// palette order (the colour's display colour behind white text), then "filtered_out" (grey).
std::vector<RowStyle> analysis_row_styles();

class AnalysisModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        plate_id = 0,
        pull_date = 1,
        handles = 2,
    };
    static constexpr int column_count = 3;

    explicit AnalysisModel(QObject* parent = nullptr);

    // Takes the list's rows and shown rows, with one model reset when they changed since the
    // last call.
    void show(const tracking::AnalysisList& list);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section,
                        Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The style of a shown row, or nullptr when it carries no tag with a style.
    const RowStyle* style_of(int row) const;

private:
    const tracking::AnalysisRow& shown_row(int row) const { return (*rows_)[(*shown_)[row]]; }

    std::shared_ptr<const tracking::AnalysisList::Rows> rows_;
    std::shared_ptr<const tracking::AnalysisList::Positions> shown_;
    std::optional<std::uint64_t> revision_;
    std::vector<RowStyle> styles_;
};

} // namespace platewise::app
