#pragma once

// A command-line tool run as a shell runs it, with its arguments as bytes (no text type between, so
// that arguments that are not UTF-8 reach it as they are), SIGINT and SIGTERM at their default
// actions whatever the test process has, and standard output and error together in one file. Plain
// POSIX; header only.

#include <chrono>
#include <cstdio>
#include <csignal>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace spawnedTool
{
class Process
{
public:
    // `workingFolder`: where it runs; empty for the test's own.
    Process(const std::string& program, const std::vector<std::string>& arguments,
            const std::string& workingFolder = {})
        : output(std::tmpfile(), &std::fclose)
    {
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fileno(output.get()), STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fileno(output.get()), STDERR_FILENO);
        if (!workingFolder.empty())
            posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t interrupts;
        sigemptyset(&interrupts);
        sigaddset(&interrupts, SIGINT);
        sigaddset(&interrupts, SIGTERM);
        posix_spawnattr_setsigdefault(&attributes, &interrupts);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        if (output == nullptr || ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ) != 0)
            pid = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }

    ~Process()
    {
        if (running())
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t id() const { return pid; }

    bool running()
    {
        if (pid <= 0 || ended)
            return false;
        ended = ::waitpid(pid, &status, WNOHANG) == pid;
        return !ended;
    }

    // Waits for the end and returns the wait status (WIFEXITED, WTERMSIG, ...); -1 when it did not
    // start or outlived a generous time-out that only a hanging tool reaches (it is then killed).
    int wait(std::chrono::seconds timeout = std::chrono::seconds(300))
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (running())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return pid > 0 ? status : -1;
    }

    // What it wrote so far, standard output and error together.
    std::string said() const
    {
        std::string text;
        std::rewind(output.get());
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, output.get())) > 0;)
            text.append(buffer, n);
        return text;
    }

private:
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> output;
    pid_t pid = -1;
    bool ended = false;
    int status = 0;
};

// Runs `program` to its end: its exit code (128 + the signal's number when a signal ended it, as a
// shell shows it; -1 when it did not start or hung) and what it said.
inline int run(const std::string& program, const std::vector<std::string>& arguments, std::string& said,
               const std::string& workingFolder = {})
{
    Process process(program, arguments, workingFolder);
    const int status = process.wait();
    said = process.said();
    if (status == -1)
        return -1;
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}
} // namespace spawnedTool
