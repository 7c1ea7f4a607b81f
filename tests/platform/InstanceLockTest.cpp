/*
 * Checks that one copy of a game holds a lock in a folder, that later copies are turned away, and
 * that each such attempt leaves the holder a request to raise its window. The lock is tried within
 * one process, across a fork and through Application, whose lock is also reachable as a
 * process-wide pointer.
 */
#include "platform/InstanceLock.h"
#include "app/Application.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

using namespace VQ2;
using Platform::InstanceLock;
using VQ2Test::TempDir;

TEST(InstanceLock, ASecondCopyIsKeptOutAndKnocksOnTheFirst)
{
    TempDir dir;
    InstanceLock first(dir.path());
    ASSERT_EQ(first.acquire("Farwander"), InstanceLock::Result::Acquired);
    EXPECT_FALSE(first.takeRaiseRequest());

    // Both objects live in one process, so the lock must tell holders apart there too, which
    // record locks owned by a process would not do.
    InstanceLock second(dir.path());
    EXPECT_EQ(second.acquire("Farwander"), InstanceLock::Result::HeldElsewhere);
    EXPECT_FALSE(second.isHeld());
    EXPECT_TRUE(first.takeRaiseRequest());
    EXPECT_FALSE(first.takeRaiseRequest()); // once per knock

    // Another game id is another lock.
    InstanceLock other(dir.path());
    EXPECT_EQ(other.acquire("Other game"), InstanceLock::Result::Acquired);
}

TEST(InstanceLock, TheLockGoesWithItsHolder)
{
    TempDir dir;
    {
        InstanceLock first(dir.path());
        ASSERT_EQ(first.acquire("game"), InstanceLock::Result::Acquired);
    }
    InstanceLock next(dir.path());
    EXPECT_EQ(next.acquire("game"), InstanceLock::Result::Acquired);
}

TEST(InstanceLock, AnotherProcessIsKeptOut)
{
    TempDir dir;
    InstanceLock first(dir.path());
    ASSERT_EQ(first.acquire("game"), InstanceLock::Result::Acquired);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstanceLock second(dir.path());
        // _exit skips the destructors of the objects copied by fork, so the child neither removes
        // the parent's folder nor runs the remaining tests.
        _exit(second.acquire("game") == InstanceLock::Result::HeldElsewhere ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(first.takeRaiseRequest());
}

TEST(InstanceLock, GameIdsBecomeSafeFileNames)
{
    EXPECT_EQ(InstanceLock::fileNameFor("My Game/2"), "My_Game_2");
    // The slash becomes an underscore, and this name with a leading dot gets "game" in front, so
    // it is neither a path nor a hidden file.
    EXPECT_EQ(InstanceLock::fileNameFor("../x"), "game.._x");
    EXPECT_EQ(InstanceLock::fileNameFor(""), "game");
    EXPECT_EQ(InstanceLock::fileNameFor("<untitled>"), "_untitled_");
}

TEST(InstanceLock, AMissingFolderFails)
{
    InstanceLock lock("/nonexistent-vq2-folder");
    EXPECT_EQ(lock.acquire("game"), InstanceLock::Result::Failed);
}

TEST(ApplicationSingleInstance, TheSecondApplicationStopsAndTheFirstIsAskedToRaise)
{
    TempDir dir;
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    // Copied before setenv, which may invalidate the pointer from getenv.
    const std::string savedValue = saved ? saved : "";
    setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    {
        Application first("none.xml");
        first.setGameId("single");
        EXPECT_FALSE(first.checkSingleInstance());
        EXPECT_TRUE(first.isRunning());
        ASSERT_NE(Platform::currentInstanceLock(), nullptr);

        Application second("none.xml");
        second.setGameId("single");
        EXPECT_TRUE(second.checkSingleInstance());
        EXPECT_FALSE(second.isRunning());
        EXPECT_TRUE(Platform::currentInstanceLock()->takeRaiseRequest());
    }
    EXPECT_EQ(Platform::currentInstanceLock(), nullptr);
    if (saved)
        setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}
