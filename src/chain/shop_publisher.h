// Publishing one shop's folder (the current folder) to the chain's database: the publisher
// connects, makes or brings forward the tables, holds the shop for itself (one publisher per shop:
// a PostgreSQL advisory lock on its name, held while it is connected), and then each publish()
// brings the database up to the folder in one transaction: every record file, the history, and the
// shop's count of publications, moved together or not at all, then a notification on the channel
// "merlanto_published" for the chain's catalogue. A run that finds nothing new changes nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chain/history_publishing.h"
#include "chain/record_publishing.h"
#include "chain/shop_identity.h"

namespace merlanto {

class Database;

struct PublishSettings {
    std::string address;   // the database's, as libpq takes it ("" for the environment's)
    std::string shopName;  // "" when the folder's merlanto.shop names it
    bool takeOver = false;
};

struct PublishReport {
    std::string shop;
    bool upToDate = false;
    bool registered = false;  // the shop is new to the database
    bool tookOver = false;
    FilePublication movies;
    FilePublication games;
    FilePublication members;
    HistoryPublication history;
    // Lines for standard error: what was not published, or published as a new history.
    std::vector<std::string> notices;
    // Something could not be published (a line too long): the status is 1.
    bool incomplete = false;
};

// The name the shop publishes under, from the option and the folder's merlanto.shop; a
// ChainRefusal when they disagree or neither gives one.
std::string shopNameToPublish(const PublishSettings& settings,
                              const std::optional<ShopIdentity>& identity);

class ShopPublisher {
  public:
    // Connects and holds the shop (DatabaseFailure, ChainRefusal when another publisher holds it).
    // Nothing in the folder is changed yet.
    explicit ShopPublisher(PublishSettings settings);
    ~ShopPublisher();
    ShopPublisher(const ShopPublisher&) = delete;
    ShopPublisher& operator=(const ShopPublisher&) = delete;

    // One publication. The first one gives the folder its merlanto.shop if it has none yet (once
    // the database has accepted the shop's name for it).
    PublishReport publish();

    const std::string& shop() const { return shop_; }
    std::string where() const;

  private:
    PublishReport publishOnce(const ShopIdentity& identity);
    ShopIdentity folderIdentity();

    PublishSettings settings_;
    std::string shop_;
    std::unique_ptr<Database> database_;
};

}  // namespace merlanto
