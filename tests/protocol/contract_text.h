#pragma once
// What the contract tests compare: the server's texts as the host reads them
// (UTF-8), and the bytes it wrote as the lines a host splits them into.
#include <sstream>
#include <string>
#include <vector>

#include "toolkit/shared_text.h"
#include "toolkit/text_conversion.h"

inline std::string Utf8(const CWideString& text) {
    const CNarrowString utf8 = WideToUtf8(text.Text() ? text.Text() : L"");
    return utf8.Text() ? utf8.Text() : "";
}

inline std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::istringstream stream(bytes);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}
