// Archives under hostile conditions: a writer killed at random moments, and
// damaged files fed to the reader.
#include "model/FilesUtils.h"
#include "model/Note.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "tests/model/ModelTestSupport.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using model_test::ModelTest;
using scribora::FilesUtils;
using scribora::Note;
using scribora::StoreElement;

namespace {

// A notebook whose title tells how many pages it must have when read back.
std::shared_ptr<Note> notebook(int generation, int pages) {
    auto note = std::make_shared<Note>();
    note->setDateCreated(platform::Date::dateWithTimeIntervalSince1970(1000));
    note->setNoteTitle("generation " + std::to_string(generation) + " pages " + std::to_string(pages));
    while (static_cast<int>(note->pages().size()) < pages) {
        note->createPage();
    }
    for (const auto& page : note->pages()) {
        page->setClearPage(false);
        for (int type : {0, 1, 2}) {
            auto element = std::make_shared<StoreElement>();
            // The type goes last so that the painting's name is taken as
            // stored, as a reader takes it, without a snapshot to copy.
            element->setElementFrame(platform::Rect(type, generation, 100, 50));
            if (type == 0) {
                auto configuration = std::make_shared<scribora::TextBoxConfiguration>();
                // Long, distinct texts make the file large, so that writing it
                // takes a good part of each round of the writer.
                configuration->setTextValue("generation " + std::to_string(generation) + " page " +
                                            std::to_string(page->createdDate()->timeIntervalSince1970()) +
                                            std::to_string(note->pages().size()) + std::string(10000, 'x') +
                                            std::to_string(reinterpret_cast<std::uintptr_t>(page.get())));
                configuration->setFontValue(platform::Font("Helvetica", 17));
                configuration->setTextColor(platform::Color::black());
                element->setElementContent(configuration);
            } else {
                element->setElementContent(std::string(type == 1 ? "1.000000-image" : "PaintImage-1.000000"));
            }
            element->setElementType(type);
            page->addElement(element);
        }
    }
    note->setCurrentPage(note->pages()[pages / 2]);
    return note;
}

// Whole means: readable, and holding as many pages as its title says.
::testing::AssertionResult isWhole(const std::shared_ptr<Note>& note) {
    if (!note || !note->noteTitle()) {
        return ::testing::AssertionFailure() << "unreadable";
    }
    int generation = -1;
    int pages = -1;
    std::sscanf(note->noteTitle()->c_str(), "generation %d pages %d", &generation, &pages);
    if (pages != static_cast<int>(note->pages().size()) || note->currentPage() != note->pages()[pages / 2]) {
        return ::testing::AssertionFailure() << *note->noteTitle() << " read with " << note->pages().size();
    }
    return ::testing::AssertionSuccess();
}

std::shared_ptr<Note> readNote(std::span<const std::uint8_t> data) {
    Note::registerArchiveClasses();
    auto result = platform::KeyedUnarchiver::unarchiveObjectWithData(data);
    return result ? result.root.objectAs<Note>() : nullptr;
}

// Kills and reaps the child on every way out of the test.
class ChildProcess {
public:
    explicit ChildProcess(pid_t pid) : pid_(pid) {}
    ~ChildProcess() { kill(); }
    void kill() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }

private:
    pid_t pid_;
};

// Waits for the child to report a finished write; false when it has gone
// quiet (a hung child fails the test instead of hanging it).
bool awaitProgress(int fd) {
    pollfd request{fd, POLLIN, 0};
    char done;
    return ::poll(&request, 1, 30000) == 1 && ::read(fd, &done, 1) == 1;
}

// A unit of busy work by which the parent times its kill (no clock, so the
// moments follow the child's own pace); true when the child reported a
// finished write meanwhile.
bool tick(int fd) {
    volatile unsigned counter = 0;
    for (int i = 0; i < 2000; ++i) {
        counter = counter + 1;
    }
    pollfd request{fd, POLLIN, 0};
    char done;
    return ::poll(&request, 1, 0) == 1 && ::read(fd, &done, 1) == 1;
}

class ArchiveDurabilityTest : public ModelTest {};

