// The language and the local forms of the user's locale, taken from the environment as every
// program of the system takes them (LANG, LC_ALL, LC_MESSAGES, LC_NUMERIC, LC_TIME, LANGUAGE):
// the messages come from the catalogue of that language (base/translation.h), the numbers and
// dates of the text outputs are written as the locale writes them. The C locale (and a locale the
// machine has not generated) is English with plain numbers and ISO dates. CSV and JSON keep
// their fixed forms whatever the locale: other programs read them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace merlanto {

// Sets the locale from the environment and opens the catalogues beside the program: in the build
// tree's "locale" folder next to it, otherwise in "../share/locale" from it (the install prefix,
// wherever the program or its package was installed).
void useUserLanguage();

// Whether a category of the locale (LC_TIME, LC_MESSAGES...) is the C locale's: English, ISO
// dates, plain numbers.
bool isPlainLocale(int category);

// A count or an amount with the locale's digit grouping ("1.550" in Spanish, "1,550" in
// English of the United States, "1550" in the C locale).
std::string localNumber(std::int64_t number);

// A day "YYYY-MM-DD" as the locale writes a date (02/01/2027 in Spanish), with the year in full;
// as it is in the C locale, or when it is no such day.
std::string localDate(std::string_view isoDate);

}  // namespace merlanto
