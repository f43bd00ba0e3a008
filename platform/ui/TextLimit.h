#pragma once
// The text limit of an edit as the user meets it: what is typed, pasted or put in over a
// selection stops at the limit; text the program gave the box is never shortened, and a box
// already past its limit takes deletions but nothing more.

#include <QString>

#include <optional>

namespace ui {

struct TextCut {
    int position = 0;  // in the text after the change
    int count = 0;
};

// The part of what the user added (the change from `before` to `after`) that goes past `limit`
// characters (0: none), to be taken out of `after`; nothing when the change fits.
std::optional<TextCut> ExcessOverLimit(const QString& before, const QString& after, int limit);

}  // namespace ui
