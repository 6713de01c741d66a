#pragma once
#include <string>
#include <vector>

// Runs a program to its end with standard input closed and collects what it
// printed. exitCode is the exit status, or 128 + signal when it was killed.
struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

ProcessResult runProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment = {});
