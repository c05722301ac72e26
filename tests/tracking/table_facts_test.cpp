// The per-table facts every rebuild reuses: they must say what the row-by-row rules say, and a
// kept answer must never outlive the table or the handle_data it was made from.
#include "tracking/table_facts.h"

#include "tracking/name_ids.h"

#include <gtest/gtest.h>

namespace platewise::tracking {
namespace {

std::shared_ptr<const TrackingTable> pulls()
{
    auto table = std::make_shared<TrackingTable>();
    table->columns = {"Shot", "Date"};
    table->shot_column = 0;
    table->date_column = 1;
    const CellValue jan12 = DateTime{2024, 1, 12, 0, 0, 0};
    table->rows = {
        {std::string(" ABC_010 "), jan12},   {Missing{}, jan12},
        {std::string("n/a"), jan12},         {std::string("abc_020"), std::string("soon")},
        {std::string("ABC_010"), Missing{}}, {std::int64_t{42}, jan12}};
    return table;
}

TEST(TableFacts, EachRowAsTheRowRulesReadIt)
{
    const std::shared_ptr<const TrackingTable> table = pulls();
    const TableFacts facts = make_table_facts(*table);
    ASSERT_EQ(facts.rows.size(), table->rows.size());
    EXPECT_TRUE(facts.has_date_column);
    for (std::size_t r = 0; r < facts.rows.size(); ++r) {
        SCOPED_TRACE(r);
        const RowFacts& row = facts.rows[r];
        EXPECT_EQ(row.name, cleaned_shot_name(*table, r));
        EXPECT_EQ(row.date, row.name ? parse_excel_date(table->rows[r][1]) : std::nullopt);
        if (row.name) {
            EXPECT_EQ(row.lowered_name.starts_with(lowered_prefix("Abc")),
                      is_vfx_entry(*row.name, "Abc"));
        }
    }
    EXPECT_EQ(facts.rows[0].date_text, "12-01-2024");
    EXPECT_EQ(facts.rows[3].date_text, "");

    // Equal names share an id; ids count the distinct names.
    EXPECT_EQ(facts.rows[0].name_id, facts.rows[4].name_id);
    EXPECT_NE(facts.rows[0].name_id, facts.rows[3].name_id);
    EXPECT_EQ(facts.distinct_names, 3u); // ABC_010, abc_020, 42
}

TEST(TableFacts, KeptWhileTheTableAndTheHandleDataAreTheSame)
{
    const std::shared_ptr<const TrackingTable> table = pulls();
    TableFactsMemo memo;
    const std::shared_ptr<const TableFacts> facts = memo.facts(table);
    EXPECT_EQ(memo.facts(table), facts);
    // Another table with the same rows is another table.
    const std::shared_ptr<const TrackingTable> copy = std::make_shared<TrackingTable>(*table);
    EXPECT_NE(memo.facts(copy), facts);
    EXPECT_EQ(memo.facts(table), memo.facts(table));

    OrderedMap handle_data = {{"ABC_010", "8"}, {"abc_020", "10"}};
    const std::shared_ptr<const RowHandles> handles = memo.row_handles(facts, handle_data);
    ASSERT_EQ(handles->of_row.size(), 6u);
    EXPECT_EQ(*handles->of_row[0], "8");
    EXPECT_EQ(handles->of_row[1], nullptr); // no name
    EXPECT_EQ(*handles->of_row[3], "10");
    EXPECT_EQ(handles->of_row[5], nullptr); // a name without handles
    // A map rebuilt with the same entries is the same handle_data.
    EXPECT_EQ(memo.row_handles(facts, OrderedMap(handle_data)), handles);

    // A changed value, even of the same length, gives new entries; the old ones stay valid for
    // whoever still holds them, since they point into their own copy.
    handle_data[0].second = "9";
    const std::shared_ptr<const RowHandles> changed = memo.row_handles(facts, handle_data);
    EXPECT_NE(changed, handles);
    EXPECT_EQ(*changed->of_row[0], "9");
    EXPECT_EQ(*handles->of_row[0], "8");
    handle_data.clear();
    EXPECT_EQ(*changed->of_row[0], "9");

    // Forgetting makes them again; what was handed out stays valid.
    memo.clear();
    EXPECT_NE(memo.row_handles(facts, OrderedMap{{"ABC_010", "9"}}), changed);
    EXPECT_EQ(*changed->of_row[0], "9");
}

TEST(NameIds, NumbersNamesInOrderOfFirstAppearance)
{
    // Far more names than it was told to expect: the table grows and keeps every id.
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i) {
        names.push_back("abc_" + std::to_string(i));
    }
    NameIds ids(4);
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(ids.insert(names[i]), std::make_pair(static_cast<std::uint32_t>(i), true));
    }
    for (std::size_t i = 0; i < names.size(); i += 97) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(ids.insert(names[i]), std::make_pair(static_cast<std::uint32_t>(i), false));
    }
    EXPECT_EQ(ids.insert(""), std::make_pair(1000u, true)); // an empty name is a name
    EXPECT_EQ(ids.size(), 1001u);
}

} // namespace
} // namespace platewise::tracking
