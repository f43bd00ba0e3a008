/*
 * Converts text between the Windows-1252 bytes used inside the program and UTF-8, reads outside
 * text files in either encoding, and provides a case- and accent-blind ordering and search for
 * Windows-1252 names. The conversions share the 0x80-0x9F table and a strict UTF-8 decoder, which
 * rejects overlong forms, surrogates and values above 0x10FFFF. The ordering rests on a 256-entry
 * weight table, built once on first use, that maps each byte to a plain capital or to itself.
 * Sorting, keys, prefix tests and searches all read that same table, so they agree on which texts
 * count as the same letters.
 */
#include "platform/host/Text.h"

#include <algorithm>
#include <cstdint>

namespace host {
namespace {

// Unicode of Windows-1252 0x80-0x9F; the five undefined codes keep their own value.
constexpr uint16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Writes at most three bytes. Callers here pass only table entries or single bytes, all below
// 0x10000. For example, 0xE9 gives C3 A9 and 0x20AC gives E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Windows-1252 byte of a code point, or -1.
int ToCp1252(uint32_t cp) {
    // ASCII and 0xA0-0xFF map to the same byte. Anything else is looked up in the table, so 0x2122
    // at index 25 gives 0x99. Because the undefined codes keep their own values, 0x81 maps back to
    // 0x81.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp) return 0x80 + i;
    return -1;
}

// Decodes one UTF-8 sequence at text[i]; advances i. -1 when malformed.
int64_t DecodeUtf8(std::string_view text, size_t& i) {
    // Expects i < text.size(). On failure, i is left where it was, so each caller decides how far
    // to skip.
    auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int len;
    uint32_t cp;
    uint32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2; cp = b0 & 0x1F; min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3; cp = b0 & 0x0F; min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4; cp = b0 & 0x07; min = 0x10000;
    } else {
        return -1;
    }
    // A sequence cut off by the end of the text is malformed, not read past the end.
    if (i + static_cast<size_t>(len) > text.size()) return -1;
    for (int k = 1; k < len; ++k) {
        auto b = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
        if ((b & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (b & 0x3F);
    }
    // The minimum for each length rejects overlong forms: C0 80 decodes to 0, which is below 0x80,
    // so it is rejected.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    i += static_cast<size_t>(len);
    return cp;
}

// A byte of the program's text that no reader can take: the five codes Windows-1252 leaves
// undefined, and the control characters other than tab, line ends, page ends and the old
// end-of-file mark.
bool IsUnreadable(unsigned char b) {
    if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) return true;
    if (b >= 0x20) return false;
    return !(b == '\t' || b == '\n' || b == '\v' || b == '\f' || b == '\r' || b == 0x1A);
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view text) {
    std::string out;
    // Each byte from 0x80 up becomes two or three UTF-8 bytes. The extra quarter is only a first
    // guess at the growth.
    out.reserve(text.size() + text.size() / 4);
    for (char ch : text) {
        auto b = static_cast<unsigned char>(ch);
        if (b < 0x80)
            out += ch;
        else if (b < 0xA0)
            AppendUtf8(out, kHigh[b - 0x80]);
        else
            AppendUtf8(out, b);
    }
    return out;
}

bool Utf8ToCp1252(std::string_view text, std::string& out) {
    out.clear();
    // The result is built aside, so out stays cleared when the text fails partway through.
    std::string result;
    result.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        int64_t cp = DecodeUtf8(text, i);
        if (cp < 0) return false;
        int b = ToCp1252(static_cast<uint32_t>(cp));
        if (b < 0) return false;
        result += static_cast<char>(b);
    }
    out = std::move(result);
    return true;
}

std::string Utf8ToCp1252Lossy(std::string_view text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        int64_t cp = DecodeUtf8(text, i);
        if (cp < 0) {
            // A malformed sequence costs one byte and one '?'. A valid character that Windows-1252
            // cannot hold also gives a single '?'.
            ++i;
            out += '?';
            continue;
        }
        int b = ToCp1252(static_cast<uint32_t>(cp));
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

bool DecodeTextFile(std::string_view bytes, std::string& text, size_t& badLine, uint32_t* badLetter) {
    text.clear();
    badLine = 0;
    if (badLetter) *badLetter = 0;
    // A file that begins with the mark is taken to be UTF-8 even without other wide characters.
    // Any invalid byte after the mark then fails the file as mixed.
    const bool marked = bytes.substr(0, 3) == "\xEF\xBB\xBF";
    if (marked) bytes.remove_prefix(3);
    // One pass tells UTF-8 from Windows-1252: the first line that is not UTF-8, and whether any
    // character beyond ASCII was UTF-8.
    size_t line = 1, firstInvalid = 0;
    bool wide = marked;
    for (size_t i = 0; i < bytes.size();) {
        // A newline is ASCII, so it decodes as a single byte and the count stays exact.
        if (bytes[i] == '\n') ++line;
        const int64_t cp = DecodeUtf8(bytes, i);
        if (cp < 0) {
            if (firstInvalid == 0) firstInvalid = line;
            ++i;
        } else if (cp >= 0x80) {
            wide = true;
        }
    }
    const bool utf8 = firstInvalid == 0;
    // Invalid bytes next to valid multi-byte characters mean mixed encodings, which fail. Invalid
    // bytes alone mean Windows-1252. Pure ASCII counts as UTF-8, which reads the same either way.
    if (!utf8 && wide) {
        badLine = firstInvalid;
        return false;
    }
    std::string out;
    out.reserve(bytes.size());
    line = 1;
    for (size_t i = 0; i < bytes.size();) {
        int b = static_cast<unsigned char>(bytes[i]);
        if (utf8) {
            // The first pass found no malformed sequence, so this decode cannot return -1.
            const auto cp = static_cast<uint32_t>(DecodeUtf8(bytes, i));
            b = ToCp1252(cp);
            // Set only for a character outside Windows-1252, so it stays 0 when an unreadable byte
            // stopped the read.
            if (b < 0 && badLetter) *badLetter = cp;
        } else {
            ++i;
        }
        if (b < 0 || IsUnreadable(static_cast<unsigned char>(b))) {
            badLine = line;
            return false;
        }
        // Counted after the check, so badLine is the line holding the offending character.
        if (b == '\n') ++line;
        out += static_cast<char>(b);
    }
    text = std::move(out);
    return true;
}

char UpperCp1252(char c) {
    auto b = static_cast<unsigned char>(c);
    if (b >= 'a' && b <= 'z') return static_cast<char>(b - 32);
    // 0x9A, 0x9C and 0x9E map to 0x8A, 0x8C and 0x8E.
    if (b == 0x9A || b == 0x9C || b == 0x9E) return static_cast<char>(b - 16);  // š œ ž
    if (b == 0xFF) return static_cast<char>(0x9F);                             // ÿ
    // 0xF7 has no capital. 0xDF lies below this range and stays as it is. Example: 0xE9 becomes
    // 0xC9.
    if (b >= 0xE0 && b <= 0xFE && b != 0xF7) return static_cast<char>(b - 32);
    return c;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperCp1252(a[i]) != UpperCp1252(b[i])) return false;
    return true;
}

namespace {

// Weights of the bytes 0x80-0xFF (0 where the byte weighs as itself).
struct LetterWeights {
    uint8_t w[256] = {};
    // Starts as the identity, so bytes not listed below weigh as themselves and byte 0 weighs 0.
    // The calls to set override the listed bytes.
    LetterWeights() {
        for (int c = 0; c < 256; ++c) w[c] = static_cast<uint8_t>(c);
        for (int c = 'a'; c <= 'z'; ++c) w[c] = static_cast<uint8_t>(c - 32);
        const auto set = [this](const char* bytes, char letter) {
            // Stops at the terminating NUL, so byte 0 can never be given a letter.
            for (const char* b = bytes; *b; ++b) w[static_cast<unsigned char>(*b)] = static_cast<uint8_t>(letter);
        };
        set("\x8A\x9A", 'S');          // S with caron
        set("\x8C\x9C", 'O');          // OE
        set("\x8E\x9E", 'Z');          // Z with caron
        set("\x9F\xDD\xFD\xFF", 'Y');
        set("\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xAA", 'A');
        set("\xC7\xE7", 'C');
        set("\xC8\xC9\xCA\xCB\xE8\xE9\xEA\xEB", 'E');
        set("\xCC\xCD\xCE\xCF\xEC\xED\xEE\xEF", 'I');
        set("\xD0\xF0", 'D');
        set("\xD1\xF1", 'N');
        set("\xD2\xD3\xD4\xD5\xD6\xD8\xF2\xF3\xF4\xF5\xF6\xF8\xBA", 'O');
        set("\xD9\xDA\xDB\xDC\xF9\xFA\xFB\xFC", 'U');
        set("\xDE\xFE", 'T');          // thorn
        set("\xDF", 'S');              // sharp s
    }
};

const LetterWeights& Weights() {
    // Built once, on the first call, and shared by every comparison after that.
    static const LetterWeights weights;
    return weights;
}

}  // namespace

uint8_t LetterWeight(char c) { return Weights().w[static_cast<unsigned char>(c)]; }

std::string LetterKey(std::string_view text) {
    std::string key;
    // Weights plus a separator plus the text itself.
    key.reserve(text.size() * 2 + 1);
    for (char c : text) key.push_back(static_cast<char>(LetterWeight(c)));
    // No weight of a real byte is below that of byte 0, so a text sorts before any longer text
    // with the same leading letters. For example, "AB\0AB" comes before "ABC\0ABC".
    key.push_back('\0');
    key.append(text);
    return key;
}

std::string FoldLetters(std::string_view text) {
    // Same length as the text, byte for byte, so a position in the folded text is the same
    // position in the original.
    std::string folded(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i) folded[i] = static_cast<char>(LetterWeight(text[i]));
    return folded;
}

size_t FindByLetters(std::string_view text, std::string_view pattern) {
    if (pattern.empty()) return std::string_view::npos;
    // The position found in the folded text is returned directly as a position in text.
    return FoldLetters(text).find(FoldLetters(pattern));
}

bool StartsWithByLetters(std::string_view text, std::string_view pattern) {
    // Compares only the first pattern.size() bytes of text, by weight.
    return !pattern.empty() && pattern.size() <= text.size() &&
           CompareLetterWeights(text.substr(0, pattern.size()), pattern) == 0;
}

int CompareByLetters(std::string_view a, std::string_view b) {
    // Ties on weight are broken by the raw bytes. "Ea" and "\xE9a" both weigh "EA", and 'E' (0x45)
    // is lower than 0xE9, so "Ea" comes first.
    if (const int c = CompareLetterWeights(a, b)) return c;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int CompareLetterWeights(std::string_view a, std::string_view b) {
    const LetterWeights& weights = Weights();
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const uint8_t x = weights.w[static_cast<unsigned char>(a[i])];
        const uint8_t y = weights.w[static_cast<unsigned char>(b[i])];
        if (x != y) return x < y ? -1 : 1;
    }
    // When one text is a prefix of the other by weight, the shorter one comes first.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return 0;
}

}  // namespace host
