/*
 * Turns amounts, counts, codes and names into the program's display texts and supplies the string
 * helpers that search, split, join and reshape them. Money goes through WriteFixed2, which writes
 * two decimals by hand for amounts below 1e13 and through to_chars above that; FormatMoney then
 * adds or drops a leading minus in a slot it keeps before the digits. Case handling works byte by
 * byte on Windows-1252: UpperText maps through the host's upper-casing, and LowerCp1252 inverts it
 * with a table built on first use. The fixed-size buffer writers format through FormatV and cut
 * the result to their size.
 */
#include "common/TextFormat.h"

#include <charconv>
#include <cmath>
#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstring>

#include "common/Diagnostic.h"
#include "platform/host/Format.h"
#include "platform/host/Text.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Blanks are stripped from both ends: leading ones here, trailing ones by StripTrailingBlanks.
std::string Trim(const std::string& text) {
    size_t begin = 0;
    while (begin < text.size() && IsBlank(text[begin]))
        ++begin;
    return StripTrailingBlanks(text.substr(begin));
}

void FormatIntoBuffer(char* buffer, size_t size, const char* format, va_list args) {
    const std::string text = FormatV(format, args);
    // The copy is cut to size - 1 bytes so that the terminating zero always fits. For example, a
    // 90-character result in an 80-byte buffer keeps 79 characters, so size must be at least 1.
    const size_t length = text.size() < size ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

// The centred text as CenterText makes it: the text (at most 199 characters) with
// (width - length) / 2 fill characters on each side (at most 300), cut to the width.
std::string Centered(const std::string& text, int width, char fill) {
    if (width <= 0)
        return std::string();
    const std::string body = text.substr(0, 199);
    std::string out;
    const int length = static_cast<int>(body.size());
    if (length < width) {
        // Any odd leftover is not padded, so the result can be one character narrower than the
        // width. For example, "abc" at width 10 gives side 3 and a 9-character text.
        int side = (width - length) / 2;
        if (side > 300)
            side = 300;
        out.assign(static_cast<size_t>(side), fill);
        out += body;
        out.append(static_cast<size_t>(side), fill);
    } else {
        out = body;
    }
    // This cut only bites when the body alone is wider than the width, because two equal sides
    // never exceed width - length.
    if (static_cast<int>(out.size()) > width)
        out.resize(static_cast<size_t>(width));
    return out;
}

} // namespace

std::string UpperText(const std::string& text) {
    std::string out = text;
    // Each byte is mapped on its own, so the length never changes. FindInString and
    // ReplaceInString rely on this when they use positions found in the upper-cased copy.
    for (char& c : out)
        c = host::UpperCp1252(c);
    return out;
}

// --- Money and numbers -----------------------------------------------------------------------

std::string FormatMoney(double amount, int negative) {
    char buffer[kMoneyTextSize];
    // The buffer overload returns a view into this local array, so it is copied into a string
    // before the array goes out of scope.
    return std::string(FormatMoney(buffer, amount, negative));
}

