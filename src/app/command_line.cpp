#include "app/command_line.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/command_options.h"
#include "app/command_output.h"
#include "app/completion.h"
#include "app/failure_text.h"
#include "app/subcommand.h"
#include "base/program_end.h"
#include "base/translation.h"
#include "store/error_numbers.h"

namespace merlanto {

namespace {

constexpr const char* versionText = "merlanto 1.0";
constexpr int usageStatus = 2;
// A closed pipe ends the program as the signal would, quietly, as other tools do.
constexpr int closedPipeStatus = 128 + 13;

// Prints a usage problem and the hint to the --help of the subcommand it is about.
int usageProblem(CommandOutput& out, const std::string& message, std::string_view subcommand) {
    out.problem("merlanto: " + message);
    const std::string help =
        subcommand.empty() ? "merlanto --help" : "merlanto " + std::string(subcommand) + " --help";
    out.problem(filled(tr("Try '{1}' for more information."), {help}));
    return usageStatus;
}

// Edits (insert, remove, change or swap two neighbouring letters) from one word to the other.
std::size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

// The subcommand a mistyped word most likely meant, or empty: the one it begins, or the one
// nearest to it within two edits.
std::string_view likelySubcommand(std::string_view word) {
    std::string_view best;
    std::size_t bestDistance = 3;
    std::vector<std::string_view> names{"help"};
    for (const Subcommand* subcommand : subcommands())
        names.push_back(subcommand->name);
    for (const std::string_view name : names) {
        const std::size_t distance =
            name.starts_with(word) && word.size() >= 2 ? 0 : editDistance(word, name);
        if (distance < bestDistance) {
            best = name;
            bestDistance = distance;
        }
    }
    return best;
}

// "'publsh' is not a subcommand; did you mean 'publish'?"
std::string notASubcommand(std::string_view word) {
    if (const std::string_view meant = likelySubcommand(word); !meant.empty()) {
        return filled(tr("'{1}' is not a subcommand; did you mean '{2}'?"), {word, meant});
    }
    return filled(tr("'{1}' is not a subcommand"), {word});
}

// What the parser left over: an unknown option, an argument too many, a mistyped subcommand.
int leftOverProblem(CommandOutput& out, const std::string& word, std::string_view subcommand) {
    if (word.size() > 1 && word.starts_with('-')) {
        return usageProblem(out, filled(tr("unknown option '{1}'"), {word}), subcommand);
    }
    if (subcommand.empty()) return usageProblem(out, notASubcommand(word), subcommand);
    return usageProblem(out, filled(tr("unexpected argument '{1}'"), {word}), subcommand);
}

// Enters each folder of -C in turn, as the shop's folder; a later relative one is taken from the
// one before. Empty when done, otherwise why not.
std::string enterFolders(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        if (::chdir(folder.c_str()) == 0) continue;
        const int failure = errno;
        switch (failure) {
            case ENOENT:
                return filled(tr("-C {1}: folder not found"), {folder});
            case ENOTDIR:
                return filled(tr("-C {1}: not a folder"), {folder});
            default:
                return "-C " + folder + ": " +
                       failureText(RuntimeError{errorNumberFor(failure), "enter " + folder});
        }
    }
    return {};
}

// What a subcommand ends with when standard output is lost: a closed pipe quietly, anything
// else said on standard error. Nothing of standard output is pending any more.
int outputLost(CommandOutput& out, const OutputLost& lost) {
    if (lost.error == EPIPE) return closedPipeStatus;
    out.problem("merlanto: " +
                failureText(RuntimeError{errorNumberFor(lost.error),
                                         "write " + std::string(tr("the standard output"))}));
    return 1;
}

// Tells how a subcommand ended, after what it printed before. When that cannot be written,
// both are told (a closed pipe ends quietly); standard output then holds nothing more.
int toldEnding(CommandOutput& out, const std::function<int()>& tell) {
    try {
        return tell();
    } catch (const OutputLost& lost) {
        const int status = outputLost(out, lost);
        if (lost.error == EPIPE) return status;
    }
    return tell();
}

// Runs a subcommand; a problem with its arguments, a file failure or lost output is told in
// words, never a crash.
int runSubcommand(const SubcommandRun& run, std::string_view name, CommandOutput& out) {
    try {
        const int status = run(out);
        out.finish();
        return status;
    } catch (const UsageError& error) {
        return toldEnding(out, [&] { return usageProblem(out, error.message, name); });
    } catch (const RuntimeError& error) {
        return toldEnding(out, [&] {
            out.problem("merlanto: " + failureText(error));
            return 1;
        });
    } catch (const OutputLost& lost) {
        return outputLost(out, lost);
    }
}

// The first word of the command line that is no option nor an option's value: the subcommand.
std::optional<std::string> firstWord(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--")
            return i + 1 < argc ? std::optional<std::string>(argv[i + 1]) : std::nullopt;
        if (word == "-C") {
            ++i;
            continue;
        }
        if (word.starts_with('-')) continue;
        return std::string(word);
    }
    return std::nullopt;
}

