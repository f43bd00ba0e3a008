#pragma once
// The text limit of an edit as the user meets it: what is typed, pasted or put in over a
// selection stops at the limit; text the program gave the box is never shortened, and a box
// already past its limit takes deletions but nothing more.

#include <QString>

class QTextCursor;
class QTextDocument;

#include <optional>

namespace ui {

struct TextCut {
    int position = 0;  // in the text after the change
    int count = 0;
};

// The part of what the user added (the change from `before` to `after`) that goes past `limit`
// characters (0: none), to be taken out of `after`; nothing when the change fits.
std::optional<TextCut> ExcessOverLimit(const QString& before, const QString& after, int limit);

// Takes out of `text` each character Windows-1252 cannot hold (the program's text, and so its
// files, can keep none of them): the first such character, 0 when there was none. `pos`, when
// given, keeps its place in the text around what was taken out.
char32_t TakeOutUnstorable(QString& text, int* pos = nullptr);
// Whether the change from `before` to `after` puts in nothing but such characters: a key or
// paste refused whole, which leaves what it was to replace (a selection) where it was.
bool AddsOnlyUnstorable(const QString& before, const QString& after);
// The same for a document the user changed from `before`, taken out where they are; when the
// change put in nothing else, `kept` selects what it replaced, put back (else it is null).
// The caller holds its box's signals meanwhile.
char32_t TakeOutUnstorable(QTextDocument& document, const QString& before, QTextCursor& kept);
// Tells the user that `letter` was not taken, naming it; the box opens once the change in hand
// is done.
void TellUnstorable(char32_t letter);

}  // namespace ui
