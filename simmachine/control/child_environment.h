#pragma once

#include <string>
#include <utility>
#include <vector>

// This process's environment block with the variables set to the values
// given, an empty value leaving a variable out: no value of theirs that this
// process has leaks into the child. For CreateProcessW with
// CREATE_UNICODE_ENVIRONMENT.
std::wstring ChildEnvironment(const std::vector<std::pair<std::wstring, std::wstring>>& variables);
