/*
 * Tests the sharing chain, which hands one share item to its destinations one after another, in a
 * fixed order, visiting only the ticked ones. Each destination is a fake that logs its name into a
 * shared list. It then answers done, error or cancel on a later loop turn, or never answers at
 * all. The fixture counts calls to the finish callback and collects the text of each
 * ShowNotification post. From these the tests check the order, the messages, the timeout for
 * silent destinations, that late answers are ignored, and that no timeout runs while a destination
 * waits for the user.
 */
#include "sharing/SharingChain.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "sharing/ShareItem.h"
#include "sharing/SharingDestination.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using namespace scribora;
using testing_support::TestEnvironment;

// Never leaves the completion pending, so the chain has to rely on its timeout to move on.
enum class Answer { Done, Error, Cancel, Never };

// A destination that answers as told, on a later turn of the loop.
class FakeDestination : public SharingDestination, public std::enable_shared_from_this<FakeDestination> {
public:
    // log_ is not owned. It points into the fixture's shared list, which lives as long as the
    // fakes do.
    FakeDestination(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
    Answer answer = Answer::Done;
    bool waitingForUser = false;
    // The completion is kept so a test can answer late, after the chain has already given up on
    // this destination.
    std::shared_ptr<ShareCompletion> pending;

    bool isWaitingForUser() const override { return waitingForUser; }
    // Clears the wait and calls noteProgress. The timeout test shows that this restarts the answer
    // timeout from this moment.
    void userSends() {
        waitingForUser = false;
        noteProgress();
    }

protected:
    void deliver(const std::shared_ptr<ShareItem>&,
                 const std::shared_ptr<ShareCompletion>& completion) override {
        // The name is logged before any answer, so the shared list records every delivery, even
        // from destinations that never answer.
        log_->push_back(name_);
        pending = completion;
        if (answer == Answer::Never) {
            return;
        }
        // answer is copied into the closure, so changing it after deliver does not affect this
        // reply. Posting the reply defers it to a later loop turn instead of calling back inside
        // deliver.
        platform::RunLoop::main().post([completion, answer = answer] {
            answer == Answer::Done    ? completion->done()
            : answer == Answer::Error ? completion->error()
                                      : completion->cancel();
        });
    }

private:
    std::string name_;
    std::vector<std::string>* log_;
};

class SharingChainTest : public ::testing::Test {
protected:
    SharingChainTest() {
        SharingChain::Destinations destinations;
        for (int i = 0; i < SharingChain::kStepCount; ++i) {
            // Each fake is named after the chain's step title, so the log and the messages read in
            // the chain's own order.
            fakes.push_back(std::make_shared<FakeDestination>(SharingChain::steps()[i].title, &shared));
            destinations[i] = fakes.back();
        }
        chain = SharingChain::create(destinations);
        // Each ShowNotification carries its text as its object, and messages keeps these texts in
        // arrival order.
        token = platform::NotificationCenter::defaultCenter().addObserverForName(
            "ShowNotification",
            [this](const platform::Notification& n) { messages.push_back(n.object.asString()); });
    }

    void run(SharingChain::Flags flags) {
        // Running until idle completes every fake that answers. Silent fakes still need the clock
        // advanced.
        chain->start(std::make_shared<ShareItem>(), flags, [this] { ++finished; });
        env.runUntilIdle();
    }

