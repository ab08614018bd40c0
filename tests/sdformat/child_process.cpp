#include "child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

extern char** environ;

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File CaptureFile() {
    File file(std::tmpfile());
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

ProcessResult RunProcess(const std::vector<std::string>& argv, int errFd, int outFd) {
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    const File out = CaptureFile();
    const File err = CaptureFile();
    SpawnActions actions;
    actions.Open(STDIN_FILENO, "/dev/null", O_RDONLY);
    actions.Redirect(outFd >= 0 ? outFd : fileno(out.get()), STDOUT_FILENO);
    actions.Redirect(errFd >= 0 ? errFd : fileno(err.get()), STDERR_FILENO);

    pid_t pid = 0;
    if (::posix_spawnp(&pid, args[0], actions.Get(), nullptr, args.data(), environ) != 0)
        throw std::runtime_error("cannot start " + argv[0]);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        throw std::runtime_error("waitpid failed for " + argv[0]);

    ProcessResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadAll(out.get());
    result.err = ReadAll(err.get());
    return result;
}
