// The command line in the user's language: under es_ES.UTF-8 every subcommand speaks Spanish (its
// messages, its --help, the headings of its tables) and writes numbers and dates as Spain writes
// them; under C and en_US.UTF-8 English, with the C locale's plain numbers and ISO dates. CSV and
// JSON are the same in every language. The scripts generate the two locales (make test); a
// machine without them skips these tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

// A shop with one rental a day over two days, 1,250 taken, and a member.
void writeShop() {
    // The prices make the number formats differ: 1000 prints as 1000 under C, 1.000 under es_ES
    // and 1,000 under en_US, and with Heat's 250 the takings total 1250.
    const MovieRecord titanic = movie({.code = 7, .price = 1000, .title = "Titanic"});
    const MovieRecord heat = movie({.code = 9, .price = 250, .title = "Heat"});
    // The stored records have to agree with the history written below. Titanic is still out to
    // member 15, while Heat, rented and returned, is stored as free, so `overdue` counts one movie
    // and not two.
    writeRecords<MovieRecord>(MOVIES_FILE, {rentedTo(titanic, 15), heat});
    // Code 15 is the renter given to rentedTo, which ties this member to the rental: the overdue
    // row shows her phone and name beside that code.
    writeRecords<MemberRecord>(MEMBERS_FILE,
                               {member({.name = "Ana", .phone = 915550015, .code = 15})});
    ShopHistory history;
    // Each entry carries the record before and after the change, and its index (0 for Titanic, 1
    // for Heat) follows the order in which the movies were written above. The days 2 and 3 March
    // also tell the date orders apart: the first is 02/03/2026 in Spain and 03/02/2026 in the
    // United States.
    history.rewrite("2026-03-02T10:00:00+01:00", "rental", MOVIES_FILE, 0, titanic,
                    rentedTo(titanic, 15));
    history.rewrite("2026-03-03T10:00:00+01:00", "rental", MOVIES_FILE, 1, heat,
                    rentedTo(heat, 15));
    // A return is the rental with its two states swapped: rented before, free after. It makes the
    // report's total two rentals and one return.
    history.rewrite("2026-03-03T12:00:00+01:00", "return", MOVIES_FILE, 1, rentedTo(heat, 15),
                    heat);
    history.write();
    writeText("bad.csv", "code,rating\r\n70,9\r\n");
}

