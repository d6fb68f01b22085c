// Messages of the command line in the user's language. A message is written in English where it
// is made and marked with tr() (or trPlural() for one that counts); the catalogue "merlanto"
// (po/es.po, compiled at build time) gives it in the language the user's locale chooses
// (LANG, LC_MESSAGES, LANGUAGE), and a message the catalogue lacks stays English.
//
// The values a message shows go in as {1}, {2}... (filled()), so a translation may put them in
// another order: filled(tr("{1}: {2} records"), {file, count}).
//
// The counter's screen is Spanish by design and never goes through here.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace merlanto {

// The catalogue's name, and where the installed catalogues live.
inline constexpr const char* translationDomain = "merlanto";

// The message in the user's language.
const char* tr(const char* english);

// The singular or the plural form of the message for `count`, in the user's language (a
// language may have more forms than two; the catalogue knows them).
const char* trPlural(const char* singular, const char* plural, long long count);

// A message that stands in a table or a constant, marked for the catalogue where it is written and
// translated where it is shown, with trText().
constexpr const char* toTranslate(const char* english) {
    return english;
}
std::string trText(std::string_view english);

// The pattern with each {N} (N from 1 to 9) replaced by the Nth value; anything else is kept.
std::string filled(std::string_view pattern, std::initializer_list<std::string_view> values);

}  // namespace merlanto