namespace {

// Amounts below this (about 2^43) have a cent count that the product amount * 100 holds with a
// quarter cent to spare, so that it can be rounded exactly as "%.2f" rounds.
constexpr double kExactCentsLimit = 1e13;

// "%.2f" of the amount into [out, limit): by hand for amounts of exact cents, else through
// to_chars, which writes what "%.2f" writes in the "C" locale (large amounts, inf, nan).
char* WriteFixed2(char* out, char* limit, double amount) {
    const double magnitude = std::fabs(amount);
    if (!(magnitude < kExactCentsLimit)) {
        const std::to_chars_result end = std::to_chars(out, limit, amount, std::chars_format::fixed, 2);
        // When to_chars fails for lack of room, the function returns `out` itself, which gives the
        // caller an empty text.
        return end.ec == std::errc() ? end.ptr : out;
    }
    // The rounded product is exact to a fraction of its last place: whether the true product lies
    // above or below the half cent is told by the product's own fraction, except on the half
    // itself, where the part of the product that rounding dropped decides, and a true tie goes to
    // the even cent, as printf rounds.
    const double product = magnitude * 100.0;
    const double whole = std::floor(product);
    const double above = (product - whole) - 0.5;
    uint64_t cents = static_cast<uint64_t>(whole);
    if (above > 0.0) {
        ++cents;
    } else if (above == 0.0) {
        const double dropped = std::fma(magnitude, 100.0, -product);
        // fma gives the exact remainder of magnitude * 100 that the rounded product lost. For
        // example, 0.125 gives a product of exactly 12.5, above 0, dropped 0 and an even cent
        // count of 12, so the result stays at "0.12".
        if (dropped > 0.0 || (dropped == 0.0 && cents % 2 == 1)) ++cents;
    }
    // Sized first, then written from its end in place.
    uint64_t units = cents / 100;
    // A sign is written only for a non-zero cent count, so -0.001 gives "0.00".
    const bool minus = std::signbit(amount) && cents != 0;
    // Worked example: 1234.5 gives 123450 cents and 1234 units. The length starts at 4 and gains
    // one for each of 1234's three digits past the first, so "1234.50" takes 7 characters.
    size_t length = minus ? 5 : 4;  // sign, a unit, the point and two cents
    for (uint64_t rest = units; rest >= 10; rest /= 10) ++length;
    // When the text does not fit, nothing is written and the end equals `out`, the same empty
    // result as the to_chars branch.
    if (length > static_cast<size_t>(limit - out)) return out;
    char* at = out + length;
    *--at = static_cast<char>('0' + cents % 10);
    *--at = static_cast<char>('0' + cents / 10 % 10);
    *--at = '.';
    // A do-while writes at least one unit digit, so an amount under a dollar reads "0.xx".
    do {
        *--at = static_cast<char>('0' + units % 10);
        units /= 10;
    } while (units != 0);
    if (minus) *--at = '-';
    return out + length;
}

}  // namespace

char LowerCp1252(char c) {
    // The table is built once on first call. It starts as the identity, and each byte whose host
    // upper case differs then maps that upper case back to it. When two bytes share an upper case,
    // the later, higher one wins.
    static const auto table = [] {
        std::array<char, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[i] = static_cast<char>(i);
        for (int i = 0; i < 256; ++i) {
            const char lower = static_cast<char>(i);
            const char upper = host::UpperCp1252(lower);
            if (upper != lower)
                t[static_cast<unsigned char>(upper)] = lower;
        }
        return t;
    }();
    return table[static_cast<unsigned char>(c)];
}

std::string_view FormatMoney(char (&buffer)[kMoneyTextSize], double amount, int negative) {
    // buffer[0] is kept free so that a minus can be put in front of the digits without moving
    // them.
    char* const begin = buffer + 1;
    char* const end = WriteFixed2(begin, buffer + kMoneyTextSize, amount);
    std::string_view text(begin, static_cast<size_t>(end - begin));
    // With negative 1, 5 gives "-5.00" and -5 gives "5.00". "0.00" stays unsigned, and WriteFixed2
    // never writes "-0.00".
    if (negative == 1 && text != "0.00") {
        if (!text.empty() && text.front() == '-') {
            text.remove_prefix(1);
        } else {
            buffer[0] = '-';
            text = std::string_view(buffer, text.size() + 1);
        }
    }
    return text;
}

std::string FormatAmountTotal(const std::vector<double>& amounts) {
    double total = 0.0;
    for (double amount : amounts)
        total += amount;
    // The amounts are summed as plain doubles with no rounding to cents, and "%8.2f" pads the
    // result on the left to at least 8 characters.
    return Format("%8.2f", total);
}

std::array<std::string, 4> FormatTotalsRow(const std::vector<stTotalsRow>& rows) {
    uint32_t c1 = 0;
    uint32_t c2 = 0;
    uint32_t c3 = 0;
    double amount = 0.0;
    for (const stTotalsRow& row : rows) {
        // The counts are summed in uint32_t, so a total past 4294967295 wraps around.
        c1 += row.count1;
        c2 += row.count2;
        c3 += row.count3;
        amount += row.amount;
    }
    return {Format("%u", c1), Format("%u", c2), Format("%u", c3), Format("%.2f", amount)};
}

