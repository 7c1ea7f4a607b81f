/*
 * Keeps troubles in the order first reported; a kind's flag outlives its place in the queue, so a
 * taken kind is not queued again.
 */
#include "highscores/StoreNotice.h"

#include "app/Application.h"

namespace VQ2 {

void StoreNotice::report(Kind kind)
{
    // The kind's number is the index, so a new Kind needs a larger m_Reported.
    bool& reported = m_Reported[static_cast<int>(kind)];
    if (reported)
        return;
    reported = true;
    m_Queue.push_back(kind);
}

bool StoreNotice::take(Kind& kind)
{
    if (m_Queue.empty())
        return false;
    kind = m_Queue.front();
    m_Queue.erase(m_Queue.begin());
    return true;
}

void reportStoreTrouble(StoreNotice::Kind kind)
{
    if (Application* application = getApplication())
        application->getStoreNotice().report(kind);
}

} // namespace VQ2
