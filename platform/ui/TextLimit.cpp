/*
 * Checks what an edit takes from the user against two rules: a character limit (ExcessOverLimit)
 * and Windows-1252 (the TakeOutUnstorable overloads strip what it cannot hold, from a string or in
 * place from a QTextDocument). Both compare the text before and after a change through KeptAround,
 * which counts the common start and end as kept and the middle as what was added.
 */
#include "platform/ui/TextLimit.h"

#include "platform/host/Format.h"
#include "platform/host/Text.h"
#include "platform/ui/MessageBox.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

namespace ui {

namespace {

// What was kept of the old text: the common start and end; the rest of `after` was added.
std::pair<int, int> KeptAround(const QString& before, const QString& after)
{
    const int shorter = static_cast<int>(std::min(before.size(), after.size()));
    int prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix]) ++prefix;
    int suffix = 0;
    // The suffix is bounded by shorter - prefix so the two never overlap: before "abc", after
    // "abXc" gives prefix 2 and suffix 1.
    while (suffix < shorter - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    return {prefix, suffix};
}

}  // namespace

std::optional<TextCut> ExcessOverLimit(const QString& before, const QString& after, int limit)
{
    const int length = static_cast<int>(after.size());
    if (limit <= 0 || length <= limit) return std::nullopt;
    const auto [prefix, suffix] = KeptAround(before, after);
    const int kept = prefix + suffix;
    const int added = length - kept;
    // Example: before "abc", after "abXYc", limit 4: kept 3, added 2, allowed 1, so the cut is {3,
    // 1} and takes out "Y". When the kept text alone already passes the limit, allowed is 0 and
    // everything added is cut.
    const int allowed = std::max(0, limit - kept);
    if (added <= allowed) return std::nullopt;
    return TextCut{prefix + allowed, added - allowed};
}

char32_t TakeOutUnstorable(QString& text, int* pos)
{
    char32_t first = 0;
    QString kept;
    kept.reserve(text.size());
    int at = 0;
    int keptBeforePos = -1;
    for (char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        // pos is a UTF-16 offset; it maps to the kept length at the first character starting at or
        // after it, and past the end to the whole kept length. For "aXb" with X refused and pos 2,
        // pos becomes 1.
        if (pos && keptBeforePos < 0 && at >= *pos) keptBeforePos = static_cast<int>(kept.size());
        at += static_cast<int>(one.size());
        std::string held;
        if (host::Utf8ToCp1252(one.toStdString(), held)) {
            kept += one;
        } else if (first == 0) {
            first = c;
        }
    }
    if (first == 0) return 0;
    if (pos) *pos = keptBeforePos < 0 ? static_cast<int>(kept.size()) : keptBeforePos;
    text = kept;
    return first;
}

bool AddsOnlyUnstorable(const QString& before, const QString& after)
{
    const auto [prefix, suffix] = KeptAround(before, after);
    QString added = after.mid(prefix, after.size() - prefix - suffix);
    // A pure deletion adds nothing, so nothing is refused and the result is false.
    return TakeOutUnstorable(added) && added.isEmpty();
}

char32_t TakeOutUnstorable(QTextDocument& document, const QString& before, QTextCursor& kept)
{
    kept = QTextCursor();
    QString typed = document.toPlainText();
    const char32_t refused = TakeOutUnstorable(typed);
    if (!refused) return 0;
    const bool onlyRefused = AddsOnlyUnstorable(before, document.toPlainText());
    // Taken out where they are, from the end, so the caret and the formats keep their place.
    const QString text = document.toPlainText();
    for (int at = static_cast<int>(text.size()); at-- > 0;) {
        // A low surrogate steps back one more, so a pair is tested and removed as one character.
        const int length = text[at].isLowSurrogate() && at > 0 ? 2 : 1;
        if (length == 2) --at;
        QString one = text.mid(at, length);
        if (!TakeOutUnstorable(one)) continue;
        QTextCursor c(&document);
        c.setPosition(at);
        c.setPosition(at + length, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    const QString now = document.toPlainText();
    // Example: before "abcd" with "bc" selected, a refused letter typed over it leaves "ad"; at
    // comes to 1, "bc" is inserted back, and the selection runs from 3 back to 1.
    if (onlyRefused && now.size() < before.size()) {
        // Refused whole: what it replaced (a selection) is put back, selected.
        int at = 0;
        while (at < now.size() && now[at] == before[at]) ++at;
        const int length = static_cast<int>(before.size() - now.size());
        kept = QTextCursor(&document);
        kept.setPosition(at);
        kept.insertText(before.mid(at, length));
        kept.setPosition(at, QTextCursor::KeepAnchor);
    }
    return refused;
}

void TellUnstorable(char32_t letter)
{
    const std::string glyph = QString::fromUcs4(&letter, 1).toStdString();
    const std::string text = Format("The letter \"%s\" (U+%04X) cannot be stored in the studio's files, so it was "
                                    "not taken. Type another letter in its place.",
                                    glyph.c_str(), static_cast<unsigned>(letter));
    // A zero-delay single shot, so the box opens from the event loop once the handler of the
    // current edit has returned.
    QTimer::singleShot(0, [text] { MessageBoxUtf8(text, MB_OK | MB_ICONEXCLAMATION); });
}

}  // namespace ui
