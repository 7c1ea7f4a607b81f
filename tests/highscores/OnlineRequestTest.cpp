#include "highscores/HighScoreFixtures.h"
#include "highscores/TestServer.h"

#include "highscores/BufferDataWriter.h"
#include "highscores/HighScoreManager.h"
#include "highscores/OnlineHighscoreInfo.h"
#include "highscores/OnlineHighscoreRange.h"
#include "highscores/OnlineHighscoreSubmit.h"
#include "highscores/URLConnection.h"
#include "platform/Platform.h"

#include <algorithm>
#include <chrono>
#include <sys/resource.h>
#include <thread>
#include <vector>

using namespace VQ2;

namespace VQ2Test {
namespace {

// The service and the manager share this key; a submission made with another one is refused.
const char* const kKey = "test submission key";
// The seeded entry at place p is called "Seed p", has the uid 1000 + p and the score (23 - p) *
// 10. The list therefore runs from 230 at place 0 down to 10 at place 22.
constexpr int kSeeded = 23;
constexpr int64_t kFrameMs = 16;

using Clock = std::chrono::steady_clock;

int64_t msSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A piece of the main thread's work, measured as the frame budget sees it: its wall time, and
// whether the thread gave up the processor of its own accord meanwhile (waiting on a lock, a
// join or a sleep) rather than being preempted by a busy machine.
class MainThreadWork {
public:
    // RUSAGE_THREAD counts for the calling thread alone, so an object has to be made and asked on
    // the same thread.
    MainThreadWork() : m_Start(Clock::now()) { ::getrusage(RUSAGE_THREAD, &m_Usage); }
    // Whether the work kept the main thread longer than a frame by waiting.
    bool waitedLongerThanAFrame() const
    {
        rusage now;
        ::getrusage(RUSAGE_THREAD, &now);
        // Both conditions are needed. Time alone would blame the code for a busy machine, and a
        // voluntary switch alone would count a wait of a few microseconds. A piece that took 20 ms
        // without a new voluntary switch passes as not having waited.
        return msSince(m_Start) >= kFrameMs && now.ru_nvcsw > m_Usage.ru_nvcsw;
    }
    int64_t ms() const { return msSince(m_Start); }

private:
    Clock::time_point m_Start;
    rusage m_Usage;
};

class OnlineRequestTest : public HighScoreFixture {
protected:
    void SetUp() override
    {
        HighScoreFixture::SetUp();
        ASSERT_TRUE(server.running()) << "the stand-in service did not start";
        // The same key as the service's, so submissions are accepted unless a test changes it.
        scores.setSubmitKey(kKey);
    }
    void TearDown() override
    {
        // Nothing of the program may end under a worker that was given up.
        EXPECT_TRUE(OnlineHighscoreTask::waitForWorkers(10000));
        HighScoreFixture::TearDown();
    }

    // Runs the manager's frames until its queue is empty; false when that took longer than the
    // limit.
    bool runQueue(int64_t limitMs)
    {
        const Clock::time_point start = Clock::now();
        while (!scores.getRequests().empty()) {
            // The limit is looked at before each update, so a request that never ends makes this
            // return false instead of looping on.
            if (msSince(start) > limitMs)
                return false;
            // Each round reports one nominal frame of 16 ms, however long the sleep really took.
            scores.update(static_cast<int32_t>(kFrameMs));
            std::this_thread::sleep_for(std::chrono::milliseconds(kFrameMs));
        }
        return true;
    }

