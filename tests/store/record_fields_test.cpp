/*
 * Checks how movie, game and member records turn into named fields and back. Fixture bytes are
 * decoded into a record, namedFields lists its columns, and cellText or fieldsJson turns those
 * into text that is compared with literals. The other direction goes through setField, which
 * returns an empty string when it takes a cell and otherwise the reason for refusing it. A table
 * of cells covers its limits, and a final round trip joins both directions by comparing encoded
 * bytes.
 */
#include "store/record_fields.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "support/record_fixtures.h"

namespace merlanto {
namespace {

template <class Record>
Record decodedRecord(const test::Bytes& bytes) {
    // The span has a fixed extent, so bytes must hold at least Record::size bytes; a shorter
    // vector would be read past its end.
    Record record;
    record.decode(std::span<const std::uint8_t, Record::size>(bytes.data(), Record::size));
    return record;
}

// Flattens fields to "name=text" strings, so one vector comparison checks names, values and order
// together.
std::vector<std::string> cells(const NamedFields& fields) {
    std::vector<std::string> shown;
    for (const NamedField& field : fields) {
        shown.push_back(std::string(field.name) + "=" + cellText(field));
    }
    return shown;
}

TEST(RecordFields, AMovieAsNamedFieldsInTheExportsOrder) {
    const auto movie = decodedRecord<MovieRecord>(test::movieFixture(7, 0xEE));
    EXPECT_EQ(
        cells(namedFields(movie)),
        (std::vector<std::string>{
            "code=7", "title=El título", "year=1994", "genre=Drama", "duration=98 min",
            "director=Directora", "cast=Actor Uno, Actriz Dos", "rating=3", "quantity=3",
            "price=16909060", "status=Disponible", "renterCode=-70000", "returnDate=20240131"}));
}

TEST(RecordFields, AGameAndAMemberAsNamedFields) {
    EXPECT_EQ(
        cells(namedFields(decodedRecord<GameRecord>(test::gameFixture(-5)))),
        (std::vector<std::string>{"code=-5", "name=Juego de carreras", "console=Consola 16 bits",
                                  "price=-2", "quantity=258", "status=Alquilado"}));
    // The decoded record is a temporary that ends with this statement; cells returns strings of
    // its own, so member stays usable below.
    const std::vector<std::string> member =
        cells(namedFields(decodedRecord<MemberRecord>(test::memberFixture(12))));
    // An assertion that ends the test, because the lines below index into the vector.
    ASSERT_EQ(member.size(), 5u);
    EXPECT_EQ(member[0], "code=12");
    EXPECT_EQ(member[2].substr(0, 4), "dni=");
}

TEST(RecordFields, JsonKeepsNumbersAsNumbersAndTheOrder) {
    const auto game = decodedRecord<GameRecord>(test::gameFixture(9));
    // Comparing the dumped text checks the order too: an object with sorted keys would put console
    // before name.
    EXPECT_EQ(fieldsJson(namedFields(game)).dump(),
              R"({"code":9,"name":"Juego de carreras","console":"Consola 16 bits","price":-2,)"
              R"("quantity":258,"status":"Alquilado"})");
}

TEST(RecordFields, ANewEntryIsZerosEmptyTextsAndAvailable) {
    const MovieRecord movie = newEntry<MovieRecord>();
    EXPECT_EQ(movie.status.view(), "Disponible");
    EXPECT_EQ(movie.renterCode, 0);
    EXPECT_EQ(movie.title.view(), "");
    EXPECT_EQ(newEntry<GameRecord>().status.view(), "Disponible");
    // The comparison of encoded bytes also covers the columns not checked one by one above.
    MovieRecord zeroed{};
    zeroed.status.assign("Disponible");
    EXPECT_EQ(movie.encode(), zeroed.encode());
}

TEST(RecordFields, AnOverlongLengthByteIsFoundWithItsField) {
    test::Bytes bytes = test::movieFixture(7);
    // Both values exceed the 200 characters these texts hold, and status does so by just one. The
    // offsets are those of the length bytes in the encoded movie, so a change of layout must
    // change them too.
    bytes[828] = 250;   // title
    bytes[1230] = 201;  // status
    const std::vector<OverlongText> found = overlongTexts(decodedRecord<MovieRecord>(bytes));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].column, "title");
    EXPECT_EQ(found[0].lengthByte, 250u);
    EXPECT_EQ(found[0].capacity, 200u);
    EXPECT_EQ(found[1].column, "status");
    EXPECT_TRUE(overlongTexts(decodedRecord<MovieRecord>(test::movieFixture(7))).empty());
}

// One cell offered to one column of a new entry. After a refusal, stored is what the new entry
// already had: "0", an empty text or "Disponible".
struct CellCase {
    const char* kind;
    const char* column;
    std::string cell;
    std::string problem;  // empty: accepted
    std::string stored;   // the field's value afterwards, as a CSV cell
};

// The cell as it is when short, else how long it is.
void PrintTo(const CellCase& c, std::ostream* out) {
    *out << c.kind << ' ' << c.column << ' ';
    // The limit counts bytes, so the title of 200 letters prints as "200 bytes" in a test's
    // output.
    if (c.cell.size() <= 24) {
        *out << '"' << c.cell << '"';
    } else {
        *out << c.cell.size() << " bytes";
    }
}

