// The Alt scan codes the menus and the terminal rely on, against the PC keyboard's own numbers.
#include "console/pc_keys.h"

#include <gtest/gtest.h>

namespace merlanto {
namespace {

TEST(PcKeys, AltGivesTheScanCodeOfTheKeysPlace) {
    const struct {
        char32_t key;
        int scanCode;
    } cases[] = {
        {'q', 16}, {'p', 25}, {'a', 30},  {'l', 38},  {'z', 44},  {'m', 50}, {'E', 18},  {'N', 49},
        {'S', 31}, {'C', 46}, {'1', 120}, {'9', 128}, {'0', 129}, {'-', -1}, {U'ñ', -1}, {' ', -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scan::altOf(c.key), c.scanCode) << static_cast<unsigned>(c.key);
    }
}

TEST(PcKeys, FunctionKeysRunFrom59To68) {
    EXPECT_EQ(scan::function(1), 59);
    EXPECT_EQ(scan::function(10), 68);
}

}  // namespace
}  // namespace merlanto