// The help's own words, in the user's language.
std::string helpLabel(std::string_view label) {
    if (label == "Usage") return tr("Usage");
    if (label == "OPTIONS") return tr("OPTIONS");
    if (label == "SUBCOMMAND") return tr("SUBCOMMAND");
    if (label == "SUBCOMMANDS") return tr("SUBCOMMANDS");
    if (label == "Positionals") return tr("Arguments");
    return tr("REQUIRED");
}

// The examples of the main --help: the program's own, then one of each subcommand.
std::string mainFooter() {
    std::string footer =
        std::string(tr("Examples:")) + "\n" +
        tr("  merlanto                         the full screen, on the files of this folder\n"
           "  merlanto -C /tienda              the full screen, on the files of /tienda\n");
    for (const Subcommand* subcommand : subcommands())
        footer += trText(subcommand->mainExample) + "\n";
    return footer + tr("'merlanto help SUBCOMMAND' (or 'merlanto SUBCOMMAND --help') tells the "
                       "options of one.");
}

}  // namespace

std::optional<int> runCommandLine(int argc, char** argv) {
    CLI::App app{
        tr("Runs a small video-rental shop from a terminal. Without a subcommand it starts "
           "the full screen in the current folder (or in FOLDER with -C)."),
        "merlanto"};
    // The help's own words in the user's language; the subcommands take them from here.
    const std::shared_ptr<CLI::FormatterBase> formatter = app.get_formatter();
    for (const char* label :
         {"Usage", "OPTIONS", "SUBCOMMAND", "SUBCOMMANDS", "Positionals", "REQUIRED"}) {
        formatter->label(label, helpLabel(label));
    }
    app.set_help_flag("-h,--help", tr("Print this help message and exit"))->group(tr("Options"));
    app.set_version_flag("--version", versionText, tr("print the version and exit"))
        ->group(tr("Options"));
    app.require_subcommand(0, 1);
    app.allow_extras();
    CommandOptions programOptions(app);
    const OptionValue folders = programOptions.value(
        "-C", "FOLDER",
        toTranslate("run in FOLDER, the shop's folder (default: the current one); other paths "
                    "are then taken from there too. Also after the subcommand."),
        Offer{PathOffer::folders, {}});
    app.footer(mainFooter());

    struct Defined {
        CLI::App* command;
        CommandOptions options;
        SubcommandRun run;
    };
    // Kept in place: each parser's options live in the subcommand's CommandOptions.
    std::vector<std::unique_ptr<Defined>> defined;
    for (const Subcommand* subcommand : subcommands()) {
        CLI::App* command =
            app.add_subcommand(std::string(subcommand->name), trText(subcommand->summary));
        command->group(tr("Subcommands"));
        command->get_help_ptr()->group(tr("Options"));
        command->allow_extras();
        command->fallthrough();  // -C after the subcommand too
        command->footer(std::string(tr("Examples:")) + "\n" + trText(subcommand->examples) + "\n" +
                        tr("It also takes -C FOLDER, as 'merlanto --help' tells."));
        auto each = std::make_unique<Defined>(Defined{command, CommandOptions(*command), {}});
        each->run = subcommand->define(each->options);
        defined.push_back(std::move(each));
    }
    // merlanto help [SUBCOMMAND]: the help of one, or the program's.
    CLI::App* help =
        app.add_subcommand("help", tr("print the help of a subcommand, or of the program"));
    help->group(tr("Subcommands"));
    help->get_help_ptr()->group(tr("Options"));
    help->footer(
        std::string(tr("Examples:")) + "\n" +
        tr("  merlanto help report                 the options of report, as 'merlanto "
           "report --help'\n"
           "  merlanto help                        the subcommands, as 'merlanto --help'"));
    help->allow_extras();
    help->fallthrough();
    CommandOptions helpOptions(*help);
    Offer named;
    for (const Subcommand* subcommand : subcommands())
        named.words.emplace_back(subcommand->name);
    const ArgumentValue helpAbout =
        helpOptions.argument("subcommand", "SUBCOMMAND", toTranslate("the subcommand"), named);

    auto chosen = [&]() -> const Defined* {
        for (const std::unique_ptr<Defined>& each : defined) {
            if (each->command->parsed()) return each.get();
        }
        return nullptr;
    };

    if (argc >= 2 && argv[1] == completionRequest) {
        std::vector<CompletedCommand> commands;
        commands.reserve(defined.size());
        for (const std::unique_ptr<Defined>& each : defined)
            commands.push_back({each->command->get_name(), &each->options});
        commands.push_back({"help", &helpOptions});
        const std::vector<std::string> words(argv + 2, argv + argc);
        CommandOutput out;
        return runSubcommand(
            [&](CommandOutput& shown) {
                for (const std::string& line : completionOf(words, programOptions, commands))
                    shown.line(line);
                return 0;
            },
            {}, out);
    }

    CommandOutput out;
    // A mistyped subcommand is told as such, even before --help (which would print the program's
    // help as if all were well).
    if (const std::optional<std::string> first = firstWord(argc, argv); first) {
        const bool known =
            *first == "help" ||
            std::any_of(defined.begin(), defined.end(), [&](const std::unique_ptr<Defined>& d) {
                return d->command->get_name() == *first;
            });
        if (!known) return usageProblem(out, notASubcommand(*first), {});
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& helpOrVersion) {
        // Printed like any subcommand's output, so a standard output that cannot take it is told.
        std::ostringstream text;
        const int status = app.exit(helpOrVersion, text, text);
        return runSubcommand(
            [&](CommandOutput& shown) {
                shown.safeText(text.str());
                return status;
            },
            {}, out);
    } catch (const CLI::ParseError& error) {
        const Defined* command = chosen();
        const std::string_view name = command ? command->command->get_name() : std::string_view();
        // The only complaint the parser is left with: an option at the end without its value.
        std::string message = error.what();
        if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
            message = filled(tr("{1} needs a value"), {message.substr(0, message.find(':'))});
        }
        return usageProblem(out, message, name);
    }

    if (help->parsed()) {
        std::vector<std::string> extra = help->remaining();
        std::erase(extra, "--");
        if (!extra.empty()) return leftOverProblem(out, extra.front(), "help");
        const std::optional<std::string> about = helpAbout.get();
        CLI::App* shown = &app;
        if (about) {
            const auto found = std::find_if(defined.begin(), defined.end(),
                                            [&](const std::unique_ptr<Defined>& d) {
                                                return d->command->get_name() == *about;
                                            });
            if (found == defined.end()) return usageProblem(out, notASubcommand(*about), "help");
            shown = (*found)->command;
        }
        return runSubcommand(
            [&](CommandOutput& printed) {
                // The program's own help is made by its formatter: app.help() would give the help
                // of the subcommand just parsed, this one.
                printed.safeText(shown == &app ? app.get_formatter()->make_help(
                                                     &app, "merlanto", CLI::AppFormatMode::Normal)
                                               : shown->help("merlanto"));
                return 0;
            },
            {}, out);
    }

    const Defined* command = chosen();
    const std::string_view name = command ? command->command->get_name() : std::string_view();
    std::vector<std::string> leftOver = app.remaining();
    if (command) {
        const std::vector<std::string> more = command->command->remaining();
        leftOver.insert(leftOver.begin(), more.begin(), more.end());
    }
    std::erase(leftOver, "--");
    if (!leftOver.empty()) return leftOverProblem(out, leftOver.front(), name);
    if (const std::string problem = enterFolders(folders.all()); !problem.empty()) {
        return usageProblem(out, problem, name);
    }
    if (!command) return std::nullopt;
    return runSubcommand(command->run, name, out);
}

}  // namespace merlanto
