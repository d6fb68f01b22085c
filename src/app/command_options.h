// The options and arguments a subcommand takes, as its entry declares them, and their values as
// its run reads them. A value that may be absent is read as a std::optional; a value out of a
// fixed set (a format, a kind of records) as an enum through a table of names, which also gives
// the words the shell's completion offers. Each complaint names the option, in the words of a
// UsageError. Only command_options.cpp knows the option parser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/translation.h"

namespace CLI {
class App;
}  // namespace CLI

namespace merlanto {

// An argument a subcommand cannot take, in plain words ("--movie \"0x10\" is not a whole
// number"): printed with the hint of the subcommand's --help, status 2.
struct UsageError {
    std::string message;
};

// One value of a fixed set and the word that names it on the command line.
template <class Enum>
struct Named {
    Enum value;
    std::string_view name;
};

// The value of that name in the table, or nothing.
template <class Enum>
std::optional<Enum> valueNamed(std::span<const Named<Enum>> names, std::string_view name) {
    for (const Named<Enum>& named : names) {
        if (named.name == name) return named.value;
    }
    return std::nullopt;
}

// The names one after the other, the last two joined by `conjunction`: "text, csv and json".
template <class Enum>
std::string namesListed(std::span<const Named<Enum>> names, std::string_view conjunction) {
    // Appended piece by piece: GCC 12 at -O3 takes " " + text for an overlapping copy.
    std::string listed;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i + 1 == names.size() && i > 0) {
            listed.append(" ").append(conjunction).append(" ");
        } else if (i > 0) {
            listed.append(", ");
        }
        listed.append(names[i].name);
    }
    return listed;
}

// What the shell's completion offers for an option's value or for an argument: paths of the
// file system, and words.
enum class PathOffer { none, folders, files };
struct Offer {
    PathOffer paths = PathOffer::none;
    std::vector<std::string> words;
};

template <class Enum>
Offer offerOf(std::span<const Named<Enum>> names) {
    Offer offer;
    for (const Named<Enum>& named : names)
        offer.words.emplace_back(named.name);
    return offer;
}

// An option that takes one value. Read once the command line is parsed.
class OptionValue {
  public:
    // The value when the option was given; given twice, or as "", is a UsageError.
    std::optional<std::string> get() const;
    // Every value, in the order given (an option that may be given more than once).
    const std::vector<std::string>& all() const { return *values_; }
    const std::string& name() const { return name_; }

  private:
    friend class CommandOptions;
    std::string name_;
    std::shared_ptr<std::vector<std::string>> values_ =
        std::make_shared<std::vector<std::string>>();
};

// An option whose value is one of a table's names ("--format \"xml\": the formats are csv and
// json" for any other).
template <class Enum>
class ChoiceValue {
  public:
    ChoiceValue(OptionValue value, std::span<const Named<Enum>> names, std::string_view plural)
        : value_(std::move(value)), names_(names), plural_(plural) {}

    std::optional<Enum> get() const {
        const std::optional<std::string> text = value_.get();
        if (!text) return std::nullopt;
        if (const std::optional<Enum> value = valueNamed(names_, *text)) return value;
        throw UsageError{
            filled(tr("{1} \"{2}\": the {3} are {4}"),
                   {value_.name(), *text, trText(plural_), namesListed(names_, tr("and"))})};
    }

  private:
    OptionValue value_;
    std::span<const Named<Enum>> names_;
    std::string_view plural_;
};

// An option without a value.
class FlagValue {
  public:
    bool given() const { return *given_; }

  private:
    friend class CommandOptions;
    std::shared_ptr<bool> given_ = std::make_shared<bool>(false);
};

// A plain argument; an empty one counts as none.
class ArgumentValue {
  public:
    std::optional<std::string> get() const;

  private:
    friend class CommandOptions;
    std::shared_ptr<std::string> value_ = std::make_shared<std::string>();
};

// What one subcommand (or the program itself) takes, added to its parser in the order its
// --help lists them. The values live as long as the runs that read them.
class CommandOptions {
  public:
    explicit CommandOptions(CLI::App& command) : command_(command) {}

    OptionValue value(std::string_view name, std::string_view valueName,
                      std::string_view description, Offer offer = {});
    template <class Enum>
    ChoiceValue<Enum> choice(std::string_view name, std::string_view valueName,
                             std::string_view description, std::span<const Named<Enum>> names,
                             std::string_view plural) {
        return ChoiceValue<Enum>(value(name, valueName, description, offerOf(names)), names,
                                 plural);
    }
    FlagValue flag(std::string_view name, std::string_view description);
    ArgumentValue argument(std::string_view name, std::string_view valueName,
                           std::string_view description, Offer offer = {});

    // What the shell's completion reads.
    struct Option {
        std::string name;
        bool takesValue = false;
        Offer offer;
    };
    const std::vector<Option>& options() const { return options_; }
    const std::vector<Offer>& arguments() const { return arguments_; }

  private:
    CLI::App& command_;
    std::vector<Option> options_;
    std::vector<Offer> arguments_;
};

// Checks of option values the subcommands share. Each names the option in its complaint.
//   a whole number in decimal within min..max ("070" is 70; "0x10" and "+5" are refused);
std::int32_t decimalValue(std::string_view value, std::string_view option, long long min,
                          long long max);
//   a date as YYYY-MM-DD, checked to be a day of the calendar.
std::string dateValue(std::string_view value, std::string_view option);

}  // namespace merlanto
