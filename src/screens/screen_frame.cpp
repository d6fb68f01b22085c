#include "screens/screen_frame.h"

#include <array>

#include "base/cp437.h"
#include "console/colours.h"
#include "console/console.h"
#include "screens/drawing.h"
#include "screens/menu_layout.h"

namespace merlanto {

namespace {

constexpr std::array<std::string_view, 7> kDayNames = {
    "Domingo ", "Lunes ", "Martes ", "Miercoles ", "Jueves ", "Viernes ", "Sabado ",
};

constexpr std::array<std::string_view, 12> kMonthNames = {
    "Enero  ", "Febrero  ", "Marzo  ",      "Abril  ",   "Mayo  ",      "Junio  ",
    "Julio  ", "Agosto ",   "Septiembre  ", "Octubre  ", "Noviembre  ", "Diciembre  ",
};

constexpr auto kFooter = "   MERLANTO  v1.0 -- TRUV  SOFTWARE   "_cp;
constexpr auto kHeader = " MERLANTO v1.0 "_cp;
constexpr auto kBanner = "* MERLANTO  v1.0 *"_cp;

}  // namespace

void writeSpanishDate(const CalendarTime& date) {
    if (date.weekday >= 0 && date.weekday <= 6) writeText(kDayNames[date.weekday]);
    writeNumber(date.day);
    writeText(" de ");
    if (date.month >= 1 && date.month <= 12) writeText(kMonthNames[date.month - 1]);
    writeNumber(date.year);
    writeText("   ");
}

void drawScreenFrame() {
    clearWindow();
    setTextColor(BLUE);
    setBackground(BLUE);
    drawBar(1, 3);
    setTextColor(RED);
    setBackground(RED);
    drawBar(1, 2);
    for (const MenuTitle& title : kMenuTitles) {
        moveCursor(title.column, 3);
        writeMenuTitle(title.hotLetter, title.rest);
    }
    setTextColor(RED);
    setBackground(RED);
    // The 80th block lands in the bottom-right cell and scrolls the whole screen up one row:
    // that is what moves the bars drawn above onto rows 1 and 2.
    drawBar(1, 25);

    moveCursor(10, 25);
    setTextColor(LIGHT_GREEN);
    setBackground(RED);
    writeText(kFooter);

    moveCursor(10, 1);
    setTextColor(WHITE);
    writeText(kHeader);
    writeText("  ");

    setTextColor(LIGHT_GREEN);
    writeSpanishDate(readClock());

    setTextColor(YELLOW);
    setBackground(BLUE);
    moveCursor(1, 24);
    writeRepeated(0, 80);
}

void drawBackdrop() {
    setTextColor(RED);
    setBackground(BLACK);
    moveCursor(1, 3);
    writeRepeated(176, 640);
    setTextColor(LIGHT_RED);
    writeRepeated(176, 640);
    setTextColor(RED);
    writeRepeated(176, 400);
    moveCursor(24, 14);
    writeText(kBanner);
    setTextColor(LIGHT_GREEN);
    pause(30);
}

void writeMenuTitle(std::string_view hotLetter, std::string_view rest) {
    setBackground(LIGHT_BLUE);  // the console keeps only the low three bits: blue
    setTextColor(YELLOW);
    writeText("  ");
    writeText(hotLetter);
    setTextColor(LIGHT_RED);
    writeText(rest);
    writeText("  ");
}

}  // namespace merlanto
