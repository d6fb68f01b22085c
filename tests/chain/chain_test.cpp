/*
 * Ties a test to one PostgreSQL database, runs the built program on shop folders and compares the
 * two sides. The constructor creates the database, and the other methods build their addresses
 * from its name, so a publication and the session that checks it meet in the same place. A test
 * typically makes a folder, fills it with writeShop, publishes it and expects differences to
 * return an empty string. Between two publications the byte functions change the files as a
 * counter would.
 */
#include "chain/chain_test.h"

#include <fstream>
#include <sstream>

#include "store/records.h"
#include "support/record_builders.h"
#include "support/record_files.h"

namespace merlanto::test {

namespace fs = std::filesystem;

ChainTest::ChainTest() : database_(sharedServer().createDatabase()) {}

// The session closes before the drop, because PostgreSQL refuses to drop a database with sessions
// connected unless forced. Left to the members' own destruction, sql_ would close only after this
// body had run.
ChainTest::~ChainTest() {
    sql_.reset();
    sharedServer().dropDatabase(database_);
}

std::string ChainTest::address(const std::string& user) const {
    return sharedServer().address(database_, user);
}

// Connects on the first call and keeps the session for the later ones.
SqlSession& ChainTest::sql() {
    if (!sql_) sql_ = std::make_unique<SqlSession>(address());
    return *sql_;
}

fs::path ChainTest::folder(const std::string& name) {
    fs::path made = scratch_.path() / name;
    fs::create_directories(made);
    return made;
}

CliRun ChainTest::publish(const fs::path& shop, const std::vector<std::string>& arguments) {
    std::vector<std::string> all{"publish", "--database", address()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return runMerlanto(shop, all);
}

CliRun ChainTest::merlanto(const fs::path& shop, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment) {
    return runMerlanto(shop, arguments, environment);
}

std::string ChainTest::differences(const std::string& shop, const fs::path& folder) {
    return listed(chainDifferences(sql(), shop, folder));
}

void writeShop(const fs::path& folder, int movies, int games, int members, int lines) {
    std::vector<MovieRecord> movieRecords;
    for (int i = 0; i < movies; ++i) {
        const std::string title = "Pelicula " + std::to_string(i);
        // For i = 7 this gives code 1007, year 1957, price 107 and a rental to member 15, the code
        // that the first member gets below.
        movieRecords.push_back(movie({.code = 1000 + i,
                                      .year = 1950 + i % 70,
                                      .renterCode = i % 7 == 0 ? 15 : 0,
                                      .price = 100 + i % 400,
                                      .title = title,
                                      .status = i % 7 == 0 ? "Alquilada" : "Disponible"}));
    }
    writeRecords(folder / "nuevas.mto", movieRecords);
    std::vector<GameRecord> gameRecords;
    for (int i = 0; i < games; ++i) {
        const std::string name = "Juego " + std::to_string(i);
        gameRecords.push_back(game({.name = name, .code = static_cast<std::int16_t>(i + 1)}));
    }
    writeRecords(folder / "juegos.mto", gameRecords);
    std::vector<MemberRecord> memberRecords;
    for (int i = 0; i < members; ++i) {
        const std::string name = "Socio " + std::to_string(i);
        memberRecords.push_back(member({.name = name, .code = 15 + i}));
    }
    writeRecords(folder / "socios.mto", memberRecords);
    std::string history;
    for (int i = 0; i < lines; ++i) {
        history += R"({"time":"2026-03-02T10:15:00+01:00","action":"rental","file":"nuevas.mto",)";
        // The + 1 keeps the divisor above zero for a shop without movies.
        history += R"("record":)" + std::to_string(i % (movies + 1)) + "}\n";
    }
    putBytes(folder / "merlanto.log", history);
}

std::string bytesIn(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void putBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

void rewriteRecord(const fs::path& file, std::size_t number,
                   const std::vector<std::uint8_t>& record) {
    // Opening for input as well keeps the file's other bytes; output alone would empty it. Records
    // count from 0, so record 2 begins two record lengths in.
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(number * record.size()));
    out.write(reinterpret_cast<const char*>(record.data()),
              static_cast<std::streamsize>(record.size()));
}

void appendBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out << bytes;
}

}  // namespace merlanto::test
