#pragma once

// The control channel's end inside the program (control_protocol.h): a pipe
// named after the process and a thread that answers it until the process
// ends. False when the pipe or the thread cannot be made, or another holds
// the name.
bool StartControlServer();
