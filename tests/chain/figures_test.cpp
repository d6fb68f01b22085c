// The chain's figures through the built program: report --database and overdue --database over
// three published demo shops whose histories differ, each shop's rows equal to the shop's own
// report and overdue list, and the chain's total their sum; the shops named with --shop.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "chain/chain_test.h"
#include "web/web_driver.h"

namespace merlanto::test {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

// The words of each line of a report that begins with `label`.
std::vector<std::vector<std::string>> rowsOf(const std::string& report, const std::string& label) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<std::string> row;
        for (std::string word; words >> word;)
            row.push_back(word);
        if (!row.empty() && row.front() == label) rows.push_back(row);
    }
    return rows;
}

// The day rows of a report that are about days (they begin with a date).
std::vector<std::vector<std::string>> dayRows(const std::string& report) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() < 10 || line[4] != '-' || line[7] != '-') continue;
        std::istringstream words(line);
        std::vector<std::string> row;
        for (std::string word; words >> word;)
            row.push_back(word);
        rows.push_back(row);
    }
    return rows;
}

class ChainFigures : public ChainTest {
  protected:
    // Three demo shops, published: Centro whole, Norte and Sur with their histories cut short
    // (fewer days, other takings), so that each shop's figures are its own.
    void SetUp() override {
        for (const auto& [name, lines] : shops) {
            const fs::path shop = scratch(name);
            ASSERT_EQ(merlanto(shop.parent_path(), {"demo", shop.string()}).status, 0);
            if (lines > 0) {
                std::istringstream all(bytesIn(shop / "merlanto.log"));
                std::string kept;
                std::string line;
                for (int n = 0; n < lines && std::getline(all, line); ++n)
                    kept += line + "\n";
                putBytes(shop / "merlanto.log", kept);
            }
            const CliRun published = publish(shop, {"--shop", name});
            ASSERT_EQ(published.status, 0) << published.err;
        }
    }
    fs::path scratch(const std::string& name) { return folder("tiendas") / name; }

    const std::array<std::pair<std::string, int>, 3> shops{
        {{"Centro", 0}, {"Norte", 100}, {"Sur", 60}}};
};

TEST_F(ChainFigures, TheChainsReportIsTheShopsOwnReportsAndTheirSum) {
    const CliRun chain = merlanto(scratch("Centro"), {"report", "--database", address()});
    ASSERT_EQ(chain.status, 0) << chain.err;
    EXPECT_THAT(chain.out, HasSubstr("Chain report (Centro, Norte, Sur)"));
    const auto totals = rowsOf(chain.out, "TOTAL");
    ASSERT_EQ(totals.size(), 4u) << chain.out;
    std::vector<long> sum(8, 0);
    for (std::size_t s = 0; s < shops.size(); ++s) {
        const std::string& name = shops[s].first;
        const CliRun own = merlanto(scratch(name), {"report"});
        ASSERT_EQ(own.status, 0) << own.err;
        const auto ownTotal = rowsOf(own.out, "TOTAL");
        ASSERT_EQ(ownTotal.size(), 1u) << own.out;
        // TOTAL SHOP figures... against TOTAL figures...
        ASSERT_EQ(totals[s][1], name);
        EXPECT_EQ(std::vector<std::string>(totals[s].begin() + 2, totals[s].end()),
                  std::vector<std::string>(ownTotal[0].begin() + 1, ownTotal[0].end()))
            << name;
        for (std::size_t f = 0; f < sum.size(); ++f)
            sum[f] += std::stol(ownTotal[0][f + 1]);
        // Each of the shop's days, as its own report has it.
        std::vector<std::vector<std::string>> chainDays;
        for (std::vector<std::string> row : dayRows(chain.out)) {
            if (row[1] != name) continue;
            row.erase(row.begin() + 1);
            chainDays.push_back(row);
        }
        EXPECT_EQ(chainDays, dayRows(own.out)) << name;
    }
    ASSERT_EQ(totals[3][1], "chain");
    for (std::size_t f = 0; f < sum.size(); ++f)
        EXPECT_EQ(totals[3][f + 2], std::to_string(sum[f])) << "figure " << f;
    // The shops differ, or the test would prove little.
    EXPECT_NE(totals[0], totals[1]);
}

