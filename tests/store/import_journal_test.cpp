// The import's note: told apart from a torn or foreign one, hidden from reads, and undone by
// whichever write to the file comes first, to exactly the bytes the file had before.
#include "store/import_journal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/program_end.h"
#include "store/file_descriptor.h"
#include "store/file_lock.h"
#include "store/file_steps.h"
#include "store/record_reading.h"
#include "store/records.h"
#include "support/lock_refusal.h"
#include "support/record_fixtures.h"
#include "support/test_folder.h"
#include "unfinished_import.h"

// A namespace of the file's own: other files that the test program compiles in one unit with
// it have fixtures and helpers of the same names (members, ana, torn).
namespace merlanto::import_journal_test {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

const std::string members(MEMBERS_FILE);
const std::string noteName = importNoteName(MEMBERS_FILE);

// The fields fit together: 431 bytes before are two whole records of 214 and a torn part of 3, and
// fragment holds exactly 3 bytes. A zero byte and a line feed (0x0A) are among them, which the
// note's text must carry without loss.
ImportNote sampleNote() {
    ImportNote note;
    note.fileName = "socios.mto";
    note.recordSize = 214;
    note.lengthBefore = 2 * 214 + 3;
    note.fragment = {0x00, 0xFF, 0x0A};
    note.device = 2049;
    note.inode = 123456789;
    note.process = 4242;
    note.host = "tienda";
    return note;
}

// Compares field by field, so a field added to ImportNote has to be added here as well, or the
// round trip below would pass without checking it.
bool sameNote(const ImportNote& a, const ImportNote& b) {
    return a.fileName == b.fileName && a.recordSize == b.recordSize &&
           a.lengthBefore == b.lengthBefore && a.fragment == b.fragment && a.device == b.device &&
           a.inode == b.inode && a.process == b.process && a.host == b.host;
}

TEST(ImportNote, ReadsBackAsWritten) {
    const std::optional<ImportNote> back = importNoteFromText(importNoteText(sampleNote()));
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(sameNote(*back, sampleNote()));
    // The batch starts at the last record boundary, 428, and not at the old length of 431. It goes
    // over the torn part, which is why the note keeps those bytes.
    EXPECT_EQ(back->batchStart(), 2 * 214);
}

TEST(ImportNote, EveryNoteCutShortIsNoNote) {
    const std::string text = importNoteText(sampleNote());
    // Runs from the empty text up to the one that lacks just its last byte, so a note is turned
    // down wherever its writing stopped.
    for (std::size_t length = 0; length < text.size(); ++length) {
        EXPECT_FALSE(importNoteFromText(text.substr(0, length))) << "cut at " << length;
    }
}

TEST(ImportNote, DamagedOrForeignTextsAreNoNotes) {
    const std::string text = importNoteText(sampleNote());
    std::string flipped = text;
    // The searched text has seven characters, so this hits the first character of the value.
    // Flipping the lowest bit of a decimal digit gives another digit (4 becomes 5), so the line
    // still looks well formed.
    flipped[text.find("length ") + 7] ^= 0x01;  // another length, the check unchanged
    ImportNote misfit = sampleNote();
    // Two bytes are left, while 431 divided by 214 leaves 3. importNoteText makes the check for
    // the misfit itself, so the check agrees and the fit of fragment and length has to be tested
    // apart from it.
    misfit.fragment.pop_back();  // a fragment that does not fit the length, checked all right
    const std::vector<std::string> bad = {
        std::string(text.size(), '\0'),  // what a crash can leave of a file's blocks
        flipped,
        text + "more\n",
        "check 0\n",
        importNoteText(misfit),
        "merlanto import note 2\n" + text.substr(text.find('\n') + 1),
    };
    for (const std::string& damaged : bad) {
        EXPECT_FALSE(importNoteFromText(damaged)) << damaged;
    }
}

class Journal : public testing::Test {
  protected:
    test::TestFolder folder;
};

const Bytes ana = test::memberFixture(1, 0xEE);
const Bytes luis = test::memberFixture(2);
const Bytes eva = test::memberFixture(3);

Bytes concat(std::initializer_list<Bytes> parts) {
    return test::joined(std::vector<Bytes>(parts));
}

// The first count bytes, as a write that stopped early leaves them. count must not be larger than
// the size of bytes.
Bytes partOf(const Bytes& bytes, std::size_t count) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

// Undoes as a write does, holding the exclusive lock.
std::int64_t undoNow() {
    FileDescriptor fd(::open(members.c_str(), O_RDWR | O_CLOEXEC));
    // The lock can be refused, and held() passes that on to the undo, which must then find out in
    // another way whether the note's import still runs. Declared after the descriptor, the lock is
    // released before the descriptor closes.
    const FileLock lock(fd.get(), LockKind::exclusive, "write", members);
    return undoUnfinishedImport(fd.get(), members, lock.held());
}

struct UndoCase {
    const char* name;
    // What the undo must give back byte for byte, a torn end included.
    Bytes before;
    Bytes batch;  // what the import had written when it died
};

void PrintTo(const UndoCase& c, std::ostream* out) {
    *out << c.name;
}

class UndoingAnImport : public testing::TestWithParam<UndoCase> {
  protected:
    test::TestFolder folder;
};

TEST_P(UndoingAnImport, GivesBackExactlyTheBytesBefore) {
    const UndoCase& c = GetParam();
    test::writeFileBytes(members, c.before);
    test::leaveUnfinishedImport(members, MemberRecord::size, c.batch);
    ASSERT_TRUE(fs::exists(noteName));

    undoNow();
    EXPECT_EQ(test::readFileBytes(members), c.before);
    EXPECT_FALSE(fs::exists(noteName));
    // Once undone there is nothing left to undo.
    EXPECT_EQ(undoNow(), 0);
    EXPECT_EQ(test::readFileBytes(members), c.before);
}

// One whole record and 90 bytes of a second, 304 bytes in all. A batch starts at byte 214, over
// those 90 bytes: one of 10 bytes spoils only part of them, one of two records runs past the old
// end. Giving the file back takes both the kept fragment and the old length.
const Bytes torn = concat({ana, partOf(luis, 90)});

INSTANTIATE_TEST_SUITE_P(
    Cases, UndoingAnImport,
    testing::Values(UndoCase{"EmptyFileNothingWritten", {}, {}},
                    UndoCase{"EmptyFilePartOfARecord", {}, partOf(eva, 100)},
                    UndoCase{"WholeRecordsThreeWritten", concat({ana, luis}),
                             concat({eva, eva, eva})},
                    UndoCase{"WholeRecordsThreeAndAPart", concat({ana, luis}),
                             concat({eva, eva, eva, partOf(eva, 7)})},
                    UndoCase{"TornWriteNothingWritten", torn, {}},
                    UndoCase{"TornWriteWrittenOverWithLess", torn, partOf(eva, 10)},
                    UndoCase{"TornWriteWrittenOverWithMore", torn, concat({eva, eva})}),
    [](const testing::TestParamInfo<UndoCase>& testCase) { return testCase.param.name; });

TEST_F(Journal, ReadsStopWhereAnImportThatDiedBegan) {
    test::writeFileBytes(members, concat({ana, luis}));
    // The file is now 865 bytes long: 428 of the two members, then two whole records of the batch
    // and 9 bytes of a third.
    test::leaveUnfinishedImport(members, MemberRecord::size, concat({eva, eva, partOf(eva, 9)}));

    std::vector<std::int32_t> codes;
    const FileReading reading = readEveryRecord<MemberRecord>(
        members, [&](const MemberRecord& member, std::int64_t) { codes.push_back(member.code); });
    EXPECT_EQ(codes, (std::vector<std::int32_t>{1, 2}));
    // All 437 bytes after the two members belong to the batch. Its loose 9 bytes are counted here
    // and not as trailing bytes.
    EXPECT_EQ(reading.unfinishedImportBytes, 2 * 214 + 9);
    EXPECT_EQ(reading.trailingBytes, 0);
    MemberRecord buffer{};
    // A scan, which the rewrites go through, stops at the same place and returns the number of
    // records it passed.
    EXPECT_EQ(scanRecords(members, buffer, [](MemberScan&) { return ScanStep::next; }), 2);
    // Reading changed nothing.
    EXPECT_EQ(test::readFileBytes(members).size(), 4u * 214 + 9);
    EXPECT_TRUE(fs::exists(noteName));
}

struct WriterCase {
    const char* name;
    // Kept as a step to run later: the test calls it once the unfinished import is in place.
    std::function<void()> write;
    Bytes fileAfter;
};

void PrintTo(const WriterCase& c, std::ostream* out) {
    *out << c.name;
}

class EveryWrite : public testing::TestWithParam<WriterCase> {
  protected:
    test::TestFolder folder;
};

// Rewrites member `code` with a new phone, as a data change at the counter does.
std::function<void()> changePhoneOf(std::int32_t code) {
    // Gives back the step instead of doing it, since the cases are built before a test has its
    // files. code is captured by value because the parameter is gone when the step runs.
    return [code] {
        MemberRecord buffer{};
        scanRecords(members, buffer, [&](MemberScan& scan) {
            if (buffer.code != code) return ScanStep::next;
            buffer.phone = 555;
            // Throwing turns a refused rewrite into a failed test.
            if (!scan.rewriteInPlace()) throw std::runtime_error("changed at another counter");
            return ScanStep::stop;
        });
    };
}

// Takes a copy, so the shared fixtures stay as they are. The phone lies in bytes 206 to 209 of the
// 214.
Bytes withPhone555(Bytes member) {
    test::putInt32(member, 206, 555);
    return member;
}

TEST_P(EveryWrite, FirstUndoesAnImportThatDied) {
    test::writeFileBytes(members, concat({ana, luis}));
    // The batch of 264 bytes makes the file 692 bytes long. An append without the undo would put
    // its record behind those bytes, and the comparison of the whole file would fail.
    test::leaveUnfinishedImport(members, MemberRecord::size, concat({eva, partOf(eva, 50)}));
    GetParam().write();
    EXPECT_EQ(test::readFileBytes(members), GetParam().fileAfter);
    EXPECT_FALSE(fs::exists(noteName));
}

INSTANTIATE_TEST_SUITE_P(
    Writers, EveryWrite,
    testing::Values(
        WriterCase{"NewMember",
                   [] {
                       MemberRecord member{};
                       // The fixture is a temporary that lives until the end of this statement, so
                       // the span over it must not be used any later.
                       member.decode(std::span<const std::uint8_t, MemberRecord::size>(
                           test::memberFixture(9).data(), MemberRecord::size));
                       appendRecord(members, member);
                   },
                   concat({ana, luis, test::memberFixture(9)})},
        WriterCase{"DataChange", changePhoneOf(2), concat({ana, withPhone555(luis)})},
        WriterCase{"DeleteAllMembers", [] { emptyRecordFile(members, MemberRecord::size); }, {}},
        WriterCase{"WriteAtAPosition",
                   [] {
                       // Record 0 lies before the batch and is written without a scan, yet the
                       // undo must come first here too: eva replaces ana, luis stays, and no byte
                       // of the batch is left.
                       RecordFile file = openRecordFile(members, MemberRecord::size);
                       file.seekRecord(0);
                       file.writeRecord(std::span<const std::uint8_t>(eva));
                       file.close();
                   },
                   concat({eva, luis})}),
    [](const testing::TestParamInfo<WriterCase>& testCase) { return testCase.param.name; });

TEST_F(Journal, ARecordOfTheImportThatDiedCannotBeRewritten) {
    test::writeFileBytes(members, concat({ana, luis}));
    // As if the counter had read the import's member before it died.
    const Bytes batch = concat({eva, partOf(eva, 50)});
    // The file is opened before the note is there, so opening it cannot do the undo; that is left
    // to the rewrite.
    RecordFile file = openRecordFile(members, MemberRecord::size);
    test::leaveUnfinishedImport(members, MemberRecord::size, batch);
    // Record 2 starts at byte 428, which is the length the file goes back to once the batch is
    // undone. There is then no record to compare with eva, so the rewrite answers false and writes
    // nothing.
    EXPECT_FALSE(file.rewriteIfUnchanged(2, eva, withPhone555(eva)));
    file.close();
    EXPECT_EQ(test::readFileBytes(members), concat({ana, luis}));
}

TEST_F(Journal, ANoteThatDoesNotFitTheFileIsRemovedAndNothingCut) {
    const Bytes three = concat({ana, luis, eva});
    struct Misfit {
        const char* name;
        std::function<void()> arrange;  // after the note is written for the three members
    };
    // The note is cut in half, or tells of 642 bytes where the file now has 214, or belongs to
    // another file with the same name and bytes.
    const std::vector<Misfit> misfits = {
        {"torn note", [] { fs::resize_file(noteName, fs::file_size(noteName) / 2); }},
        {"beyond the file", [] { test::writeFileBytes(members, concat({ana})); }},
        {"file put in its place",
         [&] {
             // The copy exists beside the original before it is renamed over it, so its inode is
             // not the one in the note.
             test::writeFileBytes("copy", test::readFileBytes(members));
             fs::rename("copy", members);
         }},
    };
    for (const Misfit& misfit : misfits) {
        test::writeFileBytes(members, three);
        test::leaveUnfinishedImport(members, MemberRecord::size, {});
        misfit.arrange();
        // Read after arrange, since a misfit may change the file itself. These are the bytes the
        // undo has to leave alone.
        const Bytes arranged = test::readFileBytes(members);
        EXPECT_EQ(undoNow(), 0) << misfit.name;
        EXPECT_EQ(test::readFileBytes(members), arranged) << misfit.name;
        EXPECT_FALSE(fs::exists(noteName)) << misfit.name;
    }
}

// Without locks a note may be that of an import running right now: only one of a process
// known to have ended is undone.
TEST_F(Journal, WithoutLocksOnlyTheNoteOfAnEndedImportIsUndone) {
    // Gives a process number known to have ended. The waitpid is needed too, since an ended child
    // keeps its number until it is collected. _exit leaves the child without running the test
    // program's own clean-up.
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    struct Owner {
        const char* name;
        std::int64_t process;
        bool otherHost;
        bool undone;
    };
    // The third owner has the same ended number as the second, but on another host, where that
    // number tells nothing about whether the import still runs.
    const std::vector<Owner> owners = {
        {"running here", ::getpid(), false, false},
        {"ended here", ended, false, true},
        {"on another machine", ended, true, false},
    };
    const test::LockRefusal noLocks;
    for (const Owner& owner : owners) {
        test::writeFileBytes(members, concat({ana}));
        FileDescriptor fd(::open(members.c_str(), O_RDWR | O_CLOEXEC));
        // Made before the batch is written, so that the length before is 214. The owner is then
        // replaced by the one of the case.
        ImportNote note = importNoteFor(fd.get(), members, MemberRecord::size);
        note.process = owner.process;
        if (owner.otherHost) note.host += "-otra";
        writeImportNote(members, note);
        ASSERT_EQ(::pwrite(fd.get(), luis.data(), luis.size(), 214), 214);
        undoNow();
        // 214 bytes are ana alone, after the undo; 428 are ana and the batch's luis, kept because
        // its import may still be running.
        EXPECT_EQ(test::readFileBytes(members).size(), owner.undone ? 214u : 428u) << owner.name;
        EXPECT_EQ(fs::exists(noteName), !owner.undone) << owner.name;
        // Two of the owners keep their note, and writeImportNote does not write over one that
        // stands. Removing a note that is already gone is no error.
        fs::remove(noteName);
    }
}

TEST_F(Journal, ASecondNoteIsNeverWrittenOverTheFirst) {
    test::writeFileBytes(members, concat({ana}));
    test::leaveUnfinishedImport(members, MemberRecord::size, luis);
    const Bytes first = test::readFileBytes(noteName);
    FileDescriptor fd(::open(members.c_str(), O_RDWR | O_CLOEXEC));
    // The file is 428 bytes long by now. A note made from it would count the dead batch's luis as
    // a record of the file, and the true length of 214 would be lost if it replaced the first.
    const ImportNote second = importNoteFor(fd.get(), members, MemberRecord::size);
    EXPECT_THROW(writeImportNote(members, second), RuntimeError);
    EXPECT_EQ(test::readFileBytes(noteName), first);
}

}  // namespace
}  // namespace merlanto::import_journal_test
