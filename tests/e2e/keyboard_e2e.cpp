// Every key reaches the program as the PC delivers it, on each kind of terminal: ordinary keys
// as their code page 437 byte (typed UTF-8 converted), extended keys as 0 and the scan code.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/process_watch.h"
#include "e2e/tmux_session.h"
#include "support/test_folder.h"

#ifndef MERLANTO_KEY_PROBE
#error "MERLANTO_KEY_PROBE must name the keyboard probe"
#endif

namespace merlanto::test {
namespace {

using namespace std::chrono_literals;

std::vector<int> keyBytes(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string word;
    std::vector<int> bytes;
    while (in >> word) {
        if (word != "ready") bytes.push_back(std::stoi(word));
    }
    return bytes;
}

bool probeReady(const std::filesystem::path& file) {
    for (int attempt = 0; attempt < 500; ++attempt) {
        std::ifstream in(file);
        std::string first;
        if (in >> first && first == "ready") return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

struct Expected {
    const char* tmuxKey;
    std::vector<int> bytes;
};

class Keyboard : public ::testing::TestWithParam<const char*> {};

TEST_P(Keyboard, KeysArriveAsThePcDeliversThem) {
    TestFolder folder;
    SessionOptions options;
    options.term = GetParam();
    options.program = MERLANTO_KEY_PROBE;
    TmuxSession session(folder.path(), options);
    const auto file = folder.path() / "keys.txt";
    ASSERT_TRUE(probeReady(file));

    const std::vector<Expected> keys = {
        {"Up", {0, 72}},   {"Down", {0, 80}}, {"Left", {0, 75}},  {"Right", {0, 77}},
        {"Home", {0, 71}}, {"End", {0, 79}},  {"PPage", {0, 73}}, {"NPage", {0, 81}},
        {"IC", {0, 82}},   {"DC", {0, 83}},   {"F1", {0, 59}},    {"F2", {0, 60}},
        {"F3", {0, 61}},   {"F4", {0, 62}},   {"F5", {0, 63}},    {"F6", {0, 64}},
        {"F7", {0, 65}},   {"F8", {0, 66}},   {"F9", {0, 67}},    {"F10", {0, 68}},
        {"M-n", {0, 49}},  {"M-s", {0, 31}},  {"M-l", {0, 38}},   {"M-c", {0, 46}},
        {"M-a", {0, 30}},  {"M-e", {0, 18}},  {"M-q", {0, 16}},   {"M-m", {0, 50}},
        {"M-1", {0, 120}}, {"Enter", {13}},   {"BSpace", {8}},    {"Tab", {9}},
        {"C-r", {18}},     {"C-a", {1}},      {"C-d", {4}},       {"C-f", {6}},
        {"C-s", {19}},     {"a", {'a'}},      {"Z", {'Z'}},       {"&", {'&'}},
    };
    std::vector<int> expected;
    for (const Expected& key : keys) {
        // A single character is typed as text: a shell would take "&" for itself.
        if (std::string(key.tmuxKey).size() == 1) {
            session.text(key.tmuxKey);
        } else {
            session.keys(key.tmuxKey);
        }
        expected.insert(expected.end(), key.bytes.begin(), key.bytes.end());
    }
    // A lone Esc, and nothing more until the terminal has told it from an Alt combination and
    // handed it on.
    session.keys("Escape");
    expected.push_back(27);
    EXPECT_TRUE(eventually([&] { return keyBytes(file).size() >= expected.size(); }, 10s))
        << "the probe never wrote the lone Esc";
    // Typed letters of the shop's language arrive as their code page 437 bytes.
    session.text("ñÑ¿¡áéíóúü°");
    for (int b : {0xA4, 0xA5, 0xA8, 0xAD, 0xA0, 0x82, 0xA1, 0xA2, 0xA3, 0x81, 0xF8}) {
        expected.push_back(b);
    }
    session.text("q");
    expected.push_back('q');
    EXPECT_EQ(session.waitForExit(), 0);
    const std::vector<int> got = keyBytes(file);
    const auto list = [](const std::vector<int>& bytes) {
        std::string text;
        for (int b : bytes)
            text += std::to_string(b) + " ";
        return text;
    };
    EXPECT_EQ(got, expected) << "got      " << list(got) << "\nexpected " << list(expected);
}

INSTANTIATE_TEST_SUITE_P(Each, Keyboard,
                         ::testing::Values("xterm-256color", "xterm", "tmux-256color", "screen",
                                           "linux"),
                         [](const auto& testCase) {
                             std::string name = testCase.param;
                             for (char& c : name) {
                                 if (c == '-') c = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace merlanto::test
