// A small shop for the command-line tests: records with every kind of text the files may
// hold (letters of code page 437, commas, quotes, line breaks), written as the files hold them.
// The records come from the shared record builders, with these texts and extreme numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"
#include "support/record_files.h"
#include "support/record_fixtures.h"

namespace merlanto::test {

MovieRecord shopMovie(std::int32_t code, std::string_view cp437Title, std::string_view status,
                      std::int32_t renterCode = 0);
GameRecord shopGame(std::int16_t code, std::string_view cp437Name, std::string_view status);
MemberRecord shopMember(std::int32_t code, std::string_view cp437Name);

// Three movies (one rented to member 15), two games, two members; no bytes past the texts.
void writeSmallShop();

// The bytes of a file, as a string, for whole-file comparisons in test output.
std::string fileText(const std::filesystem::path& file);
void writeText(const std::filesystem::path& file, std::string_view text);

}  // namespace merlanto::test
