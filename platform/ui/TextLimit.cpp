#include "platform/ui/TextLimit.h"

#include <algorithm>

namespace ui {

std::optional<TextCut> ExcessOverLimit(const QString& before, const QString& after, int limit)
{
    const int length = static_cast<int>(after.size());
    if (limit <= 0 || length <= limit) return std::nullopt;
    // What was kept of the old text: the common start and end; the rest of `after` was added.
    const int shorter = static_cast<int>(std::min(before.size(), after.size()));
    int prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix]) ++prefix;
    int suffix = 0;
    while (suffix < shorter - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const int kept = prefix + suffix;
    const int added = length - kept;
    const int allowed = std::max(0, limit - kept);
    if (added <= allowed) return std::nullopt;
    return TextCut{prefix + allowed, added - allowed};
}

}  // namespace ui