// Sets one column of a new entry and reads it back through namedFields. The result is the column's
// text afterwards, while problem receives setField's answer. A kind other than movie or game is
// taken as a member.
std::string fieldAfter(const std::string& kind, const std::string& column, const std::string& cell,
                       std::string& problem) {
    // Generic, so that the same steps compile for each of the three record types; each call works
    // on its own new entry.
    auto run = [&](auto record) {
        problem = setField(record, column, cell);
        for (const NamedField& field : namedFields(record)) {
            if (field.name == column) return cellText(field);
        }
        // A misspelt column in a case ends here, and this text then differs from the expected one.
        return std::string("no such field");
    };
    if (kind == "movie") return run(newEntry<MovieRecord>());
    if (kind == "game") return run(newEntry<GameRecord>());
    return run(newEntry<MemberRecord>());
}

class CellIntoField : public testing::TestWithParam<CellCase> {};

TEST_P(CellIntoField, IsTakenOrRefusedWithWhy) {
    const CellCase& c = GetParam();
    std::string problem;
    const std::string stored = fieldAfter(c.kind, c.column, c.cell, problem);
    // Both checks run even if the first fails, so a refusal that still changed the field shows up
    // as well.
    EXPECT_EQ(problem, c.problem);
    EXPECT_EQ(stored, c.stored);
}

// Exactly as long as a title may be: accepted as it is, refused with one more letter.
const std::string title200(200, 't');

// Limits are tried from both sides, such as code 32767 taken and 32768 refused. Lengths and
// positions count characters, not bytes: 100 letters and "ñ" are 102 bytes of UTF-8 but reported
// as 101 characters, and the euro sign in "5 €" is character 3. In "a\xF1o" the byte F1 opens a
// longer UTF-8 sequence that "o" can't continue. An empty cell keeps the new entry's value, except
// for code, which must be given.
INSTANTIATE_TEST_SUITE_P(
    Cases, CellIntoField,
    testing::Values(
        CellCase{"movie", "year", "1997", "", "1997"},
        CellCase{"movie", "year", "-2147483648", "", "-2147483648"},
        CellCase{"movie", "year", "2147483648",
                 "\"2147483648\" is out of range (-2147483648 to 2147483647)", "0"},
        CellCase{"movie", "price", "99999999999999999999999",
                 "\"99999999999999999999999\" is out of range (-2147483648 to 2147483647)", "0"},
        CellCase{"movie", "year", "12abc", "\"12abc\" is not a whole number", "0"},
        CellCase{"movie", "year", " 12", "\" 12\" is not a whole number", "0"},
        CellCase{"movie", "year", "+12", "\"+12\" is not a whole number", "0"},
        CellCase{"movie", "year", "-", "\"-\" is not a whole number", "0"},
        CellCase{"movie", "year", "1.5", "\"1.5\" is not a whole number", "0"},
        CellCase{"movie", "year", "", "", "0"},
        CellCase{"movie", "code", "", "empty, but every record needs one", "0"},
        CellCase{"movie", "rating", "4", "", "4"},
        CellCase{"movie", "rating", "5", "\"5\" is out of range (1 to 4)", "0"},
        CellCase{"movie", "rating", "0", "\"0\" is out of range (1 to 4)", "0"},
        CellCase{"game", "code", "32767", "", "32767"},
        CellCase{"game", "code", "32768", "\"32768\" is out of range (-32768 to 32767)", "0"},
        CellCase{"game", "price", "-32769", "\"-32769\" is out of range (-32768 to 32767)", "0"},
        CellCase{"movie", "title", "Año 2000", "", "Año 2000"},
        CellCase{"movie", "title", title200, "", title200},
        CellCase{"movie", "title", title200 + "x", "201 characters, the field holds 200", ""},
        CellCase{"movie", "title", "5 €", "character 3 (U+20AC \"€\") has no code page 437 byte",
                 ""},
        CellCase{"movie", "title", "a\xF1o", "not valid UTF-8 at character 2", ""},
        CellCase{"member", "name", std::string(100, 'n') + "ñ",
                 "101 characters, the field holds 100", ""},
        CellCase{"movie", "status", "Alquilada", "", "Alquilada"},
        CellCase{"movie", "status", "", "", "Disponible"},
        CellCase{"movie", "status", "Alquilado",
                 "\"Alquilado\" is not a status the program writes (Disponible or Alquilada)",
                 "Disponible"},
        CellCase{"movie", "status", "disponible",
                 "\"disponible\" is not a status the program writes (Disponible or Alquilada)",
                 "Disponible"},
        CellCase{"game", "status", "Alquilado", "", "Alquilado"},
        CellCase{"game", "status", "Alquilada",
                 "\"Alquilada\" is not a status the program writes (Disponible or Alquilado)",
                 "Disponible"}),
    [](const testing::TestParamInfo<CellCase>& testCase) {
        // Test names must be unique, and many cases share kind and column, so the index is added:
        // the first is movie_year_0.
        return std::string(testCase.param.kind) + "_" + testCase.param.column + "_" +
               std::to_string(testCase.index);
    });

TEST(RecordFields, FieldsBackIntoARecordGiveItsBytes) {
    // Without remnants past the texts' lengths the named fields carry every byte.
    const test::Bytes original = test::movieFixture(7);
    const auto movie = decodedRecord<MovieRecord>(original);
    // Starts from a new entry, so a byte that no named field carries would keep its initial value
    // and show in the comparison below.
    MovieRecord rebuilt = newEntry<MovieRecord>();
    for (const NamedField& field : namedFields(movie)) {
        // Each value must pass setField's own rules, as the fixture's rating 3 does within 1 to 4.
        EXPECT_EQ(setField(rebuilt, field.name, cellText(field)), "") << field.name;
    }
    const auto bytes = rebuilt.encode();
    EXPECT_EQ(test::Bytes(bytes.begin(), bytes.end()), original);
}

}  // namespace
}  // namespace merlanto
