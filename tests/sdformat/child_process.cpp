#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace {

std::FILE* CaptureFile() {
    std::FILE* file = std::tmpfile();
    if (!file)
        throw std::runtime_error("tmpfile failed");
    return file;
}

std::string ReadAll(std::FILE* file) {
    std::string text;
    std::rewind(file);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, n);
    return text;
}

// Owns the spawn file actions.
class SpawnActions {
public:
    SpawnActions() { ::posix_spawn_file_actions_init(&m_actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    ~SpawnActions() { ::posix_spawn_file_actions_destroy(&m_actions); }

    void Redirect(int fromFd, int toFd) {
        if (::posix_spawn_file_actions_adddup2(&m_actions, fromFd, toFd) != 0)
            throw std::runtime_error("posix_spawn_file_actions_adddup2 failed");
    }
    void Open(int fd, const char* path, int flags) {
        if (::posix_spawn_file_actions_addopen(&m_actions, fd, path, flags, 0) != 0)
            throw std::runtime_error("posix_spawn_file_actions_addopen failed");
    }
    const posix_spawn_file_actions_t* Get() const { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, int errFd, int outFd)
    : m_program(argv.at(0)), m_out(CaptureFile()), m_err(CaptureFile()) {
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    SpawnActions actions;
    actions.Open(STDIN_FILENO, "/dev/null", O_RDONLY);
    actions.Redirect(outFd >= 0 ? outFd : fileno(m_out.get()), STDOUT_FILENO);
    actions.Redirect(errFd >= 0 ? errFd : fileno(m_err.get()), STDERR_FILENO);
    if (::posix_spawnp(&m_pid, args[0], actions.Get(), nullptr, args.data(), environ) != 0)
        throw std::runtime_error("cannot start " + m_program);
}

ChildProcess::~ChildProcess() {
    if (m_pid == 0)
        return;
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
}

void ChildProcess::Signal(int signal) const {
    if (m_pid == 0 || ::kill(m_pid, signal) != 0)
        throw std::runtime_error("cannot signal " + m_program);
}

ProcessResult ChildProcess::Wait() {
    int status = 0;
    if (m_pid == 0 || ::waitpid(m_pid, &status, 0) != m_pid)
        throw std::runtime_error("waitpid failed for " + m_program);
    m_pid = 0;

    ProcessResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadAll(m_out.get());
    result.err = ReadAll(m_err.get());
    return result;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, int errFd, int outFd) {
    return ChildProcess(argv, errFd, outFd).Wait();
}
