/*
 * Tests AnalysisFrame against a tracking::AnalysisList it shares with the fixture. Rows go into
 * the list through show_rebuild and then reach the view through frame.refresh(). Text typed in the
 * frame's search field reaches the list through the callback the fixture passes in, which calls
 * set_search with the fixture's context. A QAbstractItemModelTester watches the frame's model for
 * the whole test and stops it at the first inconsistency. The cases cover the headings and widths,
 * the colour given for each row tag, search and clear, and the info line after the list is
 * emptied.
 */
#include "app/analysis_frame.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

namespace platewise::app {
namespace {

// Every row gets the same pull date and handle count, so tests differ only in ids and tags.
// search_key is the id lower-cased through QString, so ids that differ only in case share one key.
tracking::AnalysisRow row(const char* id, std::vector<std::string> tags = {})
{
    tracking::AnalysisRow r{id, "01-01-2024", "8", std::move(tags), {}};
    r.search_key = QString::fromUtf8(id).toLower().toStdString();
    return r;
}

class AnalysisFrameTest : public ::testing::Test
{
protected:
    tracking::AnalysisList list;
    // The last test sets filter_date_set to true before searching again, and from then on the info
    // line also carries a date filter part.
    tracking::AnalysisList::InfoContext context{true, false};
    // The frame is built from list, and its callback reads both list and context, so both members
    // are declared above it and already exist when it is constructed.
    AnalysisFrame frame{list, [this](const std::string& text) { list.set_search(text, context); }};
    // Declared after frame because it takes frame.model(). With Fatal reporting, the first model
    // violation ends the test.
    QAbstractItemModelTester tester{frame.model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal};

    // Every change goes to the list first and then to the view through refresh(). This helper and
    // the emptying test both keep that order.
    void rebuild(std::vector<tracking::AnalysisRow> rows)
    {
        list.show_rebuild(std::move(rows), context);
        frame.refresh();
    }
    QString cell(int r, int c) const { return frame.model()->index(r, c).data().toString(); }
};

TEST_F(AnalysisFrameTest, ShowsThreeHeadedColumns)
{
    EXPECT_EQ(frame.title(), "Analysis");
    EXPECT_EQ(frame.info_label()->text(), "No data loaded");
    const char* headings[] = {"Plate ID", "Pull Date", "Handles"};
    const int widths[] = {350, 80, 80};
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(frame.model()->headerData(c, Qt::Horizontal).toString(), headings[c]);
        EXPECT_EQ(frame.tree()->columnWidth(c), widths[c]);
    }
    EXPECT_FALSE(frame.tree()->rootIsDecorated());
    EXPECT_EQ(frame.clear_button()->text(), "Clear");

    rebuild({row("abc_010"), row("abc_020")});
    EXPECT_EQ(frame.model()->rowCount(), 2);
    // The "8" in column 2 is the handle count that row() gives every row.
    EXPECT_EQ(cell(1, 0), "abc_020");
    EXPECT_EQ(cell(1, 1), "01-01-2024");
    EXPECT_EQ(cell(1, 2), "8");
    EXPECT_EQ(frame.info_label()->text(), "Total plates: 2");
}

TEST_F(AnalysisFrameTest, PaintsTheRowStyles)
{
    struct Case
    {
        std::vector<std::string> tags;
        const char* background; // empty: none
        const char* foreground; // empty: none
    };
    // Each tag is checked on all three columns. A handle colour sets a background with white text,
    // filtered_out sets only grey text, and a row with no tags sets neither role, so its variants
    // are invalid and compare as empty strings.
    const Case cases[] = {
        {{"handle_blue"}, "#000080", "#ffffff"},
        {{"handle_cocoa"}, "#69350f", "#ffffff"},
        {{"handle_cream"}, "#807e68", "#ffffff"},
        {{"filtered_out"}, "", "#808080"},
        {{}, "", ""},
    };
    std::vector<tracking::AnalysisRow> rows;
    for (const Case& c : cases) {
        rows.push_back(row("abc", c.tags));
    }
    rebuild(rows);
    for (int r = 0; r < static_cast<int>(std::size(cases)); ++r) {
        SCOPED_TRACE(r);
        for (int column = 0; column < 3; ++column) {
            const QModelIndex index = frame.model()->index(r, column);
            const QVariant background = index.data(Qt::BackgroundRole);
            const QVariant foreground = index.data(Qt::ForegroundRole);
            EXPECT_EQ(background.isValid() ? background.value<QColor>().name() : QString(),
                      cases[r].background);
            EXPECT_EQ(foreground.isValid() ? foreground.value<QColor>().name() : QString(),
                      cases[r].foreground);
        }
    }
    // The style table has seventeen entries, and filtered_out is the last of them.
    EXPECT_EQ(analysis_row_styles().size(), 17u);
    EXPECT_EQ(analysis_row_styles().back().tag, "filtered_out");
}

TEST_F(AnalysisFrameTest, SearchNarrowsTheListAndClearRestoresIt)
{
    // "010" matches anywhere in the id, including inside "2010", and "ABC_010_0010" matches
    // through its lower-cased key. "abc_020_0020" holds no "010", so it is the only row hidden,
    // and the kept rows stay in list order.
    rebuild({row("ABC_010_0010"), row("abc_2010_x"), row("abc_020_0020")});
    QTest::keyClicks(frame.search_field(), "010");
    EXPECT_EQ(frame.model()->rowCount(), 2);
    EXPECT_EQ(cell(1, 0), "abc_2010_x");
    EXPECT_EQ(frame.info_label()->text(), "Search: 2 of 3 shown");
    EXPECT_EQ(list.search_var(), "010");

    // A rebuild keeps the search.
    rebuild({row("abc_010"), row("abc_030")});
    // The search survives the rebuild: of "abc_010" and "abc_030", only the first holds "010".
    EXPECT_EQ(frame.model()->rowCount(), 1);
    EXPECT_EQ(frame.info_label()->text(), "Search: 1 of 2 shown");

    QTest::mouseClick(frame.clear_button(), Qt::LeftButton);
    EXPECT_EQ(frame.search_field()->text(), "");
    EXPECT_EQ(frame.model()->rowCount(), 2);
    EXPECT_EQ(frame.info_label()->text(), "Total plates: 2");

    // The changed context only shows up once a search goes through the callback again. The new
    // search text "030" keeps 1 of the 2 rows and adds the date part to the info line.
    context.filter_date_set = true;
    frame.set_search_text("030");
    EXPECT_EQ(
        frame.info_label()->text(),
        QString::fromUtf8("Search: 1 of 2 shown \xe2\x80\xa2 Date filter: 2 active, 0 filtered"));
}

TEST_F(AnalysisFrameTest, EmptyingKeepsTheInfoLine)
{
    rebuild({row("abc_010")});
    list.clear_rows();
    frame.refresh();
    EXPECT_EQ(frame.model()->rowCount(), 0);
    // The row count falls to zero, but the info line still reports the one plate it showed before.
    EXPECT_EQ(frame.info_label()->text(), "Total plates: 1");
}

} // namespace
} // namespace platewise::app
