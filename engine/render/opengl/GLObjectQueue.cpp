/*
 * Routes GL deletions to the thread that owns the context. One mutex guards the owner, the alive
 * flag and the waiting names, while a generation number, raised when a context is created and
 * again when it goes, exposes stale names. A current name is deleted at once on the owner thread
 * and queued on another.
 */
#include "render/opengl/GLObjectQueue.h"

#include <GL/glew.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace VQ2 {

namespace {

struct Pending {
    GLObjectQueue::Kind kind;
    unsigned name;
};

std::mutex g_Mutex;
std::vector<Pending> g_Pending;
std::thread::id g_Owner;
std::atomic<unsigned> g_Generation{1};
bool g_ContextAlive = false;

void deleteNow(GLObjectQueue::Kind kind, unsigned name)
{
    if (kind == GLObjectQueue::kTexture)
        glDeleteTextures(1, &name);
    else if (glDeleteFramebuffers)
        glDeleteFramebuffers(1, &name);
}

} // namespace

void GLObjectQueue::contextCreated()
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Owner = std::this_thread::get_id();
    g_Generation += 1;
    // GL reuses numbers, so an old name could hit an object of the new context.
    g_Pending.clear();
    g_ContextAlive = true;
}

void GLObjectQueue::contextDestroyed()
{
    // Called before locking, since runPending takes the same non-recursive mutex.
    runPending();
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Generation += 1;
    g_ContextAlive = false;
}

unsigned GLObjectQueue::generation()
{
    return g_Generation.load();
}

bool GLObjectQueue::onOwnerThread()
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    return g_ContextAlive && g_Owner == std::this_thread::get_id();
}

void GLObjectQueue::deleteObject(Kind kind, unsigned name, unsigned objectGeneration)
{
    if (name == 0)
        return;
    std::unique_lock<std::mutex> lock(g_Mutex);
    // A name made in generation 2 is dropped once contextDestroyed has raised the count to 3.
    if (!g_ContextAlive || objectGeneration != g_Generation.load())
        return;
    if (g_Owner == std::this_thread::get_id()) {
        lock.unlock();
        deleteNow(kind, name);
        return;
    }
    g_Pending.push_back({kind, name});
}

void GLObjectQueue::runPending()
{
    std::vector<Pending> pending;
    {
        std::lock_guard<std::mutex> lock(g_Mutex);
        if (!g_ContextAlive || g_Owner != std::this_thread::get_id())
            return;
        // Swapped out under the lock, so other threads can queue while GL deletes.
        pending.swap(g_Pending);
    }
    for (const Pending& p : pending)
        deleteNow(p.kind, p.name);
}

} // namespace VQ2
