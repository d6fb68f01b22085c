#include "store/record_repair.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "store/file_steps.h"
#include "support/record_fixtures.h"
#include "support/test_folder.h"

namespace merlanto {
namespace {

TEST(RecordRepair, RemovesOnlyTheFragmentAndTheCopyKeepsEveryByte) {
    test::TestFolder folder;
    const test::Bytes whole = test::joined({test::memberFixture(1, 0xEE), test::memberFixture(2)});
    test::Bytes torn = whole;
    torn.insert(torn.end(), {1, 2, 3, 4, 5});
    test::writeFileBytes(MEMBERS_FILE, torn);

    copyWholeFile(MEMBERS_FILE, "socios.mto.bak");
    EXPECT_EQ(removeTrailingFragment(MEMBERS_FILE, MemberRecord::size), 5);
    EXPECT_EQ(test::readFileBytes(MEMBERS_FILE), whole);
    EXPECT_EQ(test::readFileBytes("socios.mto.bak"), torn);
    // Once whole, there is nothing more to remove.
    EXPECT_EQ(removeTrailingFragment(MEMBERS_FILE, MemberRecord::size), 0);
    EXPECT_EQ(test::readFileBytes(MEMBERS_FILE), whole);
    EXPECT_FALSE(std::filesystem::exists("socios.mto.bak.part"));
}

TEST(RecordRepair, ShorteningNeverLengthensAFile) {
    test::TestFolder folder;
    test::writeFileBytes(MEMBERS_FILE, test::memberFixture(1));
    shortenToRecords(MEMBERS_FILE, MemberRecord::size, 3);
    EXPECT_EQ(std::filesystem::file_size(MEMBERS_FILE), MemberRecord::size);
    shortenToRecords(MEMBERS_FILE, MemberRecord::size, 0);
    EXPECT_EQ(std::filesystem::file_size(MEMBERS_FILE), 0u);
}

}  // namespace
}  // namespace merlanto
