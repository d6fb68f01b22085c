// The report's page as a shop keeper meets it, in Debian's headless chromium: on a phone, a tablet
// and a desktop (the takings are on screen without scrolling sideways, screenshots kept for a
// person to look at), printed to PDF on A4 and Letter (every column's heading and the total are
// on paper), the charts' text at a readable size over a month and over a year, axe-core finding
// no accessibility fault, and in Spanish under es_ES.UTF-8 with lang="es".
//
// What is measured in the page is measured by a script put into a copy of it (the page itself
// forbids scripts): it writes its findings into the page, and chromium's --dump-dom gives them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli_run.h"
#include "reading/shop_history.h"
#include "shop_fixtures.h"
#include "store/file_steps.h"
#include "support/record_builders.h"
#include "support/record_files.h"
#include "support/test_folder.h"

namespace merlanto::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* browser = "/usr/bin/chromium";

bool haveBrowser() {
    return fs::exists(browser);
}

std::string sandboxOption() {
    // The browser's sandbox refuses to start as root.
    return ::geteuid() == 0 ? "--no-sandbox " : "";
}

// A shop whose history has a rental on each of `days` days, the takings growing and falling.
void shopOfDays(int days) {
    std::vector<MovieRecord> movies;
    for (int code = 1; code <= 40; ++code) {
        movies.push_back(movie({.code = code,
                                .price = 100 + code * 10,
                                .title = "Una película muy conocida " + std::to_string(code)}));
    }
    writeRecords<MovieRecord>(MOVIES_FILE, movies);
    writeRecords<MemberRecord>(MEMBERS_FILE, {member({.name = "Ana López", .code = 15})});
    ShopHistory history;
    const auto first = std::chrono::sys_days{std::chrono::year{2026} / 1 / 1};
    for (int day = 0; day < days; ++day) {
        const int rentals = 1 + day % 5;
        for (int r = 0; r < rentals; ++r) {
            const std::size_t which = static_cast<std::size_t>((day * 7 + r) % 40);
            const std::string time =
                historyTime(first + std::chrono::days{day} + std::chrono::hours{10 + r});
            history.rewrite(time, "rental", MOVIES_FILE, static_cast<std::int64_t>(which),
                            movies[which], rentedTo(movies[which], 15));
        }
    }
    history.write();
}

// The page of the shop in the current folder, in the language given.
std::string pageOf(const std::string& language, const fs::path& file) {
    const CliRun run = runMerlanto(fs::current_path(), {"report", "--html", file.string()},
                                   {"LC_ALL=", "LANGUAGE=", "LANG=" + language});
    EXPECT_EQ(run.status, 0) << run.err;
    return fileText(file);
}

// Chromium run headless on a file, with these options; what it printed.
CliRun browse(const std::string& options, const fs::path& file) {
    return runScript(fs::current_path(), std::string(browser) + " --headless " + sandboxOption() +
                                             "--disable-gpu --hide-scrollbars "
                                             "--allow-file-access-from-files " +
                                             options + " file://" + file.string() + " 2>/dev/null");
}

// The page in a frame of exactly width x height CSS pixels (a window of the desktop browser is
// never narrower than 500), as a phone shows it.
fs::path framed(const fs::path& page, int width, int height, const std::string& script) {
    const std::string size =
        "width:" + std::to_string(width) + "px;height:" + std::to_string(height) + "px";
    fs::path file = fs::current_path() / ("framed-" + std::to_string(width) + ".html");
    writeText(file,
              "<!DOCTYPE html><html><head><title>frame</title><style>body{margin:0}"
              "iframe{border:0;display:block;" +
                  size + "}</style></head><body><iframe id=\"page\" src=\"" +
                  page.filename().string() + "\"></iframe><pre id=\"probe\"></pre>" +
                  (script.empty() ? "" : "<script>" + script + "</script>") + "</body></html>");
    return file;
}

// What the script in the frame's parent found, from chromium's DOM.
std::string findings(const CliRun& run) {
    std::smatch found;
    if (!std::regex_search(run.out, found, std::regex("<pre id=\"probe\">([^<]*)</pre>"))) {
        ADD_FAILURE() << "no findings in the page: " << run.out.substr(0, 500);
        return "{}";
    }
    return found[1];
}

// What a shop keeper sees in the frame: whether the page is wider than it, where the takings'
// heading ends, and the height of the charts' smallest text.
constexpr const char* measure = R"(
document.getElementById('page').addEventListener('load', () => {
const view = document.getElementById('page').contentWindow;
const page = view.document;
const takings = page.querySelector('.total').firstChild.textContent.trim();
const heading = [...page.querySelectorAll('thead th')].find(th => th.textContent === takings);
const texts = [...page.querySelectorAll('.chart span')].map(s => s.getBoundingClientRect().height);
document.getElementById('probe').textContent = JSON.stringify({
  pageWidth: page.documentElement.scrollWidth,
  window: view.innerWidth,
  takingsRight: heading ? heading.getBoundingClientRect().right : -1,
  smallestText: texts.length ? Math.min(...texts) : -1,
  chartTexts: texts.length});
});
)";

