// Merlanto's tables in the chain's database, all in the schema "merlanto", and their version in
// merlanto.schema_version. The first publisher makes them; a program of a later version brings an
// older set forward, all in one transaction; a set newer than this program knows is never touched.
//
//   shops          one row per shop: its name, the key of the folder that publishes it, how many
//                  times it was published, and which of its histories is the current one
//   record_files   per shop and record file: whether the folder had it, its number of records,
//                  and a digest of each block of records as published (to find what changed)
//   movies, games, members
//                  every record: its fields, readable (texts in UTF-8), and its exact bytes
//   histories      per shop, each history it had: where publishing has reached in it
//   history_lines  every line of every history, with its number: its text, or its bytes when
//                  they are no UTF-8 text
#pragma once

namespace merlanto {

class Database;

inline constexpr int chainSchemaVersion = 1;

// For the publisher: makes the tables when there are none and brings older ones up to this
// version. A DatabaseFailure when the user may not create them or they are newer.
void prepareChainSchema(Database& database);

// For the readers (the chain's catalogue and figures, restore): the tables must be there, at a
// version this program reads. A DatabaseFailure otherwise.
void checkChainSchema(Database& database);

// The same for a reader that can wait for the first publication: false while there are no tables
// yet; a DatabaseFailure when they are at a version this program does not read.
bool chainTablesThere(Database& database);

}  // namespace merlanto
