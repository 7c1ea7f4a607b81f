#pragma once
// An X server of a run's own (Xvfb), so that whole-game runs go side by side with the other window
// tests: without a window manager every new window takes the input focus of its server, and a
// game that loses the focus pauses.

#include <csignal>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace VQ2Test {

class PrivateDisplay {
public:
    // Starts the server; name() stays empty when it cannot (no Xvfb on the machine).
    PrivateDisplay()
    {
        int ends[2];
        if (pipe(ends) != 0)
            return;
        const std::string fd = std::to_string(ends[1]);
        const char* const argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen",  "0",
                                    "1280x1024x24", "-nolisten",  "tcp",      "-noreset", nullptr};
        m_Pid = fork();
        if (m_Pid == 0) {
            // The server ends with the test, however the test ends.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(ends[0]);
            const int quiet = open("/dev/null", O_WRONLY);
            if (quiet >= 0)
                dup2(quiet, 2);
            execvp(argv[0], const_cast<char* const*>(argv));
            _exit(127);
        }
        close(ends[1]);
        if (m_Pid < 0) {
            close(ends[0]);
            return;
        }
        // The server writes its display number once it takes connections.
        std::string number;
        pollfd wait{ends[0], POLLIN, 0};
        char c = 0;
        while (poll(&wait, 1, 20000) > 0 && read(ends[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(ends[0]);
        if (!number.empty() && c == '\n')
            m_Name = ":" + number;
    }
    ~PrivateDisplay()
    {
        if (m_Pid <= 0)
            return;
        kill(m_Pid, SIGTERM);
        waitpid(m_Pid, nullptr, 0);
    }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // The display's name for DISPLAY (":7"), empty when the server did not start.
    const std::string& name() const { return m_Name; }

private:
    pid_t m_Pid = -1;
    std::string m_Name;
};

} // namespace VQ2Test
