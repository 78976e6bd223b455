/*
 * Searches a text for listed words in two forms, lower-cased and normalised, and maps each hit
 * back to the characters it covers. Bytes are decoded to code points that remember their offsets,
 * lower-casing keeps positions, and normalising records where each surviving character came from.
 * Find stops at the first word, while Filter repeats the search on its own masked result until
 * nothing is left or the pass limit is reached.
 */
#include "online/profanity_filter.h"

#include <utf8proc.h>

#include <vector>

#include "online/profane_word_list.h"

namespace game {
namespace {

// Bounds the loop in Filter even when the mask character itself spells a listed word, which each
// pass would then find again.
constexpr int kMaxPasses = 16;

// One character of the text: its code point and where its bytes lie.
struct Char {
    char32_t cp;
    size_t offset;
    size_t length;
};

// Ill-formed bytes each become one U+FFFD, so every byte is accounted for.
std::vector<Char> Decode(std::string_view text) {
    std::vector<Char> out;
    out.reserve(text.size());
    auto* base = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    size_t i = 0;
    while (i < text.size()) {
        utf8proc_int32_t cp = 0;
        auto n = utf8proc_iterate(base + i, static_cast<utf8proc_ssize_t>(text.size() - i), &cp);
        if (n <= 0) {
            out.push_back({U'\uFFFD', i, 1});
            // Only one byte is skipped, so a valid character right after a bad byte is still
            // decoded.
            ++i;
        } else {
            out.push_back({static_cast<char32_t>(cp), i, static_cast<size_t>(n)});
            i += static_cast<size_t>(n);
        }
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
    utf8proc_uint8_t buffer[4];
    auto n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(cp), buffer);
    // The encoder returns 0 for a value outside the Unicode range; U+FFFD takes three bytes, so it
    // fits the buffer.
    if (n <= 0) n = utf8proc_encode_char(0xFFFD, buffer);
    out.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
}

std::string ToUtf8(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) AppendUtf8(out, c);
    return out;
}

// Simple, culture-free case mapping: one code point to one, so positions in
// the lower-cased text are positions in the original.
std::u32string ToLower(const std::u32string& text) {
    std::u32string out(text.size(), U'\0');
    for (size_t i = 0; i < text.size(); ++i)
        out[i] = static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(text[i])));
    return out;
}

// The normalised text and, for each of its characters, the index of the
// character of the input it came from.
struct Normalised {
    std::u32string text;
    std::vector<size_t> source;
};

// Example: "b.4d" gives the text "bad" with source {0, 2, 3}; the dot is dropped and "4" reads as
// "a".
Normalised Normalise(const std::u32string& input) {
    Normalised n;
    n.text.reserve(input.size());
    n.source.reserve(input.size());
    for (size_t i = 0; i < input.size(); ++i) {
        char32_t c = input[i];
        if (ProfanityFilter::allowedSpecialCharacters.find(c) != std::u32string_view::npos)
            continue;
        // The loop goes on after a replacement, so later entries test the new letter. No entry
        // lists a, e, i or o among its characters, so one character is replaced at most once; an
        // entry that did could chain replacements.
        for (const auto& entry : ProfanityFilter::similarCharacters)
            if (entry.characters.find(c) != std::u32string_view::npos) c = entry.letter;
        n.text.push_back(c);
        n.source.push_back(i);
    }
    return n;
}

// Both forms are needed: normalising turns the Cyrillic "а" into a Latin one, so a listed word
// containing it can match only the lower-cased text. Each word is tried in both forms before the
// next, which keeps list order decisive. The pointer refers to the static lists.
const std::u32string* FindWord(const std::u32string& lower, const Normalised& normalised) {
    bool same = normalised.text == lower;
    for (const auto& language : ProfaneWordList::Languages()) {
        for (const auto& word : language.words) {
            if (lower.find(word) != std::u32string::npos) return &word;
            if (!same && normalised.text.find(word) != std::u32string::npos) return &word;
        }
    }
    return nullptr;
}

std::u32string CodePoints(const std::vector<Char>& chars) {
    std::u32string out;
    out.reserve(chars.size());
    for (const auto& c : chars) out.push_back(c.cp);
    return out;
}

}  // namespace

std::optional<std::string> ProfanityFilter::Find(std::string_view text) {
    auto lower = ToLower(CodePoints(Decode(text)));
    const auto* word = FindWord(lower, Normalise(lower));
    if (!word) return std::nullopt;
    return ToUtf8(*word);
}

std::string ProfanityFilter::Filter(std::string_view text, char32_t mask) {
    auto chars = Decode(text);
    auto current = CodePoints(chars);
    std::vector<bool> masked(current.size(), false);
    bool any = false;

    for (int pass = 0; pass < kMaxPasses; ++pass) {
        auto lower = ToLower(current);
        auto normalised = Normalise(lower);
        const auto* word = FindWord(lower, normalised);
        // The empty check also protects at + len - 1 below, which would wrap around for a length
        // of 0.
        if (!word || word->empty()) break;
        const size_t len = word->size();
        // Every place the word shows: as written or in other case ...
        for (size_t at = lower.find(*word); at != std::u32string::npos;
             at = lower.find(*word, at + 1)) {
            // The search resumes one character further, not one word further, so overlapping hits
            // count: "aa" in "aaa" is found at 0 and 1 and masks all three.
            for (size_t k = at; k < at + len; ++k) masked[k] = true;
        }
        // ... and disguised, covering the original characters in between.
        for (size_t at = normalised.text.find(*word); at != std::u32string::npos;
             at = normalised.text.find(*word, at + 1)) {
            // For "bad" in "b.4d" this runs from source[0] = 0 to source[2] = 3, so the dot is
            // masked too.
            for (size_t k = normalised.source[at]; k <= normalised.source[at + len - 1]; ++k)
                masked[k] = true;
        }
        // Writing the mask into the working text hides this word from the next pass, which can
        // then reach a word further down the lists.
        for (size_t k = 0; k < current.size(); ++k)
            if (masked[k]) current[k] = mask;
        any = true;
    }
    if (!any) return std::string(text);

    std::string out;
    out.reserve(text.size());
    for (size_t k = 0; k < chars.size(); ++k) {
        if (masked[k])
            AppendUtf8(out, mask);
        else
            out.append(text.substr(chars[k].offset, chars[k].length));
    }
    return out;
}

// Nothing is lower-cased here, so capitals survive: "B.0B" becomes "BoB".
std::string ProfanityFilter::ConvertSpecialCharacters(std::string_view text) {
    return ToUtf8(Normalise(CodePoints(Decode(text))).text);
}

}  // namespace game
