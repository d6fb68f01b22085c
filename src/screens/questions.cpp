/*
 * Turns what is typed at the console into values for the commands. The panel questions open the
 * panel, write the prompt and then read through the same answer functions as the plain ones. They
 * leave the small window set, so the caller has to give the whole screen back.
 */
#include "screens/questions.h"

#include "screens/panels.h"

namespace merlanto {

namespace {

bool isYes(std::uint8_t answer) {
    return answer == 's' || answer == 'S';
}

void writeSmallPanelPrompt(Console& console, std::string_view prompt) {
    openSmallPanel(console);
    // Leaves the window's first row empty: the prompt lands on its second row and the answer on
    // its third.
    console.endLine();
    console.writeText(prompt);
    console.endLine();
}

}  // namespace

std::int32_t readNumberAnswer(Console& console) {
    const std::int32_t answer = console.readNumber();
    console.skipLine();
    return answer;
}

std::int16_t readShortNumberAnswer(Console& console) {
    const std::int16_t answer = console.readShortNumber();
    console.skipLine();
    return answer;
}

void askNumber(Console& console, std::string_view prompt, std::int32_t& field) {
    console.writeText(prompt);
    console.endLine();
    field = readNumberAnswer(console);
}

std::int32_t askInSmallPanel(Console& console, std::string_view prompt) {
    writeSmallPanelPrompt(console, prompt);
    return readNumberAnswer(console);
}

std::int16_t askShortInSmallPanel(Console& console, std::string_view prompt) {
    writeSmallPanelPrompt(console, prompt);
    return readShortNumberAnswer(console);
}

bool readYesKey(Console& console) {
    const PcKey key = console.waitWholeKey();
    // Extended keys are ruled out before the byte is compared, since a scan code can equal a
    // letter: Delete's is 83, the same as 'S'.
    return !key.extended() && isYes(key.byte);
}

bool readYesLine(Console& console) {
    const std::uint8_t answer = console.readChar();
    console.skipLine();
    return isYes(answer);
}

}  // namespace merlanto
