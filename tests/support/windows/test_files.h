#pragma once

#include <string>

// The path of this test program, and its folder with a closing backslash: the
// build's bin/ folder, where the shipped binaries and the CARDHUB.DLL
// stand-in lie beside it.
std::wstring OwnPath();
std::wstring OwnFolder();

// The folder of the shipped binaries with a closing backslash, where a test
// finds them as the shipped builds left them: the 32-bit Windows test
// build's bin/. That is this program's own folder in that build; a program of
// the 64-bit test build, whose folder is x64/bin/ inside it, finds there the
// 64-bit extension beside the 32-bit formatter, as installed.
std::wstring ShippedFolder();

// The distribution folder beside bin/, dist/, with a closing backslash: what a
// user installs, our CARDHUB.DLL among it.
std::wstring DistributionFolder();
