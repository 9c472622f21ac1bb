// The ranking parameters: the signature of known lists, the address, the refusals and the budget on a fake clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/MessageBox.h"
#include "services/web/Ranking.h"

namespace varno {
namespace {

class RankingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ranking().clear();
        ranking().setOpener([this](const std::string& url) { m_opened.push_back(url); });
    }
    TRanking& ranking() { return Ranking(); }
    std::vector<std::string> m_opened;
};

TEST(RankingSignature, KnownListsGiveKnownSignatures) {
    EXPECT_EQ(SignatureKey(), 0x5E27C093u);
    EXPECT_EQ(ParameterSignature({}, 0x12345678u), 0);
    // low = 1, high = 0: "A=1" gives ((65*5)*5 + 49*3)*5 = 8860.
    EXPECT_EQ(ParameterSignature({"A=1"}, 0x00000001u), 8860);
    // high = 1, low = 0: only even positions count: ((0*5) + 61*2)*5*5 = 3050.
    EXPECT_EQ(ParameterSignature({"A=1"}, 0x00010000u), 3050);
    // Lines are joined by exclusive-or, so the same line twice cancels out.
    EXPECT_EQ(ParameterSignature({"A=1", "A=1"}, 0x00000001u), 0);
    EXPECT_EQ(ParameterSignature({"A=1", "b=22"}, 0x00030002u),
              ParameterSignature({"A=1"}, 0x00030002u) ^ ParameterSignature({"b=22"}, 0x00030002u));
}

TEST_F(RankingTest, ParametersAreReplacedInPlaceAndRemovedByAnEmptyValue) {
    ranking().setParam("score", "10");
    ranking().setParam("name", "ann");
    ranking().setParam("SCORE", "20");
    EXPECT_EQ(ranking().lines(), (std::vector<std::string>{"SCORE=20", "name=ann"}));
    ranking().setParam("name", "");
    EXPECT_EQ(ranking().lines(), (std::vector<std::string>{"SCORE=20"}));
    // The key mixed with hashes that cancel it: mix 1.
    const std::uint32_t project = SignatureKey() ^ 1u;
    ranking().clear();
    ranking().setParam("A", "1");
    EXPECT_EQ(ranking().url("http://x/rank", project, 0), "http://x/rank?A=1&ID=8860");
    ranking().clear();
    EXPECT_EQ(ranking().url("http://x/", project, 0), "http://x/?ID=0");
}

TEST_F(RankingTest, SixOpeningsAMinuteAndOnlyPlainHttp) {
    TMessageCapture messages;
    ranking().setParam("s", "1");
    EXPECT_EQ(ranking().open("HTTP://x/", 0, 0, 0), TRanking::TOpenResult::BadAddress);
    EXPECT_EQ(ranking().lines().size(), 1u);  // kept
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(ranking().open("http://x/", 1000.0 * i, 0, 0), TRanking::TOpenResult::Opened) << i;
    }
    EXPECT_TRUE(ranking().lines().empty());  // emptied by an opening
    ranking().setParam("s", "2");
    EXPECT_EQ(ranking().open("http://x/", 6000, 0, 0), TRanking::TOpenResult::OverBudget);
    EXPECT_EQ(ranking().lines().size(), 1u);
    EXPECT_EQ(m_opened.size(), 6u);
    // A little more than a minute after the last opening the budget is whole again.
    EXPECT_EQ(ranking().open("http://x/", 5000 + 60001, 0, 0), TRanking::TOpenResult::Opened);
    EXPECT_EQ(ranking().budget(), 5);
    EXPECT_EQ(messages.text(),
              "URL must start with http://\nWeb Browser cannot be opened more than 6 times/min.\n");
}

}  // namespace
}  // namespace varno