TEST_F(ChainFigures, TheShopsNamedAreTheOnlyOnesCounted) {
    const CliRun two = merlanto(scratch("Sur"), {"report", "--database", address(), "--shop", "Sur",
                                                 "--shop", "Norte", "--shop", "Sur"});
    ASSERT_EQ(two.status, 0) << two.err;
    EXPECT_THAT(two.out, HasSubstr("Chain report (Sur, Norte)"));
    EXPECT_EQ(rowsOf(two.out, "TOTAL").size(), 3u);
    EXPECT_THAT(two.out, testing::Not(HasSubstr("Centro")));

    const CliRun unknown =
        merlanto(scratch("Sur"), {"report", "--database", address(), "--shop", "Este"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_THAT(unknown.err, HasSubstr("has no shop named Este (it has: Centro, Norte, Sur)"));
    const CliRun alone = merlanto(scratch("Sur"), {"overdue", "--shop", "Sur"});
    EXPECT_EQ(alone.status, 2);
    EXPECT_THAT(alone.err, HasSubstr("--shop names a shop of the chain: give --database too"));
}

TEST_F(ChainFigures, TheChainsOverdueListIsEachShopsOwnWithItsName) {
    const CliRun chain =
        merlanto(scratch("Centro"), {"overdue", "--database", address(), "--format", "json"});
    ASSERT_EQ(chain.status, 0) << chain.err;
    const nlohmann::json all = nlohmann::json::parse(chain.out);
    std::size_t listed = 0;
    for (const auto& [name, lines] : shops) {
        const CliRun own = merlanto(scratch(name), {"overdue", "--format", "json"});
        ASSERT_EQ(own.status, 0) << own.err;
        nlohmann::json mine = nlohmann::json::array();
        for (nlohmann::json item : all) {
            if (item["shop"] != name) continue;
            item.erase("shop");
            mine.push_back(item);
        }
        EXPECT_EQ(mine, nlohmann::json::parse(own.out)) << name;
        listed += mine.size();
    }
    EXPECT_EQ(listed, all.size());
    EXPECT_GT(listed, 3u);

    const CliRun text = merlanto(
        scratch("Centro"), {"overdue", "--database", address(), "--shop", "Norte", "--days", "1"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_THAT(text.out, HasSubstr("SHOP"));
    EXPECT_THAT(text.out, testing::Not(HasSubstr("Centro")));
}

TEST_F(ChainFigures, TheChainsPageHasABarOfEachShopAndTheShopsTotals) {
    const fs::path page = folder("informe") / "cadena.html";
    const CliRun chain =
        merlanto(scratch("Centro"), {"report", "--database", address(), "--html", page.string()});
    ASSERT_EQ(chain.status, 0) << chain.err;
    const ChromeDriver driver;
    BrowserSession browser(driver, 900, 1400);
    browser.open("file://" + page.string());
    EXPECT_EQ(browser.text(browser.one("h1")), "Chain report");
    // The shops' colours, named in the key under the charts.
    const std::string key = browser.text(browser.one(".key"));
    for (const auto& [name, lines] : shops)
        EXPECT_THAT(key, HasSubstr(name));
    // Each day's bar has a part of each shop's colour where the shop rented.
    EXPECT_GT(browser.all(".bar[style*='#1f5fa8']").size(), 0u);
    EXPECT_GT(browser.all(".bar[style*='#b35c00']").size(), 0u);
    EXPECT_GT(browser.all(".bar[style*='#2e7d32']").size(), 0u);
    // The table of the shops: each one's takings as its own report has them.
    std::vector<std::string> rows;
    for (const Element& row : browser.all("table:first-of-type tbody tr"))
        rows.push_back(browser.text(row));
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t s = 0; s < shops.size(); ++s) {
        const CliRun own = merlanto(scratch(shops[s].first), {"report"});
        const auto total = rowsOf(own.out, "TOTAL");
        ASSERT_EQ(total.size(), 1u);
        // TOTAL movies games returns... takings is the sixth word.
        EXPECT_TRUE(rows[s].starts_with(shops[s].first + " " + total[0][5])) << rows[s];
    }
}

}  // namespace
}  // namespace merlanto::test
