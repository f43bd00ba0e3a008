#pragma once
// Text conversion at the program's edges: inside, text is Windows-1252 bytes; file
// names, listings, process arguments and system texts outside are UTF-8.

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// Windows-1252 -> UTF-8. Never fails: the five codes Windows-1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control characters of the same value.
std::string Cp1252ToUtf8(std::string_view text);

// UTF-8 -> Windows-1252. False (out cleared) when the text is not valid UTF-8 or holds a
// character Windows-1252 cannot hold.
bool Utf8ToCp1252(std::string_view text, std::string& out);

// UTF-8 -> Windows-1252, each character that cannot be held becoming '?'. For texts
// shown to the user (system error messages), never for names.
std::string Utf8ToCp1252Lossy(std::string_view text);

// A text file brought in from outside (an import, a list a clerk saved), as Windows-1252:
// read as UTF-8 when all of it is valid UTF-8 (a leading byte-order mark dropped), else taken
// as Windows-1252. False, with `badLine` the 1-based number of the first line that cannot be
// read, when the file holds a character Windows-1252 cannot hold, a byte no character set
// defines, UTF-8 on some lines and other bytes on others, or a control character other than
// tab, line and page ends.
// `badLetter`, when given, is the character Windows-1252 cannot hold that stopped it (0 when
// something else did).
bool DecodeTextFile(std::string_view bytes, std::string& text, size_t& badLine, uint32_t* badLetter = nullptr);

// Upper case of one Windows-1252 byte (ASCII and the accented Latin letters).
char UpperCp1252(char c);
// Comparison of two Windows-1252 texts without regard to case.
bool EqualsNoCase(std::string_view a, std::string_view b);

// The order of names in every list and report: by their letters, as a reader looks them up.
// Case and accents do not count (\xC1lvarez before Zwolinski, B\xE9langer before Boucher); only
// between texts of the same letters do the bytes decide. Used for ordering only: stored and
// shown texts stay as they are.
// The weight of one Windows-1252 byte: an accented Latin letter weighs as its plain capital
// (\xC6 and \xDF as their first letter), a small letter as its capital; any other byte as itself.
uint8_t LetterWeight(char c);
// A key whose byte-wise order is that order: the weights, a 0 byte, then the text itself.
std::string LetterKey(std::string_view text);
// The weights alone, byte for byte: what searches compare, so that a name is found by the same
// letters it is sorted by ("alv" finds \xC1lvarez, "COTE" C\xF4t\xE9).
std::string FoldLetters(std::string_view text);
// Where `pattern` stands in `text` by their letters, or npos; an empty pattern stands nowhere.
size_t FindByLetters(std::string_view text, std::string_view pattern);
// Whether `text` begins with `pattern` by their letters (an empty pattern: false).
bool StartsWithByLetters(std::string_view text, std::string_view pattern);
// <0, 0 or >0 as `a` comes before, with or after `b` in that order.
int CompareByLetters(std::string_view a, std::string_view b);
// The same by the weights alone: texts of the same letters compare equal (a sorted list keeps
// them in the order they came).
int CompareLetterWeights(std::string_view a, std::string_view b);

}  // namespace host
