#pragma once

#include <string>

// The path of this test program, and its folder with a closing backslash: the
// build's bin/ folder, where the shipped binaries and the CARDHUB.DLL
// stand-in lie beside it.
std::wstring OwnPath();
std::wstring OwnFolder();

// The distribution folder beside bin/, dist/, with a closing backslash: what a
// user installs, our CARDHUB.DLL among it.
std::wstring DistributionFolder();