nlohmann::json measured(const fs::path& page, int width, int height) {
    const fs::path frame = framed(page, width, height, measure);
    return nlohmann::json::parse(
        findings(browse("--virtual-time-budget=20000 --window-size=" + std::to_string(width) + "," +
                            std::to_string(height) + " --dump-dom",
                        frame)));
}

void screenshot(const fs::path& page, int width, int height, const fs::path& shot) {
    const fs::path frame = framed(page, width, height, "");
    browse("--window-size=" + std::to_string(width) + "," + std::to_string(height) +
               " --screenshot=" + shot.string(),
           frame);
}

class ReportPageInABrowser : public testing::Test {
  protected:
    void SetUp() override {
        if (!haveBrowser()) GTEST_SKIP() << "chromium is needed: scripts/install-deps.sh test";
        if (!localeGenerated("es_ES.UTF-8")) GTEST_SKIP() << "es_ES.UTF-8 is not generated";
        fs::create_directories(shots);
    }
    TestFolder folder;
    const fs::path shots = MERLANTO_SCREENSHOTS;
};

TEST_F(ReportPageInABrowser, ShowsTheTakingsWithoutScrollingSidewaysAtEverySize) {
    const CliRun demo = runMerlanto(folder.path(), {"demo", "tienda"});
    ASSERT_EQ(demo.status, 0) << demo.err;
    fs::current_path("tienda");
    for (const std::string language : {"C", "es_ES.UTF-8"}) {
        const std::string name = language == "C" ? "en" : "es";
        const fs::path page = fs::current_path() / ("report-" + name + ".html");
        pageOf(language, page);
        for (const auto& [width, height] : {std::pair{390, 844}, {768, 1024}, {1280, 800}}) {
            const nlohmann::json seen = measured(page, width, height);
            const std::string size = std::to_string(width) + "x" + std::to_string(height);
            EXPECT_LE(seen["pageWidth"], seen["window"]) << name << " " << size;
            EXPECT_GT(seen["takingsRight"], 0) << name << " " << size;
            EXPECT_LE(seen["takingsRight"], seen["window"]) << name << " " << size;
            EXPECT_GE(seen["smallestText"], 10) << name << " " << size;
            // The picture a person looks at.
            std::string shotName = "report-";
            shotName.append(name).append("-").append(size).append(".png");
            const fs::path shot = shots / shotName;
            screenshot(page, width, height, shot);
            EXPECT_TRUE(fs::exists(shot)) << shot;
        }
    }
}

TEST_F(ReportPageInABrowser, KeepsItsChartTextReadableOverAMonthAndAYearOnAPhone) {
    for (const int days : {30, 365}) {
        const fs::path shop = folder.path() / ("shop-" + std::to_string(days));
        fs::create_directories(shop);
        fs::current_path(shop);
        shopOfDays(days);
        pageOf("es_ES.UTF-8", shop / "informe.html");
        const nlohmann::json seen = measured(shop / "informe.html", 390, 844);
        EXPECT_GE(seen["smallestText"], 10) << days << " days";
        // A value axis and dates along the bottom of each chart, a handful of each.
        EXPECT_GE(seen["chartTexts"], 2 * (3 + 3)) << days << " days";
        EXPECT_LE(seen["chartTexts"], 2 * (12 + 10)) << days << " days";
        EXPECT_LE(seen["pageWidth"], seen["window"]) << days << " days";
        screenshot(shop / "informe.html", 390, 844,
                   shots / ("report-es-" + std::to_string(days) + "-days-390x844.png"));
    }
}

