#pragma once

#include <memory>

namespace VQ2 {

// GL objects are made and deleted on the thread that owns the context. Image data may die on
// the resource loader's thread, so a deletion asked for elsewhere is queued and carried out at
// the start of the next frame. Names of a context that is gone are dropped, not deleted.
class GLObjectQueue {
public:
    enum Kind { kTexture, kFramebuffer };

    // The calling thread owns the new current context; names of earlier contexts become stale.
    static void contextCreated();
    // The context is about to go: pending deletions run now, later ones are dropped.
    static void contextDestroyed();
    static unsigned generation();
    static bool onOwnerThread();
    static void deleteObject(Kind kind, unsigned name, unsigned generation);
    // Runs queued deletions; owner thread only.
    static void runPending();
};

// One GL object name, deleted when the last holder lets go.
class GLName {
public:
    GLName(GLObjectQueue::Kind kind, unsigned name)
        : m_Kind(kind), m_Name(name), m_Generation(GLObjectQueue::generation())
    {
    }
    ~GLName() { GLObjectQueue::deleteObject(m_Kind, m_Name, m_Generation); }
    GLName(const GLName&) = delete;
    GLName& operator=(const GLName&) = delete;

    unsigned get() const { return m_Name; }
    // Made in the current context (not in one destroyed since).
    bool isCurrent() const { return m_Generation == GLObjectQueue::generation(); }

private:
    GLObjectQueue::Kind m_Kind;
    unsigned m_Name;
    unsigned m_Generation;
};

} // namespace VQ2