// One command line with what it must print in each language. A case holds only a fragment of the
// output, so it can leave out whatever changes from run to run.
struct Spoken {
    const char* name;
    std::vector<std::string> arguments;
    // The same status is expected in all three languages. In the cases below it is 0 for success,
    // 1 for a request that failed or was refused and 2 for a command line that is not understood.
    int status;
    // Part of what is printed, standard output and error together: under C, under es_ES.UTF-8,
    // and under en_US.UTF-8 (the words of C, with the numbers and dates of the United States;
    // C's when not given).
    std::string english;
    std::string spanish;
    // The empty default lets a case stop after the Spanish text. Since empty means "not given", a
    // case cannot use it to expect an empty American text.
    std::string american = {};
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Spoken.
// Failures then show the case's name instead of the bytes of the struct.
void PrintTo(const Spoken& c, std::ostream* out) {
    *out << c.name;
}

// GoogleTest builds a new fixture for each case, so cases share no files. The three runs within
// one case do share a shop.
class InTheUsersLanguage : public testing::TestWithParam<Spoken> {
  protected:
    void SetUp() override {
        for (const char* name : {"es_ES.UTF-8", "en_US.UTF-8"}) {
            // Both locales are needed because one test body goes through every language.
            // GTEST_SKIP returns from SetUp, so neither the shop is written nor the body run.
            if (!localeGenerated(name)) GTEST_SKIP() << name << " is not generated on this machine";
        }
        writeShop();
    }
    CliRun run(const std::string& language) {
        // LC_ALL would override LANG, and LANGUAGE could choose another catalogue. Both are
        // emptied so that the environment of whoever runs the tests does not decide the language.
        return runMerlanto(folder.path(), GetParam().arguments,
                           {"LC_ALL=", "LANGUAGE=", "LANG=" + language});
    }
    TestFolder folder;
};

TEST_P(InTheUsersLanguage, SpeaksSpanishUnderSpainsLocaleAndEnglishOtherwise) {
    // The subcommand runs three times on the same shop, so a new case must give an equivalent
    // answer when repeated. `export`, for instance, finds the movies.csv of its earlier run in
    // place.
    for (const char* language : {"C", "en_US.UTF-8", "es_ES.UTF-8"}) {
        const CliRun spoken = run(language);
        EXPECT_EQ(spoken.status, GetParam().status) << language << spoken.err;
        // As a std::string, the name is compared by its text below; == between two const char
        // pointers would compare addresses.
        const std::string name = language;
        // For report_total the en_US run looks for the text ending in 1,250. For check, which
        // gives no American text, it falls back to "1 whole record", the same as under C.
        const std::string& wanted = name == "es_ES.UTF-8" ? GetParam().spanish
                                    : name == "en_US.UTF-8" && !GetParam().american.empty()
                                        ? GetParam().american
                                        : GetParam().english;
        // The two streams are joined, so a case need not say which one carries its message.
        EXPECT_NE((spoken.out + spoken.err).find(wanted), std::string::npos)
            << language << ":\n"
            << spoken.out << spoken.err;
    }
}

// Spaces are part of the expected tables: the columns widen with the Spanish words, as CODE to
// CÓDIGO moves the 7 to the right. The overdue rows start at the date, and the CSV fragment stops
// after it, because the number of days out depends on the day of the run.
INSTANTIATE_TEST_SUITE_P(
    Cases, InTheUsersLanguage,
    testing::Values(
        Spoken{"main_help",
               {"--help"},
               0,
               "Usage: merlanto [OPTIONS] [SUBCOMMAND]",
               "Uso: merlanto [OPCIONES] [SUBORDEN]"},
        Spoken{"a_subcommands_help",
               {"report", "--help"},
               0,
               "--from YYYY-MM-DD           from this day on",
               "--from AAAA-MM-DD           desde este día"},
        Spoken{"help_of_a_subcommand",
               {"help", "check"},
               0,
               "check that the three files are sound",
               "comprueba que los tres archivos están"},
        Spoken{"a_mistyped_subcommand",
               {"reprot"},
               2,
               "'reprot' is not a subcommand; did you mean 'report'?",
               "'reprot' no es una suborden; ¿quería decir 'report'?"},
        Spoken{"a_usage_problem",
               {"history", "--movie", "x"},
               2,
               "Try 'merlanto history --help' for more information.",
               "Pruebe 'merlanto history --help' para más información."},
        Spoken{"a_file_failure",
               {"import", "movies", "nada.csv"},
               1,
               "cannot open nada.csv: file not found (error 2)",
               "no se puede abrir nada.csv: no se encuentra el archivo (error 2)"},
        Spoken{"an_import_problem",
               {"import", "movies", "bad.csv"},
               1,
               "bad.csv:2: column rating: \"9\" is out of range (1 to 4)",
               "bad.csv:2: columna rating: \"9\" está fuera de rango (1 a 4)"},
        Spoken{
            "check", {"check"}, 0, "socios.mto: 1 whole record", "socios.mto: 1 registro entero"},
        Spoken{"export",
               {"export", "--output", "."},
               0,
               "nuevas.mto: 2 records to ./movies.csv",
               "nuevas.mto: 2 registros a ./movies.csv"},
        Spoken{"history",
               {"history", "--movie", "7"},
               0,
               "rental  nuevas.mto record 0  movie 7 \"Titanic\" rented to member 15",
               "rental  nuevas.mto registro 0  película 7 \"Titanic\" alquilada al socio 15"},
        Spoken{"overdue_headings_and_dates",
               {"overdue"},
               0,
               "DAYS  SINCE       KIND   CODE  TITLE    MEMBER\n",
               "DÍAS  DESDE       TIPO      CÓDIGO  TÍTULO   SOCIO\n"},
        Spoken{"overdue_rows",
               {"overdue"},
               0,
               "  2026-03-02  movie     7  Titanic  15 915550015 Ana\n"
               "1 rented out: 1 movie, 0 games\n",
               "  02/03/2026  película       7  Titanic  15 915550015 Ana\n"
               "1 alquilado: 1 película, 0 juegos\n",
               "  03/02/2026  movie     7  Titanic  15 915550015 Ana\n"},
        Spoken{"report_headings_numbers_and_dates",
               {"report"},
               0,
               "Shop report, 2026-03-02 to 2026-03-03\n\n"
               "                  RENTALS        RETURNS                              NEW\n"
               "DAY         MOVIES  GAMES  MOVIES  GAMES  TAKINGS  MEMBERS  MOVIES  GAMES\n"
               "2026-03-02       1      0       0      0     1000",
               "Informe de la tienda, del 02/03/2026 al 03/03/2026\n\n"
               "                ALQUILERES    DEVOLUCIONES                             NUEVOS\n"
               "DÍA         PELÍC.  JUEGOS  PELÍC.  JUEGOS  RECAUDADO  SOCIOS  PELÍC.  JUEGOS\n"
               "02/03/2026       1       0       0       0      1.000",
               "Shop report, 03/02/2026 to 03/03/2026\n\n"
               "                  RENTALS        RETURNS                              NEW\n"
               "DAY         MOVIES  GAMES  MOVIES  GAMES  TAKINGS  MEMBERS  MOVIES  GAMES\n"
               "03/02/2026       1      0       0      0    1,000"},
        Spoken{"report_total",
               {"report"},
               0,
               "TOTAL            2      0       1      0     1250",
               "TOTAL            2       0       1       0      1.250",
               "TOTAL            2      0       1      0    1,250"},
        Spoken{"the_csv_stays_as_it_is",
               {"overdue", "--format", "csv"},
               0,
               "kind,code,title,since,days,member_code,member_name,member_phone\r\n"
               "movie,7,Titanic,2026-03-02T10:00:00+01:00,",
               "kind,code,title,since,days,member_code,member_name,member_phone\r\n"
               "movie,7,Titanic,2026-03-02T10:00:00+01:00,"},
        Spoken{"the_json_stays_as_it_is",
               {"history", "--format", "json", "--movie", "9"},
               0,
               R"("time":"2026-03-03T10:00:00+01:00","action":"rental")",
               R"("time":"2026-03-03T10:00:00+01:00","action":"rental")"},
        Spoken{"a_demo_in_a_shop",
               {"demo", "."},
               1,
               ". holds a shop already (nuevas.mto is there)",
               ". ya tiene una tienda (nuevas.mto está ahí)"},
        Spoken{"serves_help",
               {"serve", "--help"},
               0,
               "--listen HOST:PORT          the address to listen on",
               "--listen HOST:PUERTO        la dirección en la que escuchar"},
        Spoken{"a_listen_address_without_its_port",
               {"serve", "--listen", "127.0.0.1"},
               2,
               "--listen 127.0.0.1: give HOST:PORT, such as 127.0.0.1:8080",
               "--listen 127.0.0.1: dé HOST:PUERTO, como 127.0.0.1:8080"},
        Spoken{"a_first_publication_without_a_name",
               {"publish", "--database", "postgresql:///merlanto"},
               1,
               "this folder has not been published yet: name its shop with --shop NAME",
               "esta carpeta aún no se ha publicado: dé el nombre de su tienda con --shop NOMBRE"}),
    [](const testing::TestParamInfo<Spoken>& testCase) {
        // GoogleTest accepts only letters, digits and underscores here and needs each name to be
        // unique, so the case names must keep to that.
        return std::string(testCase.param.name);
    });

// LANGUAGE, as Debian's programs read it, chooses among the languages of a locale that is not C.
TEST(UsersLanguage, LanguageChoosesTheCatalogueUnderAnotherLocale) {
    // This test stands outside the fixture and needs only the American locale, so it still runs
    // where es_ES.UTF-8 was not generated.
    if (!localeGenerated("en_US.UTF-8")) GTEST_SKIP() << "en_US.UTF-8 is not generated";
    TestFolder folder;
    // No shop is written, as the missing nada.csv is the failure wanted. LANG must name a locale
    // other than C, since gettext ignores LANGUAGE under C.
    const CliRun run = runMerlanto(folder.path(), {"import", "movies", "nada.csv"},
                                   {"LC_ALL=", "LANG=en_US.UTF-8", "LANGUAGE=es"});
    // The whole error output is compared here, not a fragment, so an additional line or an English
    // word would fail the test.
    EXPECT_EQ(run.err,
              "merlanto: no se puede abrir nada.csv: no se encuentra el archivo (error 2)\n");
}

}  // namespace
}  // namespace merlanto::test
