// An answer as it goes over the connection: its status line, the headers every answer of the
// catalogue carries (the security headers among them, for refusals too), the connection's fate,
// and the body unless the request was HEAD or the answer has none.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "web/catalogue_answers.h"

namespace merlanto {

struct AnswerFraming {
    bool headOnly = false;  // a HEAD request: the head of the answer a GET would get
    bool close = false;     // the connection ends after this answer
    int minorVersion = 1;   // the request's HTTP/1.x
    std::chrono::system_clock::time_point date{};
};

std::string answerBytes(const CatalogueAnswer& answer, const AnswerFraming& framing);

// "Not Found" for 404.
std::string_view statusText(int status);

// "Sun, 06 Nov 1994 08:49:37 GMT"
std::string httpDate(std::chrono::system_clock::time_point time);

}  // namespace merlanto
