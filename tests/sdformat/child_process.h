#pragma once

#include <string>
#include <vector>

struct ProcessResult {
    int exitCode = -1; // -1 when the process did not exit normally
    std::string out;
    std::string err;
};

// Runs a program (no shell between) and waits for it. The program is looked
// up on PATH unless it holds a slash. stderr goes to errFd and stdout to
// outFd when one is given (its text in the result stays empty), else each is
// captured.
ProcessResult RunProcess(const std::vector<std::string>& argv, int errFd = -1, int outFd = -1);