    // Whether the workers of all requests have ended (this program runs no other threads).
    static bool onlyTheMainThreadWithin(int64_t limitMs)
    {
        const Clock::time_point start = Clock::now();
        while (threadCount() > 1 && msSince(start) < limitMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Counted once more after the loop, so the answer is right whether the loop ended by the
        // count or by the limit.
        return threadCount() == 1;
    }

    // Members are destroyed in reverse order, so the manager and the requests in its queue go
    // before the service they talk to.
    TestServer server{kKey, kSeeded};
    HighScoreManager scores{"game", "1.0"};
    std::shared_ptr<SharedFactory> entries = HighScoreEntry::_Factory::make(nullptr);
};

TEST_F(OnlineRequestTest, AConnectionDeliversTheBodyOfASuccessfulReplyOnly)
{
    // Seed 2 has the uid 1002 and stands at place 2, which is the value looked for in the reply
    // below.
    const std::string query = "?game=game&mode=0&action=info&name=Seed%202&uid=1002";
    struct Case {
        std::string address;
        bool withWriter;
        int64_t maxBody;
        int32_t state;
        bool body;
    };
    // A body without a writer is dropped and the transfer still finishes. A limit of 16 bytes
    // fails the request before anything is delivered, whereas an error status fails it with a
    // body. With no service at the address there is neither success nor body.
    const Case cases[] = {
        {server.address("ok") + query, true, URLConnection::kDefaultMaxBodyBytes, URLConnection::Finished, true},
        {server.address("ok") + query, false, URLConnection::kDefaultMaxBodyBytes, URLConnection::Finished, false},
        {server.address("ok") + query, true, 16, URLConnection::Failed, false},
        {server.address("500") + query, true, URLConnection::kDefaultMaxBodyBytes, URLConnection::Failed, true},
        {server.address("nosuchmode") + query, true, URLConnection::kDefaultMaxBodyBytes, URLConnection::Failed, true},
        {TestServer::absentAddress() + query, true, URLConnection::kDefaultMaxBodyBytes, URLConnection::Failed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        BufferDataWriter body;
        URLConnection connection;
        connection.url.parse(c.address);
        connection.writer = c.withWriter ? &body : nullptr;
        connection.maxBodyBytes = c.maxBody;
        connection.perform();
        EXPECT_EQ(connection.getState(), c.state);
        EXPECT_FALSE(connection.hasHandle());
        EXPECT_EQ(!body.empty(), c.body);
        if (c.state == URLConnection::Finished && c.body) {
            const std::string text(body.data(), static_cast<size_t>(body.size()));
            EXPECT_NE(text.find("<Integer id=\"place\" value=\"2\"/>"), std::string::npos) << text;
        }
        // A connection is made for one request.
        connection.perform();
        // The second run fails even where the first one finished, so a connection cannot be used
        // again.
        EXPECT_EQ(connection.getState(), URLConnection::Failed);
    }
}

TEST_F(OnlineRequestTest, AConnectionEndsAtItsTimeOutOrWhenToldToStop)
{
    for (bool told : {false, true}) {
        SCOPED_TRACE(told ? "told to stop" : "time-out");
        std::atomic<bool> stop{false};
        URLConnection connection;
        connection.url.parse(server.address("slow") + "?game=game&action=info");
        // When told to stop, the time-out is a minute, far past the limit checked below, so only
        // the flag can end the transfer in time.
        connection.timeoutMs = told ? 60000 : 300;
        connection.stop = &stop;
        // The thread is made in both rounds and does nothing in the time-out one, so that both
        // share the same join.
        std::thread teller([&] {
            if (told) {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                stop.store(true);
            }
        });
        const Clock::time_point start = Clock::now();
        connection.perform();
        // The thread refers to locals of this round, and destroying it unjoined would terminate
        // the program, so it is joined before anything else.
        teller.join();
        EXPECT_EQ(connection.getState(), URLConnection::Failed);
        // libcurl looks at the stop flag at least once a second.
        EXPECT_LT(msSince(start), 300 + 1500);
    }
}

TEST_F(OnlineRequestTest, APageOfTheListComesBackAsEntriesByPlace)
{
    // The pointer is kept here because the queue lets go of the request once it is done, and the
    // results are read after that.
    auto page = scores.requestRange(server.address("ok"), 20, 5000, entries);
    EXPECT_EQ(page->getUrl().toString(), server.address("ok") + "?game=game&mode=0&action=range&start=20&count=10");
    ASSERT_TRUE(runQueue(10000));
    ASSERT_TRUE(page->isDone());
    EXPECT_FALSE(page->isFailed());
    const OnlineHighscoreRange::Results results = page->getResults();
    // Ten entries were asked for from place 20 on, but the list ends at place 22, so a short page
    // is a success and not a failure.
    ASSERT_EQ(results.size(), 3u);
    for (int place = 20; place < 23; ++place) {
        ASSERT_EQ(results.count(place), 1u) << place;
        const HighScoreEntryPtr& entry = results.at(place);
        EXPECT_EQ(entry->getPlace(), place);
        EXPECT_EQ(entry->getName().bytes(), "Seed " + std::to_string(place));
        EXPECT_EQ(entry->getUid(), 1000 + place);
        // At place 20, for instance, the score is (23 - 20) * 10 = 30.
        EXPECT_EQ(entry->getScore(), (kSeeded - place) * 10);
    }
}

TEST_F(OnlineRequestTest, ASubmittedScoreIsFoundAtItsPlace)
{
    HighScoreEntry entry(scores.getUid(), "Zoë Ann", 95);
    auto submit = scores.submitScore(server.address("ok"), entry);
    const std::string uid = std::to_string(scores.getUid());
    const std::string query = submit->getUrl().getQueryString();
    // The query is compared in two pieces, before and after the score parameter, because the check
    // value it carries depends on this installation's number.
    EXPECT_EQ(query.substr(0, query.find("&score=")), "game=game&mode=0&action=nodup");
    // The space is sent as %20 and the ë as its two UTF-8 bytes. The plain score follows at the
    // end as s.
    EXPECT_EQ(query.substr(query.find("&noresponse=")), "&noresponse=true&name=Zo%C3%AB%20Ann&uid=" + uid + "&s=95");

    auto info = scores.requestInfo(server.address("ok"), "Zoë Ann", scores.getUid());
    EXPECT_EQ(info->getUrl().getQueryString(), "game=game&mode=0&action=info&name=Zo%C3%AB%20Ann&uid=" + uid);
    // Started and waited for, as the game does, without the queue's rest after a submission.
    submit->start();
    // The submission has to be over before the info request starts; otherwise the count could
    // still be that of the seeded list.
    ASSERT_TRUE(submit->waitForEnd(OnlineHighscoreSubmit::kTimeoutMs));
    EXPECT_TRUE(submit->isDone() && !submit->isFailed());
    info->start();
    ASSERT_TRUE(info->waitForEnd(OnlineHighscoreInfo::kTimeoutMs));
    ASSERT_TRUE(info->isDone());
    EXPECT_FALSE(info->isFailed());
    // Fourteen seeded scores (230 down to 100) rank before 95.
    EXPECT_EQ(info->getCount(), kSeeded + 1);
    // Places count from 0, so fourteen better scores put this one at 14.
    EXPECT_EQ(info->getPlace(), 14);
}

TEST_F(OnlineRequestTest, AScorePast32BitsIsSubmittedAndListedWhole)
{
    const int64_t wide = int64_t(4000) * 1000000 + 59;
    HighScoreEntry entry(scores.getUid(), "Wide", wide);
    auto submit = scores.submitScore(server.address("ok"), entry);
    // The address is made along with the request, so the number can be checked before anything is
    // sent.
    EXPECT_NE(submit->getUrl().getQueryString().find("&s=4000000059"), std::string::npos);
    submit->start();
    ASSERT_TRUE(submit->waitForEnd(OnlineHighscoreSubmit::kTimeoutMs));
    EXPECT_TRUE(submit->isDone() && !submit->isFailed());

    // Started by hand after the submission has ended, so the page includes the new score and does
    // not wait for the queue's rest.
    auto page = scores.requestRange(server.address("ok"), 0, 5000, entries);
    page->start();
    ASSERT_TRUE(page->waitForEnd(5000));
    ASSERT_FALSE(page->isFailed());
    const OnlineHighscoreRange::Results results = page->getResults();
    ASSERT_EQ(results.count(0), 1u);
    EXPECT_EQ(results.at(0)->getName().bytes(), "Wide") << "ranked above every 32-bit score";
    EXPECT_EQ(results.at(0)->getScore(), wide);
}

TEST_F(OnlineRequestTest, ASubmissionWithoutTheRightCheckValueIsRefused)
{
    HighScoreEntry entry(scores.getUid(), "Cheater", 1000000);
    // Only the manager's key changes, while the service goes on checking with its own. It has to
    // change before the submission is made, since the check value is already part of the URL by
    // then.
    scores.setSubmitKey("another key");
    auto submit = scores.submitScore(server.address("ok"), entry);
    submit->start();
    EXPECT_TRUE(submit->waitForEnd(OnlineHighscoreSubmit::kTimeoutMs));
    EXPECT_TRUE(submit->isDone());
    // A submission reads no reply, so the refusal has to reach it as a failed transfer.
    EXPECT_TRUE(submit->isFailed());

    auto info = scores.requestInfo(server.address("ok"), "Cheater", scores.getUid());
    info->start();
    ASSERT_TRUE(info->waitForEnd(OnlineHighscoreInfo::kTimeoutMs));
    EXPECT_FALSE(info->isFailed());
    // The question itself succeeds; the unchanged count and the place -1 show that the refused
    // score was not stored.
    EXPECT_EQ(info->getCount(), kSeeded);
    EXPECT_EQ(info->getPlace(), -1) << "not in the list";
}

TEST_F(OnlineRequestTest, EveryFailingServiceEndsTheRequestWithinItsTimeOutWithoutHoldingTheMainThread)
{
    struct Mode {
        std::string address;
        bool submitFails; // a submission reads no reply: only the transfer can fail it
    };
    // The garbage, empty and malformed replies are complete transfers with a body that cannot be
    // read as an answer. They fail a page and an info request, but not a submission.
    const Mode modes[] = {
        {server.address("slow"), true},   {server.address("500"), true},        {server.address("garbage"), false},
        {server.address("empty"), false}, {server.address("malformed"), false}, {TestServer::absentAddress(), true},
    };
    constexpr int32_t kRangeTimeoutMs = 1500;
    struct Started {
        std::shared_ptr<OnlineHighscoreTask> request;
        bool fails;
        std::string what;
        // Below zero means still open; the loop writes the time here once, in the first frame that
        // finds the request done.
        int64_t endedMs = -1;
    };
    std::vector<Started> started;
    HighScoreEntry entry(scores.getUid(), "Ann", 5);
    for (const Mode& mode : modes) {
        started.push_back(
            {scores.requestRange(mode.address, 0, kRangeTimeoutMs, entries), true, "range " + mode.address});
        started.push_back({scores.requestInfo(mode.address, "Seed 1", 1001), true, "info " + mode.address});
        started.push_back({scores.submitScore(mode.address, entry), mode.submitFails, "submit " + mode.address});
    }
    // The game's way: start each request, then look at it once a frame and give up a request
    // that has run for its time-out.
    const Clock::time_point start = Clock::now();
    int waitingFrames = 0;
    // Starting them by hand lets all eighteen, three for each of the six modes, run at the same
    // time; the queue would take them one after another.
    for (Started& each : started)
        each.request->start();
    // The outer limit ends the loop even if a request never does, and the check on endedMs then
    // names that request.
    for (bool open = true; open && msSince(start) < 15000;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kFrameMs));
        // Made after the sleep, because the sleep is itself a voluntary switch and would count
        // against the frame.
        const MainThreadWork frame;
        open = false;
        for (Started& each : started) {
            // Time is taken from the request's own start and limit. A killed request is done at
            // once, so the next condition notes its end in the same frame.
            if (each.endedMs < 0 && !each.request->isDone() &&
                Platform::milliseconds() - each.request->getStartMs() >=
                    static_cast<uint64_t>(each.request->getTimeoutMs()))
                each.request->kill();
            if (each.endedMs < 0 && each.request->isDone())
                each.endedMs = msSince(start);
            open = open || each.endedMs < 0;
        }
        waitingFrames += frame.waitedLongerThanAFrame() ? 1 : 0;
    }
    for (const Started& each : started) {
        SCOPED_TRACE(each.what);
        ASSERT_GE(each.endedMs, 0) << "never ended";
        EXPECT_EQ(each.request->isFailed(), each.fails);
        // Within a frame or so of its time-out: never left hanging.
        EXPECT_LE(each.endedMs, each.request->getTimeoutMs() + 500);
    }
    const MainThreadWork release;
    started.clear();
    EXPECT_FALSE(release.waitedLongerThanAFrame())
        << "releasing requests whose workers still run: " << release.ms() << " ms";
    EXPECT_EQ(waitingFrames, 0) << "frames in which the main thread waited longer than a frame";
}

TEST_F(OnlineRequestTest, GivingUpOrReleasingARunningRequestWaitsForNothing)
{
    // The thread count can only show what this test leaves behind if it begins with the main
    // thread alone.
    ASSERT_TRUE(onlyTheMainThreadWithin(10000)) << "workers of earlier tests still run";
    std::vector<std::shared_ptr<OnlineHighscoreTask>> killed;
    std::vector<std::shared_ptr<OnlineHighscoreTask>> released;
    for (int i = 0; i < 4; ++i) {
        killed.push_back(scores.requestInfo(server.address("slow"), "Seed 1", 1001));
        // Made without the manager, so the vector holds the only lasting reference and clearing it
        // really ends the requests. Those in the other vector are also in the manager's queue.
        released.push_back(std::make_shared<OnlineHighscoreRange>("game", server.address("slow"), 0, 5000, entries));
    }
    for (auto& request : killed)
        request->start();
    for (auto& request : released)
        request->start();
    // Every worker is inside its transfer by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (auto& request : killed) {
        ASSERT_TRUE(request->isRunning());
        const MainThreadWork kill;
        request->kill();
        EXPECT_FALSE(kill.waitedLongerThanAFrame()) << kill.ms() << " ms";
        // The request is done and failed as soon as kill returns, even though its worker may still
        // be inside the transfer. That is why kill need not wait.
        EXPECT_TRUE(request->isDone() && request->isFailed());
        EXPECT_FALSE(request->isRunning());
    }
    const MainThreadWork release;
    // Destroys four requests whose workers are still running; a destructor that joined its worker
    // would show up here as a long wait.
    released.clear();
    EXPECT_FALSE(release.waitedLongerThanAFrame()) << release.ms() << " ms";
    // The killed ones leave the queue at once.
    scores.update(16);
    // One update clears all four killed requests, not one in each frame.
    EXPECT_TRUE(scores.getRequests().empty());
    // The workers end on their own, touching nothing that is gone.
    EXPECT_TRUE(onlyTheMainThreadWithin(10000));
}

// A request given up and dropped the moment it started: its worker may not have begun yet, and
// must still find what it works on.
TEST_F(OnlineRequestTest, ARequestDroppedAsItStartsLeavesItsWorkerNothingThatIsGone)
{
    ASSERT_TRUE(onlyTheMainThreadWithin(10000)) << "workers of earlier tests still run";
    for (int i = 0; i < 100; ++i) {
        // The pointer ends with each round, so a running request is dropped straight after its
        // start. Odd rounds kill it first, even ones leave that to its destruction.
        auto request = std::make_shared<OnlineHighscoreRange>("game", server.address("slow"), 0, 5000, entries);
        request->start();
        if (i % 2)
            request->kill();
    }
    EXPECT_TRUE(onlyTheMainThreadWithin(10000));
}

TEST_F(OnlineRequestTest, WaitingForARequestEndsItAtTheWaitsTimeOut)
{
    auto info = scores.requestInfo(server.address("slow"), "Seed 1", 1001);
    info->start();
    // A wait that runs out does more than return false: it gives the request up, which is
    // therefore done and failed afterwards. The count stays at the -1 it began with.
    EXPECT_FALSE(info->waitForEnd(400));
    EXPECT_TRUE(info->isDone());
    EXPECT_TRUE(info->isFailed());
    EXPECT_FALSE(info->isRunning());
    EXPECT_EQ(info->getCount(), -1);
}

TEST_F(OnlineRequestTest, TheQueueRunsOneRequestAtATimeAndRestsAfterASubmission)
{
    HighScoreEntry entry(scores.getUid(), "Ann", 5);
    // The queue holds three requests in this order: a page that can only time out, a submission,
    // and a question about the score submitted. Each depends on the one before it leaving the
    // queue.
    auto slow = scores.requestRange(server.address("slow"), 0, 300, entries);
    auto submit = scores.submitScore(server.address("ok"), entry);
    auto info = scores.requestInfo(server.address("ok"), "Ann", scores.getUid());

    scores.update(16);
    EXPECT_TRUE(slow->isRunning());
    // A start time of 0 means that the request has not been started.
    EXPECT_EQ(submit->getStartMs(), 0u) << "waits its turn";
    // The slow page is given up at its time-out; then the submission runs.
    const Clock::time_point start = Clock::now();
    // The test never calls kill; the manager's own update gives up the slow page after its 300 ms
    // and moves on.
    while (!submit->isDone() && msSince(start) < 10000) {
        scores.update(16);
        std::this_thread::sleep_for(std::chrono::milliseconds(kFrameMs));
    }
    EXPECT_TRUE(slow->isDone() && slow->isFailed());
    ASSERT_TRUE(submit->isDone());
    EXPECT_FALSE(submit->isFailed());
    scores.update(16);
    // This update finds the submission done, takes it off the queue and sets the pause. The frame
    // that sets the pause takes nothing from it yet.
    EXPECT_EQ(scores.getPauseMs(), HighScoreManager::kSubmitPauseMs);
    EXPECT_EQ(scores.getRequests().size(), 1);
    // During the pause only the pause counts down.
    scores.update(3000);
    scores.update(3000);
    // Two steps of 3000 ms leave 2000, so the whole pause is 8000 ms. The info request is still
    // unstarted although it is first in the queue.
    EXPECT_EQ(scores.getPauseMs(), 2000);
    EXPECT_EQ(info->getStartMs(), 0u);
    // Uses up the rest of the pause exactly, and by the frame after it the info request has been
    // started.
    scores.update(2000);
    scores.update(16);
    EXPECT_GT(info->getStartMs(), 0u);
    ASSERT_TRUE(runQueue(10000));
    EXPECT_FALSE(info->isFailed());
    // The score 5 is below the lowest seeded one, 10, so it stands behind all 23, at place 23
    // counted from 0.
    EXPECT_EQ(info->getPlace(), kSeeded) << "the score submitted goes last";
}

TEST_F(OnlineRequestTest, TwoHundredRequestsLeaveNoThreadOrSocketBehind)
{
    ASSERT_TRUE(onlyTheMainThreadWithin(10000)) << "workers of earlier tests still run";
    // Counted when no worker is left, so the number includes only the sockets that stay open in
    // any case, such as the service's own.
    const int socketsBefore = socketCount();
    const std::string addresses[] = {server.address("ok"), server.address("slow"), server.address("500"),
                                     TestServer::absentAddress()};
    int succeeded = 0;
    for (int batch = 0; batch < 10; ++batch) {
        std::vector<std::shared_ptr<OnlineHighscoreRange>> requests;
        for (int i = 0; i < 20; ++i) {
            const int kind = i % 4;
            // The slow address, kind 1, gets 200 ms so that each batch reaches its time-out soon;
            // the other kinds have ample time to end by themselves.
            requests.push_back(
                std::make_shared<OnlineHighscoreRange>("game", addresses[kind], i, kind == 1 ? 200 : 5000, entries));
            requests.back()->start();
        }
        // Each is dropped as soon as it is done; a slow one is given up at its time-out.
        while (!requests.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kFrameMs));
            for (auto& request : requests) {
                const uint64_t ran = Platform::milliseconds() - request->getStartMs();
                if (!request->isDone() && ran >= static_cast<uint64_t>(request->getTimeoutMs()))
                    request->kill();
                if (request->isDone()) {
                    succeeded += request->isFailed() ? 0 : 1;
                    // Only empties the slot. Erasing here would upset the loop over the vector, so
                    // the empty pointers are removed after it.
                    request.reset();
                }
            }
            requests.erase(std::remove(requests.begin(), requests.end(), nullptr), requests.end());
        }
    }
    // Only the first of the four addresses succeeds: 5 of the 20 requests in each batch, times 10
    // batches.
    EXPECT_EQ(succeeded, 50);
    // Workers that were given up end on their own, within libcurl's next progress check.
    EXPECT_TRUE(onlyTheMainThreadWithin(10000));
    // Compared last, because a worker that still runs may hold its socket open.
    EXPECT_EQ(socketCount(), socketsBefore);
}

