#include "app/command_options.h"

#include <array>
#include <string>

#include <CLI/CLI.hpp>

#include "base/translation.h"

namespace merlanto {

namespace {

// The names the options' values go by in the help, for the catalogue to hold them: each option
// shows its own through trText().
[[maybe_unused]] constexpr std::array valueNames = {
    toTranslate("FOLDER"),    toTranslate("FILE"),     toTranslate("DIR"),
    toTranslate("FORMAT"),    toTranslate("CODE"),     toTranslate("N"),
    toTranslate("KIND"),      toTranslate("FILE.csv"), toTranslate("SUBCOMMAND"),
    toTranslate("YYYY-MM-DD")};

}  // namespace

std::optional<std::string> OptionValue::get() const {
    if (values_->size() > 1)
        throw UsageError{filled(tr("{1} is given twice; give it once"), {name_})};
    if (values_->empty()) return std::nullopt;
    // An empty value is none, as at the end of the line.
    if (values_->front().empty()) throw UsageError{filled(tr("{1} needs a value"), {name_})};
    return values_->front();
}

std::optional<std::string> ArgumentValue::get() const {
    if (value_->empty()) return std::nullopt;
    return *value_;
}

OptionValue CommandOptions::value(std::string_view name, std::string_view valueName,
                                  std::string_view description, Offer offer) {
    OptionValue value;
    value.name_ = std::string(name);
    // Every value is kept, so that the run can tell an option given twice.
    command_.add_option(value.name_, *value.values_, trText(description))
        ->group(tr("Options"))
        ->option_text(trText(valueName))
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    options_.push_back({value.name_, true, std::move(offer)});
    return value;
}

FlagValue CommandOptions::flag(std::string_view name, std::string_view description) {
    FlagValue flag;
    command_.add_flag(std::string(name), *flag.given_, trText(description))->group(tr("Options"));
    options_.push_back({std::string(name), false, {}});
    return flag;
}

ArgumentValue CommandOptions::argument(std::string_view name, std::string_view valueName,
                                       std::string_view description, Offer offer) {
    ArgumentValue argument;
    command_.add_option(std::string(name), *argument.value_, trText(description))
        ->option_text(trText(valueName));
    arguments_.push_back(std::move(offer));
    return argument;
}

}  // namespace merlanto