std::string FormatUnsigned(uint32_t value) { return Format("%u", value); }

std::string AmountInWords(const std::string& amountText) {
    static const char* const kUnits[10] = {"",     "One", "Two",   "Three", "Four",
                                           "Five", "Six", "Seven", "Eight", "Nine"};
    static const char* const kTeens[10] = {"",        "Eleven",  "Twelve",
                                           "Thirteen", "Fourteen", "Fifteen",
                                           "Sixteen",  "Seventeen", "Eighteen",
                                           "Nineteen"};
    static const char* const kTens[10] = {"",      "Ten",   "Twenty",  "Thirty", "Forty",
                                          "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};
    static const char* const kScales[5] = {"", "Thousand", "Million", "Billion", "Trillion"};

    const std::string text = Trim(amountText);
    std::string whole = text;
    std::string cents;
    const size_t point = text.find('.');
    if (point != std::string::npos) {
        whole = text.substr(0, point);
        cents = text.substr(point + 1);
    }
    // A whole part longer than 15 characters is returned as it stands, with no words or cents
    // added.
    if (whole.size() > 15)
        return whole;

    // '0' and any non-digit, such as '-', count as 0 and so give no word.
    auto digit = [](char c) { return (c >= '1' && c <= '9') ? c - '0' : 0; };
    const int length = static_cast<int>(whole.size());
    std::string result;
    for (int i = length - 1; i >= 0; --i) {
        // place is the digit's position within its group of three, counted from the right: 0
        // units, 1 tens, 2 hundreds. For "1234", i = 0 has place (4 - 0 - 1) % 3 = 0, which makes
        // it the units digit of the thousands group.
        const int place = (length - i - 1) % 3;
        const int d = digit(whole[static_cast<size_t>(i)]);
        std::string word;
        if (place == 0) {
            if (i != length - 1) {
                bool groupHasValue = false;
                // The scale word belongs to the group that starts at digit i and reaches up to two
                // digits to its left. For "1234" that group is "1", so "Thousand" is added. A
                // group of only zeros, as in "1000000" for its thousands, adds no scale word.
                for (int j = i; j >= 0 && j >= i - 2; --j) {
                    const char c = whole[static_cast<size_t>(j)];
                    if (c != '0' && c != '-')
                        groupHasValue = true;
                }
                if (groupHasValue)
                    result = std::string(kScales[(length - i) / 3]) + " " + result;
            }
            if (d != 0) {
                word = kUnits[d];
                // A '1' in the tens place turns this digit into a teen word. The tens digit is
                // skipped, so "15" gives "Fifteen" and not "Ten Five". For "10" the units digit 0
                // gives no word, and the tens digit then gives "Ten".
                if (i > 0 && whole[static_cast<size_t>(i - 1)] == '1') {
                    word = kTeens[d];
                    --i; // the tens digit is read with this one
                }
            }
        } else if (place == 1) {
            if (d != 0)
                word = kTens[d];
        } else if (d != 0) {
            word = std::string(kUnits[d]) + " Hundred";
        }
        if (!word.empty())
            result = word + " " + result;
    }
    if (!whole.empty() && whole[0] == '-')
        result = "Negative " + result;
    result = StripTrailingBlanks(result);
    if (cents.empty())
        return result;
    // The cents text is used exactly as it was typed after the point, so "12.5" ends in "5/100".
    return Format("%s and %s/100", result.c_str(), cents.c_str());
}

std::string FormatPaymentRef(uint32_t number, char kind, const std::string& text) {
    if (number != 0xFFFFFFFFu)
        return Format("#%u", number);
    if (text.empty())
        return std::string();
    switch (kind) {
    case 'C': return Format("Check %s", text.c_str());
    case 'R': return Format("Card %s", text.c_str());
    case 'A': return Format("Cash %s", text.c_str());
    default: return std::string();
    }
}

std::string FormatErrorCode(int code, int sequence) {
    if (DiagnosticLevel < 1)
        return Format("[Code %i]", code);
    return Format("[Code %i, seq %i]", code, sequence);
}

std::string GetSystemErrorText(int error) {
    // The file layer reports the Win32 numbers of its error classes; any other number is the
    // system's own.
    int systemError = error;
    // 2 and 3 both map to ENOENT; any number not listed here is passed on unchanged as a system
    // error number.
    switch (error) {
    case 2:
    case 3: systemError = ENOENT; break;
    case 5: systemError = EACCES; break;
    case 21: systemError = ENODEV; break;
    case 33: systemError = EAGAIN; break;
    case 39: systemError = ENOSPC; break;
    case 80: systemError = EEXIST; break;
    default: break;
    }
    // The description is English whatever the locale (glibc's untranslated table).
    const char* description = strerrordesc_np(systemError);
    // strerrordesc_np returns null for a number it has no description for, which gives "".
    if (description == nullptr)
        return std::string();
    return StripTrailingBlanks(host::Utf8ToCp1252Lossy(description));
}

std::string FormatBool(int value) { return value == 1 ? "TRUE" : "FALSE"; }

std::string FormatTokenText(char type, int index1, int index2) {
    return Format(" Token type %c, Index1 %i, Index2 %i", type, index1, index2);
}

// --- Joins and name forms --------------------------------------------------------------------

std::string JoinWithBlank(const std::string& a, const std::string& b) {
    if (a.empty())
        return b;
    return a + " " + b;
}

std::string JoinWithSlash(const std::string& a, const std::string& b) {
    if (!a.empty() && !b.empty())
        return a + "/" + b;
    return a.empty() ? b : a;
}

std::string FormatCommaName(const std::string& first, const std::string& second,
                            const std::string& third) {
    const std::string rest = JoinWithBlank(second, third);
    if (first.empty())
        return rest;
    return first + ", " + rest;
}

std::string FormatInitialName(const std::string& name) {
    std::vector<std::string> words;
    SplitString(name, " ", words, 0, 1);
    // Runs of blanks give empty pieces; the initial and the last name come from real words.
    std::vector<std::string> real;
    for (const std::string& word : words)
        if (!word.empty())
            real.push_back(word);
    if (real.size() < 2)
        return name;
    // real holds at least two non-empty words at this point, so front()[0] always exists. "John
    // Henry Smith" gives "J.Smith".
    return std::string(1, real.front()[0]) + "." + real.back();
}

std::string Capitalize(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        c = LowerCp1252(c);
    // The whole text is lowered first, so "mcDONALD" becomes "Mcdonald".
    if (!out.empty())
        out[0] = host::UpperCp1252(out[0]);
    return out;
}

void CenterText(char* buffer, int width, char fill) {
    if (width < 0)
        return;
    const std::string out = Centered(buffer, width, fill);
    // The copy includes the terminating zero and is at most width + 1 bytes, which is why the
    // buffer must hold that many. A width of 0 leaves "" in the buffer.
    std::memcpy(buffer, out.c_str(), out.size() + 1);
}

std::string CenterString(const std::string& text, int width, char fill) {
    // The width is capped at 499 here. Centered caps the text at 199 characters and each side at
    // 300, which bounds the result.
    return Centered(text, width < 500 ? width : 499, fill);
}

char GetFirstChar(const std::string& text) { return text.empty() ? '\0' : text[0]; }

bool HasNoLetters(const std::string& text) {
    return text.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") == std::string::npos;
}

// --- Search and reshape ----------------------------------------------------------------------

int FindInString(const std::string& text, const std::string& pattern, int caseFlag) {
    if (text.empty())
        return -1;
    // An empty pattern matches at 0 in a non-empty text. Only an empty text returns -1.
    const size_t at = caseFlag == 1 ? text.find(pattern) : UpperText(text).find(UpperText(pattern));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

void ReplaceInString(std::string& text, const std::string& find, const std::string& replacement,
                     int caseFlag) {
    if (find.empty())
        return;
    const std::string pattern = caseFlag == 1 ? find : UpperText(find);
    size_t from = 0;
    while (from < text.size()) {
        const std::string rest = text.substr(from);
        // The search restarts in the text after the last replacement, so inserted text is never
        // searched again. For example, replacing "a" with "aa" in "aa" gives "aaaa" and stops.
        // Positions in the upper-cased copy match positions in rest because UpperText keeps the
        // length.
        const size_t at = caseFlag == 1 ? rest.find(pattern) : UpperText(rest).find(pattern);
        if (at == std::string::npos)
            break;
        text.replace(from + at, find.size(), replacement);
        from += at + replacement.size();
    }
}

int SplitString(const std::string& text, const std::string& separator,
                std::vector<std::string>& pieces, int maximum, int wholeSeparator) {
    pieces.clear();
    int count = 0;
    if (separator.empty()) {
        if (!text.empty()) {
            pieces.push_back(text);
            ++count;
        }
        return count;
    }
    size_t pos = 0;
    for (;;) {
        const size_t at = wholeSeparator ? text.find(separator, pos)
                                         : text.find_first_of(separator, pos);
        if (at == std::string::npos)
            break;
        std::string piece = text.substr(pos, at - pos);
        pos = at + (wholeSeparator ? separator.size() : 1);
        // Worked example: ",a,,b" with separator "," and wholeSeparator 0 gives "a", "" and "b".
        // The empty piece before "a" is dropped while count is 0, and the later empty piece is
        // kept.
        if (wholeSeparator || count > 0 || !piece.empty()) {
            pieces.push_back(std::move(piece));
            ++count;
            // Once the maximum is reached the function returns at once, so the rest of the text,
            // including anything after the last separator, is never added.
            if (maximum > 0 && count >= maximum)
                return count;
        }
    }
    if (pos < text.size()) {
        pieces.push_back(text.substr(pos));
        ++count;
    }
    return count;
}

void JoinStrings(const std::vector<std::string>& list, std::string& out,
                 const std::string& separator) {
    for (const std::string& entry : list) {
        // A separator follows the last entry too, and out is appended to, not cleared.
        out += entry;
        out += separator;
    }
}

void SplitEditLines(const std::string& text, std::vector<std::string>& lines) {
    lines.clear();
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        // A last line without "\n" runs to the end of the text. Once from reaches the size after a
        // final "\n", the loop ends without adding an empty line. So "a\r\nb\n" gives "a" and "b",
        // "" gives no lines, and "\n" gives one empty line.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(from, end - from);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        from = end + 1;
    }
}

void RemoveEmptyStrings(std::vector<std::string>& list) {
    // Walking from the end means an erase only shifts entries that have already been visited.
    for (size_t i = list.size(); i-- > 0;) {
        list[i] = StripTrailingBlanks(list[i]);
        if (list[i].empty())
            list.erase(list.begin() + static_cast<ptrdiff_t>(i));
    }
}

std::string StripTrailingBlanks(const std::string& text) {
    size_t end = text.size();
    while (end > 0 && IsBlank(text[end - 1]))
        --end;
    return text.substr(0, end);
}

std::string StripExtension(const std::string& path) {
    // Only a dot in the last component starts an extension: "/home/a.b/studio" has none.
    const size_t dot = path.rfind('.');
    const size_t slash = path.find_last_of("\\/");
    // A dot before the last separator belongs to a directory name, so the path is kept whole. A
    // leading dot, as in ".profile", still counts as an extension and leaves "".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path;
    return path.substr(0, dot);
}

std::string GetFileNamePart(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string GetFileTitle(const std::string& path) { return StripExtension(GetFileNamePart(path)); }

std::string ShownPath(std::string path) {
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

void FormatString260(char* buffer, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The caller's buffer must hold 260 bytes; the same holds for 200 and 80 in the two functions
    // below.
    FormatIntoBuffer(buffer, 260, format, args);
    va_end(args);
}

void FormatString200(char* buffer, const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatIntoBuffer(buffer, 200, format, args);
    va_end(args);
}

void FormatString80(char* buffer, const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatIntoBuffer(buffer, 80, format, args);
    va_end(args);
}
