// Counting and picking rows of an index range: what the paper draw finds its questions by. The walk must
// give each position's row exactly once, through runs of equal values, on either backend.
#include "DbTestSupport.h"
#include "platform/db/Engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <set>

namespace quarnel::db {
namespace {

using test::Backend;
using test::TempDir;

class IndexRangeTest : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        auto p = GetParam().Params(FDir.Path(), "bank", "k3y");
        Connection::CreateDatabase(p);
        FConn.SetParams(p);
        FConn.Connect();
        FConn.CreateTable({"试题", {{"st_no", ColumnType::Text, 6}}, {{"试题_st_no", "st_no", false}}});
    }
    // Appends the numbers in this order; gives each one's row key.
    std::vector<std::int64_t> Add(const std::vector<std::string>& numbers) {
        Table t(FConn, "试题");
        t.Open();
        std::vector<std::int64_t> keys;
        for (const auto& no : numbers) {
            t.AppendRecord({Value(no)});
            keys.push_back(FConn.Select("select max(" + FConn.Engine().RowKey() + ") from 试题", {}, nullptr)
                               .at(0)
                               .Values.at(0)
                               .AsInteger());
        }
        return keys;
    }
    std::string NumberOf(std::int64_t key) {
        return FConn
            .Select("select st_no from 试题 where " + FConn.Engine().RowKey() + " = :k", {{"k", Value(key)}},
                    nullptr)
            .at(0)
            .Values.at(0)
            .AsText();
    }

    TempDir FDir;
    Connection FConn;
};

// Runs of equal values, in and out of the range, added out of order: every set of positions walks to the
// rows of the order by value and then key, whichever positions come before them.
TEST_P(IndexRangeTest, PositionsWalkToTheRowsOfTheOrderThroughRunsOfEqualValues) {
    const auto keys = Add({"B2", "A9", "B1", "B2", "C1", "B2", "B1", "B3", "B2"});
    const IndexRange range{"试题", "st_no", "B", "C", std::nullopt};
    // By value, then by key.
    const std::vector<std::int64_t> order = {keys[2], keys[6], keys[0], keys[3], keys[5], keys[8], keys[7]};
    ASSERT_EQ(CountRows(FConn, range), 7);
    EXPECT_EQ(RowKeys(FConn, range),
              (std::vector<std::int64_t>{keys[0], keys[2], keys[3], keys[5], keys[6], keys[7], keys[8]}));
    // Every subset of the seven positions.
    for (unsigned subset = 1; subset < (1u << 7); ++subset) {
        std::vector<std::int64_t> positions, expected;
        for (std::int64_t p = 0; p < 7; ++p)
            if (subset & (1u << p)) {
                positions.push_back(p);
                expected.push_back(order[static_cast<std::size_t>(p)]);
            }
        ASSERT_EQ(RowKeysAt(FConn, range, positions), expected) << "subset " << subset;
    }
}

TEST_P(IndexRangeTest, BoundsAndPatternDecideWhatTheRangeHolds) {
    Add({"A01", "a02", "AB1", "B01", "Ab2", "题1", "1A2"});
    {
        Table t(FConn, "试题");
        t.Open();
        t.AppendRecord({Value()});  // in no range
    }
    const struct {
        IndexRange range;
        std::vector<std::string> walk;  // by value
    } cases[] = {
        {{"试题", "st_no", "A", "B", std::nullopt}, {"A01", "AB1", "Ab2"}},
        {{"试题", "st_no", "A", "B", "a_1"}, {"A01", "AB1"}},
        {{"试题", "st_no", std::nullopt, std::nullopt, "%2"}, {"1A2", "Ab2", "a02"}},
        {{"试题", "st_no", "a", std::nullopt, std::nullopt}, {"a02", "题1"}},
        {{"试题", "st_no", std::nullopt, "A", std::nullopt}, {"1A2"}},
        {{"试题", "st_no", "C", "D", std::nullopt}, {}},
        {{"试题", "st_no", std::nullopt, std::nullopt, std::nullopt},
         {"1A2", "A01", "AB1", "Ab2", "B01", "a02", "题1"}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(CountRows(FConn, c.range), static_cast<std::int64_t>(c.walk.size()));
        std::vector<std::int64_t> all(c.walk.size());
        std::iota(all.begin(), all.end(), 0);
        std::vector<std::string> walked;
        for (const auto k : RowKeysAt(FConn, c.range, all)) walked.push_back(NumberOf(k));
        EXPECT_EQ(walked, c.walk);
        EXPECT_EQ(RowKeys(FConn, c.range).size(), c.walk.size());
    }
}

TEST_P(IndexRangeTest, APositionBeyondTheRowsOrOutOfOrderIsRefused) {
    Add({"A1", "A2", "A3"});
    const IndexRange range{"试题", "st_no", "A", "B", std::nullopt};
    EXPECT_EQ(RowKeysAt(FConn, range, {2}).size(), 1u);
    EXPECT_THROW(RowKeysAt(FConn, range, {0, 3}), DbError);
    EXPECT_THROW(RowKeysAt(FConn, range, {1, 1}), DbError);
    EXPECT_THROW(RowKeysAt(FConn, range, {2, 0}), DbError);
    EXPECT_TRUE(RowKeysAt(FConn, range, {}).empty());
}

// Drawn positions map each to one row and every row is reached: over many random sets of positions on a
// range with repeated values, each row comes out as often as its share.
TEST_P(IndexRangeTest, RandomPositionsReachEveryRowAsOftenAsItsShare) {
    const auto keys = Add({"Q1", "Q1", "Q2", "Q1", "Q3", "Q3", "Q2", "Q4"});
    const IndexRange range{"试题", "st_no", "Q", "R", std::nullopt};
    std::mt19937 random(7);
    std::map<std::int64_t, int> hits;
    constexpr int kDraws = 300;
    for (int d = 0; d < kDraws; ++d) {
        std::vector<std::int64_t> positions(8);
        std::iota(positions.begin(), positions.end(), 0);
        std::shuffle(positions.begin(), positions.end(), random);
        positions.resize(3);
        std::sort(positions.begin(), positions.end());
        const auto got = RowKeysAt(FConn, range, positions);
        ASSERT_EQ(std::set<std::int64_t>(got.begin(), got.end()).size(), 3u);
        for (const auto k : got) ++hits[k];
    }
    ASSERT_EQ(hits.size(), keys.size());
    for (const auto& [key, n] : hits) EXPECT_NEAR(n, kDraws * 3 / 8, 40) << NumberOf(key);
}

INSTANTIATE_TEST_SUITE_P(Backends, IndexRangeTest, ::testing::ValuesIn(test::Backends()),
                         [](const auto& p) { return p.param.Name; });

}  // namespace
}  // namespace quarnel::db
