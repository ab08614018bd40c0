#pragma once

#include <sys/types.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct ProcessResult {
    int exitCode = -1; // -1 when the process did not exit normally
    std::string out;
    std::string err;
};

// A program started with no shell between. The program is looked up on PATH
// unless it holds a slash. stderr goes to errFd and stdout to outFd when one
// is given (its text in the result stays empty), else each is captured. A
// child that was not waited for is killed and reaped when the object goes.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv, int errFd = -1, int outFd = -1);
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    void Signal(int signal) const;
    ProcessResult Wait();

private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    using File = std::unique_ptr<std::FILE, FileCloser>;

    std::string m_program;
    File m_out;
    File m_err;
    pid_t m_pid = 0;
};

// Starts a program and waits for it.
ProcessResult RunProcess(const std::vector<std::string>& argv, int errFd = -1, int outFd = -1);
