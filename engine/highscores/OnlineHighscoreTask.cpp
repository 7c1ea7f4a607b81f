#include "highscores/OnlineHighscoreTask.h"

#include "core/PropertyStore.h"
#include "highscores/BufferDataWriter.h"
#include "highscores/URLConnection.h"
#include "platform/Platform.h"

#include <algorithm>
#include <thread>

namespace VQ2 {

namespace {

// The workers of requests that have not ended yet.
std::atomic<int> g_Workers{0};

} // namespace

OnlineHighscoreTask::Job::Job(const std::string& gameName, const std::string& address, const std::string& action,
                              int32_t timeoutMs)
    : gameName(gameName), timeoutMs(timeoutMs)
{
    url.parse(address);
    url.addParameter("game", gameName);
    url.addParameter("mode", 0);
    url.addParameter("action", action);
}

int32_t OnlineHighscoreTask::Job::get(iDataWriter* writer)
{
    URLConnection connection;
    connection.writer = writer;
    connection.timeoutMs = timeoutMs;
    connection.stop = &stop;
    {
        std::lock_guard<std::mutex> lock(mutex);
        connection.url = url;
    }
    connection.perform();
    return connection.getState();
}

int32_t OnlineHighscoreTask::Job::fetch(std::string& text)
{
    BufferDataWriter buffer;
    if (get(&buffer) == URLConnection::Failed || buffer.empty())
        return -1;
    // The text ends at the first zero byte.
    buffer.push_back('\0');
    text = buffer.data();
    return 0;
}

void OnlineHighscoreTask::Job::finish(int32_t result)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (done.load())
        return;
    failed.store(result != 0);
    done.store(true);
}

void OnlineHighscoreTask::Job::giveUp()
{
    stop.store(true);
    std::lock_guard<std::mutex> lock(mutex);
    if (done.load())
        return;
    failed.store(true);
    done.store(true);
}

OnlineHighscoreTask::OnlineHighscoreTask(std::shared_ptr<Job> job) : m_Job(std::move(job)) {}

OnlineHighscoreTask::~OnlineHighscoreTask()
{
    // The worker reaches for the job through this object only as it begins: let it take the job
    // first, even when the request was given up before its worker was scheduled. That takes no
    // longer than the system needs to schedule a new thread.
    while (m_WorkerMade && !m_Job->taken.load())
        std::this_thread::yield();
    if (!isRunning())
        return;
    m_Job->stop.store(true);
    abandon();
}

void OnlineHighscoreTask::start()
{
    if (m_Started || m_Job->done.load())
        return;
    m_Started = true;
    m_Job->startMs.store(Platform::milliseconds());
    VQThread::start();
    // A worker that ran to its end already took the job.
    m_WorkerMade = isRunning() || m_Job->taken.load();
}

void OnlineHighscoreTask::kill()
{
    m_Job->giveUp();
    abandon();
}

int32_t OnlineHighscoreTask::perform()
{
    return m_Job->perform();
}

uint32_t OnlineHighscoreTask::run()
{
    // From here on the worker touches only the job: this object may be gone before it ends.
    const std::shared_ptr<Job> job = m_Job;
    ++g_Workers;
    job->taken.store(true);
    job->finish(job->perform());
    --g_Workers;
    return 0;
}

bool OnlineHighscoreTask::waitForWorkers(int64_t timeoutMs)
{
    const uint64_t start = Platform::milliseconds();
    while (g_Workers.load() > 0) {
        if (Platform::milliseconds() - start >= static_cast<uint64_t>(std::max<int64_t>(timeoutMs, 0)))
            return false;
        Platform::sleepMilliseconds(1);
    }
    return true;
}

URL OnlineHighscoreTask::getUrl() const
{
    std::lock_guard<std::mutex> lock(m_Job->mutex);
    return m_Job->url;
}

int32_t OnlineHighscoreTask::parseReply(const std::string& text, PropertyStore& store)
{
    return store.parse(text) ? 0 : -1;
}

} // namespace VQ2
