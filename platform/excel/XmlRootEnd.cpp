/*
 * Runs a small state machine over XML markup so that RootEnded can tell whether a text, fed in
 * blocks of any size, reached the close of its root element with nothing but white space after it.
 * Feed jumps with memchr over runs of characters that cannot change the state. It then hands the
 * one deciding character to Take, which moves between states, counts open elements in depth_ and
 * sets rootEnded_ or broken_. All state survives between Feed calls, so a tag cut across two
 * blocks is picked up where the last block stopped. Once broken_ is set, Feed ignores the rest of
 * its input.
 */
#include "platform/excel/XmlRootEnd.h"

#include <cstring>

namespace zar {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

void XmlRootEnd::Feed(const char* data, std::size_t size) {
    const char* end = data + size;
    while (data < end && !broken_) {
        // What only the character that ends it changes is skipped in one step: the text between
        // tags, a quoted value, an end tag's name, and a start tag's name and attributes up to a
        // quote or its end (of which only whether the last character was a slash counts).
        const auto size = static_cast<std::size_t>(end - data);
        const void* next = nullptr;
        switch (state_) {
            case State::Text:
                // After the root has ended, nothing is skipped: each character reaches Take, so
                // any non-space text after the root sets broken_.
                if (rootEnded_) break;
                next = std::memchr(data, '<', size);
                if (!next) return;
                data = static_cast<const char*>(next);
                break;
            case State::Quoted:
                next = std::memchr(data, quote_, size);
                if (!next) return;
                data = static_cast<const char*>(next);
                break;
            case State::EndTag:
                next = std::memchr(data, '>', size);
                if (!next) return;
                data = static_cast<const char*>(next);
                break;
            case State::StartTag: {
                const char* at = data;
                while (at != end && *at != '>' && *at != '"' && *at != '\'') ++at;
                // Skipped characters never reach Take, so slash_ is set here from the last one.
                // For "<a/>" the scan stops at '>' with slash_ true, and Take then ends a root at
                // depth 0.
                if (at != data) slash_ = at[-1] == '/';
                // With no '>' or quote in this block, slash_ is kept, so a block that starts with
                // '>' still uses it.
                if (at == end) return;
                data = at;
                break;
            }
            default:
                break;
        }
        Take(*data++);
    }
}

void XmlRootEnd::Take(char c) {
    // The two characters before this one, for the ends "?>", "-->" and "]]>".
    const char last = last_;
    const char beforeLast = beforeLast_;
    beforeLast_ = last_;
    last_ = c;
    switch (state_) {
        case State::Text:
            if (c == '<')
                state_ = State::Open;
            else if (rootEnded_ && !IsSpace(c))
                broken_ = true;
            return;
        case State::Open:
            if (c == '/') {
                state_ = State::EndTag;
            } else if (c == '?') {
                state_ = State::Instruction;
                // Without this, the '?' of "<?" itself would count as the '?' before '>'.
                last_ = 0;  // "<?>" ends nothing
            } else if (c == '!') {
                state_ = State::Bang;
                bangChars_ = 0;
            } else if (rootEnded_) {
                broken_ = true;  // a second root
            } else {
                state_ = State::StartTag;
                slash_ = false;
            }
            return;
        case State::StartTag:
            if (c == '"' || c == '\'') {
                quote_ = c;
                state_ = State::Quoted;
            } else if (c == '>') {
                // "<a>" opens one level; a self-closing tag at depth 0 is a whole root on its own.
                if (!slash_)
                    ++depth_;
                else if (depth_ == 0)
                    rootEnded_ = true;
                state_ = State::Text;
            } else {
                slash_ = c == '/';
            }
            return;
        case State::Quoted:
            if (c == quote_) state_ = State::StartTag;
            return;
        case State::EndTag:
            if (c != '>') return;
            // Closing more than was opened breaks the text. "<r><c></c></r>" goes to depths 1, 2,
            // 1, 0 and ends the root at the last '>'.
            if (--depth_ < 0) broken_ = true;
            if (depth_ == 0) rootEnded_ = true;
            state_ = State::Text;
            return;
        case State::Bang:
            // "<!--" a comment, "<![" a section, anything else a declaration.
            if (bangChars_ == 0 && c == '[') {
                state_ = State::Section;
            } else if (bangChars_ == 1 && c == '-' && last == '-') {
                state_ = State::Comment;
                // Clears the opener's dashes, which would otherwise count as the "--" before a
                // '>'.
                last_ = beforeLast_ = 0;  // "<!-->" ends nothing
            } else if (c == '>') {
                state_ = State::Text;
            } else if (++bangChars_ > 1 || c != '-') {
                state_ = State::Declaration;
            }
            return;
        case State::Comment:
            if (c == '>' && last == '-' && beforeLast == '-') state_ = State::Text;
            return;
        case State::Section:
            if (c == '>' && last == ']' && beforeLast == ']') state_ = State::Text;
            return;
        case State::Declaration:
            if (c == '>') state_ = State::Text;
            return;
        case State::Instruction:
            if (c == '>' && last == '?') state_ = State::Text;
            return;
    }
}

bool XmlRootEnd::RootEnded() const {
    // Requiring the Text state means an unfinished comment, tag or instruction at the end fails
    // the check.
    return rootEnded_ && !broken_ && depth_ == 0 && state_ == State::Text;
}

}  // namespace zar
