// Which shop of the chain a folder is: the small file "merlanto.shop" beside the record files,
// with the shop's name and the key its folder was registered with. The database gives the key
// when the folder is first published; a folder with another key (or none) cannot publish under
// that name unless it takes the shop over.
//
//   # The shop this folder publishes to the chain's database (merlanto publish).
//   shop=Centro
//   key=6f1c2a9e-0d4b-4c3e-9a55-1f0e7b2d8c41
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace merlanto {

inline constexpr std::string_view SHOP_IDENTITY_FILE = "merlanto.shop";

struct ShopIdentity {
    std::string name;
    std::string key;
};

// A "merlanto.shop" that is not such a file; what() says why.
struct ShopIdentityProblem : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The identity in the current folder, or nothing when the folder has none. A file failure is the
// I/O-error stop.
std::optional<ShopIdentity> readShopIdentity();

// Writes the identity whole (under a name of its own first, then renamed into place).
void writeShopIdentity(const ShopIdentity& identity);

// Why a shop's name cannot be used, in one line; empty when it can: one to 60 characters of
// UTF-8, no control characters, no blanks at its ends.
std::string shopNameProblem(std::string_view name);

}  // namespace merlanto
