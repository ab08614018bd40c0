#include "multi_sz.h"

namespace {

wchar_t FoldAscii(wchar_t c) { return (c >= L'a' && c <= L'z') ? wchar_t(c - L'a' + L'A') : c; }

// The length of the entry at list[0], or bound when no terminator comes before it.
std::size_t EntryLength(const wchar_t* list, std::size_t bound) {
    std::size_t length = 0;
    while (length < bound && list[length] != L'\0')
        ++length;
    return length;
}

} // namespace

bool EqualsIgnoringCase(const wchar_t* left, const wchar_t* right) {
    for (;; ++left, ++right) {
        if (FoldAscii(*left) != FoldAscii(*right))
            return false;
        if (*left == L'\0')
            return true;
    }
}

bool IsInMultiSz(const wchar_t* list, const wchar_t* string, std::size_t bound) {
    std::size_t passed = 0;
    while (passed < bound && list[passed] != L'\0') {
        const std::size_t length = EntryLength(list + passed, bound - passed);
        if (length == bound - passed)
            return false;
        if (EqualsIgnoringCase(list + passed, string))
            return true;
        passed += length + 1;
    }
    return false;
}

bool IsFirstInMultiSz(const wchar_t* list, const wchar_t* string, std::size_t bound) {
    return EntryLength(list, bound) < bound && EqualsIgnoringCase(list, string);
}
