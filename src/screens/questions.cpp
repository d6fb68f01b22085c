#include "screens/questions.h"

#include "screens/panels.h"

namespace merlanto {

namespace {

bool isYes(std::uint8_t answer) {
    return answer == 's' || answer == 'S';
}

void writeSmallPanelPrompt(std::string_view prompt) {
    openSmallPanel();
    endLine();
    writeText(prompt);
    endLine();
}

}  // namespace

std::int32_t readNumberAnswer() {
    const std::int32_t answer = readNumber();
    skipLine();
    return answer;
}

std::int16_t readShortNumberAnswer() {
    const std::int16_t answer = readShortNumber();
    skipLine();
    return answer;
}

void askNumber(std::string_view prompt, std::int32_t& field) {
    writeText(prompt);
    endLine();
    field = readNumberAnswer();
}

std::int32_t askInSmallPanel(std::string_view prompt) {
    writeSmallPanelPrompt(prompt);
    return readNumberAnswer();
}

std::int16_t askShortInSmallPanel(std::string_view prompt) {
    writeSmallPanelPrompt(prompt);
    return readShortNumberAnswer();
}

bool readYesKey() {
    const WholeKey key = waitWholeKey();
    return !key.extended && isYes(key.code);
}

bool readYesLine() {
    const std::uint8_t answer = readChar();
    skipLine();
    return isYes(answer);
}

}  // namespace merlanto
