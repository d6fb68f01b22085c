/*
 * Paints the fixed frame and the shaded area as two separate steps, both by absolute position on
 * an 80 by 25 window. The frame is drawn one row too low at first and moved into place by a
 * deliberate scroll, so the order of its steps matters: what comes before the footer bar moves up,
 * what comes after stays put.
 */
#include "screens/screen_frame.h"

#include <array>

#include "base/cp437.h"
#include "console/colours.h"
#include "console/console.h"
#include "screens/drawing.h"
#include "screens/menu_layout.h"

namespace merlanto {

namespace {

// Indexed by weekday, 0 being Sunday. The blanks at the end separate the name from the day number.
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

void writeSpanishDate(Console& console, const CalendarTime& date) {
    // A weekday or month out of range is left out, which keeps the index inside its table; the
    // numbers are still written. Months count from 1, so March reads entry 2.
    if (date.weekday >= 0 && date.weekday <= 6) console.writeText(kDayNames[date.weekday]);
    console.writeNumber(date.day);
    console.writeText(" de ");
    if (date.month >= 1 && date.month <= 12) console.writeText(kMonthNames[date.month - 1]);
    console.writeNumber(date.year);
    console.writeText("   ");
}

void drawScreenFrame(Console& console) {
    console.clearWindow();
    console.setTextColor(BLUE);
    console.setBackground(BLUE);
    drawBar(console, 1, 3);
    console.setTextColor(RED);
    console.setBackground(RED);
    drawBar(console, 1, 2);
    for (const MenuTitle& title : kMenuTitles) {
        // Row 3 for now; the scroll below brings the titles to row 2 with their bar.
        console.moveCursor(title.column, 3);
        writeMenuTitle(console, title.hotLetter, title.rest);
    }
    console.setTextColor(RED);
    console.setBackground(RED);
    // The 80th block lands in the bottom-right cell and scrolls the whole screen up one row:
    // that is what moves the bars drawn above onto rows 1 and 2.
    drawBar(console, 1, 25);

    console.moveCursor(10, 25);
    console.setTextColor(LIGHT_GREEN);
    console.setBackground(RED);
    console.writeText(kFooter);

    console.moveCursor(10, 1);
    console.setTextColor(WHITE);
    console.writeText(kHeader);
    console.writeText("  ");

    console.setTextColor(LIGHT_GREEN);
    writeSpanishDate(console, console.readClock());

    console.setTextColor(YELLOW);
    console.setBackground(BLUE);
    // The scroll also carried the red footer bar up to row 24; this blue band covers it.
    console.moveCursor(1, 24);
    writeRepeated(console, 0, 80);
}

void drawBackdrop(Console& console) {
    console.setTextColor(RED);
    console.setBackground(BLACK);
    console.moveCursor(1, 3);
    // The three runs follow on from one cursor position: 640 cells are rows 3 to 10 in red, 640
    // more rows 11 to 18 in light red, and 400 rows 19 to 23 in red.
    writeRepeated(console, 176, 640);
    console.setTextColor(LIGHT_RED);
    writeRepeated(console, 176, 640);
    console.setTextColor(RED);
    writeRepeated(console, 176, 400);
    // Row 14 lies in the light red band, so the banner, still in red, stands out from it.
    console.moveCursor(24, 14);
    console.writeText(kBanner);
    console.setTextColor(LIGHT_GREEN);
    console.pause(30);
}

void writeMenuTitle(Console& console, std::string_view hotLetter, std::string_view rest) {
    console.setBackground(LIGHT_BLUE);  // the console keeps only the low three bits: blue
    console.setTextColor(YELLOW);
    console.writeText("  ");
    console.writeText(hotLetter);
    console.setTextColor(LIGHT_RED);
    console.writeText(rest);
    console.writeText("  ");
}

}  // namespace merlanto
