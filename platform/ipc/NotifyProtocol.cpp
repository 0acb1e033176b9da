/*
 * Defines the text of the channel: a record is one line "ZVN1 token name wParam lParam\n" with
 * single blanks, and an address is "token:path". The Format functions build these forms, and the
 * Parse functions accept only them. IsNotifyWord is the shared rule for tokens and names on both
 * sides; a refusal shows up as an empty string, nullopt or false.
 */
#include "platform/ipc/NotifyProtocol.h"

#include <charconv>
#include <vector>

namespace zar {

namespace {

constexpr std::string_view kRecordTag = "ZVN1";

// Splits at every single blank, so "a  b" yields "a", "", "b", and the empty word then fails its
// check. A blank at the very end adds no word.
std::vector<std::string_view> SplitBlanks(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t end = line.find(' ', at);
        const std::size_t stop = end == std::string_view::npos ? line.size() : end;
        words.push_back(line.substr(at, stop - at));
        at = stop + 1;
    }
    return words;
}

// The whole text must be consumed: "12x" and "" fail, and so does a value outside T's range.
template <class T>
bool ReadWhole(std::string_view text, T& value) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

// Allows 1 to maxLength bytes from '!' to '~' except ':'. Without the colon, the split at the
// first colon in ParseNotifyAddress is unambiguous.
bool IsNotifyWord(std::string_view word, std::size_t maxLength) {
    if (word.empty() || word.size() > maxLength) return false;
    for (char c : word)
        if (c <= ' ' || c > '~' || c == ':') return false;
    return true;
}

// A record of token "ab", name "Done", wParam 5 and lParam -1 becomes "ZVN1 ab Done 5 -1\n".
std::string FormatNotifyRecord(const NotifyRecord& record) {
    if (!IsNotifyWord(record.token, kMaxNotifyTokenLength) ||
        !IsNotifyWord(record.name, kMaxNotifyNameLength))
        return {};
    std::string line;
    line.reserve(kMaxNotifyRecordLength);
    line.append(kRecordTag).append(" ").append(record.token).append(" ").append(record.name);
    line.append(" ").append(std::to_string(record.wParam));
    line.append(" ").append(std::to_string(record.lParam)).append("\n");
    return line;
}

std::optional<NotifyRecord> ParseNotifyRecord(std::string_view line) {
    // A line of kMaxNotifyRecordLength or more is refused before splitting, matching the limit at
    // which the server cuts a writer off.
    if (line.size() >= kMaxNotifyRecordLength) return std::nullopt;
    const std::vector<std::string_view> words = SplitBlanks(line);
    if (words.size() != 5 || words[0] != kRecordTag) return std::nullopt;
    NotifyRecord record;
    if (!IsNotifyWord(words[1], kMaxNotifyTokenLength) ||
        !IsNotifyWord(words[2], kMaxNotifyNameLength) || !ReadWhole(words[3], record.wParam) ||
        !ReadWhole(words[4], record.lParam))
        return std::nullopt;
    record.token.assign(words[1]);
    record.name.assign(words[2]);
    return record;
}

std::string FormatNotifyAddress(std::string_view token, std::string_view socketPath) {
    std::string value(token);
    value.append(":").append(socketPath);
    return value;
}

// Splits at the first colon only, so the path may itself hold colons; an empty path is refused.
bool ParseNotifyAddress(std::string_view value, std::string& token, std::string& socketPath) {
    const std::size_t colon = value.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view t = value.substr(0, colon);
    const std::string_view path = value.substr(colon + 1);
    if (!IsNotifyWord(t, kMaxNotifyTokenLength) || path.empty()) return false;
    token.assign(t);
    socketPath.assign(path);
    return true;
}

}  // namespace zar
