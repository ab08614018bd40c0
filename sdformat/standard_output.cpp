#include "standard_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli_error.h"

void WriteStandardOutput(const std::string& text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t done = ::write(STDOUT_FILENO, data, left);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            throw Failure(std::string("cannot write to standard output: ") +
                          (done < 0 ? std::strerror(errno) : "nothing was written"));
        data += done;
        left -= static_cast<std::size_t>(done);
    }
}
