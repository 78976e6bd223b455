/*
 * Turns each word file into a list of code-point strings that a name can be searched for directly.
 * Languages loads the lists through Load, which splits the file into lines, decodes each one and
 * keeps it only if it passes the plain-word test. A bad line costs only itself, while an
 * unreadable file costs its whole list.
 */
#include "online/profane_word_list.h"

#include <utf8proc.h>

#include <optional>
#include <string_view>

#include "engine/files.h"
#include "engine/log.h"

namespace game {
namespace {

// Decodes UTF-8; nothing when the bytes are not well-formed.
std::optional<std::u32string> Decode(std::string_view text) {
    std::u32string out;
    auto* p = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(text.size());
    while (left > 0) {
        utf8proc_int32_t cp = 0;
        auto n = utf8proc_iterate(p, left, &cp);
        // Stopping on zero as well as on errors matters: with n at 0 neither p nor left would move
        // and the loop would not end.
        if (n <= 0) return std::nullopt;
        out.push_back(static_cast<char32_t>(cp));
        p += n;
        left -= n;
    }
    return out;
}

bool IsPlainWord(const std::u32string& word) {
    // An empty word would be found at position 0 of every name.
    if (word.empty()) return false;
    for (char32_t c : word) {
        if (c == U' ' || c == U'\t' || c == U'.' || c == U'_') return false;
        if (static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c))) != c)
            return false;
    }
    return true;
}

}  // namespace

ProfaneWordList::Language ProfaneWordList::Load(const std::string& name,
                                                const std::string& fileName) {
    Language language{name, {}};
    auto path = engine::Paths::AssetsDir() / "profanity" / fileName;
    auto text = engine::Files::Read(path);
    if (!text) {
        engine::Log::Errorf("name filter: word list {} is missing; {} names pass unchecked",
                            path.string(), name);
        return language;
    }
    size_t start = 0;
    int lineNumber = 0;
    // The <= lets a last line without a newline through and ends the loop after it: "ab\ncd" has
    // size 5, so start runs 0, 3, 6. A final newline only adds an empty line, which is skipped.
    while (start <= text->size()) {
        size_t end = text->find('\n', start);
        if (end == std::string::npos) end = text->size();
        std::string_view line(text->data() + start, end - start);
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty()) {
            auto word = Decode(line);
            if (word && IsPlainWord(*word)) {
                language.words.push_back(std::move(*word));
            } else {
                engine::Log::Errorf("name filter: {} line {} is not a plain lower-case word",
                                    path.string(), lineNumber);
            }
        }
        start = end + 1;
    }
    return language;
}

const std::array<ProfaneWordList::Language, 3>& ProfaneWordList::Languages() {
    // Initialised once and never changed afterwards, so pointers to its words stay valid while the
    // program runs.
    static const std::array<Language, 3> languages = {
        Load("English", "english.txt"),
        Load("Russian", "russian.txt"),
        Load("Finnish", "finnish.txt"),
    };
    return languages;
}

}  // namespace game
