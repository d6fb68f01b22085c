// merlanto restore: one shop of the chain written back into an empty folder from the database,
// byte for byte as it was last published: the shop's off-site backup.
#include <filesystem>
#include <optional>
#include <string>

#include "app/chain_failures.h"
#include "app/subcommand.h"
#include "base/translation.h"
#include "chain/database.h"
#include "chain/shop_identity.h"
#include "chain/shop_restore.h"

namespace merlanto {

namespace {

// Restores first and reports afterwards: the lines are written from the RestoreReport, so if
// restoreShop throws, no success message has gone out. The folder named in the message is the
// process's current one.
int runRestore(const std::string& shop, const std::string& address, CommandOutput& out) {
    Database database(address, "merlanto restore");
    const RestoreReport report = restoreShop(database, shop);
    out.line(filled(tr("Restored the shop {1} from {2} into {3}, as published at {4}:"),
                    {report.shop, database.where(), std::filesystem::current_path().string(),
                     report.publishedAt}));
    out.line(filled(trPlural("  {1} movie", "  {1} movies", report.movies),
                    {std::to_string(report.movies)}));
    out.line(filled(trPlural("  {1} game", "  {1} games", report.games),
                    {std::to_string(report.games)}));
    out.line(filled(trPlural("  {1} member", "  {1} members", report.members),
                    {std::to_string(report.members)}));
    // A history with no lines and no history at all are told apart: the first prints a count of 0,
    // the second the sentence below.
    if (report.historyPresent) {
        out.line(filled(trPlural("  {1} history line", "  {1} history lines", report.historyLines),
                        {std::to_string(report.historyLines)}));
    } else {
        out.line(tr("  no history (the folder had none)"));
    }
    out.line(filled(tr("To publish the shop from this folder from now on: merlanto publish "
                       "--shop {1} --take-over"),
                    {report.shop}));
    return 0;
}

// Declares the options now and reads them later, when the returned function runs. That function
// outlives this call, so it captures the two OptionValue handles by copy; references to these
// locals would dangle.
SubcommandRun defineRestore(CommandOptions& options) {
    const OptionValue shop = options.value("--shop", "NAME", toTranslate("the shop to restore"));
    const OptionValue database =
        options.value("--database", "URL",
                      toTranslate("the chain's database, as libpq takes it (default: the "
                                  "PGDATABASE, PGHOST... settings)"));
    return [=](CommandOutput& out) {
        const std::optional<std::string> name = shop.get();
        if (!name) {
            throw UsageError{
                tr("restore needs the shop: merlanto restore --shop NAME -C EMPTY_FOLDER")};
        }
        // Both checks on the name come before the database is opened, and outside
        // tellingChainFailures, so a mistake in the command line leaves as a UsageError.
        if (const std::string problem = shopNameProblem(*name); !problem.empty()) {
            throw UsageError{problem};
        }
        return tellingChainFailures(
            out, [&] { return runRestore(*name, database.get().value_or(""), out); });
    };
}

}  // namespace

// A constexpr object at namespace scope has internal linkage by default; this extern declaration
// ahead of it lets other source files refer to restoreSubcommand.
extern const Subcommand restoreSubcommand;
constexpr Subcommand restoreSubcommand{
    "restore",
    toTranslate("write a shop of the chain back into an empty folder, as last published"),
    toTranslate("  merlanto restore --shop Centro -C /srv/centro-nuevo"),
    toTranslate(
        "  merlanto restore --database postgresql:///merlanto --shop Centro -C /srv/centro\n"
        "  merlanto -C /srv/centro restore --shop Centro"),
    defineRestore};

}  // namespace merlanto