TEST_F(ReportPageInABrowser, PrintsEveryColumnAndTheTotalOnA4AndLetter) {
    if (!fs::exists("/usr/bin/pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is needed";
    shopOfDays(45);
    const std::string page = pageOf("es_ES.UTF-8", folder.path() / "informe.html");
    for (const char* paper : {"A4", "letter"}) {
        std::string copy = page;
        copy.replace(copy.find("</head>"), 7,
                     std::string("<style>@page{size:") + paper + "}</style></head>");
        writeText("paper.html", copy);
        const fs::path pdf = shots / (std::string("report-es-") + paper + ".pdf");
        const CliRun printed = browse("--no-pdf-header-footer --print-to-pdf=" + pdf.string(),
                                      folder.path() / "paper.html");
        ASSERT_TRUE(fs::exists(pdf)) << paper << printed.err;
        const CliRun text = runScript(folder.path(), "pdftotext -layout '" + pdf.string() + "' -");
        for (const char* heading : {"Día", "Recaudación", "Alquileres", "Devoluciones", "Altas",
                                    "Total", "Recaudación por día", "Alquileres por día"}) {
            EXPECT_NE(text.out.find(heading), std::string::npos) << paper << ": " << heading;
        }
        // The day table's heading row whole, its last column included, and the total.
        EXPECT_TRUE(std::regex_search(
            text.out, std::regex("Día +Recaudación +Alquileres +Devoluciones +Altas")))
            << paper << ":\n"
            << text.out;
        EXPECT_TRUE(std::regex_search(text.out, std::regex("Total +[0-9.]+ +135 +0 +0")))
            << paper << ":\n"
            << text.out;
    }
}

TEST_F(ReportPageInABrowser, HasNoFaultAxeCoreFinds) {
    const fs::path axe = MERLANTO_AXE;
    if (!fs::exists(axe)) GTEST_SKIP() << "axe-core is needed: scripts/install-npm-tools.sh";
    shopOfDays(30);
    for (const std::string language : {"C", "es_ES.UTF-8"}) {
        // axe-core runs in the page itself: a copy of it that lets scripts in.
        std::string page = pageOf(language, folder.path() / "informe.html");
        page = std::regex_replace(
            page, std::regex("<meta http-equiv=\"Content-Security-Policy\"[^>]*>"), "");
        page.replace(page.rfind("</body>"), 7,
                     "<pre id=\"probe\"></pre><script>" + fileText(axe) +
                         "\naxe.run(document, {resultTypes: ['violations']}).then(r => {"
                         "document.getElementById('probe').textContent = JSON.stringify("
                         "r.violations.map(v => v.id + ': ' + v.nodes.map(n => "
                         "n.target.join(' ')).join(', ')));});</script></body>");
        writeText("checked.html", page);
        const nlohmann::json violations = nlohmann::json::parse(
            findings(browse("--virtual-time-budget=20000 --window-size=1280,800 --dump-dom",
                            folder.path() / "checked.html")));
        EXPECT_TRUE(violations.is_array()) << violations;
        EXPECT_EQ(violations, nlohmann::json::array()) << language;
    }
}

TEST_F(ReportPageInABrowser, IsInTheShopKeepersLanguage) {
    shopOfDays(3);
    const std::string spanish = pageOf("es_ES.UTF-8", folder.path() / "es.html");
    EXPECT_NE(spanish.find("<html lang=\"es\">"), std::string::npos);
    for (const char* words :
         {"Informe de la tienda", "Recaudación por día", "Alquileres por día", "Día a día",
          "Películas más alquiladas", "Del 01/01/2026 al 03/01/2026"}) {
        EXPECT_NE(spanish.find(words), std::string::npos) << words;
    }
    const std::string english = pageOf("C", folder.path() / "en.html");
    EXPECT_NE(english.find("<html lang=\"en\">"), std::string::npos);
    EXPECT_NE(english.find("From 2026-01-01 to 2026-01-03"), std::string::npos);
}

struct Period {
    const char* name;
    std::vector<std::string> arguments;
    std::string english;
    std::string spanish;
};

void PrintTo(const Period& c, std::ostream* out) {
    *out << c.name;
}

class ReportPageOfAPeriod : public testing::TestWithParam<Period> {};

// An empty range and a one-day range say so in words, in the page and in the text.
TEST_P(ReportPageOfAPeriod, SaysItInWords) {
    if (!localeGenerated("es_ES.UTF-8")) GTEST_SKIP() << "es_ES.UTF-8 is not generated";
    TestFolder folder;
    shopOfDays(5);
    for (const auto& [language, wanted] :
         {std::pair{std::string("C"), GetParam().english}, {"es_ES.UTF-8", GetParam().spanish}}) {
        std::vector<std::string> arguments{"report", "--html", "page.html"};
        arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
        const CliRun run =
            runMerlanto(folder.path(), arguments, {"LC_ALL=", "LANGUAGE=", "LANG=" + language});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(fileText("page.html").find(wanted), std::string::npos) << language;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportPageOfAPeriod,
    testing::Values(Period{"empty",
                           {"--from", "2027-01-01"},
                           "No rental, return or new record in this period.",
                           "Ningún alquiler, devolución ni registro nuevo en este periodo."},
                    Period{"one_day",
                           {"--from", "2026-01-02", "--to", "2026-01-02"},
                           "One day: 2026-01-02",
                           "Un solo día: 02/01/2026"}),
    [](const testing::TestParamInfo<Period>& testCase) {
        return std::string(testCase.param.name);
    });

}  // namespace
}  // namespace merlanto::test
