// Permissions do not stop root, and the tests run as root on CI: to see what a user
// without the right to a file gets, run the step in a child that has given up root.
#pragma once

#include <functional>
#include <string>

// Runs step in a child process as user and group 65534 (nobody) when running as root,
// in this process otherwise, and returns what the step returned; kCannotDropRoot when
// the child could not change its user.
std::string RunWithoutRoot(const std::function<std::string()>& step);

extern const char* const kCannotDropRoot;
