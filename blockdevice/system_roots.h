#pragma once

#include <string>

// Where the kernel's sysfs and procfs are read from. Tests hand the readers
// trees they built; sdformat always reads the system's own.
struct SystemRoots {
    std::string sys;
    std::string proc;
};

inline SystemRoots LiveSystemRoots() {
    return {"/sys", "/proc"};
}
