/*
 * Runs repairRecordFile on a members file that is torn, sound or left by an unfinished import.
 * Each test creates its TestFolder first, writes the file, repairs it, then compares the reported
 * byte counts, the remaining file and the backup copy. In all three, the file must end as the same
 * two whole members.
 */
#include "store/record_repair.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "store/file_steps.h"
#include "store/import_journal.h"
#include "support/record_fixtures.h"
#include "support/test_folder.h"
#include "unfinished_import.h"

namespace merlanto {
namespace {

namespace fs = std::filesystem;

const test::Bytes wholeMembers =
    test::joined({test::memberFixture(1, 0xEE), test::memberFixture(2)});

// Takes bytes by value, so the shared wholeMembers stays unchanged.
test::Bytes withTail(test::Bytes bytes, std::initializer_list<std::uint8_t> tail) {
    bytes.insert(bytes.end(), tail);
    return bytes;
}

RepairedEnd repairMembers() {
    return repairRecordFile(MEMBERS_FILE, MemberRecord::size, "socios.mto.bak");
}

TEST(RecordRepair, RemovesOnlyTheFragmentAndTheCopyKeepsEveryByte) {
    test::TestFolder folder;
    const test::Bytes torn = withTail(wholeMembers, {1, 2, 3, 4, 5});
    test::writeFileBytes(MEMBERS_FILE, torn);

    const RepairedEnd repaired = repairMembers();
    EXPECT_EQ(repaired.fragmentBytes, 5);
    EXPECT_EQ(repaired.unfinishedImportBytes, 0);
    EXPECT_EQ(test::readFileBytes(MEMBERS_FILE), wholeMembers);
    // The copy holds the file as it was before the cut, fragment included.
    EXPECT_EQ(test::readFileBytes("socios.mto.bak"), torn);
    // Once whole, there is nothing more to remove, and the copy of the torn file stays.
    EXPECT_FALSE(repairMembers().changed());
    EXPECT_EQ(test::readFileBytes(MEMBERS_FILE), wholeMembers);
    // A second repair that copied again would replace the torn bytes with the repaired ones and
    // lose the fragment.
    EXPECT_EQ(test::readFileBytes("socios.mto.bak"), torn);
    EXPECT_FALSE(fs::exists("socios.mto.bak.part"));
}

TEST(RecordRepair, ASoundFileIsNeitherCopiedNorChanged) {
    test::TestFolder folder;
    test::writeFileBytes(MEMBERS_FILE, wholeMembers);
    EXPECT_FALSE(repairMembers().changed());
    EXPECT_EQ(test::readFileBytes(MEMBERS_FILE), wholeMembers);
    EXPECT_FALSE(fs::exists("socios.mto.bak"));
}

TEST(RecordRepair, UndoesAnImportThatDiedAndTheTornWriteItHadWrittenOver) {
    test::TestFolder folder;
    const test::Bytes torn = withTail(wholeMembers, {9, 9, 9});
    test::writeFileBytes(MEMBERS_FILE, torn);
    // The batch starts over the torn write: two whole members and part of a third.
    test::Bytes batch = test::joined({test::memberFixture(7), test::memberFixture(8)});
    batch.resize(batch.size() + 50, 0x41);
    test::leaveUnfinishedImport(std::string(MEMBERS_FILE), MemberRecord::size, batch);
    // Read only after the import is staged, since the backup must match what the repair finds, not
    // the earlier torn file.
    const test::Bytes asFound = test::readFileBytes(MEMBERS_FILE);

    const RepairedEnd repaired = repairMembers();
    // The whole batch counts as import, its trailing 50 bytes included.
    EXPECT_EQ(repaired.unfinishedImportBytes, static_cast<std::int64_t>(batch.size()));
    // These are the 3 bytes of the older torn write, counted apart from the batch that had covered
    // them.
    EXPECT_EQ(repaired.fragmentBytes, 3);
    EXPECT_EQ(test::readFileBytes(MEMBERS_FILE), wholeMembers);
    EXPECT_EQ(test::readFileBytes("socios.mto.bak"), asFound);
    // The note must go with the import it describes, or a later repair would still find one to
    // undo.
    EXPECT_FALSE(fs::exists(importNoteName(MEMBERS_FILE)));
}

}  // namespace
}  // namespace merlanto