TEST(OnlineReplyTest, PagesAreReadFromTheHighscoresElement)
{
    struct Case {
        const char* what;
        std::string text;
        int32_t result;
        std::vector<std::string> names; // by place from 20 on
    };
    // The tag of an entry does not matter, as "e" and "Row" are read alike. An empty list has to
    // be an opened and closed element; the short empty tag counts as a failure. In the last case
    // "A" is read before the stray value is met and stays in the results, so a caller must look at
    // the returned number too.
    const Case cases[] = {
        {"three entries",
         "<?xml version=\"1.0\"?>\n<highscores><e uid=\"1\" name=\"A\" score=\"3\"/><e uid=\"2\" name=\"B\" "
         "score=\"2\"/><Row uid=\"3\" name=\"C\" score=\"1\"/></highscores>",
         0,
         {"A", "B", "C"}},
        {"no entries", "<highscores></highscores>", 0, {}},
        {"no highscores element", "<scores><e uid=\"1\" name=\"A\" score=\"3\"/></scores>", -1, {}},
        {"an empty-element tag", "<highscores/>", -1, {}},
        {"not XML", "<highscores><e uid=\"1\" name=\"A\"", -1, {}},
        {"a value among the entries",
         "<highscores><e uid=\"1\" name=\"A\" score=\"3\"/><Integer value=\"4\"/></highscores>",
         -1,
         {"A"}},
    };
    HighScoreEntry::_Factory factory;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OnlineHighscoreRange::Results results;
        EXPECT_EQ(OnlineHighscoreRange::readReply(c.text, 20, factory, results), c.result);
        ASSERT_EQ(results.size(), c.names.size());
        for (size_t i = 0; i < c.names.size(); ++i) {
            // Places follow from the position in the page: the start, 20, plus the index. The uids
            // in the texts run from 1, hence place - 19 below.
            const int32_t place = 20 + static_cast<int32_t>(i);
            EXPECT_EQ(results.at(place)->getName().bytes(), c.names[i]);
            EXPECT_EQ(results.at(place)->getPlace(), place);
            EXPECT_EQ(results.at(place)->getUid(), place - 19);
        }
    }
}

TEST(OnlineReplyTest, InfoNeedsACountAndMayLackAPlace)
{
    struct Case {
        const char* text;
        int32_t result;
        int32_t count;
        int32_t place;
    };
    // The name of the outer element does not matter, and a number may be an attribute or the
    // element's text. A count given as an attribute of the outer element is not taken. In that
    // case the place stays -1 as well, although the reply has one, so nothing is handed out
    // without a count.
    const Case cases[] = {
        {"<info><Integer id=\"count\" value=\"12\"/><Integer id=\"place\" value=\"3\"/></info>", 0, 12, 3},
        {"<anything><Integer id=\"count\">7</Integer></anything>", 0, 7, -1},
        {"<info count=\"5\"><Integer id=\"place\" value=\"3\"/></info>", -1, -1, -1},
        {"<info><Integer id=\"count\" value=\"12\"", -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Both start at -1, so a value that the reader did not set can be told from one it read.
        int32_t count = -1;
        int32_t place = -1;
        EXPECT_EQ(OnlineHighscoreInfo::readReply(c.text, count, place), c.result);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(place, c.place);
    }
}

} // namespace
} // namespace VQ2Test
