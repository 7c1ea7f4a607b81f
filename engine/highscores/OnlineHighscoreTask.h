#pragma once
// One request to the online high-score service, made on a worker thread of its own: the base of
// the page, place and submit requests.

#include "core/VQThread.h"
#include "highscores/URL.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace VQ2 {

class PropertyStore;
class iDataWriter;

// Held by shared pointer; the main thread starts it, then waits for it or polls isDone. A
// request that runs past its time-out is given up, never killed: its worker is told to stop
// (libcurl notices at its next progress call) and left to end on its own. Everything the worker
// touches lives in the request's Job, which the worker holds too, so the request object may go
// at any time without waiting for it.
class OnlineHighscoreTask : public VQThread {
public:
    // The part of a request that its worker works on.
    class Job {
    public:
        Job(const std::string& gameName, const std::string& address, const std::string& action, int32_t timeoutMs);
        virtual ~Job() = default;
        Job(const Job&) = delete;
        Job& operator=(const Job&) = delete;

        // Makes the request; 0 on success, negative on failure.
        virtual int32_t perform() = 0;
        // The GET of the address, its body to the writer when one is given; the connection's
        // final state (URLConnection::Finished or Failed).
        int32_t get(iDataWriter* writer);
        // The GET of the address; the body (which must not be empty) in text. 0, or -1.
        int32_t fetch(std::string& text);
        // Sets done, and failed when the result is not 0, unless the request has ended already.
        void finish(int32_t result);
        // Ends the request as failed unless it has ended already, and tells the worker to stop.
        void giveUp();

        // Guards the address and the outcome while the worker and the main thread share them.
        std::mutex mutex;
        URL url;
        const std::string gameName;
        const int32_t timeoutMs;
        std::atomic<bool> done{false};
        std::atomic<bool> failed{false};
        // Read by libcurl's progress check.
        std::atomic<bool> stop{false};
        // Set by the worker once it holds the job.
        std::atomic<bool> taken{false};
        std::atomic<uint64_t> startMs{0};
    };

    ~OnlineHighscoreTask() override;

    // Starts the worker once; a request is made for one run, and one that ended (killed before
    // it started) is not started.
    void start() override;
    // Ends the request as done and failed and gives its worker up; it does not wait.
    void kill() override;
    // The request of the kind, made on the calling thread.
    int32_t perform();

    bool isDone() const { return m_Job->done.load(); }
    bool isFailed() const { return m_Job->failed.load(); }
    // The request address, copied under the request's lock.
    URL getUrl() const;
    const std::string& getGameName() const { return m_Job->gameName; }
    int32_t getTimeoutMs() const { return m_Job->timeoutMs; }
    // The system timer's milliseconds when the worker was started; 0 before.
    uint64_t getStartMs() const { return m_Job->startMs.load(); }

    // 0 when the text parses as XML into the store, else -1.
    static int32_t parseReply(const std::string& text, PropertyStore& store);

    // Waits until the workers of all requests, those given up included, have ended, or the
    // time-out passed; whether they have. For the end of the program, so that nothing it tears
    // down is still in use by a worker.
    static bool waitForWorkers(int64_t timeoutMs);

protected:
    explicit OnlineHighscoreTask(std::shared_ptr<Job> job);
    uint32_t run() override;

    const std::shared_ptr<Job> m_Job;

private:
    bool m_Started = false;
    // A worker thread was made; it calls run() on this object once, as it begins.
    bool m_WorkerMade = false;
};

} // namespace VQ2