    TestEnvironment env;
    platform::LogCapture logs;
    std::vector<std::string> shared;
    std::vector<std::shared_ptr<FakeDestination>> fakes;
    std::shared_ptr<SharingChain> chain;
    std::vector<std::string> messages;
    platform::ObserverToken token;
    int finished = 0;
};

TEST_F(SharingChainTest, TickedDestinationsRunOnceInTheFixedOrder) {
    struct Case {
        SharingChain::Flags flags;
        std::vector<std::string> order;
    };
    // Flags are given in chain step order, and each expected order lists only the ticked steps.
    const Case cases[] = {
        {{false, false, false, false, false}, {}},
        {{true, true, true, true, true}, {"Email", "Photos", "iTunes", "DropBox", "Evernote"}},
        {{false, false, true, false, true}, {"iTunes", "Evernote"}},
        {{true, false, false, true, false}, {"Email", "DropBox"}},
    };
    // One chain serves every case, so the recorded state is cleared before each run, and finished
    // must be exactly 1 after every run.
    for (const auto& c : cases) {
        shared.clear();
        messages.clear();
        finished = 0;
        run(c.flags);
        EXPECT_EQ(shared, c.order);
        EXPECT_EQ(finished, 1);
        EXPECT_FALSE(chain->isRunning());
        ASSERT_EQ(messages.size(), c.order.size());
        for (std::size_t i = 0; i < c.order.size(); ++i) {
            EXPECT_EQ(messages[i], "Sharing to " + c.order[i] + " completed successfully");
        }
    }
}

TEST_F(SharingChainTest, AFailureInTheMiddleShowsItsMessageAndTheRestStillRun) {
    // The second step errors and the first cancels. The expected messages show that a cancel posts
    // nothing, an error posts a failure, the chain goes on after both, and the unticked fourth
    // step is skipped.
    fakes[1]->answer = Answer::Error;
    fakes[0]->answer = Answer::Cancel;
    run({true, true, true, false, true});
    EXPECT_EQ(shared, (std::vector<std::string>{"Email", "Photos", "iTunes", "Evernote"}));
    EXPECT_EQ(messages, (std::vector<std::string>{"Sharing to Photos failed",
                                                  "Sharing to iTunes completed successfully",
                                                  "Sharing to Evernote completed successfully"}));
    EXPECT_EQ(finished, 1);
}

TEST_F(SharingChainTest, ADestinationThatNeverAnswersCountsAsFailedAfterItsTimeout) {
    fakes[2]->answer = Answer::Never;
    run({false, false, true, true, false});
    EXPECT_EQ(shared, (std::vector<std::string>{"iTunes"}));
    // One unit short of the timeout, the chain is still on step 2 and has not finished.
    env.advance(fakes[2]->answerTimeout() - 1);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(chain->currentStep(), 2);

    // The last unit reaches the timeout, so step 2 counts as failed and the chain moves on to the
    // next ticked step.
    env.advance(1);
    env.runUntilIdle();
    EXPECT_EQ(shared, (std::vector<std::string>{"iTunes", "DropBox"}));
    EXPECT_EQ(messages.front(), "Sharing to iTunes failed");
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(fakes[2]->isSharing());

    // A late answer changes nothing.
    fakes[2]->pending->done();
    env.runUntilIdle();
    EXPECT_EQ(finished, 1);
    // The two messages are the timeout failure and the next step's success; the late done added
    // neither.
    EXPECT_EQ(messages.size(), 2u);
}

TEST_F(SharingChainTest, ALateAnswerFromAnEarlierDestinationDoesNotMoveTheChain) {
    // iTunes times out; while DropBox is still at work, iTunes answers.
    fakes[2]->answer = Answer::Never;
    fakes[3]->answer = Answer::Never;
    run({false, false, true, true, true});
    // Advancing by exactly the timeout is enough for the chain to give up on step 2.
    env.advance(fakes[2]->answerTimeout());
    env.runUntilIdle();
    ASSERT_EQ(chain->currentStep(), 3);

    // This completion belongs to step 2, while the chain is now on step 3, so it must be ignored.
    fakes[2]->pending->done();
    env.runUntilIdle();
    EXPECT_EQ(chain->currentStep(), 3);
    EXPECT_EQ(shared, (std::vector<std::string>{"iTunes", "DropBox"}));
    EXPECT_EQ(messages, std::vector<std::string>{"Sharing to iTunes failed"});

    // DropBox's own answer still moves it on.
    fakes[3]->pending->done();
    env.runUntilIdle();
    EXPECT_EQ(shared, (std::vector<std::string>{"iTunes", "DropBox", "Evernote"}));
    EXPECT_EQ(finished, 1);
}

TEST_F(SharingChainTest, NoTimeoutCountsWhileTheUserHasTheShareInHand) {
    fakes[0]->answer = Answer::Never;
    fakes[0]->waitingForUser = true;
    run({true, false, false, false, false});
    // Ten timeouts pass while the fake reports that it is waiting for the user, and the chain
    // still has not finished.
    env.advance(fakes[0]->answerTimeout() * 10);
    EXPECT_EQ(finished, 0);

    // The user sends: the timeout counts from then.
    fakes[0]->userSends();
    env.advance(fakes[0]->answerTimeout() - 1);
    EXPECT_EQ(finished, 0);
    // Two more units pass the timeout counted from userSends, so the silent destination now counts
    // as failed.
    env.advance(2);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(messages, std::vector<std::string>{"Sharing to Email failed"});
}

} // namespace
