// Wildcard patterns for window and web-view labels, page addresses and file-system paths.
//
// Syntax: "?" matches one character, "*" a run of characters, "**" (two or more stars) a run
// that may also cross "/" when matching paths, "[abc]", "[a-z]" and "[!abc]" one character of,
// or not of, a class. A "]" directly after "[" or "[!" belongs to the class, so "[]]" matches
// "]", and "[*]" or "[?]" match the star or the question mark themselves. There is no escape
// character, so that Windows-style and POSIX paths read the same.
#pragma once

#include "base/result.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace shell::acl {

// Why a pattern did not compile: the byte offset where the fault was found and what it is.
struct PatternError {
    std::size_t position = 0;
    std::string message;

    bool operator==(const PatternError&) const = default;
};

// "Pattern syntax error near position 3: invalid range pattern".
std::string to_string(const PatternError& error);

class Pattern {
public:
    // Compiles the text once; matching afterwards never fails.
    static base::Result<Pattern, PatternError> compile(std::string_view text);

    const std::string& source() const { return source_; }

    // Matches the whole text; every wildcard may match any character, "/" included.
    bool matches(std::string_view text) const;
    // Matches the whole path; "?", "*" and classes stop at "/", only "**" crosses it.
    bool matches_path(std::string_view path) const;

    // Two patterns are the same when they were compiled from the same text.
    bool operator==(const Pattern& other) const { return source_ == other.source_; }

private:
    enum class Kind { literal, any_char, star, double_star, char_class };
    struct Range {
        unsigned char low;
        unsigned char high;
    };
    struct Token {
        Kind kind = Kind::literal;
        unsigned char literal = 0;
        bool negated = false;
        std::vector<Range> ranges;
    };

    bool match(std::string_view text, bool path) const;
    static bool fits(const Token& token, unsigned char c, bool path);

    std::string source_;
    std::vector<Token> tokens_;
};

} // namespace shell::acl
