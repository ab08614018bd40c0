#pragma once

#include <string>

// Answers one request of the control channel (see control_protocol.h) on the
// machine of this process: the reply. Waits without the machine held, so
// that the program runs on meanwhile.
std::string AnswerControlRequest(const std::string& request);
