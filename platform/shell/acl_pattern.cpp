/*
 * Turns wildcard text into a list of tokens once, then tests strings against that list. Compiling
 * is the step that can fail, and it reports the byte offset of the fault. Both public match
 * methods run the same walk and differ in one flag, which decides whether "/" is special. The walk
 * deals with star tokens itself and asks fits about the tokens that consume one byte.
 */
#include "acl_pattern.h"

namespace shell::acl {

std::string to_string(const PatternError& error) {
    return "Pattern syntax error near position " + std::to_string(error.position) + ": " +
           error.message;
}

base::Result<Pattern, PatternError> Pattern::compile(std::string_view text) {
    Pattern pattern;
    pattern.source_ = std::string(text);
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        Token token;
        if (c == '?') {
            token.kind = Kind::any_char;
            ++i;
        } else if (c == '*') {
            std::size_t run = 0;
            while (i < text.size() && text[i] == '*') {
                ++run;
                ++i;
            }
            // The whole run of stars becomes one token, so "***" compiles to the same single token
            // as "**".
            token.kind = run == 1 ? Kind::star : Kind::double_star;
        } else if (c == '[') {
            const std::size_t open = i;
            token.kind = Kind::char_class;
            ++i;
            if (i < text.size() && text[i] == '!') {
                token.negated = true;
                ++i;
            }
            // A "]" right after the opening belongs to the class; any later one closes it.
            bool first = true;
            bool closed = false;
            // A closing bracket must follow at least one member, so "[]" and "[!]" run to the end
            // of the text and are reported as unclosed.
            while (i < text.size()) {
                if (text[i] == ']' && !first) {
                    closed = true;
                    ++i;
                    break;
                }
                first = false;
                const auto low = static_cast<unsigned char>(text[i]);
                // A "-" makes a range only with a character other than "]" after it. In "[a-]" the
                // "a" and the "-" are therefore two members, each stored as a range of one.
                if (i + 2 < text.size() && text[i + 1] == '-' && text[i + 2] != ']') {
                    const auto high = static_cast<unsigned char>(text[i + 2]);
                    if (high < low) {
                        // The offset is that of the range's low end, so "[z-a]" reports position
                        // 1.
                        return std::unexpected(PatternError{i, "invalid range in character class"});
                    }
                    token.ranges.push_back({low, high});
                    i += 3;
                } else {
                    token.ranges.push_back({low, low});
                    ++i;
                }
            }
            if (!closed) {
                return std::unexpected(PatternError{open, "unclosed character class"});
            }
        } else {
            token.literal = static_cast<unsigned char>(c);
            ++i;
        }
        pattern.tokens_.push_back(std::move(token));
    }
    return pattern;
}

bool Pattern::matches(std::string_view text) const {
    return match(text, false);
}

bool Pattern::matches_path(std::string_view path) const {
    return match(path, true);
}

bool Pattern::fits(const Token& token, unsigned char c, bool path) {
    switch (token.kind) {
    case Kind::literal:
        return c == token.literal;
    case Kind::any_char:
        return !(path && c == '/');
    case Kind::char_class: {
        if (path && c == '/') {
            return false;
        }
        bool inside = false;
        for (const Range& range : token.ranges) {
            if (range.low <= c && c <= range.high) {
                inside = true;
                break;
            }
        }
        // Negation flips the result. The "/" test above comes first, so "[!a]" does not match "/"
        // in a path either.
        return inside != token.negated;
    }
    case Kind::star:
    case Kind::double_star:
        break;
    }
    return false;
}

// Walks the tokens over the set of text positions reachable so far; this takes time in
// proportion to pattern length times text length, whatever the stars, so a hostile label or
// path cannot make a check slow.
bool Pattern::match(std::string_view text, bool path) const {
    const std::size_t n = text.size();
    std::vector<char> reachable(n + 1, 0);
    std::vector<char> next(n + 1, 0);
    reachable[0] = 1;
    for (const Token& token : tokens_) {
        // The branch for single-byte tokens leaves next[0] unwritten, so without clearing, a stale
        // start position from an earlier token would count as reachable.
        std::fill(next.begin(), next.end(), 0);
        if (token.kind == Kind::star || token.kind == Kind::double_star) {
            const bool crosses = token.kind == Kind::double_star || !path;
            for (std::size_t j = 0; j <= n; ++j) {
                // A star may match nothing (reachable[j]) or take one more byte after a position
                // it already reached (next[j - 1]). For "*" on the path "a/b" positions 0 and 1
                // are set and the "/" stops the run, so position 3 stays unset and the match
                // fails; "**" sets all four.
                next[j] = reachable[j] || (j > 0 && next[j - 1] && (crosses || text[j - 1] != '/'));
            }
        } else {
            for (std::size_t j = 0; j < n; ++j) {
                next[j + 1] =
                    reachable[j] && fits(token, static_cast<unsigned char>(text[j]), path);
            }
        }
        reachable.swap(next);
    }
    // The match covers the whole text because the last position must be reachable. An empty
    // pattern leaves only position 0 set and so matches only empty text.
    return reachable[n] != 0;
}

} // namespace shell::acl
