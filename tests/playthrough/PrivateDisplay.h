#pragma once
// An X server of a run's own (Xvfb), so that whole-game runs go side by side with the other window
// tests: without a window manager every new window takes the input focus of its server, and a
// game that loses the focus pauses.

#include <csignal>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace VQ2Test {

class PrivateDisplay {
public:
    // Starts the server and waits until it takes connections, however long that takes; when it
    // ends before, name() stays empty and error() says why.
    PrivateDisplay()
    {
        int ends[2];
        if (pipe(ends) != 0) {
            m_Error = "no pipe for the server's display number";
            return;
        }
        // What the server says goes to a file of its own, read back when it does not start.
        FILE* said = std::tmpfile();
        const std::string fd = std::to_string(ends[1]);
        const char* const argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen",  "0",
                                    "1280x1024x24", "-nolisten",  "tcp",      "-noreset", nullptr};
        m_Pid = fork();
        if (m_Pid == 0) {
            // The server ends with the test, however the test ends.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(ends[0]);
            const int quiet = said ? fileno(said) : open("/dev/null", O_WRONLY);
            if (quiet >= 0)
                dup2(quiet, 2);
            execvp(argv[0], const_cast<char* const*>(argv));
            const char why[] = "Xvfb could not be run\n";
            [[maybe_unused]] const ssize_t told = write(2, why, sizeof(why) - 1);
            _exit(127);
        }
        close(ends[1]);
        if (m_Pid < 0) {
            close(ends[0]);
            m_Error = "no process for the server";
        } else {
            // The server writes its display number once it takes connections; the pipe ends
            // without one when the server ends first.
            std::string number;
            char c = 0;
            ssize_t got = 0;
            while ((got = read(ends[0], &c, 1)) == 1 && c != '\n')
                number += c;
            close(ends[0]);
            if (!number.empty() && got == 1)
                m_Name = ":" + number;
            else
                m_Error = "Xvfb ended before it took connections: " + saidBy(said);
        }
        if (said)
            std::fclose(said);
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
    // Why the server did not start.
    const std::string& error() const { return m_Error; }

private:
    static std::string saidBy(FILE* said)
    {
        std::string text;
        if (!said)
            return text;
        std::rewind(said);
        for (int c; (c = std::fgetc(said)) != EOF;)
            text += static_cast<char>(c);
        return text;
    }

    pid_t m_Pid = -1;
    std::string m_Name;
    std::string m_Error;
};

} // namespace VQ2Test
