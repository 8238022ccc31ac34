// The kill trial: the saver program (tests/tools) is killed with SIGKILL at a
// random moment of its repeated saves; then the registry starts as the
// application starts it, and every notebook must be its old or its new
// version, every thumbnail, painting and picture its pages name must be on
// disk, no temporary file may be left, and once the start's sweep is done the
// Library holds exactly the files the archives name. SCRIBORA_KILL_TRIALS sets the number of trials (50 by
// default) for longer runs; SCRIBORA_KILL_SEED repeats a run's moments.

#include "model/FilesUtils.h"
#include "model/LibraryFiles.h"
#include "model/NotesManager.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/tools/KillTrialNotebook.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <optional>
#include <poll.h>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using scribora::FilesUtils;
using scribora::NotesManager;

namespace {

int numberFromEnvironment(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

struct Report {
    int index;
    long generation;
};

// The saver program in its serving mode: each trial is a saving child of it,
// killed by the test; its reports and its own lines come through a pipe.
class SaverServer {
public:
    explicit SaverServer(const std::string& home) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        server_ = ::fork();
        if (server_ == 0) {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            ::execl(SCRIBORA_KILL_TRIAL_SAVER, SCRIBORA_KILL_TRIAL_SAVER, "--serve", home.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        commands_ = in[1];
        replies_ = out[0];
    }
    ~SaverServer() {
        killSaver();
        if (commands_ >= 0) {
            ::close(commands_); // the server ends at the end of its input
        }
        if (server_ > 0) {
            int status = 0;
            ::waitpid(server_, &status, 0);
        }
        if (replies_ >= 0) {
            ::close(replies_);
        }
    }

    // Starts a saving child whose first generation is `generation`.
    bool startSaver(long generation) {
        reports.clear();
        saver_ = -1;
        ended_ = false;
        const std::string line = std::to_string(generation) + "\n";
        if (server_ <= 0 ||
            ::write(commands_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            return false;
        }
        for (int i = 0; i < 200 && saver_ < 0; ++i) {
            if (!read(100)) {
                return false;
            }
        }
        return saver_ > 0;
    }

    // Reads what arrives within `milliseconds`; false once the pipe is closed.
    bool read(int milliseconds) {
        pollfd request{replies_, POLLIN, 0};
        if (::poll(&request, 1, milliseconds) != 1) {
            return true;
        }
        char buffer[4096];
        const ssize_t n = ::read(replies_, buffer, sizeof buffer);
        if (n <= 0) {
            return false;
        }
        pending_.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending_.find('\n')) != std::string::npos; pending_.erase(0, end + 1)) {
            const std::string text = pending_.substr(0, end);
            Report report{};
            int pid = 0;
            if (std::sscanf(text.c_str(), "pid %d", &pid) == 1) {
                saver_ = pid;
            } else if (text == "ended") {
                ended_ = true;
            } else if (std::sscanf(text.c_str(), "%d %ld", &report.index, &report.generation) == 2) {
                reports.push_back(report);
            }
        }
        return true;
    }

    // Kills the saving child and reads every report it wrote before.
    bool killSaver() {
        if (saver_ <= 0) {
            return true;
        }
        ::kill(saver_, SIGKILL);
        saver_ = -1;
        for (int i = 0; i < 200 && !ended_; ++i) {
            if (!read(100)) {
                return false;
            }
        }
        return ended_;
    }

    std::vector<Report> reports;

private:
    pid_t server_ = -1;
    pid_t saver_ = -1;
    bool ended_ = false;
    int commands_ = -1;
    int replies_ = -1;
    std::string pending_;
};

// On a memory file system when there is one: the trial is about a killed
// process, not a lost disk, and without disk flushes it takes seconds.
class TrialHome {
public:
    TrialHome() {
        std::error_code error;
        if (fs::is_directory("/dev/shm", error)) {
            std::string pattern = "/dev/shm/scribora-kill-XXXXXX";
            if (::mkdtemp(pattern.data())) {
                path = pattern;
            }
        }
        if (path.empty()) {
            path = fallback.path();
        }
    }
    ~TrialHome() {
        std::error_code error;
        if (path != fallback.path()) {
            fs::remove_all(path, error);
        }
    }
    testing_support::TemporaryFolder fallback;
    std::string path;
};

std::vector<std::string> temporariesUnder(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (FilesUtils::isTemporaryFileName(it->path().filename().string())) {
            found.push_back(it->path().string());
        }
    }
    return found;
}

class KillTrialTest : public model_test::ModelTest {
protected:
    KillTrialTest() {
        platform::Folders::setHome(trialHome.path);
        platform::Folders::createAll();
        // Not a first start: no "Ideas" notebook joins the trial's.
        model_test::writeFile(FilesUtils::getLibraryFolder() + "/FirstRun", "");
    }
    TrialHome trialHome;
};

TEST_F(KillTrialTest, EveryNotebookIsItsOldOrItsNewVersionAfterAKill) {
    const int trials = numberFromEnvironment("SCRIBORA_KILL_TRIALS", 50);
    const char* seedText = std::getenv("SCRIBORA_KILL_SEED");
    const unsigned seed = seedText && *seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10))
                                                : std::random_device{}();
    SCOPED_TRACE("SCRIBORA_KILL_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    std::map<int, long> stored; // the generation on disk of each notebook
    int killedMidSave = 0;
    SaverServer saver(trialHome.path);

    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        ASSERT_TRUE(saver.startSaver(1 + 1000L * trial));
        // Once it has saved at least once, at a random moment of the next saves.
        for (int waited = 0; saver.reports.empty(); waited += 100) {
            ASSERT_LT(waited, 20000) << "the saver reported no save";
            ASSERT_TRUE(saver.read(100)) << "the saver ended";
        }
        saver.read(std::uniform_int_distribution<int>(0, 12)(random));
        ASSERT_TRUE(saver.killSaver());

        // What each notebook may be now: its last finished save, or the one
        // the saver was in the middle of.
        std::map<int, long> finished = stored;
        for (const Report& report : saver.reports) {
            finished[report.index] = report.generation;
        }
        const Report last = saver.reports.back();
        const Report inProgress = last.index + 1 < kill_trial::kNotebooks
                                      ? Report{last.index + 1, last.generation}
                                      : Report{0, last.generation + 1};

        // The application's start.
        auto manager = NotesManager::create();
        settle();
        std::map<int, long> now;
        scribora::LibraryNames named;
        for (const auto& note : manager->notes()) {
            named.merge(scribora::filesNamedBy(*note));
            int index = -1;
            long generation = -1;
            ASSERT_TRUE(kill_trial::parseTitle(note->noteTitle().value_or(""), index, generation))
                << "an unknown notebook";
            ASSERT_TRUE(now.emplace(index, generation).second) << "notebook " << index << " twice";
            EXPECT_EQ(note->noteID(), kill_trial::noteIdOf(index));
            ASSERT_EQ(static_cast<int>(note->pages().size()), kill_trial::pageCountOf(generation));
            for (const auto& page : note->pages()) {
                EXPECT_TRUE(page->getPageImage()) << "notebook " << index << " names a thumbnail not on disk";
            }
        }
        for (int index = 0; index < kill_trial::kNotebooks; ++index) {
            const auto before = finished.count(index) ? std::optional<long>(finished[index]) : std::nullopt;
            const auto after = now.count(index) ? std::optional<long>(now[index]) : std::nullopt;
            if (after != before) {
                EXPECT_EQ(index, inProgress.index) << "notebook " << index << " changed without being saved";
                EXPECT_EQ(after, inProgress.generation) << "notebook " << index << " is neither old nor new";
                ++killedMidSave;
            }
        }
        for (const auto& name : named) {
            EXPECT_TRUE(fs::exists(FilesUtils::getLibraryFolder() + "/" + name))
                << name << " is named but gone";
        }
        EXPECT_EQ(scribora::notebookFilesInLibrary(), named);
        EXPECT_EQ(temporariesUnder(trialHome.path), std::vector<std::string>{});
        EXPECT_EQ(log.count("Can't read notes..."), 0u);
        stored = now;
        NotesManager::resetShared();
    }
    // Not a check of the saver's pace; shown so a run tells how often a kill
    // fell between the rename and the report.
    RecordProperty("killedMidSave", killedMidSave);
}

} // namespace