TEST_F(ArchiveDurabilityTest, AWriterKilledAtAnyMomentLeavesAWholeArchive) {
    const std::string path = FilesUtils::getDataFolder() + "/1000.000000";
    // Made before forking: the child only writes.
    std::vector<std::shared_ptr<Note>> generations;
    for (int g = 0; g < 6; ++g) {
        generations.push_back(notebook(g, 40 + 5 * g));
    }
    ASSERT_TRUE(FilesUtils::storeObject(generations[0], path));
    std::mt19937 random(20261214);

    const auto leftovers = [] {
        return std::ranges::count_if(model_test::entriesOf(FilesUtils::getDataFolder()),
                                     FilesUtils::isTemporaryFileName);
    };
    // 40 rounds, and more (up to 160) until a kill has landed inside a write:
    // on a loaded machine the moments drift, and a trial whose kills all
    // fell between writes would prove nothing.
    long landed = 0;
    for (int round = 0; round < 160 && (round < 40 || landed == 0); ++round) {
        const auto leftoversBefore = leftovers();
        int progress[2];
        ASSERT_EQ(::pipe(progress), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(progress[0]);
            ::fcntl(progress[1], F_SETFL, O_NONBLOCK);
            // On a thread of its own: per-thread state of the parent (such as
            // the seed of temporary file names) is not inherited that way.
            std::thread([&] {
                for (std::size_t i = 1;; ++i) {
                    if (!FilesUtils::storeObject(generations[i % generations.size()], path)) {
                        ::_exit(1); // a write that fails stops the reports, and the test
                    }
                    const char done = 1;
                    (void)!::write(progress[1], &done, 1);
                }
            }).join();
        }
        ChildProcess writer(child);
        ::close(progress[1]);
        // Time one whole write of the child in units of busy work, then kill
        // it at a random moment in the later part of the next one, where the
        // file is written.
        // The first writes of a forked child are slow (its memory is copied
        // as it is touched), so the timing starts once it has warmed up.
        for (int warmUp = 0; warmUp < 3; ++warmUp) {
            ASSERT_TRUE(awaitProgress(progress[0])) << "the writer stopped writing in round " << round;
        }
        std::size_t cycle = 1;
        for (; !tick(progress[0]); ++cycle) {
            ASSERT_LT(cycle, 100000000u) << "the writer stopped writing in round " << round;
        }
        // When the write ends before the moment, the ticks it took are the
        // pace of a whole write now: aim again in the next one.
        for (int attempt = 0; attempt < 5; ++attempt) {
            const auto target = std::uniform_int_distribution<std::size_t>(cycle * 4 / 10, cycle)(random);
            std::size_t spent = 0;
            while (spent < target && !tick(progress[0])) {
                ++spent;
            }
            if (spent == target) {
                break;
            }
            cycle = std::max<std::size_t>(spent, 1);
        }
        writer.kill();
        ::close(progress[0]);

        auto bytes = platform::readWholeFile(path);
        ASSERT_TRUE(bytes) << "round " << round;
        ASSERT_TRUE(isWhole(readNote(*bytes))) << "round " << round;
        landed += leftovers() > leftoversBefore ? 1 : 0;
    }

    // Kills that landed inside a write left their temporary files, which
    // are not taken for notebooks.
    EXPECT_GT(landed, 0) << "no kill landed inside a write";
    log.clear();
    const auto notes = FilesUtils::getNotesFromDisk();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_TRUE(isWhole(notes[0]));
    EXPECT_EQ(log.count("Can't read notes..."), 0u);
}

class DamagedArchiveTest : public ModelTest {
protected:
    DamagedArchiveTest() {
        auto data = platform::KeyedArchiver::archivedDataWithRootObject(notebook(1, 4));
        EXPECT_TRUE(data);
        valid = data.value_or(std::vector<std::uint8_t>{});
    }

    // Writes the variants into Library/Data and reads them all at start.
    std::size_t readableAmong(const std::vector<std::vector<std::uint8_t>>& variants) {
        const std::string folder = FilesUtils::getDataFolder();
        FilesUtils::removeAllFilesInFolder(folder);
        for (std::size_t i = 0; i < variants.size(); ++i) {
            model_test::writeFile(folder + "/" + std::to_string(i) + ".000000", variants[i]);
        }
        log.clear();
        const auto notes = FilesUtils::getNotesFromDisk();
        for (const auto& note : notes) {
            // Whatever could be read is usable: a current page among its pages.
            EXPECT_FALSE(note->pages().empty());
            EXPECT_NE(std::find(note->pages().begin(), note->pages().end(), note->currentPage()),
                      note->pages().end());
        }
        EXPECT_EQ(notes.size() + log.count("Can't read notes..."), variants.size());
        return notes.size();
    }

    std::vector<std::uint8_t> valid;
    std::mt19937 random{7};
};

TEST_F(DamagedArchiveTest, TruncatedArchivesAreSkipped) {
    std::vector<std::vector<std::uint8_t>> variants;
    const std::size_t step = std::max<std::size_t>(1, valid.size() / 400);
    for (std::size_t length = 0; length < valid.size(); length += step) {
        variants.emplace_back(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(length));
    }
    EXPECT_EQ(readableAmong(variants), 0u);
}

TEST_F(DamagedArchiveTest, RandomBytesAreSkipped) {
    std::vector<std::vector<std::uint8_t>> variants;
    for (int i = 0; i < 300; ++i) {
        std::vector<std::uint8_t> bytes(std::uniform_int_distribution<std::size_t>(0, 4096)(random));
        for (auto& byte : bytes) {
            byte = static_cast<std::uint8_t>(random());
        }
        // Half of them look like a binary property list at first sight.
        if (i % 2 == 0 && bytes.size() >= 8) {
            std::copy_n("bplist00", 8, bytes.begin());
        }
        variants.push_back(std::move(bytes));
    }
    EXPECT_EQ(readableAmong(variants), 0u);
}

TEST_F(DamagedArchiveTest, FlippedBitsNeverGiveABrokenNotebook) {
    std::vector<std::vector<std::uint8_t>> variants;
    for (int i = 0; i < 500; ++i) {
        auto bytes = valid;
        for (int flips = 1 + i % 3; flips > 0; --flips) {
            const std::size_t at = std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random);
            bytes[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        }
        variants.push_back(std::move(bytes));
    }
    // A flip inside a text may still read; most break the structure.
    EXPECT_LT(readableAmong(variants), variants.size());
}

} // namespace
