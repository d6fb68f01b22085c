/*
 * Publishes the shop in the current folder to the chain's database. The constructor settles the
 * shop's name, connects, prepares the schema and takes a lock that lets one publisher at a time
 * work for that shop. Each publish() then checks the folder's identity again and runs publishOnce,
 * which does all its work in one transaction: the shop's row first, the three record files, the
 * history, and last the new serial with a notification. A file that shrinks meanwhile makes
 * publish() start that transaction over.
 */
#include "chain/shop_publisher.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <thread>

#include "base/translation.h"
#include "chain/chain_refusal.h"
#include "chain/chain_schema.h"
#include "chain/database.h"
#include "store/file_steps.h"
#include "store/history_log.h"
#include "store/records.h"

namespace merlanto {

namespace {

using namespace std::chrono_literals;

// How long a publisher waits for another one of the same shop to let it go. A publisher that was
// killed holds it until the server sees its connection gone, which takes a moment.
constexpr auto shopLockWait = 3s;
// Counts all the tries, the first included: the third failure is passed on to the caller.
constexpr int attemptsWhileFilesShrink = 3;

constexpr std::array<std::string_view, 3> recordFileNames = {MOVIES_FILE, GAMES_FILE, MEMBERS_FILE};

std::string hostName() {
    char name[256] = {};
    // One byte less than the array is offered, so the zero at its end stays even if a long name is
    // cut without one.
    if (::gethostname(name, sizeof name - 1) != 0) return "?";
    return name;
}

std::string currentFolder() {
    return std::filesystem::current_path().string();
}

ChainRefusal publishedElsewhere(const std::string& shop, std::string_view host,
                                std::string_view folder) {
    return ChainRefusal(filled(tr("the shop {1} is published from another folder ({2}:{3}); to "
                                  "publish it from this folder instead, add --take-over"),
                               {shop, host, folder}));
}

// These bytes only give notices; they do not mark the report incomplete or count as a change of
// the file.
void tellUnpublishedBytes(PublishReport& report, std::string_view file,
                          const FilePublication& publication) {
    if (publication.fragmentBytes > 0) {
        report.notices.push_back(
            filled(trPlural("{1} ends in {2} byte of a write cut short, which is not published "
                            "(merlanto check --repair removes it)",
                            "{1} ends in {2} bytes of a write cut short, which are not published "
                            "(merlanto check --repair removes them)",
                            publication.fragmentBytes),
                   {file, std::to_string(publication.fragmentBytes)}));
    }
    if (publication.unfinishedImportBytes > 0) {
        report.notices.push_back(filled(
            tr("{1} ends in {2} bytes of an import that did not finish, which are not published"),
            {file, std::to_string(publication.unfinishedImportBytes)}));
    }
}

// A restarted history gets the next number, so the one left behind is current - 1: when history 3
// begins, history 2 stays in the database.
void tellHistory(PublishReport& report) {
    const HistoryPublication& history = report.history;
    const std::string previous = std::to_string(history.history - 1);
    const std::string current = std::to_string(history.history);
    const std::string line = std::to_string(history.lastLineBefore);
    switch (history.restart) {
        case HistoryRestart::cut:
            report.notices.push_back(
                filled(tr("{1} was cut since its line {2} was published: it is published as "
                          "the shop's history {3}, and history {4} stays in the database"),
                       {HISTORY_FILE, line, current, previous}));
            break;
        case HistoryRestart::replaced:
            report.notices.push_back(
                filled(tr("{1} was replaced since its line {2} was published: it is published "
                          "as the shop's history {3}, and history {4} stays in the database"),
                       {HISTORY_FILE, line, current, previous}));
            break;
        case HistoryRestart::gone:
            report.notices.push_back(
                filled(tr("{1} is gone: the shop's history {2} begins empty, and history {3} "
                          "stays in the database"),
                       {HISTORY_FILE, current, previous}));
            break;
        case HistoryRestart::none:
            break;
    }
    if (history.tooLongLine) {
        // Unlike the restarts above, this leaves lines unpublished, so the report is marked
        // incomplete.
        report.incomplete = true;
        report.notices.push_back(filled(
            tr("{1} line {2} is longer than 64 MB: neither it nor any line after it is published"),
            {HISTORY_FILE, std::to_string(*history.tooLongLine)}));
    }
}

}  // namespace

// A name in the settings must be usable and must agree with the folder's file if there is one; it
// cannot rename the shop. Without it the file decides, and with neither the publication is
// refused.
std::string shopNameToPublish(const PublishSettings& settings,
                              const std::optional<ShopIdentity>& identity) {
    if (!settings.shopName.empty()) {
        if (const std::string problem = shopNameProblem(settings.shopName); !problem.empty()) {
            throw ChainRefusal(problem);
        }
        if (identity && identity->name != settings.shopName) {
            throw ChainRefusal(filled(tr("this folder is the shop {1} ({2}), not {3}"),
                                      {identity->name, SHOP_IDENTITY_FILE, settings.shopName}));
        }
        return settings.shopName;
    }
    if (!identity) {
        throw ChainRefusal(
            filled(tr("this folder has not been published yet: name its shop with --shop NAME "
                      "(it is then kept in {1})"),
                   {SHOP_IDENTITY_FILE}));
    }
    return identity->name;
}

// The name is settled before the connection is made, so a wrong name or a broken shop file is
// reported without reaching the server. The lock comes last because it needs the connection and
// the name.
ShopPublisher::ShopPublisher(PublishSettings settings) : settings_(std::move(settings)) {
    std::optional<ShopIdentity> identity;
    try {
        identity = readShopIdentity();
    } catch (const ShopIdentityProblem& problem) {
        throw ChainRefusal(problem.what());
    }
    shop_ = shopNameToPublish(settings_, identity);
    database_ = std::make_unique<Database>(settings_.address, "merlanto publish");
    prepareChainSchema(*database_);
    const auto giveUp = std::chrono::steady_clock::now() + shopLockWait;
    for (;;) {
        // An advisory lock taken this way belongs to the session, not to a transaction, so it
        // holds across publish() calls for as long as the connection lives. Its key is a pair of
        // hashes, the first shared by all shops and the second made from the shop's name.
        const SqlRows held = database_->run(
            "SELECT pg_try_advisory_lock(hashtext('merlanto'), hashtext($1))", {shop_});
        if (held.truth(0, 0)) break;
        // Looked at only after a failed try, so the lock is tried at least once; then again every
        // 100 ms until about 3 seconds have passed.
        if (std::chrono::steady_clock::now() > giveUp) {
            throw DatabaseFailure(
                DatabaseFailure::Kind::busy,
                filled(tr("the shop {1} is being published by another publisher right now; one "
                          "publisher per shop: stop the other one, or let it do the work"),
                       {shop_}));
        }
        std::this_thread::sleep_for(100ms);
    }
}

ShopPublisher::~ShopPublisher() = default;

std::string ShopPublisher::where() const {
    return database_->where();
}

// Reads the file anew at each publication, because it may have changed since the constructor read
// it, while the lock and shop_ still belong to the first name. A folder without one gets a new key
// here.
ShopIdentity ShopPublisher::folderIdentity() {
    std::optional<ShopIdentity> identity;
    try {
        identity = readShopIdentity();
    } catch (const ShopIdentityProblem& problem) {
        throw ChainRefusal(problem.what());
    }
    if (identity) {
        if (identity->name != shop_) {
            throw ChainRefusal(filled(tr("this folder is now the shop {1} ({2}), not {3}"),
                                      {identity->name, SHOP_IDENTITY_FILE, shop_}));
        }
        return *identity;
    }
    // The folder is new to the chain: it takes the name only if no other folder has it.
    const SqlRows taken =
        database_->run("SELECT host, folder FROM merlanto.shops WHERE name = $1", {shop_});
    // Refused before the file is written, so that a folder turned away is not left with an
    // identity for a shop it does not have.
    if (taken.size() > 0 && !settings_.takeOver) {
        throw publishedElsewhere(shop_, taken.text(0, 0), taken.text(0, 1));
    }
    const SqlRows key = database_->run("SELECT gen_random_uuid()::text");
    ShopIdentity fresh{shop_, std::string(key.text(0, 0))};
    // The file is written before the database learns the key, which publishOnce stores. If that
    // publication fails, the next one finds the file and goes on with the same key; a take-over
    // that failed still needs its option again.
    writeShopIdentity(fresh);
    return fresh;
}

PublishReport ShopPublisher::publish() {
    const bool anyRecordFile =
        std::any_of(recordFileNames.begin(), recordFileNames.end(), [](std::string_view name) {
            // symlink_status looks at the name itself, so a link whose target is missing still
            // counts as there.
            return std::filesystem::exists(std::filesystem::symlink_status(name));
        });
    // Without this stop, a run in the wrong folder would look like a shop whose three files were
    // all deleted, and publishRecordFile would remove its rows. One file is enough to go on; the
    // others are then published as absent.
    if (!anyRecordFile) {
        throw NoShopHere(filled(tr("{1} holds no shop ({2}, {3} and {4} are not there): nothing "
                                   "is published from it"),
                                {currentFolder(), MOVIES_FILE, GAMES_FILE, MEMBERS_FILE}));
    }
    const ShopIdentity identity = folderIdentity();
    for (int attempt = 1;; ++attempt) {
        try {
            // Each try begins a new transaction and reads the published state again, as the
            // exception left the last one before its commit().
            return publishOnce(identity);
        } catch (const ShopChangedWhileRead&) {
            if (attempt == attemptsWhileFilesShrink) throw;
        }
    }
}

PublishReport ShopPublisher::publishOnce(const ShopIdentity& identity) {
    Database& database = *database_;
    PublishReport report;
    report.shop = shop_;
    const std::string folder = currentFolder();
    const std::string host = hostName();

    Transaction transaction(database);
    // FOR UPDATE keeps the row locked until the transaction ends, so the key, serial and history
    // number read here cannot change under the work below.
    SqlRows shop = database.run(
        "SELECT id, folder_key, host, folder, serial, history FROM merlanto.shops "
        "WHERE name = $1 FOR UPDATE",
        {shop_});
    if (shop.size() == 0) {
        // RETURNING gives the same columns in the same order as the SELECT, so the code below
        // reads a new shop and a known one alike.
        shop = database.run(
            "INSERT INTO merlanto.shops (name, folder_key, folder, host) VALUES ($1, $2, $3, $4) "
            "RETURNING id, folder_key, host, folder, serial, history",
            {shop_, identity.key, folder, host});
        report.registered = true;
    } else if (shop.text(0, 1) != identity.key) {
        // The row holds another folder's key. Only a take-over may replace it, after which the
        // earlier folder's key no longer matches and that folder is refused in its turn.
        if (!settings_.takeOver) throw publishedElsewhere(shop_, shop.text(0, 2), shop.text(0, 3));
        database.run("UPDATE merlanto.shops SET folder_key = $2 WHERE id = $1",
                     {shop.integer(0, 0), identity.key});
        report.tookOver = true;
    }
    const std::int64_t shopId = shop.integer(0, 0);
    // The number the rows written now will carry. The shop's serial is raised to it only at the
    // end, so a run that changes nothing uses up no number: with serial 7, each run tries 8 until
    // one is committed.
    const std::int64_t publication = shop.integer(0, 4) + 1;
    const auto history = static_cast<int>(shop.integer(0, 5));
    // Compares with the row as it was read, before the update below. For a shop just inserted both
    // values are the ones given, so it has not moved.
    const bool moved = shop.text(0, 2) != host || shop.text(0, 3) != folder;

    report.movies = publishRecordFile<MovieRecord>(database, shopId, publication,
                                                   publishedFile(database, shopId, MOVIES_FILE));
    report.games = publishRecordFile<GameRecord>(database, shopId, publication,
                                                 publishedFile(database, shopId, GAMES_FILE));
    report.members = publishRecordFile<MemberRecord>(database, shopId, publication,
                                                     publishedFile(database, shopId, MEMBERS_FILE));
    report.history = publishHistory(database, shopId, publishedHistory(database, shopId, history));
    tellUnpublishedBytes(report, MOVIES_FILE, report.movies);
    tellUnpublishedBytes(report, GAMES_FILE, report.games);
    tellUnpublishedBytes(report, MEMBERS_FILE, report.members);
    tellHistory(report);

    const bool changed = report.registered || report.tookOver || moved || report.movies.changed() ||
                         report.games.changed() || report.members.changed() ||
                         report.history.changed();
    // Returns without a commit and so without a new serial or notification. The report still
    // carries the notices gathered above.
    if (!changed) {
        report.upToDate = true;
        return report;
    }
    database.run(
        "UPDATE merlanto.shops SET serial = $2, published_at = now(), folder = $3, host = $4 "
        "WHERE id = $1",
        {shopId, publication, folder, host});
    // PostgreSQL delivers a notification only when its transaction commits, so listeners hear of
    // the publication once its rows can be read, and hear nothing if it fails. It must therefore
    // come before commit().
    database.run("SELECT pg_notify('merlanto_published', $1)", {std::to_string(shopId)});
    transaction.commit();
    return report;
}

}  // namespace merlanto
