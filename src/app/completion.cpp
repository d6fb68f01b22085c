/*
 * Walks the words typed so far from left to right, keeping the subcommand found and the number of
 * plain arguments after it, then picks the offer that fits the last word: the value of an option,
 * the name of one, a subcommand's name or an argument. An offer becomes lines headed by the kind
 * of paths wanted. An empty answer, without even that first line, means there is nothing to offer.
 */
#include "app/completion.h"

#include <initializer_list>

namespace merlanto {

namespace {

using Option = CommandOptions::Option;

const Option* optionNamed(const CommandOptions& options, std::string_view name) {
    for (const Option& option : options.options()) {
        if (option.name == name) return &option;
    }
    return nullptr;
}

std::vector<std::string> offered(const Offer& offer) {
    std::vector<std::string> lines;
    switch (offer.paths) {
        case PathOffer::none:
            lines.emplace_back("words");
            break;
        case PathOffer::folders:
            lines.emplace_back("folders");
            break;
        case PathOffer::files:
            lines.emplace_back("files");
            break;
    }
    lines.insert(lines.end(), offer.words.begin(), offer.words.end());
    return lines;
}

// The options a command takes, with those every command takes (`more`).
std::vector<std::string> optionsOf(const CommandOptions& options,
                                   std::initializer_list<std::string_view> more) {
    Offer offer;
    for (const Option& option : options.options())
        offer.words.push_back(option.name);
    offer.words.insert(offer.words.end(), more.begin(), more.end());
    return offered(offer);
}

}  // namespace

std::vector<std::string> completionOf(const std::vector<std::string>& words,
                                      const CommandOptions& program,
                                      const std::vector<CompletedCommand>& commands) {
    const std::string current = words.empty() ? std::string() : words.back();
    // The subcommand, and how many plain arguments follow it, the values of options aside.
    const CompletedCommand* command = nullptr;
    std::size_t arguments = 0;
    // Stops before the last word, the one being completed. Written as i + 1 so that an empty list
    // does not wrap around.
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        const std::string& word = words[i];
        // The subcommand's own option wins over a program option of the same name; the program's
        // are recognised after the subcommand too.
        const Option* option = command ? optionNamed(*command->options, word) : nullptr;
        if (!option) option = optionNamed(program, word);
        if (option && option->takesValue) {
            // The value of this option is the word being completed.
            if (i + 2 == words.size()) return offered(option->offer);
            // Steps over the value, so that it is taken neither for a subcommand's name nor for a
            // plain argument.
            ++i;
            continue;
        }
        if (word.starts_with('-')) continue;
        if (command) {
            ++arguments;
            continue;
        }
        for (const CompletedCommand& each : commands) {
            if (each.name == word) command = &each;
        }
        if (!command) return {};
    }

    if (!command) {
        if (current.starts_with('-')) return optionsOf(program, {"--help", "--version"});
        Offer names;
        for (const CompletedCommand& each : commands)
            names.words.emplace_back(each.name);
        return offered(names);
    }
    const std::vector<Offer>& takes = command->options->arguments();
    // A subcommand without plain arguments has only options to offer, so they are listed even
    // before a dash is typed.
    if (current.starts_with('-') || takes.empty()) {
        return optionsOf(*command->options, {"-C", "--help"});
    }
    if (arguments < takes.size()) return offered(takes[arguments]);
    return {};
}

}  // namespace merlanto
